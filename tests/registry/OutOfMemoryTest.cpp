// Memory that runs out on the way of a surface into the registry and of a
// scan over it: what the caller is told, what is logged and what is left.

#include <slyrtest/Allocations.h>
#include <slyrtest/Harness.h>

#include <SLyrMask.h>

#include <android/log.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>
#include <hostutils/StorageFaults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

bool logged(const std::string& tag, const std::string& text)
{
    for (const hostlog::Entry& e : hostlog::entries(tag))
        if (e.priority == ANDROID_LOG_ERROR && e.text == text)
            return true;
    return false;
}

// The platform's layer creation puts every new layer into its map; when the
// map has no room the layer must not be made at all, or it would be a layer
// on screen that no transaction finds.
TEST(OutOfMemoryTest, LayerMapWithoutRoomFailsTheCreation)
{
    Harness h;
    hostlog::clear();
    TestSurface lost;
    {
        const hostutils::ScopedStorageFailure fail;
        lost = h.createSurface(64, 64);
    }
    EXPECT_FALSE(lost) << "a layer made without room in the map";
    EXPECT_TRUE(logged("SurfaceFlinger", "createLayer: no memory for the layer map"));

    TestSurface s = h.createSurface(64, 64);
    ASSERT_TRUE(s);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
    EXPECT_EQ(1u, h.flinger()->stereoSnapshot().stereoLayers.size());
}

// Surfaces in the order their entries take in the registry.
std::vector<TestSurface> byKey(std::vector<TestSurface> surfaces)
{
    std::sort(surfaces.begin(), surfaces.end(), [](const TestSurface& a, const TestSurface& b) {
        return wp<IBinder>(a.binder) < wp<IBinder>(b.binder);
    });
    return surfaces;
}

bool registered(const Harness& h, const TestSurface& s)
{
    return h.flinger()->stereoSnapshot().stereoLayers.indexOf(SLyrMask::StereoEntry(s.binder)) >= 0;
}

// The registry full (its room taken) and no memory to grow it. A new entry
// is refused before anything changes: status NO_MEMORY, the layer's values
// and the panel as they were, a log line. The platform's vector would not
// say so itself: it answers success for an entry that goes before its last.
// Replacing or removing an entry needs no room and goes through.
TEST(OutOfMemoryTest, RegistryWithoutRoomRefusesANewEntryBeforeAnythingChanges)
{
    const std::string kRefused =
            "[HALVORIX] onTransact: no memory for the stereo registry, "
            "1,3,0 not set";
    struct Case {
        const char* name;
        size_t target;   // among the five surfaces in the registry's order
        bool registered; // the target has its entry already
        bool sticky;     // sent as 8889
        int32_t on;
        status_t status;
    };
    const Case cases[] = {
            {"new entry first", 0, false, false, 1, NO_MEMORY},
            {"new entry in the middle", 2, false, false, 1, NO_MEMORY},
            {"new entry last", 4, false, false, 1, NO_MEMORY},
            {"new sticky entry", 2, false, true, 1, NO_MEMORY},
            {"entry replaced", 2, true, false, 1, NO_ERROR},
            {"entry removed", 2, true, false, 0, NO_ERROR},
            {"no entry wanted", 2, false, false, 0, NO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        std::vector<TestSurface> made;
        for (int i = 0; i < 5; ++i) {
            made.push_back(h.createSurface(32, 32));
            ASSERT_TRUE(made.back());
        }
        const std::vector<TestSurface> surfaces = byKey(made);
        made.clear();
        // Four entries fill the room the registry starts with.
        for (size_t i = 0; i < surfaces.size(); ++i) {
            if (i != c.target || c.registered) {
                ASSERT_EQ(NO_ERROR, h.sendStereoConfig(surfaces[i], 1, 0, 0));
            }
        }
        if (!c.registered) {
            ASSERT_EQ(4u, h.flinger()->stereoSnapshot().stereoLayers.capacity());
        }
        const TestSurface& s = surfaces[c.target];
        h.compose();
        hostdevice::clearPanelEvents();
        hostlog::clear();
        const SLyrLayer::StereoValues before = s.stereo()->stereoValues();

        status_t status;
        {
            const hostutils::ScopedStorageFailure fail;
            status = h.sendStereoConfig(s, c.on, 3, 0, c.sticky);
        }
        EXPECT_EQ(c.status, status);
        const SLyrLayer::StereoValues after = s.stereo()->stereoValues();
        if (c.status == NO_MEMORY) {
            EXPECT_EQ(before.on, after.on);
            EXPECT_EQ(before.type, after.type);
            EXPECT_EQ(before.sticky, after.sticky);
            EXPECT_FALSE(registered(h, s));
            EXPECT_TRUE(hostdevice::panelEvents().empty()) << "the panel was updated";
            EXPECT_TRUE(logged("SLyrSurfaceFlinger", kRefused));
        } else {
            EXPECT_EQ(uint32_t(c.on), after.on);
            EXPECT_EQ(c.on == 1, registered(h, s));
        }
        for (size_t i = 0; i < surfaces.size(); ++i) {
            if (i != c.target) {
                EXPECT_TRUE(registered(h, surfaces[i])) << "entry " << i << " lost";
            }
        }

        // With memory again the same transaction goes through.
        EXPECT_EQ(NO_ERROR, h.sendStereoConfig(s, c.on, 3, 0, c.sticky));
        EXPECT_EQ(c.on == 1 || c.sticky, registered(h, s));
    }
}

// A full registry needs no room to replace an entry, wherever it stands:
// first, in the middle or last in the registry's order.
TEST(OutOfMemoryTest, FullRegistryReplacesAnyOfItsEntriesWithoutRoom)
{
    for (size_t target = 0; target < 4; ++target) {
        SCOPED_TRACE(target);
        Harness h;
        std::vector<TestSurface> made;
        for (int i = 0; i < 4; ++i) {
            made.push_back(h.createSurface(32, 32));
            ASSERT_TRUE(made.back());
            ASSERT_EQ(NO_ERROR, h.sendStereoConfig(made.back(), 1, 0, 0));
        }
        ASSERT_EQ(4u, h.flinger()->stereoSnapshot().stereoLayers.capacity());
        const std::vector<TestSurface> surfaces = byKey(made);
        made.clear();
        status_t status;
        {
            const hostutils::ScopedStorageFailure fail;
            status = h.sendStereoConfig(surfaces[target], 1, 3, 1);
        }
        EXPECT_EQ(NO_ERROR, status);
        EXPECT_EQ(3u, surfaces[target].stereo()->stereoValues().type);
        for (const TestSurface& s : surfaces)
            EXPECT_TRUE(registered(h, s));
        EXPECT_EQ(4u, h.flinger()->stereoSnapshot().stereoLayers.size());
    }
}

// The registry operation for platform code has no status to give: without
// room it adds nothing and says so; replacing its own entry needs no room.
TEST(OutOfMemoryTest, AddS3DLayerWithoutRoomAddsNothingAndSaysSo)
{
    Harness h;
    std::vector<TestSurface> surfaces;
    for (int i = 0; i < 5; ++i)
        surfaces.push_back(h.createSurface(16, 16));
    for (int i = 0; i < 4; ++i)
        h.flinger()->addS3DLayer_l(surfaces[size_t(i)].layer);
    ASSERT_EQ(4u, h.flinger()->stereoSnapshot().stereoLayers.capacity());
    hostlog::clear();
    {
        const hostutils::ScopedStorageFailure fail;
        h.flinger()->addS3DLayer_l(surfaces[4].layer);
        h.flinger()->addS3DLayer_l(surfaces[0].layer);
    }
    EXPECT_FALSE(registered(h, surfaces[4]));
    EXPECT_EQ(4u, h.flinger()->stereoSnapshot().stereoLayers.size());
    EXPECT_TRUE(logged("SLyrSurfaceFlinger",
                       "[HALVORIX] addS3DLayer_l: no memory for the stereo registry"));
    EXPECT_EQ(1u, hostlog::entries().size());
    h.flinger()->addS3DLayer_l(surfaces[4].layer);
    EXPECT_TRUE(registered(h, surfaces[4]));
}

// Beyond the scan's 64 references on the stack a scan needs heap room, once
// per compositor. Without it the scan gives up: setLyrPanel leaves the
// panel as it is and says so once, isS3DLayerVisible_l answers false; the
// next scan with memory does what was left undone. The process goes on.
TEST(OutOfMemoryTest, ScanWithoutRoomLeavesThePanelAndSaysSo)
{
    Harness h;
    std::vector<TestSurface> surfaces;
    hostdevice::setPanelPresent(false);
    const int onStack = 64;
    for (int i = 0; i <= onStack; ++i) {
        surfaces.push_back(h.createSurface(16, 16));
        ASSERT_TRUE(Harness::fill(surfaces.back(), 0xFF0000FFu)); // drawn into: visible
        Harness::place(surfaces.back(), (i % 10) * 20, (i / 10) * 20, 16, 16);
        if (i < onStack) {
            ASSERT_EQ(NO_ERROR, h.sendStereoConfig(surfaces.back(), 1, 3, 0));
        }
    }
    // Every scan so far kept its references on the stack.
    h.compose();
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(surfaces.back(), 1, 3, 0));
    hostdevice::setPanelPresent(true);
    hostdevice::clearPanelEvents();
    hostlog::clear();

    const uint64_t failedBefore = slyrtest::failedAllocationCount();
    bool visible = true;
    {
        const slyrtest::ScopedAllocationFailure fail;
        h.flinger()->setLyrPanel();
        h.flinger()->setLyrPanel();
        visible = h.flinger()->isS3DLayerVisible_l();
    }
    EXPECT_LT(failedBefore, slyrtest::failedAllocationCount()) << "nothing tried to allocate";
    EXPECT_TRUE(hostdevice::panelEvents().empty());
    EXPECT_FALSE(h.flinger()->stereoSnapshot().lastInterleaveState);
    EXPECT_FALSE(visible);
    std::vector<std::string> lines;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        lines.push_back(e.text);
    EXPECT_EQ(
            std::vector<std::string>{"[HALVORIX] setLyrPanel: no memory to scan 65 stereo layers"},
            lines);

    h.flinger()->setLyrPanel();
    EXPECT_EQ(std::vector<unsigned long>{0x4800}, hostdevice::panelRequests());
    EXPECT_TRUE(h.flinger()->isS3DLayerVisible_l());
}

} // namespace
