#ifndef SLYRBENCH_TABLE_H
#define SLYRBENCH_TABLE_H

// What every benchmark program shares: console output as usual, the median
// over the repetitions of each benchmark's time and counters, and rows of
// the one table scripts/bench.sh prints. Run a program with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true so
// that the repetitions of the benchmarks a ratio compares alternate in
// random order and a slow moment of the machine hits both sides alike.
//
// A row is one line on stdout: "row<TAB>name<TAB>value<TAB>goal<TAB>met",
// met being "yes", "no" or "-" for a figure without a goal.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace slyrbench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the rows are read from the same output.
    MedianReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override;

    // Median seconds per iteration of the named benchmark, in real time
    // (what a frame drawn by other threads too must be measured in) or in
    // the calling thread's CPU time (for code on one thread: it leaves out
    // the time the thread waited for a core on a busy machine); 0 when it
    // did not run or failed.
    double seconds(const std::string& name) const;
    double cpuSeconds(const std::string& name) const;
    // Median of one of its counters; 0 when absent.
    double counter(const std::string& name, const std::string& counter) const;
    bool has(const std::string& name) const;

private:
    std::map<std::string, std::vector<double>> mSeconds;
    std::map<std::string, std::vector<double>> mCpuSeconds;
    std::map<std::string, std::map<std::string, std::vector<double>>> mCounters;
};

// A ratio or count and its goal; a goal below 0 means "no goal".
void row(const std::string& name, double value, const char* format = "%.2f");
void rowAtMost(const std::string& name, double value, double goal, const char* format = "%.2f");
void rowEquals(const std::string& name, double value, double goal, const char* format = "%.2f");
// A figure that could not be measured, with the reason.
void rowMissing(const std::string& name, const std::string& why, bool hasGoal);

// Initialise, run with the reporter, shut down; 1 when the arguments are
// wrong. The caller prints its rows from the reporter afterwards.
bool runAll(int* argc, char** argv, MedianReporter* reporter);

} // namespace slyrbench

#endif // SLYRBENCH_TABLE_H
