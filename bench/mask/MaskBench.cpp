// The mask's per-frame cost: setupCoords on a cached triple (three
// comparisons), setupCoords when the triple alternates (a rebuild each
// time), and the stencil pass for a whole display.

#include <SLyrMask.h>

#include <hostgl/Surface.h>
#include <slyrbench/Table.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/GlCalls.h>

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

using android::SLyrMask;

namespace {

// Allocations and buffer uploads per iteration, beside the time.
class Counters {
public:
    void report(benchmark::State& state) const
    {
        const double n = double(state.iterations());
        state.counters["allocs/iter"] = double(mAllocations.count()) / n;
        state.counters["builds/iter"] = double(mGl.calls().data) / n;
    }

private:
    slyrtest::AllocationScope mAllocations;
    slyrtest::GlCallScope mGl;
};

void BM_SetupCoordsCached(benchmark::State& state)
{
    hostgl::Surface surface(480, 800);
    surface.makeCurrent();
    SLyrMask mask;
    mask.setupCoords(800, 480, true);
    const Counters counters;
    for (auto _ : state) {
        mask.setupCoords(800, 480, true);
        benchmark::ClobberMemory();
    }
    counters.report(state);
}
BENCHMARK(BM_SetupCoordsCached);

void BM_SetupCoordsRebuilt(benchmark::State& state)
{
    hostgl::Surface surface(480, 800);
    surface.makeCurrent();
    SLyrMask mask;
    bool rowType = true;
    const Counters counters;
    for (auto _ : state) {
        mask.setupCoords(800, 480, rowType);
        rowType = !rowType;
    }
    glFinish();
    counters.report(state);
}
BENCHMARK(BM_SetupCoordsRebuilt);

// Width and height as arguments; glFinish so that the rasterisation of the
// clear and the lines is part of the time.
void BM_DrawStencil(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool rowType = state.range(2) != 0;
    hostgl::Surface surface(w, h);
    surface.makeCurrent();
    glEnableClientState(GL_VERTEX_ARRAY);
    SLyrMask mask;
    mask.setupCoords(h, w, rowType);
    // The first draw compiles Mesa's pipeline; keep it out of the counts.
    mask.drawStencil();
    glFinish();
    const Counters counters;
    for (auto _ : state) {
        mask.setupCoords(h, w, rowType);
        mask.drawStencil();
        glFinish();
    }
    counters.report(state);
}
BENCHMARK(BM_DrawStencil)
        ->ArgNames({"w", "h", "rows"})
        ->Args({480, 800, 1})
        ->Args({480, 800, 0})
        ->Args({1080, 1920, 1})
        ->Unit(benchmark::kMicrosecond);

} // namespace

// Console figures only: no row of the table, and so no goal to list.
int main(int argc, char** argv)
{
    slyrbench::Table table;
    if (table.listGoals(argc, argv))
        return 0;
    slyrbench::MedianReporter reporter;
    if (!slyrbench::runAll(&argc, argv, &reporter))
        return 1;
    return table.finish();
}
