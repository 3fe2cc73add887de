#ifndef SLYRBENCH_INSTRUCTIONS_H
#define SLYRBENCH_INSTRUCTIONS_H

// Instructions per call, counted by valgrind's callgrind: the figure of
// record for code on one thread, since a loaded machine cannot move it.
//
// A program asked for counts (--instructions) runs itself once more under
// callgrind, with collection off, as a child: countInChild(). The child
// (--callgrind-child=DIR) builds the same scenes, checks them, and for each
// figure runs the measured call k times and then 2k times with collection
// on for the calling thread only, dumping callgrind's totals after each;
// per call is the difference of the two totals over k, so what the loop
// costs once (the toggles, the dump) drops out. It writes its figures to
// DIR and ends; the parent reads them back (SLYR_CALLGRIND_KEEP=1 keeps the
// child's dumps there for callgrind_annotate). SLYR_VALGRIND names the
// valgrind to run (default: "valgrind" on the PATH); without one every
// count is missing, with the reason.

#include <slyrbench/Table.h>

// An ARM sysroot has no valgrind headers; nothing runs under callgrind there.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(tag) ((void)(tag))
#endif

#include <map>
#include <string>
#include <vector>

namespace slyrbench {

// The child's side.
class InstructionCounter {
public:
    // Takes --callgrind-child=DIR out of the arguments; active() then says
    // whether this is the child.
    InstructionCounter(int* argc, char** argv);
    // Writes the figures for the parent.
    ~InstructionCounter();

    bool active() const { return !mDir.empty(); }

    // Instructions per call of f(), on this thread; f is called a few times
    // before anything is counted, then 3k times.
    template <typename F>
    void count(const std::string& name, F&& f, int k = 256)
    {
        for (int i = 0; i < 16; ++i)
            f();
        unsigned long long totals[2];
        for (int run = 0; run < 2; ++run) {
            const int n = k * (run + 1);
            CALLGRIND_ZERO_STATS;
            CALLGRIND_TOGGLE_COLLECT;
            for (int i = 0; i < n; ++i)
                f();
            CALLGRIND_TOGGLE_COLLECT;
            if (!dump(name, &totals[run]))
                return;
        }
        record(name, (double(totals[1]) - double(totals[0])) / double(k));
    }
    // A figure that could not be counted, and why (its scene is not what
    // the row says, a call failed).
    void fail(const std::string& name, const std::string& why);

private:
    bool dump(const std::string& name, unsigned long long* totals);
    void record(const std::string& name, double perCall);

    std::string mDir;
    int mParts = 0;
    std::vector<std::string> mLines;
};

// The parent's side: runs this program (self, with args) under callgrind
// as the child and returns its figures by name; a figure the child did not
// give is missing. *error says why the child gave none (no valgrind, it
// failed), empty when it ran.
class InstructionCounts {
public:
    static InstructionCounts countInChild(const char* self, const std::vector<std::string>& args);
    // Not asked for: every figure is "-", not a failure.
    static InstructionCounts notCounted();

    bool asked() const { return mAsked; }
    // Instructions per call; missing with the reason.
    Figure of(const std::string& name) const;
    // a / b in instructions.
    Figure ratio(const std::string& a, const std::string& b) const;

private:
    bool mAsked = false;
    std::string mError;
    std::map<std::string, double> mCounts;
    std::map<std::string, std::string> mFailures;
};

} // namespace slyrbench

#endif // SLYRBENCH_INSTRUCTIONS_H
