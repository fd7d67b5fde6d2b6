#pragma once
#include <vector>

// Per-frame costs of one measured run and the order statistics the report needs.
class FrameStats {
public:
    // Records one frame: CPU time of the whole process, of the main thread, and wall time (ms).
    void Add(double pProcessMs, double pThreadMs, double pWallMs);
    int frames() const { return int(m_Process.size()); }
    // The pShare quantile (0.5 median, 0.95 95th percentile), nearest rank; 0 when empty.
    static double Quantile(std::vector<double> pValues, double pShare);
    double ProcessQuantile(double pShare) const { return Quantile(m_Process, pShare); }
    double ThreadQuantile(double pShare) const { return Quantile(m_Thread, pShare); }
    double WallQuantile(double pShare) const { return Quantile(m_Wall, pShare); }

private:
    std::vector<double> m_Process, m_Thread, m_Wall;
};
