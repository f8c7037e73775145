#pragma once
// What the comparison benchmarks share: the thread count both sides use and a reporter that
// keeps each run's time so main() can print "ratio <case>: R".
#include "filter/FilterWorkerController.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <map>
#include <string>
#include <vector>

namespace BenchSupport {

// DMX_BENCH_THREADS overrides the band thread count (both sides use the same number).
inline int threads()
{
    const int fromEnv = qEnvironmentVariableIntValue("DMX_BENCH_THREADS");
    return fromEnv > 0 ? qMin(fromEnv, 16) : FilterWorkerController::defaultThreadCount();
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

} // namespace BenchSupport
