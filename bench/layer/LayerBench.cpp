// Whole frames with one full-screen stereo layer, single view against
// interleaved, on 480 x 800 and 1080 x 1920 displays. Besides the time each
// frame reports its operator-new calls and mask builds (buffer uploads);
// the platform's own per-frame allocations are the same in both modes, so
// the difference is what the stereo draw path allocates. At the end the
// ratio interleaved / single view is printed per display size.

#include <SLyrLayer.h>
#include <SLyrSurfaceFlinger.h>

#include <Client.h>
#include <DisplayDevice.h>
#include <LayerBaseClient.h>
#include <Transform.h>

#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/GlCalls.h>
#include <slyrtest/StereoBuffer.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace android;

namespace {

void BM_Frame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool interleaved = state.range(2) != 0;

    hostdevice::ScopedRoot root;
    hostdevice::writeFile("/system/etc/slyr.cfg", "OrienT=90\nOrienB=270\nRowType=true\n");
    sp<SLyrSurfaceFlinger> flinger = new SLyrSurfaceFlinger();
    sp<DisplayDevice> hw = flinger->addDisplay(uint32_t(w), uint32_t(h));
    sp<Client> client = flinger->createConnection();
    sp<LayerBaseClient> surface = client->createSurface(uint32_t(w), uint32_t(h), PIXEL_FORMAT_OPAQUE, 0);
    if (surface == 0) {
        state.SkipWithError("no surface");
        return;
    }
    SLyrLayer* layer = static_cast<SLyrLayer*>(surface.get());
    layer->postBuffer(slyrtest::codedBuffer(w, h), uint32_t(w), uint32_t(h));
    layer->setLyrConfig(1, interleaved ? 3 : 0, 0);
    hw->setOrientation(Transform::ROT_90);
    // The first frames take over the buffer, build the mask and warm Mesa up.
    flinger->composeNow();
    flinger->composeNow();

    const slyrtest::AllocationScope allocations;
    const slyrtest::GlCallScope gl;
    for (auto _ : state)
        flinger->composeNow();
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(allocations.count()) / frames;
    state.counters["builds/frame"] = double(gl.calls().data) / frames;

    client->destroySurface(surface->getSurfaceBinder());
}
BENCHMARK(BM_Frame)
    ->ArgNames({"w", "h", "interleaved"})
    ->Args({480, 800, 0})
    ->Args({480, 800, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps each run's time and allocations per frame to compare the modes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            const size_t mode = name.find("/interleaved:");
            if (mode == std::string::npos)
                continue;
            const std::string size = name.substr(0, mode);
            const bool interleaved = name.compare(mode + 13, 1, "1") == 0;
            Mode& m = interleaved ? mSizes[size].second : mSizes[size].first;
            m.seconds = run.GetAdjustedRealTime();
            auto allocs = run.counters.find("allocs/frame");
            m.allocs = allocs == run.counters.end() ? 0 : double(allocs->second);
            m.seen = true;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& entry : mSizes) {
            const Mode& single = entry.second.first;
            const Mode& inter = entry.second.second;
            if (!single.seen || !inter.seen || single.seconds <= 0)
                continue;
            std::printf("%s: interleaved / single view = %.2f; draw-path allocs/frame "
                        "(interleaved - single) = %.2f\n",
                        entry.first.c_str(), inter.seconds / single.seconds,
                        inter.allocs - single.allocs);
        }
    }

private:
    struct Mode {
        double seconds = 0;
        double allocs = 0;
        bool seen = false;
    };
    std::map<std::string, std::pair<Mode, Mode> > mSizes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
