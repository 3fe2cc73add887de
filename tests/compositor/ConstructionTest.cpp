/*
 * Checks what a newly built compositor looks like: its settings and log lines with and without a
 * configuration file, its mask, and the layers its creation paths produce. Each test builds its
 * own Harness, optionally from configuration text, and reaches non-public parts through the
 * Testable classes. Log checks go through lines, which narrows the captured entries to one
 * priority.
 */
#include <slyrtest/Harness.h>
#include <slyrtest/Testable.h>

#include <SLyrMask.h>

#include <hostdevice/Device.h>
#include <android/log.h>
#include <hostlog/LogCapture.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;

namespace {

// Keeps the order of capture, so comparing the whole vector checks the number and order of
// messages as well as their text.
std::vector<std::string> lines(int priority)
{
    std::vector<std::string> out;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        if (e.priority == priority)
            out.push_back(e.text);
    return out;
}

// The four errors are one failed open followed by one failed read for each of the three settings.
// Construction still completes: the mask exists, but no config reader is kept.
TEST(ConstructionTest, WithoutConfigurationFileSettingsAreZeroAndFourErrorsLogged)
{
    Harness h;
    const sp<SLyrSurfaceFlinger>& f = h.flinger();
    EXPECT_EQ(0, f->orienT());
    EXPECT_EQ(0, f->orienB());
    EXPECT_FALSE(f->rowType());
    EXPECT_TRUE(TestableSLyrSurfaceFlinger::mask(*f) != nullptr);
    EXPECT_FALSE(TestableSLyrSurfaceFlinger::hasConfigReader(*f));
    EXPECT_EQ((std::vector<std::string>{
                      "[HALVORIX] Open file /system/etc/slyr.cfg failed!",
                      "[HALVORIX] readKey Error key file handle",
                      "[HALVORIX] readKey Error key file handle",
                      "[HALVORIX] readKey Error key file handle",
              }),
              lines(ANDROID_LOG_ERROR));
    EXPECT_TRUE(lines(ANDROID_LOG_INFO).empty());
}

// One configuration text with the settings and info lines it must lead to. A key left out of the
// text is expected to give zero or false and no line, as OrienT and OrienB do in the first case.
struct ConfigCase {
    const char* file;
    int32_t orienT, orienB;
    bool rowType;
    std::vector<std::string> info;
};

TEST(ConstructionTest, SettingsAreReadInOrderAndLogged)
{
    const ConfigCase cases[] = {
            {"RowType=true\n", 0, 0, true, {"[HALVORIX] readBoolKey RowType is true"}},
            {"OrienT=90\nOrienB=270\n",
             90,
             270,
             false,
             {"[HALVORIX] readValueKey OrienT is 90", "[HALVORIX] readValueKey OrienB is 270"}},
            // The file order does not matter; the reads' order does.
            {"RowType=false\nOrienB=180\nOrienT=0\n",
             0,
             180,
             false,
             {"[HALVORIX] readValueKey OrienT is 0", "[HALVORIX] readValueKey OrienB is 180",
              "[HALVORIX] readBoolKey RowType is false"}},
            {"", 0, 0, false, {}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.file);
        Harness h(c.file);
        EXPECT_EQ(c.orienT, h.flinger()->orienT());
        EXPECT_EQ(c.orienB, h.flinger()->orienB());
        EXPECT_EQ(c.rowType, h.flinger()->rowType());
        // Compares against this case's lines alone, so lines logged for earlier cases must be gone
        // once the new Harness is built.
        EXPECT_EQ(c.info, lines(ANDROID_LOG_INFO));
        EXPECT_TRUE(lines(ANDROID_LOG_ERROR).empty());
    }
}

TEST(ConstructionTest, MaskStartsEmptyAndCompositorGoesWithoutTouchingThePanel)
{
    Harness h("OrienT=90\n");
    const SLyrMask* mask = TestableSLyrSurfaceFlinger::mask(*h.flinger());
    EXPECT_EQ(0u, mask->geometry().buffer);
    EXPECT_EQ(0, mask->geometry().count);
    // The mask starts with rowType true although the configuration has no RowType key, for which
    // the compositor's own setting would be false.
    EXPECT_TRUE(mask->geometry().rowType);
    EXPECT_TRUE(hostdevice::panelEvents().empty());

    // The panel is checked before and after the release, so an event from either construction or
    // teardown fails the test.
    EXPECT_TRUE(h.releaseCompositor());
    EXPECT_TRUE(hostdevice::panelEvents().empty());
}

struct FormatCase {
    PixelFormat requested;
    PixelFormat mapped;
};

TEST(ConstructionTest, NormalLayersAreStereoLayersWithMappedFormats)
{
    // The first three requests name a kind of opacity and are replaced by a concrete format; the
    // other three must come back unchanged.
    const FormatCase cases[] = {
            {PIXEL_FORMAT_OPAQUE, PIXEL_FORMAT_RGBX_8888},
            {PIXEL_FORMAT_TRANSLUCENT, PIXEL_FORMAT_RGBA_8888},
            {PIXEL_FORMAT_TRANSPARENT, PIXEL_FORMAT_RGBA_8888},
            {PIXEL_FORMAT_CUSTOM, PIXEL_FORMAT_CUSTOM},
            {0, 0},
            {PIXEL_FORMAT_RGB_565, PIXEL_FORMAT_RGB_565},
    };
    Harness h;
    sp<Client> client = h.flinger()->createConnection();
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.requested);
        // createNormalLayer writes the mapped format back through this argument, hence the copy of
        // the constant table entry. PIXEL_FORMAT_OPAQUE goes in, and PIXEL_FORMAT_RGBX_8888 is
        // expected both here and from the layer.
        PixelFormat format = c.requested;
        sp<Layer> layer = TestableSLyrSurfaceFlinger::createNormalLayer(*h.flinger(), client, 16, 8,
                                                                        0, format);
        ASSERT_TRUE(layer != 0);
        EXPECT_EQ(c.mapped, format);
        EXPECT_EQ(c.mapped, layer->getFormat());
        EXPECT_STREQ("SLyrLayer", layer->getTypeId());
        const SLyrLayer* s = SLyrLayer::asStereoLayer(layer);
        ASSERT_TRUE(s != nullptr);
        EXPECT_EQ(h.flinger().get(), TestableSLyrLayer::flinger(*s));
        EXPECT_EQ(0u, s->stereoValues().on);
        EXPECT_EQ(0u, s->stereoValues().type);
        EXPECT_EQ(0u, s->stereoValues().swap);
        EXPECT_FALSE(s->stereoValues().sticky);
    }

    // The other creation path makes plain platform layers.
    slyrtest::TestSurface plain = h.createPlainSurface(16, 8);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain.stereo() == nullptr);
    EXPECT_STREQ("Layer", plain.layer->getTypeId());
    EXPECT_TRUE(h.createSurface(16, 8).stereo() != nullptr);
    // A null layer must give a null result rather than be dereferenced.
    EXPECT_TRUE(SLyrLayer::asStereoLayer(sp<LayerBase>()) == nullptr);
}

TEST(ConstructionTest, FailedBufferSetUpIsLoggedAndGivesNoLayer)
{
    Harness h;
    sp<Client> client = h.flinger()->createConnection();
    // Building the Harness without a configuration already logs four errors; left in place, they
    // would make the count below 5 instead of 1.
    hostlog::clear();
    // The status is a negated errno value: -12 here must appear in the message as the text of
    // strerror(12).
    h.flinger()->failNextSetBuffers(-12);
    PixelFormat format = PIXEL_FORMAT_OPAQUE;
    EXPECT_TRUE(TestableSLyrSurfaceFlinger::createNormalLayer(*h.flinger(), client, 16, 8, 0,
                                                              format) == 0);
    const std::vector<std::string> errors = lines(ANDROID_LOG_ERROR);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(std::string("[HALVORIX] createNormalLayer() failed (") + std::strerror(12) + ")",
              errors[0]);
}

} // namespace
