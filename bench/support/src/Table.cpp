#include <slyrbench/Table.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace slyrbench {

namespace {

// Linear interpolation between the closest ranks, as a spreadsheet does.
double quantile(std::vector<double> v, double q)
{
    // Sorts a copy, so the caller's samples keep the run order by which combine pairs them. v must
    // not be empty, or size() - 1 wraps around.
    std::sort(v.begin(), v.end());
    // For 1, 2, 4, 8 and q = 0.25, at is 0.75 and the result 1 + 0.75 * (2 - 1) = 1.75.
    const double at = q * double(v.size() - 1);
    const size_t below = size_t(at);
    if (below + 1 >= v.size())
        return v.back();
    return v[below] + (at - double(below)) * (v[below + 1] - v[below]);
}

void print(const std::string& name, const std::string& instructions, const std::string& value,
           const std::string& spread, const std::string& goal, const std::string& met)
{
    std::printf("row\t%s\t%s\t%s\t%s\t%s\t%s\n", name.c_str(), instructions.c_str(), value.c_str(),
                spread.c_str(), goal.c_str(), met.c_str());
    std::fflush(stdout);
}

std::string format(const char* f, double value)
{
    // Longer text is cut to 63 characters; f must consume exactly one double.
    char text[64];
    std::snprintf(text, sizeof text, f, value);
    return text;
}

std::string valueText(const Figure& figure, const char* f)
{
    if (!figure.asked)
        return "-";
    return figure.measured ? format(f, figure.value) : "n/a (" + figure.why + ")";
}

std::string spreadText(const Figure& figure, const char* f)
{
    if (!figure.measured || !figure.hasSpread)
        return "-";
    return format(f, figure.low) + ".." + format(f, figure.high);
}

// The pointer leads into the reporter's own map, so it must not outlive the reporter.
const std::vector<double>* lookup(const std::map<std::string, std::vector<double>>& m,
                                  const std::string& name)
{
    const auto found = m.find(name);
    return found == m.end() || found->second.empty() ? nullptr : &found->second;
}

} // namespace

void MedianReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // "BM_Name/arg:1/arg:2/threads:N", without min time, repetitions or
        // real_time. A threaded run's iterations are those of all threads
        // and its times those of one: its seconds are per call of any thread.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        if (!run.run_name.threads.empty() && run.threads > 1)
            name += "/" + run.run_name.threads;
        if (run.error_occurred)
            mErrors[name] = run.error_message;
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
            continue;
        mSeconds[name].push_back(run.real_accumulated_time / double(run.iterations));
        mCpuSeconds[name].push_back(run.cpu_accumulated_time / double(run.iterations));
        for (const auto& c : run.counters)
            mCounters[name][c.first].push_back(double(c.second));
        if (!run.report_label.empty())
            mLabels[name] = run.report_label;
    }
}

const std::vector<double>* MedianReporter::seconds(const std::string& name) const
{
    return lookup(mSeconds, name);
}

const std::vector<double>* MedianReporter::cpuSeconds(const std::string& name) const
{
    return lookup(mCpuSeconds, name);
}

const std::vector<double>* MedianReporter::counter(const std::string& name,
                                                   const std::string& counter) const
{
    const auto found = mCounters.find(name);
    return found == mCounters.end() ? nullptr : lookup(found->second, counter);
}

std::string MedianReporter::label(const std::string& name) const
{
    const auto found = mLabels.find(name);
    return found == mLabels.end() ? std::string() : found->second;
}

std::string MedianReporter::failure(const std::string& name, const std::string& otherwise) const
{
    const auto found = mErrors.find(name);
    return found == mErrors.end() || found->second.empty() ? otherwise : found->second;
}

Figure Figure::missing(const std::string& why)
{
    Figure f;
    f.why = why;
    return f;
}

Figure Figure::notAsked()
{
    Figure f;
    f.asked = false;
    return f;
}

Figure Figure::exactly(double value)
{
    Figure f;
    f.measured = true;
    f.value = value;
    return f;
}

Figure Figure::of(const std::vector<double>* samples, const std::string& whyMissing, bool spread)
{
    if (samples == nullptr || samples->empty())
        return missing(whyMissing);
    Figure f;
    f.measured = true;
    f.value = quantile(*samples, 0.5);
    // Without spread the quartiles are still filled in, but neither printed nor used to judge a
    // goal.
    f.hasSpread = spread;
    f.low = quantile(*samples, 0.25);
    f.high = quantile(*samples, 0.75);
    return f;
}

Figure Figure::combine(const std::vector<const std::vector<double>*>& inputs,
                       const std::function<double(const std::vector<double>&)>& f,
                       const std::string& whyMissing)
{
    // The shortest input sets the number of repetitions; at least one input is needed to bring
    // this bound down.
    size_t repetitions = SIZE_MAX;
    for (const std::vector<double>* input : inputs) {
        if (input == nullptr || input->empty())
            return missing(whyMissing);
        repetitions = std::min(repetitions, input->size());
    }
    std::vector<double> each;
    for (size_t i = 0; i < repetitions; ++i) {
        std::vector<double> values;
        for (const std::vector<double>* input : inputs)
            values.push_back((*input)[i]);
        const double v = f(values);
        if (std::isfinite(v))
            each.push_back(v);
    }
    return each.empty() ? missing(whyMissing) : of(&each, whyMissing);
}

Figure Figure::ratio(const std::vector<double>* a, const std::vector<double>* b,
                     const std::string& whyMissing)
{
    // The median of the ratios, not the ratio of the medians: 2, 4, 9 over 1, 4, 3 gives 2, 1, 3
    // and so 2, where the medians give 4 / 3. A divisor that is not positive yields NAN, which
    // combine drops.
    return combine(
            {a, b}, [](const std::vector<double>& v) { return v[1] > 0 ? v[0] / v[1] : NAN; },
            whyMissing);
}

Figure Figure::scaled(double scale) const
{
    Figure f = *this;
    f.value *= scale;
    f.low *= scale;
    f.high *= scale;
    return f;
}

void Table::atMost(const std::string& name, double goal, const char* format, Basis basis)
{
    mGoals.push_back(Goal{name, true, goal, format, basis, false});
}

void Table::equals(const std::string& name, double goal, const char* format, Basis basis)
{
    mGoals.push_back(Goal{name, false, goal, format, basis, false});
}

// The pointer is good only until the next declaration, which may move the vector's elements.
Table::Goal* Table::find(const std::string& name)
{
    for (Goal& g : mGoals)
        if (g.name == name)
            return &g;
    return nullptr;
}

std::string Table::goalText(const Goal& g) const
{
    return (g.atMost ? "<= " : "= ") + format(g.format, g.goal) +
           (g.basis == kInstructions ? " instr" : "");
}

void Table::goal(const std::string& name, const Figure& instructions, const Figure& native)
{
    Goal* const g = find(name);
    if (g == nullptr || g->reported) {
        std::fprintf(stderr, "bench: goal row \"%s\" %s\n", name.c_str(),
                     g == nullptr ? "was not declared" : "reported twice");
        mWrong = true;
        return;
    }
    g->reported = true;
    const Figure& judged = g->basis == kInstructions ? instructions : native;
    std::string met;
    if (!judged.asked) {
        met = "- (not counted in this run)";
    } else if (!judged.measured) {
        met = "no";
    } else {
        const bool yes = g->atMost ? judged.value <= g->goal : judged.value == g->goal;
        // The median meets the goal or not, but some repetitions said otherwise.
        const bool unsure = judged.hasSpread && judged.low <= g->goal && g->goal <= judged.high &&
                            judged.low < judged.high;
        met = std::string(yes ? "yes" : "no") + (unsure ? " (goal within spread)" : "");
    }
    if (met.compare(0, 2, "no") == 0)
        mUnmet = true;
    print(name, valueText(instructions, g->format), valueText(native, g->format),
          spreadText(native, g->format), goalText(*g), met);
}

void Table::value(const std::string& name, const Figure& instructions, const Figure& native,
                  const char* f)
{
    print(name, valueText(instructions, f), valueText(native, f), spreadText(native, f), "-", "-");
}

bool Table::listGoals(int argc, char** argv) const
{
    bool list = false;
    for (int i = 1; i < argc; ++i)
        list = list || std::strcmp(argv[i], "--list-goals") == 0;
    if (!list)
        return false;
    for (const Goal& g : mGoals)
        std::printf("goal\t%s\t%s\n", g.name.c_str(), goalText(g).c_str());
    std::fflush(stdout);
    return true;
}

int Table::finish(bool requireGoals)
{
    for (const Goal& g : mGoals) {
        if (g.reported)
            continue;
        const std::string missing = "n/a (not reported: its benchmarks did not run)";
        print(g.name, g.basis == kInstructions ? missing : "-", g.basis == kNative ? missing : "-",
              "-", goalText(g), "no");
        mUnmet = true;
    }
    return mWrong || (requireGoals && mUnmet) ? 1 : 0;
}

bool runAll(int* argc, char** argv, MedianReporter* reporter)
{
    // Initialize removes the flags it knows from argv and lowers argc, so whatever remains is
    // reported as unrecognised. That includes --list-goals, which listGoals must therefore handle
    // first.
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return true;
}

bool takeFlag(int* argc, char** argv, const char* flag)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    return found;
}

} // namespace slyrbench
