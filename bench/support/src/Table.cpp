#include <slyrbench/Table.h>

#include <algorithm>
#include <cstdio>

namespace slyrbench {

namespace {

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

void print(const std::string& name, const std::string& value, const std::string& goal,
           const char* met)
{
    std::printf("row\t%s\t%s\t%s\t%s\n", name.c_str(), value.c_str(), goal.c_str(), met);
    std::fflush(stdout);
}

std::string format(const char* f, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, f, value);
    return text;
}

} // namespace

void MedianReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
            continue;
        // "BM_Name/arg:1/arg:2", without min time, repetitions or real_time.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        mSeconds[name].push_back(run.real_accumulated_time / double(run.iterations));
        mCpuSeconds[name].push_back(run.cpu_accumulated_time / double(run.iterations));
        for (const auto& c : run.counters)
            mCounters[name][c.first].push_back(double(c.second));
    }
}

double MedianReporter::seconds(const std::string& name) const
{
    const auto found = mSeconds.find(name);
    return found == mSeconds.end() ? 0 : medianOf(found->second);
}

double MedianReporter::cpuSeconds(const std::string& name) const
{
    const auto found = mCpuSeconds.find(name);
    return found == mCpuSeconds.end() ? 0 : medianOf(found->second);
}

double MedianReporter::counter(const std::string& name, const std::string& counter) const
{
    const auto found = mCounters.find(name);
    if (found == mCounters.end())
        return 0;
    const auto c = found->second.find(counter);
    return c == found->second.end() ? 0 : medianOf(c->second);
}

bool MedianReporter::has(const std::string& name) const
{
    return mSeconds.count(name) != 0;
}

void row(const std::string& name, double value, const char* f)
{
    print(name, format(f, value), "-", "-");
}

void rowAtMost(const std::string& name, double value, double goal, const char* f)
{
    print(name, format(f, value), "<= " + format(f, goal), value <= goal ? "yes" : "no");
}

void rowEquals(const std::string& name, double value, double goal, const char* f)
{
    print(name, format(f, value), "= " + format(f, goal), value == goal ? "yes" : "no");
}

void rowMissing(const std::string& name, const std::string& why, bool hasGoal)
{
    print(name, "n/a (" + why + ")", hasGoal ? "see value" : "-", hasGoal ? "no" : "-");
}

bool runAll(int* argc, char** argv, MedianReporter* reporter)
{
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace slyrbench
