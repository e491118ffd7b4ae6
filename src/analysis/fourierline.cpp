/*
 * Filters one line of readings by running an FFTW real-to-complex transform, zeroing a band of
 * frequency bins, and transforming back. Plans are kept per length in a function-static map
 * guarded by a mutex. Each FourierLine owns its own value and spectrum arrays and only points at
 * the shared plans. removeBins applies those plans to the line's own arrays through FFTW's
 * new-array execute calls.
 */
#include "fourierline.h"

#include <fftw3.h>

#include <map>
#include <mutex>

namespace {
struct Plans
{
    fftw_plan forward;
    fftw_plan backward;
};

// The plans made so far, given back with FFTW's own tables when the program ends.
struct PlanCache
{
    std::mutex lock;
    std::map<int, Plans> plans;

    ~PlanCache()
    {
        for (auto &[length, made] : plans) {
            fftw_destroy_plan(made.forward);
            fftw_destroy_plan(made.backward);
        }
        fftw_cleanup();
    }
};

// Plans by length, made on arrays of FFTW's own alignment, so that they run on any line's.
const Plans &plansFor(int length)
{
    // Built on the first call and destroyed at program exit, which frees every plan before
    // fftw_cleanup.
    static PlanCache cache;
    // The lock covers both the lookup and the planning, so that two threads never plan at once.
    const std::lock_guard<std::mutex> guard(cache.lock);
    std::map<int, Plans> &plans = cache.plans;
    auto found = plans.find(length);
    if (found == plans.end()) {
        double *values = fftw_alloc_real(std::size_t(length));
        // A real transform of length n yields n / 2 + 1 complex bins; for example, length 128
        // gives 65.
        fftw_complex *spectrum = fftw_alloc_complex(std::size_t(length / 2 + 1));
        const Plans made{fftw_plan_dft_r2c_1d(length, values, spectrum, FFTW_ESTIMATE),
                         fftw_plan_dft_c2r_1d(length, spectrum, values, FFTW_ESTIMATE)};
        // The scratch arrays serve only for planning; each line later passes its own arrays of the
        // same alignment.
        fftw_free(spectrum);
        fftw_free(values);
        // References into a std::map stay valid as other lengths are added, so the returned
        // reference outlives the lock.
        found = plans.emplace(length, made).first;
    }
    return found->second;
}
} // namespace

FourierLine::FourierLine(int length)
    : m_length(length), m_values(fftw_alloc_real(std::size_t(length))),
      m_spectrum(fftw_alloc_complex(std::size_t(length / 2 + 1))), m_plans(&plansFor(length))
{
}

FourierLine::~FourierLine()
{
    fftw_free(m_spectrum);
    fftw_free(m_values);
}

void FourierLine::removeBins(int first, int last) const
{
    const Plans &plans = *static_cast<const Plans *>(m_plans);
    auto *spectrum = static_cast<fftw_complex *>(m_spectrum);
    fftw_execute_dft_r2c(plans.forward, m_values, spectrum);
    // The range first..last is inclusive, and both the real and imaginary parts are cleared.
    for (int k = first; k <= last; ++k)
        spectrum[k][0] = spectrum[k][1] = 0;
    fftw_execute_dft_c2r(plans.backward, spectrum, m_values);
    // FFTW leaves the round trip scaled by the length, so the result is divided back; for length
    // 128 each value is multiplied by 1/128.
    const double scale = 1.0 / m_length;
    for (int i = 0; i < m_length; ++i)
        m_values[i] *= scale;
}
