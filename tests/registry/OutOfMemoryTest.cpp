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

} // namespace
