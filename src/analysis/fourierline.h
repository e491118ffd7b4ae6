#pragma once

// One line of readings through a real Fourier transform and back (FFTW), for the filters that
// remove frequencies. The plans for a length are made once and shared by every thread: FFTW's
// planner is not thread-safe, its execution on separate arrays is.
class FourierLine
{
public:
    explicit FourierLine(int length);
    ~FourierLine();
    FourierLine(const FourierLine &) = delete;
    FourierLine &operator=(const FourierLine &) = delete;

    // The line's values: fill them, then removeBins() leaves the filtered line in them.
    double *values() const { return m_values; }
    // Sets frequency bins first..last (0 < first, last <= length / 2) to zero.
    void removeBins(int first, int last) const;

private:
    int m_length;
    double *m_values;
    void *m_spectrum; // fftw_complex[length / 2 + 1]
    const void *m_plans;
};
