#include <SurfaceFlinger.h>

#include <slyrtest/Probes.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace android;

namespace {

// The composition thread composes while clients change layers and other
// threads read what it publishes.
TEST(CompositionThreadTest, FramesOnTheCompositionThreadWhileOthersPostAndRead)
{
    sp<SurfaceFlinger> flinger = new SurfaceFlinger;
    sp<Client> client = flinger->createConnection();
    sp<DisplayDevice> hw = flinger->addDisplay(64, 32);
    sp<LayerBaseClient> l =
            client->createSurface(8, 8, PIXEL_FORMAT_RGBA_8888, Client::eFXSurfacePlain);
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
    client->destroySurface(l->getSurfaceBinder().promote());
    l.clear();
    layer.clear();
    // Synchronous frames again once the thread has gone.
    flinger->composeNow();
}

} // namespace
