#ifndef SLYR_EMULATOR_TIMINGS_H
#define SLYR_EMULATOR_TIMINGS_H

// Where a run spends its time, measured with a steady clock and printed
// after the run as "timing PART SECONDS", one line per part.

#include <chrono>
#include <cstdio>

namespace slyremu {

class Timings {
    using Clock = std::chrono::steady_clock;

public:
    enum Part {
        JvmStart,
        GlSetup,
        Drawing,
        PngWriting,
        Total,
        kParts
    };

    Timings()
        : mStart(Clock::now())
    {
    }

    void add(Part part, Clock::duration d) { mSpent[part] += d; }

    // Adds the time from its construction to its end to one part.
    class Scope {
    public:
        Scope(Timings* timings, Part part)
            : mTimings(timings)
            , mPart(part)
            , mStart(Clock::now())
        {
        }
        ~Scope() { mTimings->add(mPart, Clock::now() - mStart); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Timings* mTimings;
        Part mPart;
        Clock::time_point mStart;
    };

    void print(std::FILE* out) const
    {
        static const char* const kNames[kParts] = {"jvm-start", "gl-setup", "drawing",
                                                   "png-writing", "total"};
        for (int p = 0; p < kParts; ++p) {
            const auto spent = p == Total ? Clock::now() - mStart : mSpent[p];
            std::fprintf(out, "timing %s %.6f\n", kNames[p],
                         std::chrono::duration<double>(spent).count());
        }
    }

private:
    Clock::time_point mStart;
    Clock::duration mSpent[kParts] = {};
};

} // namespace slyremu

#endif
