#pragma once

#include <array>

// The readings of one survey, indexed [V][H]; 0 means "no reading".
struct SurveyGrid
{
    static constexpr int Size = 129;

    double at(int v, int h) const { return m_cells[v][h]; }
    void set(int v, int h, double reading) { m_cells[v][h] = reading; }
    void clear();

private:
    std::array<std::array<double, Size>, Size> m_cells{};
};

// Smallest and largest H and V holding a reading above 0.
struct DataExtent
{
    short dataMinHz = 0;
    short dataMaxHz = 0;
    short dataMinVt = 0;
    short dataMaxVt = 0;

    bool operator==(const DataExtent &o) const
    {
        return dataMinHz == o.dataMinHz && dataMaxHz == o.dataMaxHz && dataMinVt == o.dataMinVt
               && dataMaxVt == o.dataMaxVt;
    }
};

// Scans positions 0..128 both ways; a grid without readings gives 128, 0, 128, 0.
DataExtent computeExtent(const SurveyGrid &grid);
