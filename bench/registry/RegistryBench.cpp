// The stereo registry's per-frame and per-transaction costs, each against
// a floor that does the same work written out here, with the platform's
// own types and calls and nothing of the compositor's.
//
// BM_SetLyrPanelUnchanged: setLyrPanel after a composition in which nothing
// changed, with 1 to 64 registered stereo layers, all visible and
// interleaved; beside it its allocations and system calls per call, both
// of which must be 0 (a row fails when they could not be counted). The
// system calls counted are those this path could make: the panel device's
// open, ioctl and close (recorded by the host device), any read or write
// (the thread's counts in /proc/thread-self/io) and any wait that blocked,
// a contended lock's futex for one (the thread's voluntary context
// switches).
// BM_ScanFloor (PanelFloor::scan): the lock; per entry the promotion (kept
// until the lock is released), the type test the registry's wp<LayerBase>
// forces, the published bounds, the sticky mark, the on and type values
// through android_atomic_acquire_load; the two states against the last
// ones sent and each against its mark of a state the panel may have lost
// with the screen.
//
// BM_StereoTransaction: one 8888 transaction through the compositor's
// binder for a registered layer that keeps its values.
// BM_TransactionFloor (TransactionFloor::transact): the parcel read (token,
// binder, three values), the lookup in a layer map of the same size under a
// lock, the type test, the three values stored, one scan as above, the
// same log line, one registry update under the lock.
// BM_StereoTransactionThreads: calls per second of 2, 4 and 8 threads at
// once, each for a surface of its own.
//
// Every scene is checked before it is measured; one that is not what its
// rows say fails them with the reason. The figures of record are the
// calling thread's instructions (--instructions: counted under callgrind in
// a second run of this program); the wall times of the native run stand
// beside them, each ratio made within its own run.

#include <slyrbench/Instructions.h>
#include <slyrbench/Table.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/Harness.h>
#include <slyrtest/Testable.h>

#include <SLyrPanelRequests.h>
#include <SLyrTransactions.h>

#include <android/log.h>
#include <cutils/atomic.h>
#include <gui/StereoConfig.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>
#include <utils/KeyedVector.h>
#include <utils/Mutex.h>
#include <utils/SortedVector.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

typedef TestableSLyrLayer Fields;
typedef key_value_pair_t<wp<IBinder>, wp<LayerBase>> Entry;

const int kMaxLayers = 64;

// A compositor with n visible interleaved stereo layers (buffers filled,
// side by side on the display, each sent 1, 3, 0), composed once so that
// the panel is already in step.
struct StereoScene {
    explicit StereoScene(int n)
    {
        for (int i = 0; i < n; ++i) {
            TestSurface s = h.createSurface(32, 32);
            if (!s || !Harness::fill(s, 0xff00ff00u)) {
                why = "a surface could not be made";
                return;
            }
            Harness::place(s, (i % 8) * 40, (i / 8) * 40, 32, 32);
            if (h.sendStereoConfig(s, 1, 3, 0) != NO_ERROR) {
                why = "a surface's 8888 failed";
                return;
            }
            surfaces.push_back(s);
        }
        h.compose();
        why = check(n);
        hostdevice::clearPanelEvents();
        hostlog::clear();
    }

    // Empty when the scene is what its rows say.
    std::string check(int n)
    {
        const SLyrSurfaceFlinger::StereoSnapshot snapshot = h.flinger()->stereoSnapshot();
        if (int(snapshot.stereoLayers.size()) != n)
            return std::to_string(snapshot.stereoLayers.size()) + " of " + std::to_string(n) +
                   " layers registered";
        int visible = 0;
        for (const TestSurface& s : surfaces) {
            const Rect& b = Fields::publishedBounds(*s.stereo());
            visible += b.width() > 0 && b.height() > 0;
        }
        if (visible != n)
            return std::to_string(visible) + " of " + std::to_string(n) + " layers visible";
        const std::vector<unsigned long> sent = hostdevice::panelRequests();
        if (!snapshot.lastInterleaveState ||
            std::find(sent.begin(), sent.end(), PANEL3D_INTERLEAVE_ON) == sent.end())
            return "the panel was not switched to interleaved";
        return std::string();
    }

    Harness h;
    std::vector<TestSurface> surfaces;
    std::string why;
};

// What setLyrPanel must do on a frame in which nothing changed, and nothing
// more, on a registry of the same entries.
class PanelFloor {
public:
    explicit PanelFloor(const StereoScene& scene)
        : mRegistry(scene.h.flinger()->stereoSnapshot().stereoLayers)
    {
        // The panel as the scene left it.
        mLastInterleave = true;
    }

    Mutex& lock() { return mLock; }
    SortedVector<Entry>& registry_l() { return mRegistry; }
    size_t size()
    {
        Mutex::Autolock _l(mLock);
        return mRegistry.size();
    }

    // What one evaluation found: the references it kept, the two states,
    // and whether one of them differs from the one last sent.
    struct Result {
        size_t kept;
        bool sticky;
        bool interleave;
        bool changed;
    };
    // True when a state differs from the one last sent; with kReport, the
    // rest of what the scan found too, for the check (measured: without).
    template <bool kReport = false>
    bool scan(Result* found = nullptr)
    {
        union {
            void* align;
            unsigned char bytes[kMaxLayers * sizeof(sp<LayerBase>)];
        } room;
        sp<LayerBase>* const kept = reinterpret_cast<sp<LayerBase>*>(room.bytes);
        size_t count = 0;
        bool sticky = false;
        bool interleave = false;
        bool changed;
        {
            Mutex::Autolock _l(mLock);
            for (size_t i = 0; i < mRegistry.size() && !(sticky && interleave); ++i) {
                // Straight into its slot; a null one holds nothing.
                LayerBase* const base =
                        (new (&kept[count]) sp<LayerBase>(mRegistry[i].value.promote()))->get();
                if (base == nullptr)
                    continue;
                ++count;
                if (base->getTypeId() != Fields::typeId())
                    continue;
                SLyrLayer& layer = *static_cast<SLyrLayer*>(base);
                const Rect& bounds = Fields::publishedBounds(layer);
                if (bounds.width() <= 0 || bounds.height() <= 0)
                    continue;
                if (android_atomic_acquire_load(Fields::stickyPanel(layer)) != 0)
                    sticky = true;
                if (android_atomic_acquire_load(Fields::stereoOn(layer)) == 1 &&
                    android_atomic_acquire_load(Fields::stereoType(layer)) == 3)
                    interleave = true;
            }
            changed = sticky != mLastSticky || mStickyLost || interleave != mLastInterleave ||
                      mInterleaveLost;
        }
        for (size_t i = 0; i < count; ++i)
            kept[i].~sp<LayerBase>();
        if (kReport) {
            const Result r = {count, sticky, interleave, changed};
            *found = r;
        }
        return changed;
    }

    // Empty when a scan sees what setLyrPanel sees in the scene: all n
    // layers live, interleave on, sticky off, nothing to send.
    std::string check(int n)
    {
        Result r;
        scan<true>(&r);
        if (int(r.kept) != n || !r.interleave || r.sticky || r.changed)
            return "the floor's scan kept " + std::to_string(r.kept) + " of " + std::to_string(n) +
                   " layers and found interleave " + (r.interleave ? "on" : "off") + ", sticky " +
                   (r.sticky ? "on" : "off");
        return std::string();
    }

private:
    Mutex mLock;
    SortedVector<Entry> mRegistry;
    bool mLastSticky = false;
    bool mLastInterleave = false;
    bool mStickyLost = false;
    bool mInterleaveLost = false;
};

// What the 8888 transaction must do for a registered layer, and nothing
// more: a layer map and a registry of the same sizes as the compositor's.
class TransactionFloor {
public:
    explicit TransactionFloor(const StereoScene& scene)
        : mService(scene.h.flinger().get())
        , mPanel(scene)
    {
        for (const TestSurface& s : scene.surfaces)
            mLayerMap.add(s.binder, static_cast<Layer*>(s.stereo()));
    }

    status_t transact(const Parcel& data)
    {
        data.setDataPosition(0);
        if (!data.checkInterface(mService))
            return -1;
        const wp<IBinder> binder = data.readWeakBinder();
        sp<LayerBase> found;
        {
            Mutex::Autolock _l(mStateLock);
            found = mLayerMap.valueFor(binder).promote();
        }
        if (found == 0 || found->getTypeId() != Fields::typeId())
            return NO_ERROR;
        SLyrLayer& layer = *static_cast<SLyrLayer*>(found.get());
        const int32_t on = data.readInt32();
        const int32_t type = data.readInt32();
        const int32_t swap = data.readInt32();
        android_atomic_release_store(on, Fields::stereoOn(layer));
        android_atomic_release_store(type, Fields::stereoType(layer));
        android_atomic_release_store(swap, Fields::stereoSwap(layer));
        mPanel.scan();
        __android_log_print(ANDROID_LOG_INFO, "SLyrSurfaceFlinger",
                            "[HALVORIX] setLyrConfig %d,%d,%d", on, type, swap);
        Mutex::Autolock _l(mPanel.lock());
        if (on == 1 || android_atomic_acquire_load(Fields::stickyPanel(layer)) != 0)
            mPanel.registry_l().add(Entry(binder, found));
        else
            mPanel.registry_l().remove(Entry(binder, wp<LayerBase>()));
        return NO_ERROR;
    }

    PanelFloor& panel() { return mPanel; }

private:
    IBinder* const mService;
    Mutex mStateLock;
    DefaultKeyedVector<wp<IBinder>, wp<Layer>> mLayerMap;
    PanelFloor mPanel;
};

// Empty when 1, 0, 0 and then 1, 3, 0 sent to the target through send
// reach its layer (its values and the log line) and leave the registry at n
// entries (registrySize()).
template <typename Send, typename Size>
std::string reachesLayer(const char* who, const TestSurface& target, int n, Send send,
                         Size registrySize)
{
    Parcel single, interleaved;
    writeStereoConfig(&single, target.binder, 1, 0, 0);
    writeStereoConfig(&interleaved, target.binder, 1, 3, 0);
    hostlog::clear();
    send(single);
    const SLyrLayer::StereoValues v = target.stereo()->stereoValues();
    send(interleaved);
    const SLyrLayer::StereoValues w = target.stereo()->stereoValues();
    std::vector<std::string> lines;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        lines.push_back(e.text);
    const std::vector<std::string> logged = {"[HALVORIX] setLyrConfig 1,0,0",
                                             "[HALVORIX] setLyrConfig 1,3,0"};
    std::string why;
    if (v.on != 1 || v.type != 0 || w.on != 1 || w.type != 3 || lines != logged)
        why = std::string(who) + " did not reach its layer";
    else if (int(registrySize()) != n)
        why = std::string(who) + " left " + std::to_string(registrySize()) + " of " +
              std::to_string(n) + " entries registered";
    hostdevice::clearPanelEvents();
    hostlog::clear();
    return why;
}

// The transaction's scene: the target is the last surface, reached, live,
// through the very path measured.
struct TransactionScene : StereoScene {
    explicit TransactionScene(int n)
        : StereoScene(n)
    {
        if (!why.empty())
            return;
        writeStereoConfig(&data, surfaces.back().binder, 1, 3, 0);
        const sp<SLyrSurfaceFlinger> flinger = h.flinger();
        why = reachesLayer(
                "the transaction", surfaces.back(), n,
                [&](const Parcel& p) { flinger->transact(SET_STEREO_CONFIG, p, nullptr); },
                [&] { return flinger->stereoSnapshot().stereoLayers.size(); });
    }
    Parcel data;
};

// Empty when the floor's transaction does the same to the scene.
std::string checkFloor(TransactionFloor& floor, const TransactionScene& scene, int n)
{
    return reachesLayer(
            "the floor's transaction", scene.surfaces.back(), n,
            [&](const Parcel& p) { floor.transact(p); }, [&] { return floor.panel().size(); });
}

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
    if (!scene.why.empty()) {
        state.SkipWithError(scene.why.c_str());
        return;
    }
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

void BM_ScanFloor(benchmark::State& state)
{
    StereoScene scene(int(state.range(0)));
    if (!scene.why.empty()) {
        state.SkipWithError(scene.why.c_str());
        return;
    }
    PanelFloor floor(scene);
    const std::string wrong = floor.check(int(state.range(0)));
    if (!wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.scan());
}

void BM_StereoTransaction(benchmark::State& state)
{
    TransactionScene scene(int(state.range(0)));
    if (!scene.why.empty()) {
        state.SkipWithError(scene.why.c_str());
        return;
    }
    const sp<SLyrSurfaceFlinger>& flinger = scene.h.flinger();
    // setLyrConfig logs a line per call; the log keeps a ring of them.
    for (auto _ : state)
        flinger->transact(SET_STEREO_CONFIG, scene.data, nullptr);
    state.counters["device/call"] =
            double(hostdevice::panelEvents().size()) / double(state.iterations());
}

void BM_TransactionFloor(benchmark::State& state)
{
    TransactionScene scene(int(state.range(0)));
    if (!scene.why.empty()) {
        state.SkipWithError(scene.why.c_str());
        return;
    }
    TransactionFloor floor(scene);
    const std::string wrong = checkFloor(floor, scene, int(state.range(0)));
    if (!wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.transact(scene.data));
}

const int kScanSizes[] = {1, 4, 16, 17, 32, 64};
const int kTransactionSizes[] = {1, 16, 64};
const int kThreads[] = {2, 4, 8};

void registerAll()
{
    for (int n : kScanSizes) {
        benchmark::RegisterBenchmark("BM_SetLyrPanelUnchanged", BM_SetLyrPanelUnchanged)
                ->ArgName("layers")
                ->Arg(n);
        benchmark::RegisterBenchmark("BM_ScanFloor", BM_ScanFloor)->ArgName("layers")->Arg(n);
    }
    for (int n : kTransactionSizes) {
        benchmark::RegisterBenchmark("BM_StereoTransaction", BM_StereoTransaction)
                ->ArgName("layers")
                ->Arg(n);
        benchmark::RegisterBenchmark("BM_TransactionFloor", BM_TransactionFloor)
                ->ArgName("layers")
                ->Arg(n);
    }
}

// The same from several threads at once, each for a surface of its own, as
// applications send theirs on binder threads of their own. The first
// thread makes the scene and each thread's parcel before the threads start
// together, and ends it after they have stopped together.
struct ThreadsScene : StereoScene {
    explicit ThreadsScene(int n)
        : StereoScene(n)
        , parcels(size_t(n))
    {
        for (int i = 0; i < n && why.empty(); ++i)
            writeStereoConfig(&parcels[size_t(i)], surfaces[size_t(i)].binder, 1, 3, 0);
    }
    std::vector<Parcel> parcels;
};
ThreadsScene* sThreadsScene = nullptr;

void BM_StereoTransactionThreads(benchmark::State& state)
{
    if (state.thread_index() == 0)
        sThreadsScene = new ThreadsScene(state.threads());
    for (auto _ : state)
        sThreadsScene->h.flinger()->transact(
                SET_STEREO_CONFIG, sThreadsScene->parcels[size_t(state.thread_index())], nullptr);
    if (state.thread_index() == 0) {
        if (!sThreadsScene->why.empty())
            state.SkipWithError(sThreadsScene->why.c_str());
        delete sThreadsScene;
        sThreadsScene = nullptr;
    }
}
BENCHMARK(BM_StereoTransactionThreads)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

// A benchmark's or a row's name for n layers.
std::string sized(const char* base, int n)
{
    return base + std::to_string(n);
}
const char* const kPanel = "BM_SetLyrPanelUnchanged/layers:";
const char* const kScanFloor = "BM_ScanFloor/layers:";
const char* const kTransaction = "BM_StereoTransaction/layers:";
const char* const kTransactionFloor = "BM_TransactionFloor/layers:";

// The child's counts: the same scenes, checked the same way.
void countInstructions(slyrbench::InstructionCounter* counter)
{
    for (int n : kScanSizes) {
        StereoScene scene(n);
        if (!scene.why.empty()) {
            counter->fail(sized(kPanel, n), scene.why);
            counter->fail(sized(kScanFloor, n), scene.why);
            continue;
        }
        SLyrSurfaceFlinger* const flinger = scene.h.flinger().get();
        counter->count(sized(kPanel, n), [flinger] { flinger->setLyrPanel(); });
        PanelFloor floor(scene);
        const std::string wrong = floor.check(n);
        if (wrong.empty())
            counter->count(sized(kScanFloor, n),
                           [&floor] { benchmark::DoNotOptimize(floor.scan()); });
        else
            counter->fail(sized(kScanFloor, n), wrong);
    }
    for (int n : kTransactionSizes) {
        TransactionScene scene(n);
        if (!scene.why.empty()) {
            counter->fail(sized(kTransaction, n), scene.why);
            counter->fail(sized(kTransactionFloor, n), scene.why);
            continue;
        }
        SLyrSurfaceFlinger* const flinger = scene.h.flinger().get();
        const Parcel& data = scene.data;
        counter->count(sized(kTransaction, n),
                       [flinger, &data] { flinger->transact(SET_STEREO_CONFIG, data, nullptr); });
        TransactionFloor floor(scene);
        const std::string wrong = checkFloor(floor, scene, n);
        if (wrong.empty())
            counter->count(sized(kTransactionFloor, n),
                           [&floor, &data] { benchmark::DoNotOptimize(floor.transact(data)); });
        else
            counter->fail(sized(kTransactionFloor, n), wrong);
    }
}

const char* const kScanLabel = "setLyrPanel / its floor, N=";
const char* const kLinearLabel =
        "setLyrPanel: dearest added layer between two sizes / mean added layer, N=1..64";
const char* const kAllocationsLabel = "  setLyrPanel allocations per call, N=";
const char* const kCallsLabel = "  setLyrPanel system calls per call, N=";
const char* const kTransactionLabel = "8888 transaction / its floor, N=";

// Per call: instructions and nanoseconds of wall time.
void perCallRows(slyrbench::Table* table, const slyrbench::InstructionCounts& counts,
                 const slyrbench::MedianReporter& r, bool native, const std::string& what,
                 const std::string& name, int n)
{
    table->value("  " + what + " per call, N=" + std::to_string(n) + ": instructions; ns wall",
                 counts.of(name),
                 native ? slyrbench::Figure::of(r.seconds(name), r.failure(name, "did not run"))
                                  .scaled(1e9)
                        : slyrbench::Figure::notAsked(),
                 "%.0f");
}

// The largest cost of one more layer between two neighbouring sizes over
// the mean from the first size to the last; figures by size in kScanSizes
// order.
double steepest(const std::vector<double>& v)
{
    const size_t last = std::size(kScanSizes) - 1;
    const double mean = (v[last] - v[0]) / double(kScanSizes[last] - kScanSizes[0]);
    double worst = 0;
    for (size_t i = 1; i <= last; ++i)
        worst = std::max(worst, (v[i] - v[i - 1]) / double(kScanSizes[i] - kScanSizes[i - 1]));
    return worst / mean;
}

} // namespace

// --instructions: the calling thread's instructions beside the wall times
// (a second run of this program under callgrind); --instructions-only:
// those alone, without the native run; --require-goals: exit status 1 when
// a goal judged in this run is not met.
int main(int argc, char** argv)
{
    slyrbench::Table table;
    using slyrbench::kInstructions;
    for (int n : kScanSizes)
        table.atMost(sized(kScanLabel, n), 1.15, "%.2f", kInstructions);
    table.atMost(kLinearLabel, 1.15, "%.2f", kInstructions);
    for (int n : kScanSizes) {
        table.equals(sized(kAllocationsLabel, n), 0);
        table.equals(sized(kCallsLabel, n), 0);
    }
    for (int n : kTransactionSizes)
        table.atMost(sized(kTransactionLabel, n), 1.15, "%.2f", kInstructions);
    if (table.listGoals(argc, argv))
        return 0;

    registerAll();
    slyrbench::InstructionCounter counter(&argc, argv);
    if (counter.active()) {
        countInstructions(&counter);
        return 0;
    }
    const bool instructionsOnly = slyrbench::takeFlag(&argc, argv, "--instructions-only");
    const bool instructions =
            slyrbench::takeFlag(&argc, argv, "--instructions") || instructionsOnly;
    const bool requireGoals = slyrbench::takeFlag(&argc, argv, "--require-goals");
    slyrbench::MedianReporter reporter;
    if (!instructionsOnly && !slyrbench::runAll(&argc, argv, &reporter))
        return 1;
    const slyrbench::InstructionCounts counts =
            instructions ? slyrbench::InstructionCounts::countInChild(argv[0], {})
                         : slyrbench::InstructionCounts::notCounted();

    using slyrbench::Figure;
    const auto native = [&](const Figure& f) { return instructionsOnly ? Figure::notAsked() : f; };
    std::vector<const std::vector<double>*> panelSeconds;
    std::vector<double> panelInstructions;
    std::string linearWhy;
    for (int n : kScanSizes) {
        const std::string panel = sized(kPanel, n);
        const std::string floor = sized(kScanFloor, n);
        const std::string failed = reporter.failure(panel, reporter.failure(floor, "did not run"));
        table.goal(sized(kScanLabel, n), counts.ratio(panel, floor),
                   native(Figure::ratio(reporter.seconds(panel), reporter.seconds(floor), failed)));
        perCallRows(&table, counts, reporter, !instructionsOnly, "setLyrPanel", panel, n);
        perCallRows(&table, counts, reporter, !instructionsOnly, "its floor", floor, n);
        panelSeconds.push_back(reporter.seconds(panel));
        const Figure count = counts.of(panel);
        if (count.measured)
            panelInstructions.push_back(count.value);
        else if (linearWhy.empty())
            linearWhy = count.why;
    }
    table.goal(kLinearLabel,
               !counts.asked()     ? Figure::notAsked()
               : linearWhy.empty() ? Figure::exactly(steepest(panelInstructions))
                                   : Figure::missing(linearWhy),
               native(Figure::combine(panelSeconds, steepest, "a size did not run")));
    for (int n : kScanSizes) {
        const std::string panel = sized(kPanel, n);
        table.goal(sized(kAllocationsLabel, n),
                   native(Figure::of(reporter.counter(panel, "allocs/call"),
                                     reporter.failure(panel, "no allocs/call counter"), false)));
        const std::string why = reporter.label(panel);
        table.goal(sized(kCallsLabel, n),
                   native(Figure::of(
                           reporter.counter(panel, "syscalls/call"),
                           reporter.failure(panel, why.empty() ? "no syscalls/call counter" : why),
                           false)));
    }
    for (int n : kTransactionSizes) {
        const std::string call = sized(kTransaction, n);
        const std::string floor = sized(kTransactionFloor, n);
        const std::string failed = reporter.failure(call, reporter.failure(floor, "did not run"));
        table.goal(sized(kTransactionLabel, n), counts.ratio(call, floor),
                   native(Figure::ratio(reporter.seconds(call), reporter.seconds(floor), failed)));
        perCallRows(&table, counts, reporter, !instructionsOnly, "8888 transaction", call, n);
        perCallRows(&table, counts, reporter, !instructionsOnly, "its floor", floor, n);
    }
    for (int t : kThreads) {
        const std::string name = "BM_StereoTransactionThreads/threads:" + std::to_string(t);
        table.value("8888 transactions, " + std::to_string(t) +
                            " threads at once: calls per second, all threads",
                    native(Figure::combine(
                            {reporter.seconds(name)},
                            [](const std::vector<double>& v) { return 1 / v[0]; },
                            reporter.failure(name, "did not run"))),
                    "%.0f");
    }
    return table.finish(requireGoals);
}
