// The two interleave methods against a single-view frame: whole frames of
// one full-screen opaque stereo layer on 480 x 800 and 1080 x 1920 displays
// turned by 90 degrees, drawn single view (1, 0, 0), interleaved through the
// stencil (the property unset) and interleaved in one pass
// (ro.slyr.interleave=one-pass).
//
// Each ratio row has the frames' instructions (with --instructions: counted
// under callgrind in a second run of this program, llvmpipe drawing on the
// calling thread, so that the fill work is counted and a loaded machine
// moves nothing) beside the process's CPU time of the native run. The goal
// is the one pass's: at most 1.8 times a single-view frame's instructions.
// GL calls per frame are those the platform's composition and the
// compositor make together (GlCount.cpp counts them).

#include <SLyrOnePass.h>
#include <SLyrSurfaceFlinger.h>

#include <Transform.h>

#include <cutils/properties.h>
#include <hostcutils/Properties.h>
#include <slyrbench/Instructions.h>
#include <slyrbench/Table.h>
#include <slyrtest/Harness.h>
#include <slyrtest/StereoBuffer.h>

#include <benchmark/benchmark.h>

#include "GlCount.h"

#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

enum Mode {
    kSingle = 0,
    kStencil = 1,
    kOnePass = 2
};
const char* const kModeNames[] = {"single view", "stencil", "one pass"};
const Mode kModes[] = {kSingle, kStencil, kOnePass};

struct Display {
    int w, h;
};
const Display kDisplays[] = {{480, 800}, {1080, 1920}};

// The property as the phone's build sets it, before the compositor exists.
struct Property {
    explicit Property(Mode mode)
    {
        hostcutils::clearProperties();
        if (mode == kOnePass)
            property_set(SLyrOnePass::kProperty, SLyrOnePass::kOnePassValue);
    }
    ~Property() { hostcutils::clearProperties(); }
};

// The scene, its first frames drawn (the buffer taken over, the mask or the
// pattern built, Mesa warm: llvmpipe still compiles the one pass's shaders
// in its fourth and fifth frames), checked to draw with its method.
struct Scene {
    Scene(int w, int h, Mode mode, int firstFrames = 8)
        : property(mode)
        , harness("OrienT=90\nOrienB=270\nRowType=true\n")
    {
        harness.addDisplay(uint32_t(w), uint32_t(h));
        surface = harness.createSurface(uint32_t(h), uint32_t(w), PIXEL_FORMAT_OPAQUE);
        ready = surface &&
                Harness::fill(surface, slyrtest::codedBuffer(h, w), uint32_t(h), uint32_t(w)) &&
                harness.sendStereoConfig(surface, 1, mode == kSingle ? 0 : 3, 0) == NO_ERROR &&
                harness.setOrientation(Transform::ROT_90);
        for (int i = 0; ready && i < firstFrames; ++i)
            harness.compose();
        if (ready && mode != kSingle) {
            const SLyrSurfaceFlinger::InterleaveMethod drew =
                    harness.flinger()->primaryInterleave();
            ready = drew == (mode == kOnePass ? SLyrSurfaceFlinger::INTERLEAVE_ONE_PASS
                                              : SLyrSurfaceFlinger::INTERLEAVE_STENCIL);
        }
    }

    Property property;
    Harness harness;
    TestSurface surface;
    bool ready = false;
};

const char kNotDrawn[] = "the scene did not draw with its method";

void BM_Frame(benchmark::State& state)
{
    Scene scene(int(state.range(0)), int(state.range(1)), Mode(state.range(2)));
    if (!scene.ready) {
        state.SkipWithError(kNotDrawn);
        return;
    }
    const uint64_t calls = glCallCount();
    for (auto _ : state)
        scene.harness.compose();
    state.counters["gl calls/frame"] = double(glCallCount() - calls) / double(state.iterations());
}
BENCHMARK(BM_Frame)
        ->ArgNames({"w", "h", "mode"})
        ->Args({480, 800, kSingle})
        ->Args({480, 800, kStencil})
        ->Args({480, 800, kOnePass})
        ->Args({1080, 1920, kSingle})
        ->Args({1080, 1920, kStencil})
        ->Args({1080, 1920, kOnePass})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();

std::string sizeText(const Display& d)
{
    return std::to_string(d.w) + "x" + std::to_string(d.h);
}

std::string frameName(const Display& d, Mode mode)
{
    return "BM_Frame/w:" + std::to_string(d.w) + "/h:" + std::to_string(d.h) +
           "/mode:" + std::to_string(int(mode));
}

// The name of a count: the frame of one method on one display.
std::string countName(const Display& d, Mode mode)
{
    return "frame " + sizeText(d) + " " + kModeNames[mode];
}

std::string goalName(const Display& d)
{
    return "frame " + sizeText(d) + ": one pass / single view";
}

// The child under callgrind: a few frames of each scene.
void countInstructions(slyrbench::InstructionCounter* counter)
{
    for (const Display& d : kDisplays) {
        for (Mode mode : kModes) {
            // The counter draws frames of its own before it counts.
            Scene scene(d.w, d.h, mode, 1);
            if (!scene.ready) {
                counter->fail(countName(d, mode), kNotDrawn);
                continue;
            }
            counter->count(
                    countName(d, mode), [&] { scene.harness.compose(); }, 2);
        }
    }
}

void printRows(const slyrbench::MedianReporter& r, const slyrbench::InstructionCounts& counts,
               slyrbench::Table* table, const Display& d)
{
    using slyrbench::Figure;
    const std::string size = sizeText(d);
    const std::string failed = "a frame failed";
    const auto cpuRatio = [&](Mode a, Mode b) {
        return Figure::ratio(r.cpuSeconds(frameName(d, a)), r.cpuSeconds(frameName(d, b)), failed);
    };
    table->value("frame " + size + ": stencil / single view",
                 counts.ratio(countName(d, kStencil), countName(d, kSingle)),
                 cpuRatio(kStencil, kSingle));
    table->goal(goalName(d), counts.ratio(countName(d, kOnePass), countName(d, kSingle)),
                cpuRatio(kOnePass, kSingle));
    table->value("frame " + size + ": one pass / stencil",
                 counts.ratio(countName(d, kOnePass), countName(d, kStencil)),
                 cpuRatio(kOnePass, kStencil));
    for (Mode mode : kModes) {
        table->value("  " + std::string(kModeNames[mode]) +
                             ": millions of instructions, ms of CPU per frame",
                     counts.of(countName(d, mode)).scaled(1e-6),
                     Figure::of(r.cpuSeconds(frameName(d, mode)), failed).scaled(1e3));
        table->value("  " + std::string(kModeNames[mode]) + ": GL calls per frame",
                     Figure::of(r.counter(frameName(d, mode), "gl calls/frame"),
                                "no gl calls/frame counter", false),
                     "%.0f");
    }
}

} // namespace

// --instructions: the instruction counts too (minutes under callgrind).
int main(int argc, char** argv)
{
    slyrbench::InstructionCounter counter(&argc, argv);
    if (counter.active()) {
        countInstructions(&counter);
        return 0;
    }
    const bool instructions = slyrbench::takeFlag(&argc, argv, "--instructions");

    slyrbench::Table table;
    for (const Display& d : kDisplays)
        table.atMost(goalName(d), 1.8, "%.2f", slyrbench::kInstructions);
    if (table.listGoals(argc, argv))
        return 0;
    slyrbench::MedianReporter reporter;
    if (!slyrbench::runAll(&argc, argv, &reporter))
        return 1;
    const slyrbench::InstructionCounts counts =
            instructions ? slyrbench::InstructionCounts::countInChild(argv[0], {})
                         : slyrbench::InstructionCounts::notCounted();
    for (const Display& d : kDisplays)
        printRows(reporter, counts, &table, d);
    return table.finish();
}
