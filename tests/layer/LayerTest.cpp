#include <SLyrLayer.h>
#include <SLyrMask.h>
#include <SLyrSurfaceFlinger.h>

#include <android/log.h>
#include <hostdevice/Device.h>
#include <hostgl/Surface.h>
#include <hostlog/LogCapture.h>
#include <slyrtest/CaseName.h>
#include <slyrtest/DisplayFrame.h>
#include <slyrtest/GlCalls.h>
#include <slyrtest/LineOffset.h>
#include <slyrtest/Probes.h>
#include <slyrtest/Renderer.h>
#include <slyrtest/Harness.h>
#include <slyrtest/Testable.h>
#include <slyrtest/StereoBuffer.h>

#include "WatchingFlinger.h"

#include <GLES/gl.h>

#include <Client.h>
#include <DisplayHardware/HWComposer.h>
#include <Transform.h>
#include <ui/PixelFormat.h>
#include <ui/Rect.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace android;
using namespace slyrtest;

namespace {

// The case names further down call these rotations by their transform codes: 0 for unrotated, 4
// for 90 degrees, 3 for 180 and 7 for 270.
const uint32_t kRot0 = Transform::ROT_0;
const uint32_t kRot90 = Transform::ROT_90;
const uint32_t kRot180 = Transform::ROT_180;
const uint32_t kRot270 = Transform::ROT_270;

// What a pixel of a layer shows when a coded buffer of bufferWidth columns
// is drawn over it at its own size.
enum class Shows {
    Left,
    Right,
    Whole,
    Nothing
};

const char* name(Shows s)
{
    switch (s) {
    case Shows::Left:
        return "left half";
    case Shows::Right:
        return "right half";
    case Shows::Whole:
        return "whole buffer";
    case Shows::Nothing:
        return "nothing";
    }
    return "?";
}

// Gives the colour expected at a layer pixel. A half is stretched to the full width, so two
// neighbouring columns share a texel: with a buffer 200 wide, column 51 shows texel 25 of the left
// view or 100 + 25 = 125 of the right one. Rows are not stretched.
uint32_t shown(Shows s, int column, int row, int bufferWidth)
{
    switch (s) {
    case Shows::Left:
        return codedTexel(column / 2, row);
    case Shows::Right:
        return codedTexel(bufferWidth / 2 + column / 2, row);
    case Shows::Whole:
        return codedTexel(column, row);
    case Shows::Nothing:
        break;
    }
    return kBlack; // the composition's clear colour
}

// A layer of w x h at (x, y), display coordinates from the top-left.
struct Placement {
    int x, y, w, h;

    // Panel pixel (px, py) of the turned display, as layer column and row
    // (top row 0); false outside the layer.
    bool locate(const DisplayFrame& frame, int px, int py, int* column, int* row) const
    {
        // Panel pixels are counted from the bottom as GL does, and toDisplay undoes both that and
        // the rotation. Column and row are written even when the pixel lies outside, where they
        // may be negative or too large, so check the result before using them as a texel position.
        const Point p = frame.toDisplay(px, py);
        *column = p.x - x;
        *row = p.y - y;
        return *column >= 0 && *column < w && *row >= 0 && *row < h;
    }
};

// The settings a Scene starts with: the two rotations at which type 3 interleaves, and whether the
// lines of the mask run along panel rows (true) or columns (false).
struct StereoConfig {
    int orienT;
    int orienB;
    bool rowType;

    std::string text() const
    {
        // One key=value pair to a line; {90, 270, true} becomes OrienT=90, OrienB=270 and
        // RowType=true.
        return "OrienT=" + std::to_string(orienT) + "\nOrienB=" + std::to_string(orienB) +
               "\nRowType=" + (rowType ? "true" : "false") + "\n";
    }
};

// The stereo compositor with the given settings and one display.
class Scene : public Harness {
public:
    explicit Scene(const StereoConfig& config, uint32_t width = 480, uint32_t height = 800,
                   sp<SLyrSurfaceFlinger> (*make)() = nullptr)
        : Harness(config.text(), make)
    {
        addDisplay(width, height);
    }

    // The panel's size, whatever the orientation.
    int width() { return display()->getWidth(); }
    int height() { return display()->getHeight(); }
    // Rect is qualified because both using directives bring one in: android::Rect takes edges,
    // while slyrtest::Rect takes a corner and a size.
    slyrtest::Rect all() { return slyrtest::Rect{0, 0, width(), height()}; }
    DisplayFrame frame(uint32_t orientation)
    {
        return DisplayFrame(orientation, width(), height());
    }
    // A full-screen layer as the display at orientation lays it out.
    Placement fullScreen(uint32_t orientation)
    {
        // On the 480 x 800 panel a rotation of 90 degrees gives a layer of 800 x 480, so the layer
        // must be made for the rotation it will be composed at.
        const DisplayFrame f = frame(orientation);
        return Placement{0, 0, f.width(), f.height()};
    }

    // A stereo surface showing pixels (rows top first) where at says.
    [[nodiscard]] ::testing::AssertionResult add(TestSurface* out, const Placement& at,
                                                 const std::vector<uint32_t>& pixels,
                                                 PixelFormat format = PIXEL_FORMAT_RGBA_8888,
                                                 uint32_t flags = 0)
    {
        *out = createSurface(uint32_t(at.w), uint32_t(at.h), format, flags);
        // A surface that came back without a stereo layer ends the helper here with a readable
        // message; the tests call stereo() on the result without checking it again.
        if (out->stereo() == nullptr)
            return ::testing::AssertionFailure()
                   << "no stereo surface of " << at.w << " x " << at.h;
        // The buffer has the layer's own size, so pixels must hold at.w * at.h values. That also
        // keeps the drawing at one texel to a pixel, which shown relies on.
        const ::testing::AssertionResult filled =
                fill(*out, pixels, uint32_t(at.w), uint32_t(at.h));
        if (!filled)
            return filled;
        place(*out, at.x, at.y, uint32_t(at.w), uint32_t(at.h));
        return ::testing::AssertionSuccess();
    }
    [[nodiscard]] ::testing::AssertionResult addCoded(TestSurface* out, const Placement& at)
    {
        return add(out, at, codedBuffer(at.w, at.h));
    }

    // A composition with the display turned to orientation; image() has it.
    [[nodiscard]] ::testing::AssertionResult composeAt(uint32_t orientation)
    {
        const ::testing::AssertionResult turned = setOrientation(orientation);
        // A refused rotation skips the composition, and image() would then still hold an earlier
        // frame. Callers must therefore assert on the result before they probe.
        if (turned)
            compose();
        return turned;
    }
    // Refers to the mask inside the compositor, so the reference must not be used once
    // releaseCompositor has been called.
    const SLyrMask& mask() { return *TestableSLyrSurfaceFlinger::mask(*flinger()); }
};

// Interleaves along rows at 90 and 270 degrees. At 0 and 180 a layer of type 3 falls back to a
// single view, which several cases below depend on.
const StereoConfig kPortraitPair = {90, 270, true};

// ---- single view ----

struct SingleCase {
    const char* name;
    uint32_t on, type, swap;
    uint32_t orientation;
    Shows shows;
};

// The table pins down three rules. Stereo needs on to be exactly 1, since 2 draws the whole
// buffer. The views swap when swap is exactly 1, since 2 leaves the left one. Type 3 at a rotation
// outside the configured pair shows one view, still chosen by swap.
TEST(StereoLayerTest, SingleViewStretchesOneHalfOverTheLayer)
{
    const SingleCase cases[] = {
            {"(1, 0, 0) unrotated", 1, 0, 0, kRot0, Shows::Left},
            {"(1, 0, 0) at 90", 1, 0, 0, kRot90, Shows::Left},
            {"(1, 0, 0) at 180", 1, 0, 0, kRot180, Shows::Left},
            {"(1, 0, 0) at 270", 1, 0, 0, kRot270, Shows::Left},
            {"(1, 0, 1) swaps", 1, 0, 1, kRot90, Shows::Right},
            {"(1, 0, 2) does not swap", 1, 0, 2, kRot90, Shows::Left},
            {"(2, 0, 0) is not on: base drawing", 2, 0, 0, kRot90, Shows::Whole},
            {"(2, 3, 0) is not on even interleaved", 2, 3, 0, kRot90, Shows::Whole},
            {"(0, 0, 0) plain layer", 0, 0, 0, kRot0, Shows::Whole},
            {"(1, 3, 0) at an orientation not configured", 1, 3, 0, kRot0, Shows::Left},
            {"(1, 3, 1) at an orientation not configured", 1, 3, 1, kRot180, Shows::Right},
    };
    // One scene and one surface serve the whole table, so each case sets the three values and the
    // rotation anew, and anything left over from the case before would show up in the pixels.
    Scene scene(kPortraitPair);
    // Smaller than the display and off its edges at each rotation, so the probe of the whole panel
    // also catches drawing outside the layer.
    const Placement at = {40, 61, 200, 100};
    TestSurface surface;
    ASSERT_TRUE(scene.addCoded(&surface, at));
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(c.name);
        surface.stereo()->setLyrConfig(c.on, c.type, c.swap);
        ASSERT_TRUE(scene.composeAt(c.orientation));
        const Image image = scene.image();
        const DisplayFrame frame = scene.frame(c.orientation);
        EXPECT_TRUE(probeEach(image, scene.all(),
                              [&](int x, int y) {
                                  int column, row;
                                  return at.locate(frame, x, y, &column, &row)
                                                 ? shown(c.shows, column, row, at.w)
                                                 : kBlack;
                              }))
                << "expected the " << name(c.shows);
        // The mask has no vertices as long as nothing was interleaved, and that includes the two
        // type 3 cases at 0 and 180 degrees.
        EXPECT_EQ(0, scene.mask().geometry().count) << "no stencil work";
    }
}

// ---- interleaved ----

struct InterleaveCase {
    const char* name;
    StereoConfig config;
    uint32_t swap;
    uint32_t orientation;
    Shows onLines;
    Shows between;
};

// GoogleTest finds this overload through the namespace of InterleaveCase and prints the name in
// failure messages in place of the raw bytes of the struct.
void PrintTo(const InterleaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterleaveTest : public ::testing::TestWithParam<InterleaveCase> {};

// A full-screen stereo layer at (1, 3, swap), laid out at the turned size:
// which half lands on the mask's lines (even panel rows or columns, GL
// counted) and which between them.
TEST_P(InterleaveTest, ViewsLandOnAndBetweenTheLines)
{
    const InterleaveCase c = GetParam();
    // The scene is built from the case's own settings, because the rotations and the line
    // direction are given at construction.
    Scene scene(c.config);
    const Placement at = scene.fullScreen(c.orientation);
    const DisplayFrame frame = scene.frame(c.orientation);
    TestSurface surface;
    ASSERT_TRUE(scene.addCoded(&surface, at));
    surface.stereo()->setLyrConfig(1, 3, c.swap);

    auto expected = [&](int x, int y) {
        int column, row;
        // The result can be ignored here: the layer fills the turned display, so each panel pixel
        // lies inside it.
        at.locate(frame, x, y, &column, &row);
        // Lines are the even panel rows or columns whatever the rotation, which is why x and y are
        // used here and not the layer's row and column.
        const bool onLine = (c.config.rowType ? y : x) % 2 == 0;
        return shown(onLine ? c.onLines : c.between, column, row, at.w);
    };
    ASSERT_TRUE(scene.composeAt(c.orientation));
    EXPECT_TRUE(probeEach(scene.image(), scene.all(), expected))
            << "expected the " << name(c.onLines) << " on the lines and the " << name(c.between)
            << " between them";

    // The next frame draws the same from the geometry already built.
    const GlCallScope gl;
    ASSERT_TRUE(scene.composeAt(c.orientation));
    EXPECT_TRUE(probeEach(scene.image(), scene.all(), expected)) << "second frame";
    // Counting began after the first composition, so the upload that built the mask is left out,
    // and any count here comes from the second frame.
    EXPECT_EQ(0u, gl.calls().data) << "the second frame rebuilt the mask";
}

INSTANTIATE_TEST_SUITE_P(
        Orientations, InterleaveTest,
        ::testing::Values(
                InterleaveCase{
                        "rows at OrienT 90", {90, 270, true}, 0, kRot90, Shows::Left, Shows::Right},
                InterleaveCase{"rows at OrienB 270",
                               {90, 270, true},
                               0,
                               kRot270,
                               Shows::Right,
                               Shows::Left},
                InterleaveCase{"columns at OrienT 90",
                               {90, 270, false},
                               0,
                               kRot90,
                               Shows::Left,
                               Shows::Right},
                InterleaveCase{"columns at OrienB 270",
                               {90, 270, false},
                               0,
                               kRot270,
                               Shows::Right,
                               Shows::Left},
                InterleaveCase{
                        "swapped at OrienT", {90, 270, true}, 1, kRot90, Shows::Right, Shows::Left},
                InterleaveCase{"swap 2 is not swapped",
                               {90, 270, true},
                               2,
                               kRot90,
                               Shows::Left,
                               Shows::Right},
                InterleaveCase{"OrienB 180 is code 3",
                               {90, 180, true},
                               0,
                               kRot180,
                               Shows::Right,
                               Shows::Left},
                InterleaveCase{"OrienB 45 is code 3",
                               {90, 45, true},
                               0,
                               kRot180,
                               Shows::Right,
                               Shows::Left},
                InterleaveCase{"OrienT 45 is code 0",
                               {45, 270, true},
                               0,
                               kRot0,
                               Shows::Left,
                               Shows::Right},
                InterleaveCase{"OrienT 180 is code 3",
                               {180, 270, true},
                               0,
                               kRot180,
                               Shows::Left,
                               Shows::Right},
                // Both views go onto the lines, the second last; nothing of the
                // layer between them.
                InterleaveCase{"OrienT and OrienB both 0",
                               {0, 0, true},
                               0,
                               kRot0,
                               Shows::Right,
                               Shows::Nothing}),
        caseName<InterleaveCase>);

// ---- flat-colour views, wherever the GPU rounds the mask's lines ----

struct FlatCase {
    const char* name;
    int w, h; // the panel
    bool rowType;
    uint32_t orientation;
    bool fullScreen; // else a layer of even width one pixel in from each edge
};

void PrintTo(const FlatCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlatViewsTest : public RendererTestWithParam<FlatCase> {};

// Each view a flat colour, so that what reaches a pixel is decided by the
// mask alone and not by how a rasterizer filters a texture: every panel
// pixel of the layer shows the view its row (column) calls for, the same
// when every line of the mask is drawn a sub-pixel amount off either way.
TEST_P(FlatViewsTest, EachPixelShowsTheViewOfItsRowWhereverTheGpuRoundsTheLines)
{
    const FlatCase c = GetParam();
    const bool sideways = c.orientation == kRot90 || c.orientation == kRot270;
    // OrienT at 0 or 90, OrienB the opposite way up.
    Scene scene({sideways ? 90 : 0, sideways ? 270 : 180, c.rowType}, uint32_t(c.w), uint32_t(c.h));
    const DisplayFrame frame = scene.frame(c.orientation);
    // Views are split in the buffer's middle: an even width keeps each
    // texel within one view.
    const Placement at =
            c.fullScreen ? scene.fullScreen(c.orientation)
                         : Placement{1, frame.height() > 2 ? 1 : 0, (frame.width() - 2) / 2 * 2,
                                     frame.height() > 2 ? frame.height() - 2 : 1};
    TestSurface surface;
    ASSERT_TRUE(scene.add(&surface, at, sideBySide(at.w, at.h, kRed, kBlue)));
    surface.stereo()->setLyrConfig(1, 3, 0);
    const bool orienT = c.orientation == kRot0 || c.orientation == kRot90;
    const uint32_t onLines = orienT ? kRed : kBlue, between = orienT ? kBlue : kRed;
    const int across = c.rowType ? c.h : c.w;

    eachLineOffset([&] {
        ASSERT_TRUE(scene.composeAt(c.orientation));
        EXPECT_TRUE(probeEach(scene.image(), scene.all(), [&](int x, int y) {
            int column, row;
            if (!at.locate(frame, x, y, &column, &row))
                return kBlack;
            const int line = c.rowType ? y : x;
            return line % 2 == 0 && line < across / 2 * 2 ? onLines : between;
        }));
    });
}

INSTANTIATE_TEST_SUITE_P(
        Panels, FlatViewsTest,
        ::testing::Values(FlatCase{"rows 0", 64, 48, true, kRot0, true},
                          FlatCase{"rows 90", 64, 48, true, kRot90, true},
                          FlatCase{"rows 180", 64, 48, true, kRot180, true},
                          FlatCase{"rows 270", 64, 48, true, kRot270, true},
                          FlatCase{"columns 0", 64, 48, false, kRot0, true},
                          FlatCase{"columns 90", 64, 48, false, kRot90, true},
                          FlatCase{"columns 180", 64, 48, false, kRot180, true},
                          FlatCase{"columns 270", 64, 48, false, kRot270, true},
                          // Odd sizes: the last row (column) has no line.
                          FlatCase{"odd rows 0", 45, 31, true, kRot0, false},
                          FlatCase{"odd rows 90", 45, 31, true, kRot90, false},
                          FlatCase{"odd rows 180", 45, 31, true, kRot180, false},
                          FlatCase{"odd rows 270", 45, 31, true, kRot270, false},
                          FlatCase{"odd columns 0", 45, 31, false, kRot0, false},
                          FlatCase{"odd columns 90", 45, 31, false, kRot90, false},
                          FlatCase{"odd columns 180", 45, 31, false, kRot180, false},
                          FlatCase{"odd columns 270", 45, 31, false, kRot270, false},
                          // One line high: no row lines at all; column lines one
                          // pixel long.
                          FlatCase{"one line high rows 0", 10, 1, true, kRot0, true},
                          FlatCase{"one line high rows 180", 10, 1, true, kRot180, true},
                          FlatCase{"one line high columns 0", 10, 1, false, kRot0, true},
                          FlatCase{"one line high columns 180", 10, 1, false, kRot180, true},
                          // A phone's size.
                          FlatCase{"phone rows 90", 480, 800, true, kRot90, true},
                          FlatCase{"phone columns 0", 480, 800, false, kRot0, true}),
        caseName<FlatCase>);

// The pattern belongs to the panel: a layer starting at an odd panel row
// (column) still has its first view on the panel's even rows (columns),
// wherever that falls in the layer. At 90 degrees the display's x runs
// along the panel's rows and its y across its columns.
TEST(StereoLayerTest, InterleavePatternIsAnchoredToTheDisplay)
{
    // The numbers in the names follow from the rotation. On the 480 x 800 panel a layer at display
    // x 41 and 200 wide starts at panel row 800 - 41 - 200 = 559, and x 40 gives 560. In the other
    // direction y 61 and height 100 give column 480 - 61 - 100 = 319, and y 62 gives 318.
    const struct {
        const char* name;
        bool rowType;
        Placement at;
    } cases[] = {
            {"rows, from odd panel row 559", true, {41, 61, 200, 100}},
            {"rows, from even panel row 560", true, {40, 61, 200, 100}},
            {"columns, from odd panel column 319", false, {33, 61, 200, 100}},
            {"columns, from even panel column 318", false, {33, 62, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene({90, 270, c.rowType});
        const DisplayFrame frame = scene.frame(kRot90);
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, c.at));
        surface.stereo()->setLyrConfig(1, 3, 0);
        ASSERT_TRUE(scene.composeAt(kRot90));
        EXPECT_TRUE(probeEach(scene.image(), scene.all(), [&](int x, int y) {
            int column, row;
            if (!c.at.locate(frame, x, y, &column, &row))
                return kBlack;
            // Decided by the panel coordinate alone. For the layers that start at 559 or 319 the
            // first row or column inside the layer is odd and so must show the right view.
            const bool even = (c.rowType ? y : x) % 2 == 0;
            return shown(even ? Shows::Left : Shows::Right, column, row, c.at.w);
        }));
    }
}

// A mask whose GL buffer could not be built (no name, or no data stored)
// draws that frame in one view, logs it once, and is built again at the
// next interleaved frame: one failed call must not cost the process its
// interleaving.
TEST(StereoLayerTest, FailedMaskBuildDrawsOneViewAndTheNextFrameInterleaves)
{
    // The two calls a mask build depends on, each made to fail by its own hook; both must end in
    // the same fallback.
    const struct {
        const char* name;
        void (*fail)(int times);
    } cases[] = {
            {"glGenBuffers gives no name", failGlGenBuffers},
            {"glBufferData stores nothing", failGlBufferData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(kPortraitPair);
        const Placement at = scene.fullScreen(kRot90);
        const DisplayFrame frame = scene.frame(kRot90);
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, at));
        surface.stereo()->setLyrConfig(1, 3, 0);
        // Drops what setting the layer up has logged, so that the count at the end covers the
        // three compositions.
        hostlog::clear();
        const auto expect = [&](bool interleaved) {
            return probeEach(scene.image(), scene.all(), [&](int x, int y) {
                int column, row;
                if (!at.locate(frame, x, y, &column, &row))
                    return kBlack;
                const bool onLine = y % 2 == 0;
                // With interleaving off the left view is expected on each row; with it on, the odd
                // rows change to the right view.
                return shown(!interleaved || onLine ? Shows::Left : Shows::Right, column, row,
                             at.w);
            });
        };
        for (int frameNo = 0; frameNo < 2; ++frameNo) {
            // One failure is armed for each of the two frames, so the second frame has to try the
            // build again and fail as well. A compositor that gave up after the first would leave
            // the failure armed for the third frame, which is expected to interleave.
            c.fail(1);
            ASSERT_TRUE(scene.composeAt(kRot90));
            EXPECT_TRUE(expect(false)) << "failed frame " << frameNo << ": one view";
        }
        ASSERT_TRUE(scene.composeAt(kRot90));
        EXPECT_TRUE(expect(true)) << "the frame after";
        // Rows 0, 2 and so on up to 798 make 400 lines, and two vertices for each line make 800.
        EXPECT_EQ(800, scene.mask().geometry().count);
        size_t errors = 0;
        for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
            errors +=
                    e.priority == ANDROID_LOG_ERROR && e.text.find("[HALVORIX] setupCoords: ") == 0;
        EXPECT_EQ(1u, errors) << "logged once for the two failed frames";
    }
}

// The interleaved draw must hand the next layer a GL without the stencil
// test or masked colour writes.
TEST(StereoLayerTest, LayersAboveAnInterleavedLayerDrawWhole)
{
    Scene scene(kPortraitPair);
    TestSurface stereo;
    ASSERT_TRUE(scene.addCoded(&stereo, scene.fullScreen(kRot90)));
    stereo.stereo()->setLyrConfig(1, 3, 0);
    const Placement at = {11, 13, 50, 40};
    TestSurface opaque;
    // Added after the stereo layer, so it is drawn over it. Its rectangle spans odd and even panel
    // rows: a stencil test left on would drop some of them, and masked colour writes would leave
    // the green out altogether.
    ASSERT_TRUE(
            scene.add(&opaque, at, std::vector<uint32_t>(50 * 40, kGreen), PIXEL_FORMAT_OPAQUE));
    ASSERT_TRUE(scene.composeAt(kRot90));
    const Image image = scene.image();
    EXPECT_TRUE(probeRect(
            image, scene.frame(kRot90).toPanel(slyrtest::Rect{at.x, at.y, at.w, at.h}), kGreen));
    // Keeps the test meaningful, since without interleaving there would be no stencil state to
    // leak and the probe above would pass anyway.
    EXPECT_NE(0, scene.mask().geometry().count) << "the stereo layer was not interleaved";
}

// ---- colour, blending ----

struct Rgba {
    double r, g, b, a; // 0..1
};

// Red sits in the lowest byte and alpha in the highest, the same order that pack writes back
// through rgba.
Rgba unpack(uint32_t c)
{
    return {(c & 0xff) / 255.0, (c >> 8 & 0xff) / 255.0, (c >> 16 & 0xff) / 255.0,
            (c >> 24) / 255.0};
}

// Clamps to 0..1 as GL does with a blended colour, then rounds to the nearest byte: 0.5 gives
// 127.5 and so 128.
uint32_t pack(const Rgba& c)
{
    auto byte = [](double v) {
        return uint32_t(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255));
    };
    return rgba(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Works out each expected colour with the fixed-function formulas and compares it with the drawn
// one. Blending is expected when the format is translucent or the layer's alpha is below 255; the
// opaque case at 255 must ignore the 64 in its texel. The source factor follows the
// premultiplication flag, and modulation comes in when alpha is below 255.
TEST(StereoLayerTest, ColourAndBlendingFollowAlphaOpacityAndPremultiplication)
{
    const uint32_t background = rgba(40, 200, 120);
    const struct {
        const char* name;
        PixelFormat format;
        uint32_t flags;
        uint8_t alpha;
        uint32_t texel; // of the left half
        bool blends;
        bool premultipliedFactor; // source factor ONE, else SRC_ALPHA
        bool modulates;           // colour (a, a, a, a) or (1, 1, 1, a) times the texel
    } cases[] = {
            {"opaque, alpha 255: no blending", PIXEL_FORMAT_OPAQUE, 0, 255, rgba(200, 100, 50, 64),
             false, true, false},
            {"translucent premultiplied, alpha 255", PIXEL_FORMAT_TRANSLUCENT, 0, 255,
             rgba(100, 50, 25, 128), true, true, false},
            {"premultiplied, alpha 128", PIXEL_FORMAT_TRANSLUCENT, 0, 128, rgba(100, 50, 25, 128),
             true, true, true},
            {"opaque, alpha 128 blends", PIXEL_FORMAT_OPAQUE, 0, 128, rgba(200, 100, 50, 255), true,
             true, true},
            {"not premultiplied, alpha 255", PIXEL_FORMAT_TRANSLUCENT, Client::eNonPremultiplied,
             255, rgba(200, 100, 50, 128), true, false, false},
            {"not premultiplied, alpha 128", PIXEL_FORMAT_TRANSLUCENT, Client::eNonPremultiplied,
             128, rgba(200, 100, 50, 128), true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(kPortraitPair, 64, 32);
        TestSurface under;
        ASSERT_TRUE(scene.add(&under, {0, 0, 64, 32}, std::vector<uint32_t>(64 * 32, background),
                              PIXEL_FORMAT_OPAQUE));
        TestSurface surface;
        // The right half is red, so picking the wrong view cannot pass for a blending result.
        ASSERT_TRUE(scene.add(&surface, {8, 8, 32, 16}, sideBySide(32, 16, c.texel, kRed), c.format,
                              c.flags));
        surface.layer->setAlpha(c.alpha);
        surface.stereo()->setLyrConfig(1, 0, 0);

        // Texture environment, then the blend equation, channel by channel.
        const double a = c.alpha / 255.0;
        const bool premultiplied = !(c.flags & Client::eNonPremultiplied);
        Rgba src = unpack(c.texel);
        if (c.modulates) {
            // Premultiplied colours already contain their alpha, so the layer's alpha has to scale
            // all four channels. Otherwise it scales alpha alone, and the SRC_ALPHA factor applies
            // it to the colour later.
            const Rgba colour = premultiplied ? Rgba{a, a, a, a} : Rgba{1, 1, 1, a};
            src = {src.r * colour.r, src.g * colour.g, src.b * colour.b, src.a * colour.a};
        }
        Rgba out = src;
        if (c.blends) {
            const Rgba dst = unpack(background);
            // Traced for red at alpha 128 over a background of 40. Premultiplied, 100 is scaled to
            // 50.2 and the source alpha is 0.252, giving 50.2 + 40 * 0.748 = 80. Not
            // premultiplied, 200 stays, and 200 * 0.252 + 40 * 0.748 gives 80 as well.
            const double sf = c.premultipliedFactor ? 1.0 : src.a;
            const double df = 1.0 - src.a;
            out = {src.r * sf + dst.r * df, src.g * sf + dst.g * df, src.b * sf + dst.b * df,
                   src.a * sf + dst.a * df};
        }
        ASSERT_TRUE(scene.composeAt(kRot0));
        const Image image = scene.image();
        // The layer is placed from the top and probed from the bottom. The same rectangle fits
        // both because 8 rows lie above and below its 16 on a panel of 32; moving the layer
        // vertically would need a converted rectangle. The tolerance of 2 leaves room for rounding
        // in GL.
        EXPECT_TRUE(probeRect(image, slyrtest::Rect{8, 8, 32, 16}, pack(out), 2))
                << "expected " << describe(pack(out));
        EXPECT_TRUE(probePixel(image, 7, 7, background)) << "outside the layer";
    }
}

// ---- crop ----

// The halves split at half the crop's right edge, not in the crop's middle:
// with a crop from a third of the buffer to its right edge the left view
// is a third as wide as the right one.
TEST(StereoLayerTest, CropSplitsAtHalfItsRightEdge)
{
    // The layer is as wide as its buffer, so the crop from 80 to 240 draws 160 columns, starting
    // at display column 10 + 80 = 90. The split lies at 240 / 2 = 120, which leaves 40 texels for
    // the left view and 120 for the right, each stretched or squeezed over those 160 columns.
    const Placement layer = {10, 20, 240, 100};
    const android::Rect crop(80, 0, 240, 100); // u from 1/3 to 1; split at 1/2
    const Placement drawn = {layer.x + 80, layer.y, 160, 100};
    const struct {
        const char* name;
        uint32_t swap;
        int firstTexel;
        double texelsPerPixel;
    } cases[] = {
            {"left view: texels 80 to 119", 0, 80, 40.0 / 160},
            {"right view: texels 120 to 239", 1, 120, 120.0 / 160},
    };
    Scene scene(kPortraitPair);
    TestSurface surface;
    ASSERT_TRUE(scene.addCoded(&surface, layer));
    surface.layer->setCrop(crop);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        surface.stereo()->setLyrConfig(1, 0, c.swap);
        ASSERT_TRUE(scene.composeAt(kRot0));
        const DisplayFrame frame = scene.frame(kRot0);
        EXPECT_TRUE(probeEach(scene.image(), scene.all(), [&](int x, int y) {
            int column, row;
            if (!drawn.locate(frame, x, y, &column, &row))
                return kBlack;
            // Half a pixel is added because nearest filtering samples at the pixel's centre. At
            // column 5 the left view reads 80 + int(5.5 * 0.25) = 81 and the right view 120 +
            // int(5.5 * 0.75) = 124.
            return codedTexel(c.firstTexel + int((column + 0.5) * c.texelsPerPixel), row);
        }));
    }
}

// ---- hardware-composer hooks ----

// The work list is rebuilt (setGeometry) only when the geometry changed;
// setPerFrameData comes every frame. Both set skip while stereo is on, so a
// layer switched on between two geometry changes is kept for GL as well.
TEST(StereoLayerTest, ComposerHooksAskForGlCompositionWhileStereoIsOn)
{
    typedef std::vector<std::string> Calls;
    // The geometry pass itself calls setSkip(0), so the layer's own setSkip(1) has to come after
    // it to have an effect. That call also clears the flag when stereo has been switched off since
    // the last frame.
    const Calls geometry = {"setDefaultState", "setTransform", "setFrame",
                            "setCrop",         "setSkip(0)",   "setTransform"};
    const Calls perFrame = {"setPerFrameDefaultState", "setVisibleRegionScreen", "setBuffer"};
    const Calls skip = {"setSkip(1)"};
    const auto join = [](Calls a, const Calls& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        uint32_t on, type, swap;
        bool skipped;
    } cases[] = {
            {1, 0, 0, true}, {1, 3, 1, true}, {0, 3, 0, false}, {2, 3, 0, false}, {0, 0, 0, false},
    };
    Scene scene(kPortraitPair, 64, 32);
    TestSurface surface;
    ASSERT_TRUE(scene.add(&surface, {0, 0, 16, 8}, codedBuffer(16, 8), PIXEL_FORMAT_OPAQUE));
    int32_t x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + ", " + std::to_string(c.type) + ", " +
                     std::to_string(c.swap));
        surface.stereo()->setLyrConfig(c.on, c.type, c.swap);
        // Skip is asked for when on is exactly 1, whatever the type; type 3 with on at 0 or 2
        // leaves the layer to the composer.
        const Calls ours = c.skipped ? skip : Calls();

        // Flips the position between 1 and 0, so that each case really moves the layer and forces
        // the work list to be rebuilt.
        surface.layer->setPosition(x ^= 1, 0);
        scene.compose();
        HWComposer::RecordingLayer hwc;
        ASSERT_TRUE(scene.hwcLayer(surface, &hwc));
        EXPECT_EQ(join(join(join(geometry, ours), perFrame), ours), hwc.calls())
                << "a frame whose geometry changed";
        EXPECT_EQ(c.skipped, hwc.getSkip());

        // Nothing has moved since the last composition, so the geometry calls are expected to be
        // missing and the skip call must come from the per-frame hook.
        scene.compose();
        ASSERT_TRUE(scene.hwcLayer(surface, &hwc));
        EXPECT_EQ(join(perFrame, ours), hwc.calls()) << "a frame of the same geometry";
        EXPECT_EQ(c.skipped, hwc.getSkip());
    }
}

// ---- settings and destruction ----

std::vector<std::string> loggedLines()
{
    std::vector<std::string> lines;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        lines.push_back(e.logcat());
    return lines;
}

TEST(StereoLayerTest, SettingsAreLoggedAndAStereoLayerResetsItselfWhenDestroyed)
{
    const std::string zeros = "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 0,0,0";
    const struct {
        uint32_t on, type, swap;
        const char* logged;
        bool resets;
    } cases[] = {
            {1, 3, 0, "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 1,3,0", true},
            {0, 3, 0, "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 0,3,0", true},
            {1, 0, 1, "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 1,0,1", true},
            {2, 3, 0, "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 2,3,0", true},
            {0, 0, 1, "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 0,0,1", false},
            {2, 2, 2, "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 2,2,2", false},
    };
    Scene scene(kPortraitPair, 64, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, {0, 0, 16, 8}));
        scene.compose();
        SLyrLayer* layer = surface.stereo();
        hostlog::clear();
        layer->setLyrConfig(c.on, c.type, c.swap);
        EXPECT_EQ(std::vector<std::string>{c.logged}, loggedLines());
        EXPECT_EQ(c.on, layer->stereoValues().on);
        EXPECT_EQ(c.type, layer->stereoValues().type);
        EXPECT_EQ(c.swap, layer->stereoValues().swap);

        hostlog::clear();
        const wp<LayerBaseClient> weak = surface.layer;
        scene.destroy(surface);
        // The drawing state holds it until the next transaction.
        scene.compose();
        EXPECT_TRUE(weak.promote() == 0) << "the layer outlived its last reference";
        EXPECT_EQ(c.resets ? std::vector<std::string>{zeros} : std::vector<std::string>{},
                  loggedLines());
    }
}

// Each setting re-evaluates the panel at once, and so does the reset of a
// stereo layer that goes: the panel leaves interleaving without waiting
// for a frame. The layer goes with its last reference, here the test's,
// once the application has let go of it and a transaction has taken it
// out of the composition; still counted visible (it was not removed, so
// nothing said otherwise), only its reset turns the panel.
TEST(StereoLayerTest, SettingsAndDestructionBringThePanelUpToDate)
{
    const unsigned long kInterleaveOn = 0x4800, kInterleaveOff = 0x4801;
    const struct {
        const char* name;
        bool destroy; // else set (0, 0, 0)
    } cases[] = {{"set to (0, 0, 0)", false}, {"destroyed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(kPortraitPair);
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, {0, 0, 480, 800}));
        ASSERT_EQ(NO_ERROR, scene.sendStereoConfig(surface, 1, 3, 0));
        scene.compose();
        ASSERT_EQ(std::vector<unsigned long>{kInterleaveOn}, hostdevice::panelRequests());

        if (c.destroy) {
            scene.letGo(surface);
            scene.compose();
            ASSERT_EQ(std::vector<unsigned long>{kInterleaveOn}, hostdevice::panelRequests());
        }
        hostdevice::clearPanelEvents();
        if (c.destroy)
            surface.layer.clear();
        else
            surface.stereo()->setLyrConfig(0, 0, 0);
        EXPECT_EQ(std::vector<unsigned long>{kInterleaveOff}, hostdevice::panelRequests());
    }
}

// Every layer holds the compositor, so its strong count shows whether the
// layer whose buffers failed is gone.
TEST(StereoLayerTest, FailedCreationLeavesNoLayerBehind)
{
    Scene scene(kPortraitPair, 64, 32);
    sp<Client> client = scene.flinger()->createConnection();
    // Read after the connection is made, so that whatever the client adds to the count is in both
    // readings and a difference points to the failed layer.
    const int32_t before = scene.flinger()->getStrongCount();
    scene.flinger()->failNextSetBuffers(-12);
    PixelFormat format = PIXEL_FORMAT_OPAQUE;
    EXPECT_TRUE(TestableSLyrSurfaceFlinger::createNormalLayer(*scene.flinger(), client, 8, 8, 0,
                                                              format) == 0);
    EXPECT_EQ(before, scene.flinger()->getStrongCount());
}

// A (0, 3, 0) layer is reset on destruction too, and the panel is
// evaluated without it at once: a sticky one takes the sticky state with
// it, where a sticky (0, 0, 0) layer waits for the next frame.
TEST(StereoLayerTest, DestroyingAnInterleavedTypeLayerThatIsOffReevaluatesThePanel)
{
    const unsigned long kStickyOn = 0x3020, kStickyOff = 0x3088;
    const struct {
        const char* name;
        uint32_t type;
        std::vector<unsigned long> atDestruction;
        std::vector<std::string> log;
    } cases[] = {
            {"(0, 3, 0)", 3, {kStickyOff}, {"[HALVORIX] setLyrConfig 0,0,0"}},
            {"(0, 0, 0) is not reset", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(kPortraitPair);
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, {0, 0, 64, 64}));
        scene.compose();
        ASSERT_EQ(NO_ERROR, scene.sendStereoConfig(surface, 0, int32_t(c.type), 0, true));
        scene.compose();
        ASSERT_EQ(std::vector<unsigned long>{kStickyOn}, hostdevice::panelRequests());

        // Let go and out of the composition; the test's reference is the last.
        scene.letGo(surface);
        scene.compose();
        ASSERT_EQ(std::vector<unsigned long>{kStickyOn}, hostdevice::panelRequests());
        hostdevice::clearPanelEvents();
        hostlog::clear();
        surface.layer.clear();
        EXPECT_EQ(c.atDestruction, hostdevice::panelRequests());
        std::vector<std::string> log;
        for (const hostlog::Entry& e : hostlog::entries())
            log.push_back(e.text);
        EXPECT_EQ(c.log, log);

        // Either way the frame after it finds the panel off.
        hostdevice::clearPanelEvents();
        scene.compose();
        const std::vector<unsigned long> next = c.atDestruction.empty()
                                                        ? std::vector<unsigned long>{kStickyOff}
                                                        : std::vector<unsigned long>{};
        EXPECT_EQ(next, hostdevice::panelRequests());
    }
}

// OrienT = 270 and OrienB = 90, the pair the other way round: interleaved
// at codes 7 and 4 with the views the other way round, one view at 0 and
// 180.
TEST(StereoLayerTest, OrienT270AndOrienB90InterleaveAtTheirCodesOnly)
{
    // The left view follows OrienT onto the lines, here at 270 degrees, and the right view follows
    // OrienB at 90. The single-view cases name the left view twice, which lets one formula serve
    // the whole table.
    const struct {
        const char* name;
        bool rowType;
        uint32_t orientation;
        bool interleaved;
        Shows onLines, between;
    } cases[] = {
            {"rows at OrienT 270 (code 7)", true, kRot270, true, Shows::Left, Shows::Right},
            {"rows at OrienB 90 (code 4)", true, kRot90, true, Shows::Right, Shows::Left},
            {"columns at OrienT 270 (code 7)", false, kRot270, true, Shows::Left, Shows::Right},
            {"columns at OrienB 90 (code 4)", false, kRot90, true, Shows::Right, Shows::Left},
            {"unrotated: one view", true, kRot0, false, Shows::Left, Shows::Left},
            {"at 180: one view", false, kRot180, false, Shows::Left, Shows::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene({270, 90, c.rowType}, 120, 90);
        // On the turned display, 90 wide, the layer reaches from 7 to 107 and is cut off at the
        // right edge. Starting from panel pixels leaves the hidden columns out of the comparison.
        const Placement at = {7, 5, 100, 60};
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, at));
        surface.stereo()->setLyrConfig(1, 3, 0);
        ASSERT_TRUE(scene.composeAt(c.orientation));
        const DisplayFrame frame = scene.frame(c.orientation);
        EXPECT_TRUE(probeEach(scene.image(), scene.all(),
                              [&](int x, int y) {
                                  int column, row;
                                  if (!at.locate(frame, x, y, &column, &row))
                                      return kBlack;
                                  const bool onLine = (c.rowType ? y : x) % 2 == 0;
                                  return shown(onLine ? c.onLines : c.between, column, row, at.w);
                              }))
                << "expected the " << name(c.onLines) << " on the lines and the " << name(c.between)
                << " between them";
        EXPECT_EQ(c.interleaved, scene.mask().geometry().count != 0);
    }
}

// A coded picture over a display: the layer's view where it lies, black
// elsewhere; interleaved on rows of the panel when onLines differs from
// between (the mask's lines: even GL rows, none on the top row of an odd
// height).
::testing::AssertionResult probeLayer(const Image& image, const Placement& at, uint32_t orientation,
                                      Shows onLines, Shows between, uint32_t background = kBlack)
{
    const DisplayFrame frame(orientation, image.width(), image.height());
    return probeEach(image, image.bounds(), [&](int x, int y) {
        int column, row;
        if (!at.locate(frame, x, y, &column, &row))
            return background;
        const bool onLine = y % 2 == 0 && y < 2 * (image.height() / 2);
        return shown(onLine ? onLines : between, column, row, at.w);
    });
}

// One interleaved layer on two displays of different sizes, both turned to
// a configured orientation: only the primary, which carries the panel, is
// interleaved. The external one (a TV has no barrier) shows the first view
// and builds no mask: one build in all, in the first frame.
TEST(StereoLayerTest, InterleavedLayerOnTwoDisplaysOfDifferentSizes)
{
    Scene scene(kPortraitPair, 160, 120);
    scene.addDisplay(90, 75);
    const Placement at = {3, 0, 80, 60};
    TestSurface surface;
    ASSERT_TRUE(scene.addCoded(&surface, at));
    surface.stereo()->setLyrConfig(1, 3, 0);
    ASSERT_TRUE(scene.setOrientation(kRot90, 0));
    ASSERT_TRUE(scene.setOrientation(kRot270, 1));
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "first frame" : "second frame");
        const GlCallScope gl;
        scene.compose();
        EXPECT_EQ(frame == 0 ? 1u : 0u, gl.calls().data) << "mask builds";
        const Image primary = scene.image(0);
        ASSERT_EQ(160, primary.width());
        EXPECT_TRUE(probeLayer(primary, at, kRot90, Shows::Left, Shows::Right)) << "primary";
        const Image external = scene.image(1);
        ASSERT_EQ(90, external.width());
        ASSERT_EQ(75, external.height());
        EXPECT_TRUE(probeLayer(external, at, kRot270, Shows::Left, Shows::Left)) << "external";
    }
    const SLyrMask::Geometry g = scene.mask().geometry();
    EXPECT_EQ(120, g.height) << "the mask is the primary's";
    EXPECT_EQ(160, g.width);
    EXPECT_EQ(120 / 2 * 2, g.count);
}

// A stereo layer that only an external display shows, on a layer stack of
// its own or beside the primary's edge: drawn there in one view with no
// mask, and the panel, which follows what the primary shows, is not
// switched. The same layer on the primary switches it.
TEST(StereoLayerTest, StereoLayerSeenOnlyOnAnExternalDisplayLeavesThePanelAlone)
{
    const struct {
        const char* name;
        uint32_t externalStack, layerStack;
        Placement at;
        bool onPrimary;
    } cases[] = {
            {"on the external display's own layer stack", 1, 1, {3, 0, 80, 60}, false},
            {"past the primary's edge, on a larger external display",
             0,
             0,
             {125, 165, 80, 60},
             false},
            {"on the primary too", 0, 0, {3, 0, 80, 60}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(kPortraitPair, 160, 120);
        scene.addDisplay(320, 240, c.externalStack);
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, c.at));
        surface.layer->setLayerStack(c.layerStack);
        ASSERT_TRUE(scene.setOrientation(kRot90, 0));
        ASSERT_TRUE(scene.setOrientation(kRot90, 1));
        scene.compose();
        hostdevice::clearPanelEvents();
        ASSERT_EQ(NO_ERROR, scene.sendStereoConfig(surface, 1, 3, 0));
        const GlCallScope gl;
        scene.compose();
        scene.compose();
        EXPECT_EQ(c.onPrimary ? 1u : 0u, gl.calls().data) << "mask builds";
        EXPECT_EQ(c.onPrimary ? std::vector<unsigned long>{0x4800} : std::vector<unsigned long>{},
                  hostdevice::panelRequests());
        EXPECT_TRUE(probeLayer(scene.image(1), c.at, kRot90, Shows::Left, Shows::Left))
                << "external";
    }
}

// As on the platform, one GL context composes every display: what one
// display's composition leaves is what the next one finds, only the
// viewport and projection set anew. The stereo drawing copes with it: the
// primary stays interleaved over its whole area under the scissor box of
// the external display's letterbox and the texture environment and colour
// of a translucent layer there; the external display, after the primary's
// mask, shows its stereo layer in one view.
TEST(StereoLayerTest, DisplaysShareOneContextAndStereoDrawingTakesItsStateAsFound)
{
    Scene scene(kPortraitPair, 160, 120, slyrtest::WatchingFlinger::make);
    const sp<DisplayDevice> external = scene.addDisplay(90, 75, 1);
    external->setViewport(android::Rect(0, 0, 60, 75));
    const Placement atPrimary = {3, 0, 80, 60};
    const Placement atExternal = {2, 4, 50, 40};
    TestSurface onPrimary, onExternal;
    ASSERT_TRUE(scene.addCoded(&onPrimary, atPrimary));
    ASSERT_TRUE(scene.addCoded(&onExternal, atExternal));
    onExternal.layer->setLayerStack(1);
    // Drawn last on the external display, outside its letterbox.
    TestSurface translucent = scene.createPlainSurface(12, 12);
    ASSERT_TRUE(Harness::fill(translucent, kRed));
    Harness::place(translucent, 70, 10, 12, 12);
    translucent.layer->setAlpha(128);
    translucent.layer->setLayerStack(1);
    onPrimary.stereo()->setLyrConfig(1, 3, 0);
    onExternal.stereo()->setLyrConfig(1, 3, 0);
    ASSERT_TRUE(scene.setOrientation(kRot90, 0));

    auto* watcher = static_cast<slyrtest::WatchingFlinger*>(scene.flinger().get());
    const int kFrames = 3;
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        scene.compose();
        EXPECT_TRUE(probeLayer(scene.image(0), atPrimary, kRot90, Shows::Left, Shows::Right))
                << "primary";
        EXPECT_TRUE(probeLayer(scene.image(1), atExternal, kRot0, Shows::Left, Shows::Left,
                               rgba(0, 0, 0, 0)))
                << "external";
    }

    const std::vector<slyrtest::WatchingFlinger::Composition>& seen = watcher->compositions;
    ASSERT_EQ(size_t(2 * kFrames), seen.size());
    for (size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE("composition " + std::to_string(i) + " of display " +
                     std::to_string(seen[i].display));
        EXPECT_EQ("", seen[i - 1].left.differences(seen[i].found))
                << "differs from what the display before left";
        const GLint w = seen[i].display == 0 ? 160 : 90, h = seen[i].display == 0 ? 120 : 75;
        EXPECT_EQ((std::vector<GLint>{0, 0, w, h}),
                  std::vector<GLint>(seen[i].found.viewport, seen[i].found.viewport + 4));
    }
    // What carries over is not the defaults: the primary's mask function
    // reaches the external display, the letterbox and the translucent
    // layer reach the primary.
    EXPECT_EQ(GL_EQUAL, seen[1].found.stencilFunc);
    EXPECT_EQ((std::vector<GLint>{0, 0, 60, 75}),
              std::vector<GLint>(seen[2].found.scissorBox, seen[2].found.scissorBox + 4));
    EXPECT_EQ(GL_MODULATE, seen[2].found.texEnvMode);
    EXPECT_GT(1.0f, seen[2].found.colour[3]);
}

// The compositor process holds a GL context when the compositor goes, so
// the mask's buffer is really deleted, not just asked to be: a context
// that shares the displays' objects no longer knows it.
TEST(StereoLayerTest, MaskBufferIsDeletedWhenTheCompositorGoes)
{
    // Made before the scene and kept beyond it, so there is still a context that can be asked
    // about the buffer after the compositor has gone.
    hostgl::Surface observer(4, 4);
    GLuint name = 0;
    {
        Scene scene(kPortraitPair, 64, 48);
        TestSurface surface;
        ASSERT_TRUE(scene.addCoded(&surface, {0, 0, 64, 48}));
        surface.stereo()->setLyrConfig(1, 3, 0);
        ASSERT_TRUE(scene.composeAt(kRot90));
        // Copied out now, because the mask goes with the compositor while the name is needed after
        // that.
        name = scene.mask().geometry().buffer;
        ASSERT_NE(0u, name);
        observer.makeCurrent();
        EXPECT_EQ(GL_TRUE, glIsBuffer(name)) << "the observer does not share the displays' objects";
        // Released before the compositor is let go, so that its deletion does not depend on the
        // observer's context being current.
        observer.releaseCurrent();

        const GlCallScope gl;
        // The layer holds the compositor, so the test has to give up its own reference first or
        // the release would not be the last one.
        surface = TestSurface();
        ASSERT_TRUE(scene.releaseCompositor());
        EXPECT_EQ(1u, gl.calls().del);
    }
    // glIsBuffer needs a current context to give a meaningful answer, so the observer is made
    // current again before the name is looked up.
    observer.makeCurrent();
    EXPECT_EQ(GL_FALSE, glIsBuffer(name)) << "buffer " << name << " outlived the compositor";
    observer.releaseCurrent();
}

} // namespace
