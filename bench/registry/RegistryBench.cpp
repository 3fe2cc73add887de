// The stereo registry's per-frame and per-transaction costs.
//
// BM_SetLyrPanelUnchanged: setLyrPanel after a composition in which nothing
// changed, with 1, 4, 16, 32 and 64 registered visible stereo layers (above
// 16 the scan's references go to the compositor's kept store instead of
// the stack); beside its time, its allocations and system calls per call,
// both of which must be 0, and a row fails when they could not be counted.
// The system calls counted are those this path could make: the panel
// device's open, ioctl and close (recorded by the host device), any read or
// write (the thread's counts in /proc/thread-self/io) and any wait that
// blocked, a contended lock's futex for one (the thread's voluntary context
// switches).
// BM_ScanFloor: what such a call cannot go below, on the same scene: one
// uncontended lock and unlock, and per layer one weak promotion and one
// visibility read (the published bounds). The two alternate in random
// order over the repetitions; the row is the median of their
// per-repetition ratios, in the thread's CPU time.
//
// BM_StereoTransaction: one 8888 transaction through the compositor's binder
// for a registered layer that keeps its values: the lookup, the registry
// update and the panel check; per call on one thread, and the calls per
// second of 2, 4 and 8 threads at once (BM_StereoTransactionThreads).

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

// The calling thread's reads and writes so far, and its blocking waits;
// not valid when its statistics cannot be read, which must fail the row
// rather than count as no calls.
struct ThreadCalls {
    long long readsWrites = 0;
    long waits = 0;
    const char* unreadable = nullptr;

    static ThreadCalls now()
    {
        ThreadCalls c;
        FILE* f = std::fopen("/proc/thread-self/io", "r");
        if (f == nullptr) {
            c.unreadable = "cannot open /proc/thread-self/io";
            return c;
        }
        char key[32];
        long long value;
        int keys = 0;
        while (std::fscanf(f, "%31s %lld", key, &value) == 2) {
            if (std::string(key) == "syscr:" || std::string(key) == "syscw:") {
                c.readsWrites += value;
                ++keys;
            }
        }
        std::fclose(f);
        if (keys != 2) {
            c.unreadable = "no syscr/syscw in /proc/thread-self/io";
            return c;
        }
        rusage usage;
        if (getrusage(RUSAGE_THREAD, &usage) != 0) {
            c.unreadable = "getrusage(RUSAGE_THREAD) failed";
            return c;
        }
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
    const char* const unreadable = idleStart.unreadable != nullptr ? idleStart.unreadable
                                   : after.unreadable != nullptr   ? after.unreadable
                                                                   : before.unreadable;
    if (unreadable != nullptr) {
        state.SetLabel(unreadable);
        return;
    }
    state.counters["syscalls/call"] =
            double(callsBetween(before, after, overhead) +
                   (long long)(hostdevice::panelEvents().size() - deviceBefore)) /
            n;
}
// Above 16 layers the scan keeps its references in a store of the
// compositor's instead of the stack.
BENCHMARK(BM_SetLyrPanelUnchanged)->ArgName("layers")->Arg(1)->Arg(4)->Arg(16)->Arg(32)->Arg(64);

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
BENCHMARK(BM_ScanFloor)->ArgName("layers")->Arg(1)->Arg(4)->Arg(16)->Arg(32)->Arg(64);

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

// The same from several threads at once, each for a surface of its own, as
// applications send theirs on binder threads of their own. The first
// thread makes the scene and each thread's parcel before the threads start
// together, and ends it after they have stopped together.
struct TransactionScene : StereoScene {
    explicit TransactionScene(int n)
        : StereoScene(n)
        , parcels(size_t(n))
    {
        for (int i = 0; i < n; ++i)
            writeStereoConfig(&parcels[size_t(i)], surfaces[size_t(i)].binder, 1, 3, 0);
    }
    std::vector<Parcel> parcels;
};
TransactionScene* sThreadsScene = nullptr;

void BM_StereoTransactionThreads(benchmark::State& state)
{
    if (state.thread_index() == 0)
        sThreadsScene = new TransactionScene(state.threads());
    for (auto _ : state)
        sThreadsScene->h.flinger()->transact(
                SET_STEREO_CONFIG, sThreadsScene->parcels[size_t(state.thread_index())], nullptr);
    if (state.thread_index() == 0) {
        delete sThreadsScene;
        sThreadsScene = nullptr;
    }
}
BENCHMARK(BM_StereoTransactionThreads)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

const int kScanSizes[] = {1, 4, 16, 32, 64};
const int kThreads[] = {2, 4, 8};

std::string scanLabel(int n)
{
    return "setLyrPanel / (lock + promotions + visibility reads), N=" + std::to_string(n);
}
std::string allocationsLabel(int n)
{
    return "  setLyrPanel allocations per call, N=" + std::to_string(n);
}
std::string callsLabel(int n)
{
    return "  setLyrPanel system calls per call, N=" + std::to_string(n);
}

} // namespace

int main(int argc, char** argv)
{
    slyrbench::Table table;
    for (int n : kScanSizes) {
        table.atMost(scanLabel(n), 1.15);
        table.equals(allocationsLabel(n), 0);
        table.equals(callsLabel(n), 0);
    }
    if (table.listGoals(argc, argv))
        return 0;
    slyrbench::MedianReporter reporter;
    if (!slyrbench::runAll(&argc, argv, &reporter))
        return 1;
    using slyrbench::Figure;
    for (int n : kScanSizes) {
        const std::string panel = "BM_SetLyrPanelUnchanged/layers:" + std::to_string(n);
        const std::string floor = "BM_ScanFloor/layers:" + std::to_string(n);
        // One thread's work: its CPU time.
        table.goal(scanLabel(n), Figure::ratio(reporter.cpuSeconds(panel),
                                               reporter.cpuSeconds(floor), "did not run"));
        const std::string why = reporter.label(panel);
        table.goal(allocationsLabel(n), Figure::of(reporter.counter(panel, "allocs/call"),
                                                   "no allocs/call counter", false));
        table.goal(callsLabel(n),
                   Figure::of(reporter.counter(panel, "syscalls/call"),
                              why.empty() ? "no syscalls/call counter" : why, false));
    }
    for (int n : {1, 16})
        table.value(
                "8888 transaction, one thread, " + std::to_string(n) +
                        (n == 1 ? " layer" : " layers") + ": microseconds per call",
                Figure::of(reporter.cpuSeconds("BM_StereoTransaction/layers:" + std::to_string(n)),
                           "did not run")
                        .scaled(1e6));
    for (int t : kThreads) {
        const std::string name = "BM_StereoTransactionThreads/threads:" + std::to_string(t);
        table.value("  8888 transactions, " + std::to_string(t) +
                            " threads at once: calls per second, all threads",
                    Figure::combine(
                            {reporter.seconds(name)},
                            [](const std::vector<double>& v) { return 1 / v[0]; }, "did not run"),
                    "%.0f");
    }
    return table.finish();
}
