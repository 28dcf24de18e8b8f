// A console report that also prints, for every benchmark "name/reference"
// run beside "name", how many times faster "name" is: one run gives the
// before/after ratio on the same machine under the same load.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace velmo::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            m_seconds[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::string suffix = "/reference";
        for (const auto &[name, seconds] : m_seconds) {
            if (name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string subject = name.substr(0, name.size() - suffix.size());
            const auto found = m_seconds.find(subject);
            if (found == m_seconds.end() || found->second <= 0.0)
                continue;
            std::printf("ratio %-40s reference %.3f ms, now %.3f ms: %.1fx faster\n",
                        subject.c_str(), seconds * 1e3, found->second * 1e3,
                        seconds / found->second);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_seconds;
};

// Runs the registered benchmarks with the ratio report.
inline int runWithRatios(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace velmo::bench
