// Where the compositor meets what the platform does on its own: the
// visible region it writes on the composition thread, the permission
// checks of its binder interface, an EGL configuration without stencil.

#include <slyrtest/Harness.h>
#include <slyrtest/Testable.h>

#include <SLyrLayer.h>
#include <SLyrMask.h>

#include <binder/IPCThreadState.h>
#include <gui/ISurfaceComposer.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

const uint32_t kRed = 0xFF0000FFu;
const uint32_t kGreen = 0xFF00FF00u;

// An application's binder thread for the life of the object.
class AsApplication {
public:
    AsApplication()
        : mOwn(IPCThreadState::self()->clearCallingIdentity())
    {
        IPCThreadState::self()->restoreCallingIdentity((int64_t(10042) << 32) | 31337);
    }
    ~AsApplication() { IPCThreadState::self()->restoreCallingIdentity(mOwn); }

private:
    const int64_t mOwn;
};

Rect published(const Harness& h, const TestSurface& s)
{
    return TestableSLyrSurfaceFlinger::visibleBounds(*h.flinger(), *s.stereo());
}

// The registry sees a layer visible when its published bounds have both a
// width and a height: either alone is not enough.
TEST(PlatformMeetingTest, VisibleMeansPublishedBoundsWithWidthAndHeight)
{
    const struct {
        const char* name;
        Rect bounds;
        bool visible;
    } cases[] = {
            {"one pixel", Rect(0, 0, 1, 1), true},
            {"the whole display", Rect(0, 0, 480, 800), true},
            {"width 0, height 10", Rect(5, 5, 5, 15), false},
            {"width 10, height 0", Rect(5, 5, 15, 5), false},
            {"negative width", Rect(15, 5, 5, 15), false},
            {"empty", Rect(), false},
    };
    Harness h;
    TestSurface s = h.createSurface(64, 64);
    ASSERT_TRUE(s);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.visible, SLyrLayer::isVisibleBounds(c.bounds));
        TestableSLyrSurfaceFlinger::publishVisibleBounds(*h.flinger(), s.stereo(), c.bounds);
        EXPECT_EQ(c.visible, h.flinger()->isS3DLayerVisible_l());
    }
}

// The platform writes the visible region in layer-stack space, unclipped;
// the compositor publishes its bounds on the primary display's screen,
// clipped to it, and nothing for a layer of another layer stack.
TEST(PlatformMeetingTest, PublishedBoundsAreTheVisibleAreaOnThePrimaryScreen)
{
    const struct {
        const char* name;
        int32_t x, y;
        uint32_t w, h;
        uint32_t orientation;
        uint32_t layerStack;
        bool shown;
        Rect expected;
    } cases[] = {
            {"inside", 10, 20, 100, 50, Transform::ROT_0, 0, true, Rect(10, 20, 110, 70)},
            {"over the right edge", 400, 0, 100, 50, Transform::ROT_0, 0, true,
             Rect(400, 0, 480, 50)},
            {"off the display", 480, 0, 64, 64, Transform::ROT_0, 0, true, Rect()},
            {"turned a quarter", 10, 20, 100, 50, Transform::ROT_90, 0, true,
             Rect(480 - 70, 10, 480 - 20, 110)},
            {"another layer stack", 10, 20, 100, 50, Transform::ROT_0, 1, true, Rect()},
            {"hidden", 10, 20, 100, 50, Transform::ROT_0, 0, false, Rect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.display();
        h.addDisplay(480, 800); // an external display of the same layer stack
        TestSurface s = h.createSurface(64, 64);
        ASSERT_TRUE(Harness::fill(s, kRed));
        Harness::place(s, c.x, c.y, c.w, c.h);
        Harness::show(s, c.shown);
        s.layer->setLayerStack(c.layerStack);
        ASSERT_TRUE(h.setOrientation(c.orientation));
        h.compose();
        EXPECT_TRUE(published(h, s) == c.expected)
                << published(h, s).left << "," << published(h, s).top << ","
                << published(h, s).right << "," << published(h, s).bottom;
    }
}

// 8888 and 8889 are the compositor's own, served before the platform's
// checks: an application may send them. The platform's privileged and
// unknown codes stay denied to it.
TEST(PlatformMeetingTest, ApplicationsMaySendTheControlTransactionOnly)
{
    Harness h;
    TestSurface s = h.createSurface(64, 64);
    ASSERT_TRUE(Harness::fill(s, kRed));
    h.compose();
    hostdevice::clearPanelEvents();
    {
        AsApplication app;
        EXPECT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
        EXPECT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0, true));
        EXPECT_EQ(PERMISSION_DENIED, h.bootFinished());
        Parcel unknown;
        unknown.writeInterfaceToken(ISurfaceComposer::descriptor);
        EXPECT_EQ(PERMISSION_DENIED, h.transact(8890, unknown));
    }
    EXPECT_EQ(1u, h.flinger()->stereoSnapshot().stereoLayers.size());
    EXPECT_TRUE(s.stereo()->isSticky());
    EXPECT_FALSE(h.flinger()->isBootFinished());
    EXPECT_EQ(std::vector<unsigned long>{0x4800}, hostdevice::panelRequests());
}

// The platform's stock EGL configuration has no stencil bits: a stereo
// layer asking for interleaving is drawn as its first view instead, and the
// missing stencil is logged once, not on every frame.
TEST(PlatformMeetingTest, WithoutStencilBitsInterleavedLayersAreDrawnSingleView)
{
    const std::string kNoStencil =
            "E/SLyrSurfaceFlinger: [HALVORIX] no stencil buffer on the display: stereo layers are "
            "drawn single view";
    const struct {
        const char* name;
        bool stock;
        bool interleaved;
    } cases[] = {{"stock configuration", true, false}, {"patched configuration", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h("OrienT=0\nOrienB=180\nRowType=true\n");
        if (c.stock)
            h.flinger()->useStockEglConfig();
        TestSurface s = h.createSideBySide(480, 800, kRed, kGreen);
        ASSERT_TRUE(s);
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
        hostlog::clear();
        for (int frame = 0; frame < 3; ++frame)
            h.compose();

        const slyrtest::Image image = h.image();
        // Rows 0 and 1 of the panel: the two views when interleaved, the
        // first view twice otherwise.
        EXPECT_EQ(kRed, image.at(240, 0));
        EXPECT_EQ(c.interleaved ? kGreen : kRed, image.at(240, 1));
        std::vector<std::string> lines;
        for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
            lines.push_back(e.logcat());
        EXPECT_EQ(c.stock ? std::vector<std::string>{kNoStencil} : std::vector<std::string>{},
                  lines);
        // The panel is switched as the registry asks, whatever was drawn.
        EXPECT_TRUE(h.flinger()->stereoSnapshot().lastInterleaveState);
    }
}

} // namespace
