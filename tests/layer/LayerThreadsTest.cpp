#include <SLyrLayer.h>

#include <slyrtest/DisplayFrame.h>
#include <slyrtest/Harness.h>
#include <slyrtest/StereoBuffer.h>

#include <Transform.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace android;
using namespace slyrtest;

namespace {

// A binder thread changes a layer's stereo values while the composition
// thread draws it: each value is read whole, frames keep coming, and once
// the values settle the next frame shows them.
TEST(StereoLayerThreadsTest, SettingsChangeWhileTheCompositionThreadDraws)
{
    Harness h("OrienT=90\nOrienB=270\nRowType=true\n");
    h.addDisplay(64, 32);
    TestSurface surface = h.createSurface(32, 16);
    ASSERT_TRUE(surface.stereo() != nullptr);
    ASSERT_TRUE(Harness::fill(surface, codedBuffer(32, 16), 32, 16));
    Harness::place(surface, 4, 4, 32, 16);
    ASSERT_TRUE(h.setOrientation(Transform::ROT_90));
    ASSERT_EQ(NO_ERROR, h.flinger()->startCompositionThread());

    SLyrLayer* layer = surface.stereo();
    std::atomic<bool> stop(false);
    std::thread binder([&] {
        const uint32_t settings[][3] = {{1, 3, 0}, {1, 0, 1}, {0, 0, 0}, {1, 3, 1}, {2, 3, 0}};
        for (int i = 0; !stop.load(); ++i) {
            const uint32_t* s = settings[i % 5];
            layer->setLyrConfig(s[0], s[1], s[2]);
        }
    });
    for (int frame = 0; frame < 30; ++frame)
        h.compose();
    stop.store(true);
    binder.join();

    layer->setLyrConfig(1, 0, 1);
    h.compose();
    h.flinger()->stopCompositionThread();
    // Top-left pixel of the layer: the right half's first texel.
    const Point topLeft = DisplayFrame(Transform::ROT_90, 64, 32).toPanel(4, 4);
    EXPECT_EQ(codedTexel(16, 0), h.pixel(topLeft.x, topLeft.y));
}

} // namespace
