// A console report that also prints, for every benchmark "name/reference"
// run beside "name", how many times faster "name" is: one run gives the
// before/after ratio on the same machine under the same load.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

namespace velmo::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Repeated runs compare by their medians.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.iterations == 0)
                continue;
            const std::string name = run.run_name.str();
            if (!median && m_medians.count(name))
                continue;
            if (median)
                m_medians.insert(name);
            m_seconds[name] =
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
    std::set<std::string> m_medians;
};

// Runs the registered benchmarks with the ratio report.
inline int runWithRatios(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace velmo::bench
