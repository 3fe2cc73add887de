#ifndef SLYR_EMULATOR_TIMINGS_H
#define SLYR_EMULATOR_TIMINGS_H

// Where a run spends its time, measured with a steady clock and printed
// after the run as "timing PART SECONDS", one line per part and the total
// last. Every moment of the run belongs to exactly one part (the innermost
// scope open, else "steps"), so the parts add up to the total.

#include <chrono>
#include <cstdio>

namespace slyremu {

class Timings {
    using Clock = std::chrono::steady_clock;

public:
    enum Part {
        Steps,      // the scenario's steps outside the parts below: the device's turns,
                    // the compositor's bookkeeping, the log
        Setup,      // reading the configuration and the input, the output folder
        JvmStart,   // the application's JVM
        GlSetup,    // booting the compositor: EGL, GL, the display
        App,        // the application's and the framework's calls into the device
        Drawing,    // compositions and reading the frame back
        Verdicts,   // the eyes' pictures and what each eye sees
        PngWriting, // pictures and index pages
        Shutdown,   // the device's end
        kParts
    };

    Timings()
        : mSince(Clock::now())
    {
    }

    // Until its end, the time belongs to this part.
    class Scope {
    public:
        Scope(Timings* timings, Part part)
            : mTimings(timings)
            , mOuter(timings->enter(part))
        {
        }
        ~Scope() { mTimings->enter(mOuter); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Timings* mTimings;
        Part mOuter;
    };

    void print(std::FILE* out)
    {
        static const char* const kNames[kParts] = {"steps",    "setup",       "jvm-start",
                                                   "gl-setup", "app",         "drawing",
                                                   "verdicts", "png-writing", "shutdown"};
        enter(mCurrent);
        // Printed rounded, the parts would not add up to a total measured
        // apart: the total is their sum.
        double total = 0;
        for (int p = 0; p < kParts; ++p) {
            const double s = rounded(mSpent[p]);
            total += s;
            std::fprintf(out, "timing %s %.6f\n", kNames[p], s);
        }
        std::fprintf(out, "timing total %.6f\n", total);
    }

private:
    static double rounded(Clock::duration d)
    {
        return double(std::chrono::duration_cast<std::chrono::microseconds>(d).count()) / 1e6;
    }

    // Charges the time since the last change to the current part; returns it.
    Part enter(Part part)
    {
        const Clock::time_point now = Clock::now();
        mSpent[mCurrent] += now - mSince;
        mSince = now;
        const Part was = mCurrent;
        mCurrent = part;
        return was;
    }

    Clock::time_point mSince;
    Part mCurrent = Steps;
    Clock::duration mSpent[kParts] = {};
};

} // namespace slyremu

#endif
