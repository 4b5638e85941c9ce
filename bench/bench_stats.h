#pragma once
// A benchmark's series of times (or sizes): the first, the median and the
// worst figure, printed beside those of a baseline measured in the same run
// as ratios (first to first, median to median, worst to worst), so that a slow
// first touch cannot hide behind a good median.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace vx::bench {

// The middle figure, or the mean of the two middle ones; 0 when there is none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class Series {
public:
    explicit Series(std::string name, std::string unit = "ms") : name_(std::move(name)), unit_(std::move(unit)) {}

    void add(double v) { values_.push_back(v); }
    bool empty() const { return values_.empty(); }
    size_t size() const { return values_.size(); }
    double at(size_t i) const { return values_.at(i); }
    const std::string& name() const { return name_; }

    double first() const { return values_.empty() ? 0 : values_.front(); }
    double worst() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }
    double median() const { return vx::bench::median(values_); }

    // One line: first, median, worst, and with a baseline the three ratios.
    void print(const Series* baseline = nullptr) const
    {
        const int digits = unit_ == "x" ? 2 : 1;  // ratios want two
        std::printf("  %-44s %9.*f %9.*f %9.*f %-3s", name_.c_str(), digits, first(), digits, median(), digits, worst(),
                    unit_.c_str());
        if (baseline && !baseline->empty())
            std::printf("  %6.2fx %6.2fx %6.2fx  (vs %s)", ratio(first(), baseline->first()),
                        ratio(median(), baseline->median()), ratio(worst(), baseline->worst()),
                        baseline->name().c_str());
        std::printf("\n");
    }

private:
    static double ratio(double a, double b) { return b > 0 ? a / b : 0; }

    std::string name_;
    std::string unit_;
    std::vector<double> values_;
};

inline void printHeader()
{
    std::printf("  %-44s %9s %9s %9s      %7s %7s %7s\n", "", "first", "median", "worst", "first", "median", "worst");
}

// Resident memory of this process in MiB (Linux): now, and the peak since the
// last resetPeakRss() (or the start).
inline double statusMiB(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) kib = std::atof(line + n);
    std::fclose(f);
    return kib / 1024;
}
inline double rssMiB() { return statusMiB("VmRSS:"); }
inline double peakRssMiB() { return statusMiB("VmHWM:"); }
// CPU time in milliseconds, of this process or of the calling thread: unlike
// the wall clock it leaves out the time other processes ran and waits on the
// disk. In a virtual machine, time the host takes the processor away still
// counts.
inline double cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
inline double threadCpuMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }

inline void resetPeakRss()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace vx::bench
