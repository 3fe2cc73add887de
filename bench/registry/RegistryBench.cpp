// The stereo registry's per-frame and per-transaction costs.
//
// BM_SetLyrPanelUnchanged: setLyrPanel after a composition in which nothing
// changed, with 1, 4 and 16 registered visible stereo layers. Beside its
// time it reports, measured in the same run and the same way, the cost of
// the floor it cannot go below (one uncontended lock and unlock plus one
// weak promotion per layer) and the ratio of the two; and the allocations
// and panel device calls per call, both of which must be 0.
//
// BM_StereoTransaction: one 8888 transaction for a registered layer that
// keeps its values: the lookup, the registry update and the panel check.

#include <slyrtest/Allocations.h>
#include <slyrtest/Harness.h>

#include <gui/ISurfaceComposer.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>
#include <utils/Mutex.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

// A compositor with n visible interleaved stereo layers, composed once so
// that the panel is already in step.
struct StereoScene {
    explicit StereoScene(int n)
    {
        for (int i = 0; i < n; ++i) {
            TestSurface s = h.createSurface(32, 32);
            Harness::place(s, (i % 8) * 40, (i / 8) * 40, 32, 32);
            h.sendStereoConfig(s, 1, 3, 0);
            surfaces.push_back(s);
        }
        h.compose();
        hostdevice::clearPanelEvents();
        hostlog::clear();
    }

    Harness h;
    std::vector<TestSurface> surfaces;
};

// Best of a few rounds of reps calls, in ns per call.
template <typename F>
double nsPerCall(F f, int reps)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; ++i)
            f();
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / reps);
    }
    return best;
}

void BM_SetLyrPanelUnchanged(benchmark::State& state)
{
    StereoScene scene(int(state.range(0)));
    SLyrSurfaceFlinger* const flinger = scene.h.flinger().get();

    const slyrtest::AllocationScope allocations;
    for (auto _ : state)
        flinger->setLyrPanel();
    const double n = double(state.iterations());
    state.counters["allocs/call"] = double(allocations.count()) / n;
    state.counters["device/call"] = double(hostdevice::panelEvents().size()) / n;

    std::vector<wp<LayerBase> > weak;
    for (const TestSurface& s : scene.surfaces)
        weak.push_back(s.layer);
    Mutex lock;
    const int reps = 100000;
    const double panel = nsPerCall([&] { flinger->setLyrPanel(); }, reps);
    const double floor = nsPerCall(
        [&] {
            Mutex::Autolock _l(lock);
            for (const wp<LayerBase>& w : weak) {
                const sp<LayerBase> strong = w.promote();
                benchmark::DoNotOptimize(strong.get());
            }
        },
        reps);
    state.counters["panel_ns"] = panel;
    state.counters["lock+promote_ns"] = floor;
    state.counters["ratio"] = panel / floor;
}
BENCHMARK(BM_SetLyrPanelUnchanged)->ArgName("layers")->Arg(1)->Arg(4)->Arg(16);

void BM_StereoTransaction(benchmark::State& state)
{
    StereoScene scene(int(state.range(0)));
    const TestSurface& target = scene.surfaces.back();
    Parcel data;
    Harness::writeStereoConfig(&data, target.binder, 1, 3, 0, ISurfaceComposer::descriptor);
    const sp<SLyrSurfaceFlinger>& flinger = scene.h.flinger();
    uint64_t i = 0;
    for (auto _ : state) {
        flinger->transact(SLyrSurfaceFlinger::SET_STEREO_CONFIG, data, nullptr);
        // setLyrConfig logs a line per call; the capture keeps them all.
        if (++i % 4096 == 0)
            hostlog::clear();
    }
    state.counters["device/call"] =
        double(hostdevice::panelEvents().size()) / double(state.iterations());
}
BENCHMARK(BM_StereoTransaction)->ArgName("layers")->Arg(1)->Arg(16);

} // namespace

BENCHMARK_MAIN();
