#include <SurfaceFlinger.h>
#include <Transform.h>

#include <binder/Binder.h>
#include <gui/ISurfaceComposer.h>
#include <hostlog/LogCapture.h>
#include <slyrtest/GlCalls.h>
#include <slyrtest/Probes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace android;
using namespace slyrtest;

namespace {

// Reads the base's layer map the way a compositor subclass does.
class MapReader : public SurfaceFlinger {
public:
    sp<Layer> lookup(const wp<IBinder>& binder)
    {
        Mutex::Autolock _l(mStateLock);
        return mLayerMap.valueFor(binder).promote();
    }
};

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        flinger = new MapReader;
        client = flinger->createConnection();
        hw = flinger->addDisplay(480, 800);
    }
    void TearDown() override
    {
        while (!made.empty())
            destroy(made.back().layer);
        // The drawing state lets the layers go at the next transaction.
        flinger->composeNow();
    }
    // A plain layer, its handle kept as an application keeps it.
    sp<LayerBaseClient> make(uint32_t w, uint32_t h, PixelFormat format)
    {
        Made m;
        Client::surface_data_t params = {0, 0};
        m.handle = client->createSurface(&params, w, h, format, Client::eFXSurfacePlain);
        m.token = params.token;
        m.layer = client->getLayerUser(m.token);
        EXPECT_TRUE(m.layer != 0);
        made.push_back(m);
        return m.layer;
    }
    // Removed, and its handle let go.
    void destroy(const sp<LayerBaseClient>& layer)
    {
        for (size_t i = 0; i < made.size(); ++i) {
            if (made[i].layer == layer) {
                EXPECT_EQ(NO_ERROR, client->destroySurface(made[i].token));
                made.erase(made.begin() + ptrdiff_t(i));
                return;
            }
        }
        ADD_FAILURE() << "not made here";
    }
    sp<Layer> plain(uint32_t w, uint32_t h, uint32_t colour,
                    PixelFormat format = PIXEL_FORMAT_RGBA_8888)
    {
        sp<LayerBaseClient> l = make(w, h, format);
        Layer* layer = static_cast<Layer*>(l.get());
        EXPECT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(size_t(w) * h, colour), w, h));
        return layer;
    }

    sp<MapReader> flinger;
    sp<Client> client;
    sp<DisplayDevice> hw;
    struct Made {
        sp<IBinder> handle;
        SurfaceID token;
        sp<LayerBaseClient> layer;
    };
    std::vector<Made> made;
};

TEST_F(CompositionTest, LayerMapGivesNullForAnUnknownBinder)
{
    sp<Layer> layer = plain(4, 4, kRed);
    sp<IBinder> surface = layer->getSurfaceBinder().promote();
    ASSERT_TRUE(surface != 0) << "the client holds its surface's binder";
    EXPECT_TRUE(flinger->lookup(surface) == layer);

    sp<IBinder> stranger = new BBinder;
    EXPECT_TRUE(flinger->lookup(stranger) == 0);
    EXPECT_TRUE(flinger->lookup(wp<IBinder>()) == 0);

    // Removed, the surface is gone from the map while its handle lives.
    const SurfaceID token = made.back().token;
    EXPECT_EQ(NO_ERROR, client->destroySurface(token));
    EXPECT_TRUE(flinger->lookup(surface) == 0);
    made.clear();
    layer.clear();
    flinger->composeNow();
    // Handle and layer gone: the client forgets the name.
    EXPECT_TRUE(flinger->lookup(surface) == 0);
    surface.clear();
    EXPECT_EQ(NAME_NOT_FOUND, client->destroySurface(token));
}

// The surface's binder exists once the layer's surface is made; before,
// the layer has none. The layer holds it only weakly.
TEST_F(CompositionTest, SurfaceBinderIsNullUntilTheSurfaceIsMade)
{
    sp<Layer> layer = new Layer(flinger.get(), client);
    EXPECT_TRUE(layer->getSurfaceBinder() == 0);
    sp<IBinder> surface = layer->getSurface();
    ASSERT_TRUE(surface != 0);
    EXPECT_TRUE(layer->getSurfaceBinder() == surface);
    surface.clear();
    EXPECT_TRUE(layer->getSurfaceBinder().promote() == 0);
}

// The buffer's first row is the picture's top: it lands at the top of the
// display (the highest GL rows), and its left column on the left.
TEST_F(CompositionTest, BaseDrawingShowsTheBufferUpright)
{
    const uint32_t w = 4, h = 4;
    std::vector<uint32_t> pixels(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            pixels[y * w + x] =
                    y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
    sp<Layer> layer = plain(w, h, kBlack);
    ASSERT_EQ(NO_ERROR, layer->postBuffer(pixels, w, h));
    layer->setSize(480, 800);
    flinger->composeNow();

    Image image(hw->getSurface());
    EXPECT_TRUE(probeRect(image, slyrtest::Rect{0, 400, 240, 400}, kRed));
    EXPECT_TRUE(probeRect(image, slyrtest::Rect{240, 400, 240, 400}, kGreen));
    EXPECT_TRUE(probeRect(image, slyrtest::Rect{0, 0, 240, 400}, kBlue));
    EXPECT_TRUE(probeRect(image, slyrtest::Rect{240, 0, 240, 400}, kWhite));
}

struct RegionCase {
    const char* what;
    int32_t x, y;
    uint32_t w, h;
    bool hidden;
    uint8_t alpha;
    bool posted;
    android::Rect expected; // in layer-stack space
    bool drawn;             // in the display's list
};

// The visible region stays in layer-stack space, not clipped to the
// display; what a display draws is that region turned and clipped.
TEST_F(CompositionTest, VisibleRegionIsInLayerStackSpaceAndNotClipped)
{
    const RegionCase cases[] = {
            {"inside", 10, 20, 100, 200, false, 255, true, android::Rect(10, 20, 110, 220), true},
            {"over the right edge", 400, 0, 100, 50, false, 255, true,
             android::Rect(400, 0, 500, 50), true},
            {"last pixel only", 479, 799, 10, 10, false, 255, true,
             android::Rect(479, 799, 489, 809), true},
            {"off the display", 480, 0, 10, 10, false, 255, true, android::Rect(480, 0, 490, 10),
             false},
            {"no width", 10, 10, 0, 10, false, 255, true, android::Rect(), false},
            {"hidden", 10, 10, 10, 10, true, 255, true, android::Rect(), false},
            {"alpha 0", 10, 10, 10, 10, false, 0, true, android::Rect(), false},
            {"no buffer yet", 10, 10, 10, 10, false, 255, false, android::Rect(), false},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.what);
        sp<LayerBaseClient> l = make(8, 8, PIXEL_FORMAT_RGBA_8888);
        ASSERT_TRUE(l != 0);
        Layer* layer = static_cast<Layer*>(l.get());
        if (c.posted) {
            ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(64, kRed), 8, 8));
        }
        layer->setPosition(c.x, c.y);
        layer->setSize(c.w, c.h);
        layer->setHidden(c.hidden);
        layer->setAlpha(c.alpha);
        EXPECT_TRUE(layer->visibleRegion.isEmpty()) << "before composition";
        flinger->composeNow();
        // Composed on this thread: the region may be read here.
        EXPECT_TRUE(layer->visibleRegion.getBounds() == c.expected);
        HWComposer::RecordingLayer hwc;
        EXPECT_EQ(c.drawn, hw->getHwcLayer(l, &hwc));
        destroy(l);
    }
}

TEST_F(CompositionTest, OpaqueLayerAboveHidesTheOneBelow)
{
    sp<Layer> below = plain(8, 8, kRed);
    sp<Layer> above = plain(8, 8, kGreen, PIXEL_FORMAT_RGBX_8888);
    below->setSize(100, 100);
    above->setSize(100, 100);
    flinger->composeNow();
    EXPECT_TRUE(below->visibleRegion.isEmpty());
    EXPECT_TRUE(above->visibleRegion.getBounds() == android::Rect(0, 0, 100, 100));

    HWComposer::RecordingLayer hwc;
    EXPECT_FALSE(hw->getHwcLayer(below, &hwc));
    ASSERT_TRUE(hw->getHwcLayer(above, &hwc));
    ASSERT_FALSE(hwc.calls().empty());
    EXPECT_EQ("setDefaultState", hwc.calls().front()); // setGeometry, then setPerFrameData
    EXPECT_EQ("setBuffer", hwc.calls().back());
}

// With a composer, the work list is rebuilt, and setGeometry called, only
// when the geometry changed: a transaction or new visible regions (a first
// buffer, a new size, a turned display). setPerFrameData comes every frame.
TEST_F(CompositionTest, GeometryOnlyWhenItChangesPerFrameDataEveryFrame)
{
    sp<Layer> layer = plain(8, 8, kRed);
    layer->setSize(100, 100);
    const struct {
        const char* what;
        std::function<void()> change;
        bool geometry;
    } steps[] = {
            {"first frame", [] {}, true},
            {"nothing changed", [] {}, false},
            {"a new buffer of the same size",
             [&] {
                 ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(64, kBlue), 8, 8));
             },
             false},
            {"moved", [&] { layer->setPosition(5, 5); }, true},
            {"moved to where it is", [&] { layer->setPosition(5, 5); }, false},
            {"a new buffer size",
             [&] {
                 ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(16, kBlue), 4, 4));
             },
             true},
            {"display turned", [&] { ASSERT_EQ(NO_ERROR, hw->setOrientation(Transform::ROT_90)); },
             true},
            {"another layer", [&] { plain(4, 4, kGreen); }, true},
            {"nothing again", [] {}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        flinger->composeNow();
        HWComposer::RecordingLayer hwc;
        ASSERT_TRUE(hw->getHwcLayer(layer, &hwc));
        const std::vector<std::string>& calls = hwc.calls();
        EXPECT_EQ(step.geometry, std::count(calls.begin(), calls.end(), "setDefaultState") == 1);
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "setPerFrameDefaultState"));
    }
}

// A composer layer starts skipped (its default state); Layer::setGeometry
// clears skip and sets it again for a layer that fades.
TEST_F(CompositionTest, SkipIsTheDefaultAndSetForAFadingLayer)
{
    const struct {
        const char* what;
        uint8_t alpha;
        bool skip;
    } cases[] = {{"opaque", 255, false}, {"fading", 128, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWComposer::RecordingLayer fresh;
        EXPECT_TRUE(fresh.getSkip());
        sp<Layer> layer = plain(8, 8, kRed, PIXEL_FORMAT_RGBX_8888);
        layer->setSize(50, 50);
        layer->setAlpha(c.alpha);
        flinger->composeNow();
        HWComposer::RecordingLayer hwc;
        ASSERT_TRUE(hw->getHwcLayer(layer, &hwc));
        EXPECT_EQ(c.skip, hwc.getSkip());
        destroy(layer);
    }
}

// The display state's orientation codes beside the transform's flags.
TEST_F(CompositionTest, OrientationCodesAndTransformFlags)
{
    const struct {
        uint32_t flags;
        int code;
    } cases[] = {{Transform::ROT_0, 0},
                 {Transform::ROT_90, 1},
                 {Transform::ROT_180, 2},
                 {Transform::ROT_270, 3}};
    for (const auto& c : cases) {
        ASSERT_EQ(NO_ERROR, hw->setOrientation(c.flags));
        flinger->composeNow();
        EXPECT_EQ(c.code, hw->getOrientation());
        EXPECT_EQ(c.flags, hw->getTransform().getOrientation());
    }
    EXPECT_EQ(BAD_VALUE, hw->setOrientation(1));
}

// As on the phone, a layer's buffer reaches its texture only when the
// client posted a new one; each layer keeps its own texture, so two
// unchanged layers cost no upload either.
TEST_F(CompositionTest, OnlyANewBufferIsUploaded)
{
    sp<Layer> left = plain(8, 8, kRed);
    sp<Layer> right = plain(8, 8, kGreen);
    left->setSize(100, 100);
    right->setPosition(200, 0);
    right->setSize(100, 100);
    const slyrtest::Rect leftArea{0, 700, 100, 100}, rightArea{200, 700, 100, 100};

    struct Step {
        const char* what;
        Layer* posts; // null: nothing posted before the frame
        uint32_t side, colour;
        uint64_t uploads;
        uint32_t leftShows, rightShows;
    };
    const Step steps[] = {
            {"first frame", nullptr, 0, 0, 2, kRed, kGreen},
            {"unchanged", nullptr, 0, 0, 0, kRed, kGreen},
            {"unchanged again", nullptr, 0, 0, 0, kRed, kGreen},
            {"new buffer on the left", left.get(), 8, kBlue, 1, kBlue, kGreen},
            {"unchanged after it", nullptr, 0, 0, 0, kBlue, kGreen},
            {"same pixels posted again", right.get(), 8, kGreen, 1, kBlue, kGreen},
            {"new size on the right", right.get(), 4, kWhite, 1, kBlue, kWhite},
    };
    for (const Step& step : steps) {
        if (step.posts != nullptr) {
            ASSERT_EQ(NO_ERROR, step.posts->postBuffer(
                                        std::vector<uint32_t>(step.side * step.side, step.colour),
                                        step.side, step.side));
        }
        const GlCallScope gl;
        flinger->composeNow();
        EXPECT_EQ(step.uploads, gl.calls().textureUploads) << step.what;
        Image image(hw->getSurface());
        EXPECT_TRUE(probeRect(image, leftArea, step.leftShows)) << step.what;
        EXPECT_TRUE(probeRect(image, rightArea, step.rightShows)) << step.what;
    }
}

// The display turns its layers: a full-screen layer laid out at the
// turned size lands on the panel turned, each corner of the picture in the
// panel's corner the rotation takes it to; the panel keeps its own size.
TEST_F(CompositionTest, RotationTurnsLayersIntoThePanelsFrame)
{
    struct Corners {
        uint32_t topLeft, topRight, bottomLeft, bottomRight; // as the panel shows them
    };
    const struct {
        const char* what;
        uint32_t orientation;
        Corners panel;
    } cases[] = {
            {"0", Transform::ROT_0, {kRed, kGreen, kBlue, kWhite}},
            {"90", Transform::ROT_90, {kBlue, kRed, kWhite, kGreen}},
            {"180", Transform::ROT_180, {kWhite, kBlue, kGreen, kRed}},
            {"270", Transform::ROT_270, {kGreen, kWhite, kRed, kBlue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool quarter = (c.orientation & Transform::ROT_90) != 0;
        const uint32_t w = quarter ? 800 : 480, h = quarter ? 480 : 800;
        // The picture's corners: red top-left, green top-right, blue
        // bottom-left, white bottom-right.
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] =
                        y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
        sp<Layer> layer = plain(w, h, kBlack);
        ASSERT_EQ(NO_ERROR, layer->postBuffer(pixels, w, h));
        layer->setSize(w, h);
        ASSERT_EQ(NO_ERROR, hw->setOrientation(c.orientation));
        flinger->composeNow();

        EXPECT_EQ(480, hw->getWidth());
        EXPECT_EQ(800, hw->getHeight());
        EXPECT_TRUE(layer->visibleRegion.getBounds() == android::Rect(0, 0, w, h));
        Image image(hw->getSurface());
        EXPECT_TRUE(probeRect(image, slyrtest::Rect{0, 400, 240, 400}, c.panel.topLeft));
        EXPECT_TRUE(probeRect(image, slyrtest::Rect{240, 400, 240, 400}, c.panel.topRight));
        EXPECT_TRUE(probeRect(image, slyrtest::Rect{0, 0, 240, 400}, c.panel.bottomLeft));
        EXPECT_TRUE(probeRect(image, slyrtest::Rect{240, 0, 240, 400}, c.panel.bottomRight));
        destroy(layer);
    }
}

// An offset layer turns about the panel, and the orientation is reported
// as set.
TEST_F(CompositionTest, AnOffsetLayerTurnsAboutThePanel)
{
    sp<Layer> layer = plain(8, 8, kRed);
    layer->setPosition(10, 20);
    layer->setSize(100, 50);
    flinger->composeNow();
    EXPECT_TRUE(layer->visibleRegion.getBounds() == android::Rect(10, 20, 110, 70));
    ASSERT_EQ(NO_ERROR, hw->setOrientation(Transform::ROT_90));
    flinger->composeNow();
    EXPECT_EQ(uint32_t(Transform::ROT_90), hw->getTransform().getOrientation());
    // The region stays in layer-stack space; the display turns it.
    EXPECT_TRUE(layer->visibleRegion.getBounds() == android::Rect(10, 20, 110, 70));
    EXPECT_TRUE(hw->getTransform().transform(layer->visibleRegion).getBounds() ==
                android::Rect(480 - 70, 10, 480 - 20, 110));
}

// A relayout gives the layer and its buffers the new size; the next frame
// of that size is drawn at it.
TEST_F(CompositionTest, ResizeTakesTheNewSizeForLayerAndBuffers)
{
    sp<Layer> layer = plain(480, 800, kRed);
    layer->setSize(480, 800);
    flinger->composeNow();
    EXPECT_EQ(BAD_VALUE, layer->resize(0, 10));
    EXPECT_EQ(BAD_VALUE, layer->resize(10, 4097));
    ASSERT_EQ(NO_ERROR, layer->resize(240, 100));
    EXPECT_EQ(240u, layer->getBufferWidth());
    EXPECT_EQ(100u, layer->getBufferHeight());
    ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(240 * 100, kGreen), 240, 100));
    flinger->composeNow();
    EXPECT_TRUE(layer->visibleRegion.getBounds() == android::Rect(0, 0, 240, 100));
    Image image(hw->getSurface());
    EXPECT_TRUE(probeRect(image, slyrtest::Rect{0, 700, 240, 100}, kGreen));
    EXPECT_TRUE(probeRect(image, slyrtest::Rect{240, 0, 240, 700}, kBlack));
}

bool logged(const std::string& text)
{
    for (const hostlog::Entry& e : hostlog::entries("SurfaceFlinger"))
        if (e.text == text || e.text.compare(0, text.size(), text) == 0)
            return true;
    return false;
}

// The power manager's BLANK and UNBLANK: a screen that is off is not
// composed; the others are, and an unknown display is refused with a log.
TEST_F(CompositionTest, ABlankedScreenIsNotComposedUntilItIsOnAgain)
{
    sp<DisplayDevice> external = flinger->addDisplay(48, 32);
    sp<Layer> layer = plain(48, 32, kRed);
    flinger->composeNow();
    // The layer's top-left corner; GL row 0 is the bottom one.
    ASSERT_EQ(kRed, hw->pixel(0, 799));

    auto token = [&](int32_t id) {
        Parcel data, reply;
        data.writeInterfaceToken(ISurfaceComposer::descriptor);
        data.writeInt32(id);
        EXPECT_EQ(NO_ERROR,
                  flinger->transact(ISurfaceComposer::GET_BUILT_IN_DISPLAY, data, &reply));
        return reply.readStrongBinder();
    };
    auto power = [&](uint32_t code, const sp<IBinder>& display) {
        Parcel data;
        data.writeInterfaceToken(ISurfaceComposer::descriptor);
        data.writeStrongBinder(display);
        Parcel reply;
        EXPECT_EQ(NO_ERROR, flinger->transact(code, data, &reply));
    };
    ASSERT_TRUE(token(0) != 0);
    EXPECT_TRUE(hw->getDisplayToken() == token(0).get());
    EXPECT_TRUE(external->getDisplayToken() == token(1).get());
    hostlog::clear();
    EXPECT_TRUE(token(2) == 0);
    EXPECT_TRUE(logged("getDefaultDisplay: id=2 is not a valid default display id"));

    power(ISurfaceComposer::BLANK, token(0));
    ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(48 * 32, kGreen), 48, 32));
    flinger->composeNow();
    EXPECT_EQ(kRed, hw->pixel(0, 799)) << "a screen that is off was composed";
    EXPECT_EQ(kGreen, external->pixel(0, 0));

    power(ISurfaceComposer::UNBLANK, token(0));
    power(ISurfaceComposer::BLANK, token(1));
    ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(48 * 32, kBlue), 48, 32));
    flinger->composeNow();
    EXPECT_EQ(kBlue, hw->pixel(0, 799));
    EXPECT_EQ(kGreen, external->pixel(0, 0));

    hostlog::clear();
    power(ISurfaceComposer::BLANK, new BBinder());
    power(ISurfaceComposer::UNBLANK, NULL);
    EXPECT_TRUE(logged("Attempt to blank null display"));
    EXPECT_TRUE(logged("Attempt to unblank null display"));
}

} // namespace
