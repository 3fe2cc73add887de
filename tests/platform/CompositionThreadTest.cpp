#include "LifeFlinger.h"

#include <SurfaceFlinger.h>

#include <slyrtest/Probes.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace android;

namespace {

// The composition thread composes while clients change layers and other
// threads read what it publishes.
TEST(CompositionThreadTest, FramesOnTheCompositionThreadWhileOthersPostAndRead)
{
    sp<SurfaceFlinger> flinger = new SurfaceFlinger;
    sp<Client> client = flinger->createConnection();
    sp<DisplayDevice> hw = flinger->addDisplay(64, 32);
    Client::surface_data_t params = {0, 0};
    sp<IBinder> handle =
            client->createSurface(&params, 8, 8, PIXEL_FORMAT_RGBA_8888, Client::eFXSurfacePlain);
    sp<LayerBaseClient> l = client->getLayerUser(params.token);
    ASSERT_TRUE(l != 0);
    sp<Layer> layer = static_cast<Layer*>(l.get());
    layer->setSize(64, 32);
    ASSERT_EQ(NO_ERROR, flinger->startCompositionThread());

    std::atomic<bool> stop(false);
    std::thread reader([&] {
        while (!stop.load()) {
            // The work list, under the display's lock; the visible region
            // itself is the composition thread's alone.
            HWComposer::RecordingLayer hwc;
            // An entry of a list being rebuilt has no frame yet.
            if (hw->getHwcLayer(layer, &hwc)) {
                EXPECT_TRUE(hwc.getFrame().isEmpty() ||
                            hwc.getFrame() == android::Rect(0, 0, 64, 32));
            }
            flinger->framesComposed();
            std::this_thread::yield();
        }
    });
    for (int frame = 0; frame < 30; ++frame) {
        const uint32_t colour = frame % 2 ? slyrtest::kRed : slyrtest::kGreen;
        ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(64, colour), 8, 8));
        layer->setPosition(0, 0);
        flinger->composeNow();
        EXPECT_EQ(colour, hw->pixel(frame % 64, frame % 32));
    }
    stop.store(true);
    reader.join();
    EXPECT_GE(flinger->framesComposed(), 30u);

    flinger->stopCompositionThread();
    client->destroySurface(params.token);
    handle.clear();
    l.clear();
    layer.clear();
    // Synchronous frames again once the thread has gone.
    flinger->composeNow();
}

// Notes where and when the compositor composes.
class WatchedFlinger : public SurfaceFlinger {
public:
    std::atomic<bool> composing{false};
    std::atomic<std::thread::id> composer{};

protected:
    void doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty) override
    {
        composing.store(true);
        composer.store(std::this_thread::get_id());
        SurfaceFlinger::doComposeSurfaces(hw, dirty);
        composing.store(false);
    }
};

// Counts its runs and checks that it runs never beside a frame and, when
// posted by poster, on the composition thread.
class Probe : public MessageBase {
public:
    Probe(WatchedFlinger* flinger, std::atomic<int>* runs,
          std::thread::id poster = std::thread::id())
        : mFlinger(flinger)
        , mRuns(runs)
        , mPoster(poster)
    {
    }
    bool handler() override
    {
        EXPECT_FALSE(mFlinger->composing.load());
        if (mPoster != std::thread::id()) {
            EXPECT_NE(mPoster, std::this_thread::get_id());
            EXPECT_EQ(mFlinger->composer.load(), std::this_thread::get_id());
        }
        mRuns->fetch_add(1);
        return true;
    }

private:
    WatchedFlinger* mFlinger;
    std::atomic<int>* mRuns;
    std::thread::id mPoster;
};

TEST(CompositionThreadTest, MessagesRunOnTheCompositionThreadBetweenFrames)
{
    sp<WatchedFlinger> flinger = new WatchedFlinger;
    flinger->addDisplay(16, 16);
    ASSERT_EQ(NO_ERROR, flinger->startCompositionThread());
    flinger->composeNow();

    std::atomic<int> runs(0);
    std::atomic<bool> stop(false);
    std::thread framer([&] {
        while (!stop.load())
            flinger->composeNow();
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            const std::thread::id self = std::this_thread::get_id();
            for (int i = 0; i < 25; ++i) {
                const int before = runs.load();
                ASSERT_EQ(NO_ERROR,
                          flinger->postMessageSync(new Probe(flinger.get(), &runs, self)));
                EXPECT_GT(runs.load(), before) << "returned before its handler ran";
                ASSERT_EQ(NO_ERROR,
                          flinger->postMessageAsync(new Probe(flinger.get(), &runs, self)));
            }
        });
    }
    for (std::thread& t : posters)
        t.join();
    stop.store(true);
    framer.join();

    // A message needs no frame: none is composed for it.
    const uint64_t frames = flinger->framesComposed();
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(
                                new Probe(flinger.get(), &runs, std::this_thread::get_id())));
    ASSERT_EQ(NO_ERROR, flinger->postMessageSync(
                                new Probe(flinger.get(), &runs, std::this_thread::get_id())));
    EXPECT_EQ(frames, flinger->framesComposed());
    EXPECT_EQ(202, runs.load());

    // What the thread had not handled yet when it stops is handled by then.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(new Probe(flinger.get(), &runs)));
    flinger->stopCompositionThread();
    EXPECT_EQ(212, runs.load());
}

} // namespace

namespace {

using slyrtest::AppSurface;
using slyrtest::LifeFlinger;

// With the composition thread running, a layer is made there while its
// client waits, and a layer let go goes there, at the transaction, with the
// state lock held. Without the thread both happen on the caller's.
TEST(CompositionThreadTest, LayersAreMadeAndGoOnTheCompositionThread)
{
    sp<LifeFlinger> flinger = new LifeFlinger;
    sp<Client> client = flinger->createConnection();
    sp<DisplayDevice> hw = flinger->addDisplay(64, 32);
    AppSurface first(client, 8, 8);
    ASSERT_TRUE(first.handle != 0);
    EXPECT_EQ(std::this_thread::get_id(), flinger->life(0)->madeOn);
    flinger->composeNow();

    ASSERT_EQ(NO_ERROR, flinger->startCompositionThread());
    flinger->composeNow();
    const std::thread::id composer = flinger->composedOn();
    ASSERT_NE(std::this_thread::get_id(), composer);
    AppSurface second(client, 8, 8);
    ASSERT_TRUE(second.handle != 0);
    EXPECT_EQ(composer, flinger->life(1)->madeOn);
    flinger->composeNow();

    // Removed and let go: it goes wherever its last reference does, here or
    // at the composition thread's next commit.
    ASSERT_EQ(NO_ERROR, client->destroySurface(first.token));
    first.handle.clear();
    // Let go only: the drawing state holds it until the next commit.
    second.handle.clear();
    flinger->composeNow();
    {
        const std::shared_ptr<slyrtest::LayerLife> life = flinger->life(0);
        std::lock_guard<std::mutex> _l(life->lock);
        EXPECT_TRUE(life->destroyed);
        EXPECT_EQ(1, life->removed);
    }
    {
        const std::shared_ptr<slyrtest::LayerLife> life = flinger->life(1);
        std::lock_guard<std::mutex> _l(life->lock);
        EXPECT_TRUE(life->destroyed);
        EXPECT_EQ(composer, life->destroyedOn);
        EXPECT_TRUE(life->destroyedUnderStateLock);
        EXPECT_EQ(0, life->removed);
    }
    flinger->stopCompositionThread();
}

} // namespace
