// The stereo registry's per-frame and per-transaction costs.
//
// BM_SetLyrPanelUnchanged: setLyrPanel after a composition in which nothing
// changed, with 1, 4 and 16 registered visible stereo layers; beside its
// time, its allocations and system calls per call, both of which must be 0.
// The system calls counted are those this path could make: the panel
// device's open, ioctl and close (recorded by the host device), any read or
// write (the thread's counts in /proc/thread-self/io) and any wait that
// blocked, a contended lock's futex for one (the thread's voluntary context
// switches).
// BM_ScanFloor: what such a call cannot go below, on the same scene: one
// uncontended lock and unlock, and per layer one weak promotion and one
// visibility read (the published bounds). The two alternate in random
// order over the repetitions; the row is the ratio of their medians, in
// the thread's CPU time.
//
// BM_StereoTransaction: one 8888 transaction for a registered layer that
// keeps its values: the lookup, the registry update and the panel check.

#include <slyrbench/Table.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/Harness.h>

#include <gui/StereoConfig.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>
#include <utils/Mutex.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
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

// The calling thread's reads and writes so far, and its blocking waits.
struct ThreadCalls {
    long long readsWrites = 0;
    long waits = 0;

    static ThreadCalls now()
    {
        ThreadCalls c;
        if (FILE* f = std::fopen("/proc/thread-self/io", "r")) {
            char key[32];
            long long value;
            while (std::fscanf(f, "%31s %lld", key, &value) == 2)
                if (std::string(key) == "syscr:" || std::string(key) == "syscw:")
                    c.readsWrites += value;
            std::fclose(f);
        }
        rusage usage;
        if (getrusage(RUSAGE_THREAD, &usage) == 0)
            c.waits = usage.ru_nvcsw;
        return c;
    }
};

// System calls between two readings, less those of reading itself.
long long callsBetween(const ThreadCalls& before, const ThreadCalls& after, long long overhead)
{
    return (after.readsWrites - before.readsWrites - overhead) + (after.waits - before.waits);
}

void BM_SetLyrPanelUnchanged(benchmark::State& state)
{
    StereoScene scene(int(state.range(0)));
    SLyrSurfaceFlinger* const flinger = scene.h.flinger().get();
    const ThreadCalls idleStart = ThreadCalls::now();
    const long long overhead = ThreadCalls::now().readsWrites - idleStart.readsWrites;

    const size_t deviceBefore = hostdevice::panelEvents().size();
    const ThreadCalls before = ThreadCalls::now();
    const slyrtest::AllocationScope allocations;
    for (auto _ : state)
        flinger->setLyrPanel();
    const uint64_t allocated = allocations.count();
    const ThreadCalls after = ThreadCalls::now();
    const double n = double(state.iterations());
    state.counters["allocs/call"] = double(allocated) / n;
    state.counters["syscalls/call"] =
            double(callsBetween(before, after, overhead) +
                   (long long)(hostdevice::panelEvents().size() - deviceBefore)) /
            n;
}
BENCHMARK(BM_SetLyrPanelUnchanged)->ArgName("layers")->Arg(1)->Arg(4)->Arg(16);

void BM_ScanFloor(benchmark::State& state)
{
    StereoScene scene(int(state.range(0)));
    std::vector<wp<LayerBase>> weak;
    for (const TestSurface& s : scene.surfaces)
        weak.push_back(s.layer);
    Mutex lock;
    for (auto _ : state) {
        Mutex::Autolock _l(lock);
        for (const wp<LayerBase>& w : weak) {
            const sp<LayerBase> strong = w.promote();
            const Rect bounds(strong->visibleRegion.getBounds());
            benchmark::DoNotOptimize(bounds.width() > 0 && bounds.height() > 0);
        }
    }
}
BENCHMARK(BM_ScanFloor)->ArgName("layers")->Arg(1)->Arg(4)->Arg(16);

void BM_StereoTransaction(benchmark::State& state)
{
    StereoScene scene(int(state.range(0)));
    const TestSurface& target = scene.surfaces.back();
    Parcel data;
    writeStereoConfig(&data, target.binder, 1, 3, 0);
    const sp<SLyrSurfaceFlinger>& flinger = scene.h.flinger();
    // setLyrConfig logs a line per call; the log keeps a ring of them.
    for (auto _ : state)
        flinger->transact(SET_STEREO_CONFIG, data, nullptr);
    state.counters["device/call"] =
            double(hostdevice::panelEvents().size()) / double(state.iterations());
}
BENCHMARK(BM_StereoTransaction)->ArgName("layers")->Arg(1)->Arg(16);

} // namespace

int main(int argc, char** argv)
{
    slyrbench::MedianReporter reporter;
    if (!slyrbench::runAll(&argc, argv, &reporter))
        return 1;
    for (int n : {1, 4, 16}) {
        const std::string panel = "BM_SetLyrPanelUnchanged/layers:" + std::to_string(n);
        const std::string floor = "BM_ScanFloor/layers:" + std::to_string(n);
        const std::string label =
                "setLyrPanel / (lock + promotions + visibility reads), N=" + std::to_string(n);
        // One thread's work: its CPU time.
        if (reporter.cpuSeconds(panel) <= 0 || reporter.cpuSeconds(floor) <= 0) {
            slyrbench::rowMissing(label, "did not run", true);
            continue;
        }
        slyrbench::rowAtMost(label, reporter.cpuSeconds(panel) / reporter.cpuSeconds(floor), 1.15);
        slyrbench::rowEquals("  setLyrPanel allocations per call, N=" + std::to_string(n),
                             reporter.counter(panel, "allocs/call"), 0);
        slyrbench::rowEquals("  setLyrPanel system calls per call, N=" + std::to_string(n),
                             reporter.counter(panel, "syscalls/call"), 0);
    }
    return 0;
}
