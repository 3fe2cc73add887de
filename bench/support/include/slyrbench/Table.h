#ifndef SLYRBENCH_TABLE_H
#define SLYRBENCH_TABLE_H

// What every benchmark program shares: console output as usual, each
// benchmark's repetitions kept in the order they ran, and rows of the one
// table scripts/bench.sh prints. Run a program with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true so
// that the repetitions of the benchmarks a ratio compares alternate in
// random order and a slow moment of the machine hits both sides alike.
//
// A row has two figures: the calling thread's instructions, counted under
// callgrind (slyrbench/Instructions.h), and the figure of the native run
// (wall time, a count, a CPU-time ratio), each ratio made within its own
// run. A goal is judged on one of them, said when it is declared.
//
// A program declares its goal rows before it runs anything (a Table), and
// prints them with --list-goals alone: "goal<TAB>name<TAB>goal". A run
// prints one line per row:
// "row<TAB>name<TAB>instructions<TAB>native<TAB>spread<TAB>goal<TAB>met",
// a figure not asked for as "-", met being "yes", "no" or "-" for a row
// without a goal, and a goal that was declared but never reported as "no".
// scripts/bench.sh counts the declared goals, so a program that crashes or
// is skipped keeps its goals in the count, as "no".

#include <benchmark/benchmark.h>

#include <functional>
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

    // Seconds per iteration of each repetition of the named benchmark
    // ("BM_Name/arg:1", "/threads:N" for a threaded one), in real time
    // (what a frame drawn by other threads too must be measured in) or in
    // the calling thread's CPU time (for code on one thread: it leaves out
    // the time the thread waited for a core on a busy machine); null when it
    // did not run or failed.
    const std::vector<double>* seconds(const std::string& name) const;
    const std::vector<double>* cpuSeconds(const std::string& name) const;
    // One of its counters per repetition; null when absent.
    const std::vector<double>* counter(const std::string& name, const std::string& counter) const;
    // The label a benchmark set (SetLabel), e.g. why it left a counter out.
    std::string label(const std::string& name) const;
    // Why the named benchmark has no figure: the error it stopped with
    // (SkipWithError, e.g. a scene that is not what its row says), or
    // otherwise.
    std::string failure(const std::string& name, const std::string& otherwise) const;

private:
    std::map<std::string, std::vector<double>> mSeconds;
    std::map<std::string, std::vector<double>> mCpuSeconds;
    std::map<std::string, std::map<std::string, std::vector<double>>> mCounters;
    std::map<std::string, std::string> mLabels;
    std::map<std::string, std::string> mErrors;
};

// A figure of the run: the median, and the interquartile range over the
// repetitions when it has one; or the reason it could not be measured.
struct Figure {
    // False for a figure nobody asked for this run: printed "-", and a goal
    // on it is not judged.
    bool asked = true;
    bool measured = false;
    double value = 0;
    bool hasSpread = false;
    double low = 0, high = 0;
    std::string why;

    static Figure missing(const std::string& why);
    static Figure notAsked();
    // One exact value (an instruction count): no spread.
    static Figure exactly(double value);
    // The median of the samples, with their spread or without (a count).
    static Figure of(const std::vector<double>* samples, const std::string& whyMissing,
                     bool spread = true);
    // f of each repetition's inputs (the i-th repetition of each input,
    // which random interleaving runs at about the same point of the run):
    // the median and spread of those. Missing when an input is missing or
    // f is never finite.
    static Figure combine(const std::vector<const std::vector<double>*>& inputs,
                          const std::function<double(const std::vector<double>&)>& f,
                          const std::string& whyMissing);
    // a / b, per repetition for the spread.
    static Figure ratio(const std::vector<double>* a, const std::vector<double>* b,
                        const std::string& whyMissing);
    // scale * x, e.g. seconds as milliseconds; missing stays missing.
    Figure scaled(double scale) const;
};

// What a goal is judged on.
enum Basis {
    kNative,
    kInstructions
};

class Table {
public:
    // Goal rows, declared before anything runs: value <= goal, value == goal.
    void atMost(const std::string& name, double goal, const char* format = "%.2f",
                Basis basis = kNative);
    void equals(const std::string& name, double goal, const char* format = "%.2f",
                Basis basis = kNative);

    // A row with its declared goal; a row without a goal. A missing figure
    // prints "n/a (why)", and fails its goal when the goal is judged on it.
    void goal(const std::string& name, const Figure& instructions, const Figure& native);
    void goal(const std::string& name, const Figure& native)
    {
        goal(name, Figure::notAsked(), native);
    }
    void value(const std::string& name, const Figure& instructions, const Figure& native,
               const char* format = "%.2f");
    void value(const std::string& name, const Figure& native, const char* format = "%.2f")
    {
        value(name, Figure::notAsked(), native, format);
    }

    // --list-goals: prints the declared goals and answers true, to end the
    // program before it starts anything.
    bool listGoals(int argc, char** argv) const;
    // Every declared goal not reported is printed as failed; the exit status:
    // 1 when a goal row was reported without being declared or twice, or,
    // with requireGoals, when a goal judged in this run was not met.
    int finish(bool requireGoals = false);

private:
    struct Goal {
        std::string name;
        bool atMost;
        double goal;
        const char* format;
        Basis basis;
        bool reported;
    };
    Goal* find(const std::string& name);
    std::string goalText(const Goal& g) const;

    std::vector<Goal> mGoals;
    bool mWrong = false;
    bool mUnmet = false;
};

// Initialise, run with the reporter, shut down; false when the arguments
// are wrong. The caller prints its rows from the reporter afterwards.
bool runAll(int* argc, char** argv, MedianReporter* reporter);

// Takes the flag (e.g. "--instructions") out of the arguments; whether it
// was there.
bool takeFlag(int* argc, char** argv, const char* flag);

} // namespace slyrbench

#endif // SLYRBENCH_TABLE_H
