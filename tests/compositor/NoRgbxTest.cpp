// The compositor as a board without RGBX_8888 builds it (NO_RGBX_8888): the
// platform's own format mapping, kept by the compositor's createNormalLayer.

#include <slyrtest/Testable.h>

#include <SLyrLayer.h>
#include <SLyrSurfaceFlinger.h>

#include <hostdevice/ScopedRoot.h>
#include <ui/PixelFormat.h>

#include <gtest/gtest.h>

using namespace android;

namespace {

// PIXEL_FORMAT_OPAQUE and PIXEL_FORMAT_TRANSLUCENT are requests the compositor has to settle on a
// concrete format, so they have rows next to the concrete formats.
TEST(NoRgbxTest, OpaqueIsRgb565AndRgbxBecomesRgba)
{
#ifndef NO_RGBX_8888
    FAIL() << "built without NO_RGBX_8888";
#endif
    const struct {
        PixelFormat requested, mapped;
    } cases[] = {
            {PIXEL_FORMAT_OPAQUE, PIXEL_FORMAT_RGB_565},
            {PIXEL_FORMAT_RGBX_8888, PIXEL_FORMAT_RGBA_8888},
            {PIXEL_FORMAT_TRANSLUCENT, PIXEL_FORMAT_RGBA_8888},
            {PIXEL_FORMAT_TRANSPARENT, PIXEL_FORMAT_RGBA_8888},
            {PIXEL_FORMAT_RGB_565, PIXEL_FORMAT_RGB_565},
            {PIXEL_FORMAT_RGBA_8888, PIXEL_FORMAT_RGBA_8888},
    };
    // Declared before the flinger, so it is destroyed after it.
    hostdevice::ScopedRoot root;
    sp<SLyrSurfaceFlinger> flinger = new SLyrSurfaceFlinger();
    sp<Client> client = flinger->createConnection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // A copy that createNormalLayer overwrites with the format it settled on: RGBX_8888 goes
        // in and RGBA_8888 must come out. The layer has to report that same format.
        PixelFormat format = c.requested;
        sp<Layer> layer =
                TestableSLyrSurfaceFlinger::createNormalLayer(*flinger, client, 8, 8, 0, format);
        // Ends the test on a null layer, which the checks below would dereference.
        ASSERT_TRUE(layer != 0);
        EXPECT_EQ(c.mapped, format);
        EXPECT_EQ(c.mapped, layer->getFormat());
        EXPECT_TRUE(SLyrLayer::asStereoLayer(layer) != nullptr);
    }
}

} // namespace
