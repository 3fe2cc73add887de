// Control transactions on several binder threads, compositions on the
// composition thread, and surfaces being made (by the composition thread),
// moved, hidden, removed and let go on others, so that the last strong
// reference of a stereo layer drops on whichever thread happens to hold it
// (a transaction, a panel scan, the transaction's commit under the state
// lock, the last copy of a handle), while the screen goes off and on with a
// panel whose controller sleeps with it. Run under ThreadSanitizer: no race, no
// deadlock, and afterwards the panel's last requests match the layers.

#include <slyrtest/Allocations.h>
#include <slyrtest/Harness.h>
#include <slyrtest/Testable.h>

#include <SLyrMask.h>

#include <gui/ISurfaceComposer.h>
#include <gui/StereoConfig.h>
#include <hostdevice/Device.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace android;
using slyrtest::Harness;

namespace {

const int kBinderThreads = 3;
const int kTransactionsPerThread = 1500;
const int kChurnSteps = 300;
const int kFrames = 150;
const int kScreenCycles = 40;

// Each thread does at least its own share and then goes on until every
// thread has done its share, so that all kinds of work overlap to the end.
class Overlap {
public:
    explicit Overlap(int threads)
        : mThreads(threads)
        , mDone(0)
    {
    }

    bool goOn(int i, int share)
    {
        if (i == share)
            mDone.fetch_add(1);
        return i < share || mDone.load() < mThreads;
    }

private:
    const int mThreads;
    std::atomic<int> mDone;
};

// A surface's handle, as the application holds it, and its name.
struct PoolSurface {
    sp<IBinder> handle;
    SurfaceID token = 0;
};

// Surface binders for the binder threads: live ones and removed ones, whose
// layers wait for their handles or have gone, so that transactions also
// find nothing.
class SurfacePool {
public:
    void add(const PoolSurface& surface)
    {
        std::lock_guard<std::mutex> _l(mLock);
        mAll.push_back(surface.handle);
        mLive.push_back(surface);
    }

    // Mostly a live surface, sometimes any surface ever made.
    sp<IBinder> pick(std::mt19937& rng)
    {
        std::lock_guard<std::mutex> _l(mLock);
        if (!mLive.empty() && rng() % 4 != 0)
            return mLive[rng() % mLive.size()].handle;
        return mAll[rng() % mAll.size()];
    }

    size_t liveCount()
    {
        std::lock_guard<std::mutex> _l(mLock);
        return mLive.size();
    }

    // Takes a live surface out of the live set (a null handle when none is
    // left); every other one the pool forgets, so that its handle goes with
    // the caller's or a binder thread's last copy.
    PoolSurface takeLive(std::mt19937& rng)
    {
        std::lock_guard<std::mutex> _l(mLock);
        if (mLive.empty())
            return PoolSurface();
        const size_t i = rng() % mLive.size();
        PoolSurface surface = mLive[i];
        mLive.erase(mLive.begin() + ptrdiff_t(i));
        if (rng() % 2 == 0)
            mAll.erase(std::find(mAll.begin(), mAll.end(), surface.handle));
        return surface;
    }

    SurfaceID peekLive(std::mt19937& rng)
    {
        std::lock_guard<std::mutex> _l(mLock);
        return mLive.empty() ? 0 : mLive[rng() % mLive.size()].token;
    }

    std::vector<PoolSurface> live()
    {
        std::lock_guard<std::mutex> _l(mLock);
        return mLive;
    }

private:
    std::mutex mLock;
    std::vector<sp<IBinder>> mAll;
    std::vector<PoolSurface> mLive;
};

[[nodiscard]] ::testing::AssertionResult makeSurface(const sp<Client>& client, SurfacePool* pool,
                                                     std::mt19937& rng)
{
    Client::surface_data_t params = {0, 0};
    PoolSurface surface;
    surface.handle = client->createSurface(&params, 32, 32, PIXEL_FORMAT_RGBA_8888, 0);
    surface.token = params.token;
    sp<LayerBaseClient> layer = client->getLayerUser(surface.token);
    if (layer == 0)
        return ::testing::AssertionFailure() << "no surface";
    // Drawn into once: a layer without a buffer is never visible.
    if (static_cast<Layer*>(layer.get())
                ->postBuffer(std::vector<uint32_t>(32 * 32, 0xFF0000FFu), 32, 32) != NO_ERROR)
        return ::testing::AssertionFailure() << "no buffer";
    layer->setPosition(int32_t(rng() % 460), int32_t(rng() % 780));
    pool->add(surface);
    // Only the compositor holds the layer from here on.
    return ::testing::AssertionSuccess();
}

bool visible(const SLyrSurfaceFlinger& flinger, const SLyrLayer& layer)
{
    return SLyrLayer::isVisibleBounds(TestableSLyrSurfaceFlinger::visibleBounds(flinger, layer));
}

// The last of the two requests of one control, or -1 when neither was sent.
long lastOf(const std::vector<unsigned long>& requests, unsigned long on, unsigned long off)
{
    for (size_t i = requests.size(); i-- > 0;)
        if (requests[i] == on || requests[i] == off)
            return long(requests[i]);
    return -1;
}

TEST(StereoThreadsTest, TransactionsCompositionsAndLayerChurnRace)
{
    Harness h;
    h.display();
    const sp<SLyrSurfaceFlinger> flinger = h.flinger();
    sp<Client> client = flinger->createConnection();
    SurfacePool pool;
    std::mt19937 setupRng(7);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(makeSurface(client, &pool, setupRng));
    ASSERT_EQ(NO_ERROR, h.bootFinished());
    ASSERT_EQ(NO_ERROR, flinger->startCompositionThread());
    hostdevice::setPanelResetsWithScreen(true);

    Overlap overlap(kBinderThreads + 3);
    std::vector<std::thread> threads;
    for (int t = 0; t < kBinderThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(100 + t);
            for (int i = 0; overlap.goOn(i, kTransactionsPerThread); ++i) {
                const sp<IBinder> surface = pool.pick(rng);
                const uint32_t code = rng() % 8 == 0 ? SET_STEREO_CONFIG_STICKY : SET_STEREO_CONFIG;
                const int32_t on = int32_t(rng() % 3);
                const int32_t type = rng() % 2 ? 3 : 0;
                const int32_t swap = int32_t(rng() % 2);
                Parcel data, reply;
                writeStereoConfig(&data, surface, on, type, swap);
                EXPECT_EQ(NO_ERROR, flinger->transact(code, data, &reply));
                if (i % 64 == 0)
                    flinger->isS3DLayerVisible_l();
                if (i % 97 == 0)
                    flinger->setLyrPanel();
            }
        });
    }
    threads.emplace_back([&] {
        std::mt19937 rng(1);
        for (int i = 0; overlap.goOn(i, kChurnSteps); ++i) {
            switch (rng() % 4) {
            case 0:
                if (pool.liveCount() < 24) {
                    EXPECT_TRUE(makeSurface(client, &pool, rng));
                }
                break;
            case 1: {
                const PoolSurface surface = pool.takeLive(rng);
                if (surface.handle != 0) {
                    EXPECT_EQ(NO_ERROR, client->destroySurface(surface.token));
                }
                break;
            }
            default: {
                // This strong reference may be the layer's last one.
                sp<LayerBaseClient> layer = client->getLayerUser(pool.peekLive(rng));
                if (layer != 0) {
                    layer->setHidden(rng() % 3 == 0);
                    layer->setPosition(int32_t(rng() % 500) - 20, int32_t(rng() % 820) - 20);
                }
                break;
            }
            }
            if (i % 50 == 25)
                hostdevice::setPanelPresent(false);
            if (i % 50 == 40)
                hostdevice::setPanelPresent(true);
            std::this_thread::yield();
        }
        hostdevice::setPanelPresent(true);
    });
    threads.emplace_back([&] {
        for (int frame = 0; overlap.goOn(frame, kFrames); ++frame)
            flinger->composeNow();
    });
    // The power manager turns the screen off and on.
    threads.emplace_back([&] {
        for (int i = 0; overlap.goOn(i, kScreenCycles); ++i) {
            EXPECT_EQ(NO_ERROR, h.blank());
            std::this_thread::yield();
            EXPECT_EQ(NO_ERROR, h.unblank());
        }
    });
    for (std::thread& t : threads)
        t.join();

    // One more frame with the device present brings the panel up to date;
    // after a last sleep, the controller that reset with it as well.
    flinger->composeNow();
    ASSERT_EQ(NO_ERROR, h.blank());
    ASSERT_EQ(NO_ERROR, h.unblank());
    flinger->composeNow();
    flinger->stopCompositionThread();

    bool sticky = false, interleave = false, anyVisible = false;
    const SLyrSurfaceFlinger::StereoSnapshot state = flinger->stereoSnapshot();
    const SLyrMask::StereoLayers& registry = state.stereoLayers;
    for (const PoolSurface& live : pool.live()) {
        const sp<IBinder>& surface = live.handle;
        sp<LayerBaseClient> layer = client->getLayerUser(live.token);
        ASSERT_TRUE(layer != 0);
        const SLyrLayer* stereo = SLyrLayer::asStereoLayer(layer.get());
        ASSERT_TRUE(stereo != nullptr);
        const bool wanted = stereo->stereoValues().on == 1 || stereo->stereoValues().sticky;
        const ssize_t index = registry.indexOf(SLyrMask::StereoEntry(surface));
        EXPECT_EQ(wanted, index >= 0);
        if (index >= 0) {
            EXPECT_EQ(static_cast<LayerBase*>(layer.get()),
                      registry[size_t(index)].value.promote().get());
        }
        if (!wanted || !visible(*flinger, *stereo))
            continue;
        anyVisible = true;
        sticky = sticky || stereo->stereoValues().sticky;
        interleave =
                interleave || (stereo->stereoValues().on == 1 && stereo->stereoValues().type == 3);
    }
    EXPECT_EQ(anyVisible, flinger->isS3DLayerVisible_l());
    EXPECT_EQ(sticky, state.lastStickyState);
    EXPECT_EQ(interleave, state.lastInterleaveState);

    const std::vector<unsigned long> requests = hostdevice::panelRequests();
    const long lastSticky = lastOf(requests, 0x3020, 0x3088);
    const long lastInterleave = lastOf(requests, 0x4800, 0x4801);
    EXPECT_EQ(sticky ? 0x3020L : lastSticky < 0 ? -1L : 0x3088L, lastSticky);
    // bootFinished switched interleave off before the load began.
    EXPECT_EQ(interleave ? 0x4800L : 0x4801L, lastInterleave);
    EXPECT_EQ(sticky ? 1 : 0, hostdevice::panelControls().sticky);
    EXPECT_EQ(interleave ? 1 : 0, hostdevice::panelControls().interleave);
    EXPECT_EQ(0, hostdevice::panelOpenDescriptors());

    for (const PoolSurface& surface : pool.live())
        EXPECT_EQ(NO_ERROR, client->destroySurface(surface.token));
}

// More registered layers than a scan keeps on its stack: scans on several
// threads at once share the compositor's spare room, one at a time, the
// others making room of their own; a switch on another thread keeps the
// panel moving. Afterwards the room is back: an unchanged frame's scan
// allocates nothing.
TEST(StereoThreadsTest, LargeScansOnSeveralThreadsShareTheSpareRoom)
{
    const int layers = 70;
    Harness h;
    std::vector<slyrtest::TestSurface> surfaces;
    for (int i = 0; i < layers; ++i) {
        surfaces.push_back(h.createSurface(16, 16));
        ASSERT_TRUE(Harness::fill(surfaces.back(), 0xFF0000FFu));
        Harness::place(surfaces.back(), (i % 10) * 20, (i / 10) * 20, 16, 16);
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(surfaces.back(), 1, 3, 0));
    }
    h.compose();
    const sp<SLyrSurfaceFlinger> flinger = h.flinger();

    Overlap overlap(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; overlap.goOn(i, 400); ++i) {
                if ((i + t) % 2 == 0)
                    flinger->setLyrPanel();
                else
                    EXPECT_TRUE(flinger->isS3DLayerVisible_l());
            }
        });
    }
    threads.emplace_back([&] {
        Parcel off, on;
        writeStereoConfig(&off, surfaces[0].binder, 0, 0, 0);
        writeStereoConfig(&on, surfaces[0].binder, 1, 3, 0);
        for (int i = 0; overlap.goOn(i, 100); ++i) {
            EXPECT_EQ(NO_ERROR, flinger->transact(SET_STEREO_CONFIG, i % 2 ? on : off, nullptr));
            std::this_thread::yield();
        }
        EXPECT_EQ(NO_ERROR, flinger->transact(SET_STEREO_CONFIG, on, nullptr));
    });
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(size_t(layers), flinger->stereoSnapshot().stereoLayers.size());
    EXPECT_TRUE(flinger->stereoSnapshot().lastInterleaveState);
    flinger->setLyrPanel();
    const slyrtest::AllocationScope allocations;
    flinger->setLyrPanel();
    EXPECT_TRUE(flinger->isS3DLayerVisible_l());
    EXPECT_EQ(0u, allocations.count());
    EXPECT_EQ(0, hostdevice::panelOpenDescriptors());
}

} // namespace
