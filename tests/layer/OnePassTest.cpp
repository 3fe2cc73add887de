// The one-pass interleave against the stencil: the same scene composed by a
// compositor of each method, the pictures equal pixel for pixel, and each
// compositor shown to have drawn with the method it claims. Runs on
// llvmpipe and on softpipe.

#include <SLyrLayer.h>
#include <SLyrOnePass.h>
#include <SLyrSurfaceFlinger.h>

#include <Client.h>
#include <Transform.h>
#include <cutils/properties.h>
#include <hostcutils/Properties.h>
#include <hostgl/Surface.h>
#include <hostlog/LogCapture.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/CaseName.h>
#include <slyrtest/GlCalls.h>
#include <slyrtest/Harness.h>
#include <slyrtest/Probes.h>
#include <slyrtest/Renderer.h>
#include <slyrtest/StereoBuffer.h>
#include <slyrtest/Testable.h>

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace android;
using namespace slyrtest;

namespace {

const uint32_t kRot0 = Transform::ROT_0;
const uint32_t kRot90 = Transform::ROT_90;
const uint32_t kRot180 = Transform::ROT_180;
const uint32_t kRot270 = Transform::ROT_270;

// draw() sets this property before it makes the Harness, so the compositor under test starts with
// the value in place.
const char kProperty[] = "ro.slyr.interleave";
// Start of the line logged on a fallback; the reason follows it directly, which lets
// countStarting() look for the prefix alone or for prefix and reason together.
const char kFallback[] = "[HALVORIX] interleaving through the stencil: ";

typedef SLyrSurfaceFlinger::InterleaveMethod Method;
const Method kStencil = SLyrSurfaceFlinger::INTERLEAVE_STENCIL;
const Method kOnePass = SLyrSurfaceFlinger::INTERLEAVE_ONE_PASS;

// The first value is the number of texture units and the second says whether
// GL_OES_texture_env_crossbar is there. The third is true in all three sets, so no case varies it.
const SLyrOnePass::Caps kMesa = {8, true, true};
const SLyrOnePass::Caps kNoCrossbar = {8, false, true};
const SLyrOnePass::Caps kTwoUnits = {2, true, true};

// Coded texels whose alpha differs from column to column and from one half
// to the other, so that a view's alpha taken from the wrong place shows.
std::vector<uint32_t> translucentCoded(int w, int h)
{
    // Keeps the colours of codedBuffer() and replaces the alpha alone. The colours are not scaled
    // to the new alpha, also where the layer is drawn as premultiplied; both compositors get the
    // same texels, so the comparison still holds.
    std::vector<uint32_t> pixels = codedBuffer(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The left half gets alphas 64 to 127 and the right half 160 to 249, so the two ranges
            // never meet. With w = 300 and y = 0, x = 0 gives 64, x = 1 gives 71, and x = 150, the
            // right half's first column, gives 160 + 750 % 90 = 190.
            const uint32_t a = x < w / 2 ? 64 + (x * 7 + y) % 64 : 160 + (x * 5 + y) % 90;
            uint32_t& p = pixels[size_t(y) * size_t(w) + size_t(x)];
            // Alpha is the top byte of the texel; the mask clears the old one before the new one
            // is put in.
            p = (p & 0x00ffffffu) | a << 24;
        }
    return pixels;
}

// A full-screen opaque stereo layer at alpha 255, rows at OrienT 90 on a
// 480 x 800 display turned to 90 degrees, drawn in one pass on Mesa's GL;
// each case changes what it names.
struct Case {
    const char* name;
    // Written into the configuration by configText(). The orientation below is the one the display
    // is really turned to, so a case picks OrienT or OrienB by making the two agree.
    int orienT = 90, orienB = 270;
    bool rowType = true;
    // Size before the display is turned: at 90 or 270 degrees draw() swaps the two to get the area
    // that layers are placed in.
    int displayW = 480, displayH = 800;
    uint32_t orientation = kRot90;
    uint32_t swap = 0;
    // Placement in the turned display; w 0: full screen.
    int x = 0, y = 0, w = 0, h = 0;
    // Crop of the buffer; empty: none.
    android::Rect crop;
    PixelFormat format = PIXEL_FORMAT_OPAQUE;
    uint32_t flags = 0;
    uint8_t alpha = 255;
    bool translucentTexels = false;
    // An opaque layer beneath the stereo one.
    bool under = false;
    // The one-pass compositor's display has the stock EGL configuration,
    // without stencil bits (the stencil's has them).
    bool stockEgl = false;
    // Applied by draw() where the compositor has a one-pass drawer, and replaces what that drawer
    // would otherwise go by, so one GL can stand for several.
    SLyrOnePass::Caps caps = kMesa;
    // What the one-pass compositor must have drawn with, and the reason it
    // logs when that is the stencil.
    Method method = kOnePass;
    // Null when the case expects one pass; the test then demands that no fallback line was logged
    // at all.
    const char* reason = nullptr;

    explicit Case(const char* n)
        : name(n)
    {
    }
    // The setters return the case itself so that a row of kCases can chain them. The reference is
    // to a temporary, which lives until the row has been copied into the list; do not keep it for
    // longer.
    Case& columns()
    {
        rowType = false;
        return *this;
    }
    Case& config(int t, int b)
    {
        orienT = t;
        orienB = b;
        return *this;
    }
    Case& display(int dw, int dh)
    {
        displayW = dw;
        displayH = dh;
        return *this;
    }
    Case& at(uint32_t o)
    {
        orientation = o;
        return *this;
    }
    Case& swapped()
    {
        swap = 1;
        return *this;
    }
    Case& place(int px, int py, int pw, int ph)
    {
        x = px;
        y = py;
        w = pw;
        h = ph;
        return *this;
    }
    Case& cropped(int l, int t, int r, int b)
    {
        crop = android::Rect(l, t, r, b);
        return *this;
    }
    // Texels of many alphas, drawn over a layer.
    Case& translucent(uint32_t layerFlags = 0)
    {
        // Format, flags, texels and the layer beneath change together: without translucent texels
        // or something under them, a wrong blend could not be seen in the picture.
        format = PIXEL_FORMAT_TRANSLUCENT;
        flags = layerFlags;
        translucentTexels = true;
        under = true;
        return *this;
    }
    Case& over()
    {
        under = true;
        return *this;
    }
    Case& planeAlpha(uint8_t a)
    {
        // A plane alpha below 255 lets the layer beneath show through, hence the layer. Format and
        // texels stay as they are, so this combines with translucent() or acts on an opaque layer
        // by itself.
        alpha = a;
        under = true;
        return *this;
    }
    Case& withoutStencilBits()
    {
        stockEgl = true;
        return *this;
    }
    Case& on(const SLyrOnePass::Caps& c)
    {
        caps = c;
        return *this;
    }
    Case& fallsBack(const char* why)
    {
        // Sets method and reason as a pair, since the test checks both: the compositor must report
        // the stencil and log this reason once.
        method = kStencil;
        reason = why;
        return *this;
    }
};

const char kNeedsCrossbar[] =
        "a translucent layer or one at alpha below 255 needs GL_OES_texture_env_crossbar";

// The rows vary one property at a time and then combine those that could disturb each other. Odd
// origins and odd sizes move the first line of the layer to the other parity, where a pattern
// counted from the layer and not from the display would swap the views. The crop that starts at 80
// of 240 leaves the left edge a third of the way in, so the middle of the crop is not the middle
// of the buffer.
const std::vector<Case> kCases = {
        Case("rows at OrienT"),
        Case("rows at OrienB").at(kRot270),
        Case("columns at OrienT").columns(),
        Case("columns at OrienB").columns().at(kRot270),
        Case("unrotated and at 180").config(0, 180).display(240, 320).at(kRot180),
        Case("swapped").swapped(),
        Case("core combiners, rows").on(kNoCrossbar).over(),
        Case("core combiners, columns swapped").on(kNoCrossbar).columns().at(kRot270).swapped(),
        Case("part of the display from odd rows").place(41, 61, 200, 101).over(),
        Case("part of the display from odd columns").columns().at(kRot270).place(33, 61, 201, 100),
        Case("crop from a third").place(10, 20, 240, 100).cropped(80, 10, 240, 90).over(),
        Case("crop, core combiners")
                .on(kNoCrossbar)
                .columns()
                .swapped()
                .place(10, 20, 240, 100)
                .cropped(80, 10, 240, 90),
        Case("odd sizes").display(121, 93).at(kRot270).place(3, 5, 77, 51).over(),
        Case("odd sizes, columns").display(121, 93).columns().on(kNoCrossbar),
        Case("odd sizes, rows").display(121, 93).at(kRot270).swapped(),
        Case("translucent premultiplied over a layer").place(20, 30, 300, 200).translucent(),
        Case("translucent not premultiplied over a layer")
                .columns()
                .at(kRot270)
                .place(20, 30, 300, 200)
                .translucent(Client::eNonPremultiplied),
        Case("premultiplied at alpha 128")
                .swapped()
                .place(20, 30, 300, 200)
                .translucent()
                .planeAlpha(128),
        Case("not premultiplied at alpha 77")
                .at(kRot270)
                .place(20, 30, 300, 200)
                .translucent(Client::eNonPremultiplied)
                .planeAlpha(77),
        Case("opaque at alpha 128").place(20, 30, 300, 200).planeAlpha(128),
        Case("translucent without crossbar")
                .on(kNoCrossbar)
                .place(20, 30, 300, 200)
                .translucent()
                .fallsBack(kNeedsCrossbar),
        Case("opaque at alpha 128 without crossbar")
                .on(kNoCrossbar)
                .place(20, 30, 300, 200)
                .planeAlpha(128)
                .fallsBack(kNeedsCrossbar),
        // The stencil draws only the second view, on the lines.
        Case("OrienT and OrienB the same")
                .config(0, 0)
                .display(240, 320)
                .at(kRot0)
                .over()
                .fallsBack("OrienT and OrienB give the same orientation, which draws one view "
                           "on the lines only"),
        // The one pass needs no stencil.
        Case("no stencil bits").withoutStencilBits().over(),
        Case("two texture units")
                .display(240, 320)
                .on(kTwoUnits)
                .fallsBack("the GL has 2 texture units, one pass needs 3"),
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The defaults give "OrienT=90\nOrienB=270\nRowType=true\n", one setting to a line.
std::string configText(const Case& c)
{
    return "OrienT=" + std::to_string(c.orienT) + "\nOrienB=" + std::to_string(c.orienB) +
           "\nRowType=" + (c.rowType ? "true" : "false") + "\n";
}

struct Drawn {
    // Empty until draw() has composed both frames. A draw() that fails early leaves it so, which
    // is why callers assert its result before they dereference the image.
    std::optional<Image> image;
    Method method = SLyrSurfaceFlinger::INTERLEAVE_NONE;
    // The mask's stencil lines were built.
    bool stencilLines = false;
    std::vector<std::string> log;
    uint64_t allocations = 0;
    uint64_t uploads = 0;
};

// The case composed by a compositor made with the property at value (none:
// unset), twice; the second frame's allocations and uploads counted.
::testing::AssertionResult draw(const Case& c, const char* value, Drawn* out)
{
    // Declared before the harness and therefore destroyed after it, so the compositor lives wholly
    // within this scope of the properties.
    const hostcutils::ScopedProperties properties;
    if (value != nullptr && property_set(kProperty, value) != 0)
        return ::testing::AssertionFailure() << "property not set";
    Harness h(configText(c));
    // Can be null. The stock EGL configuration and the caps are then skipped, and a compositor
    // without a one-pass drawer keeps its own.
    SLyrOnePass* onePass = TestableSLyrSurfaceFlinger::onePass(*h.flinger());
    // Comes before addDisplay() so that the choice of configuration is in force when the display
    // is made.
    if (c.stockEgl && onePass != nullptr)
        h.flinger()->useStockEglConfig();
    h.addDisplay(uint32_t(c.displayW), uint32_t(c.displayH));
    // Must be done before the first compose(), or that frame would be decided by the drawer's own
    // caps and not by the case's.
    if (onePass != nullptr)
        TestableSLyrOnePass::setCaps(*onePass, c.caps);
    const bool turned = c.orientation == kRot90 || c.orientation == kRot270;
    // A 480 x 800 display at 90 degrees gives layers an area of 800 x 480; at 0 or 180 degrees it
    // stays 480 x 800.
    const int fullW = turned ? c.displayH : c.displayW, fullH = turned ? c.displayW : c.displayH;
    // The width alone tells a placement from full screen: with w at 0 the case's h is ignored. The
    // buffer is later made in this same size.
    const int w = c.w != 0 ? c.w : fullW, h0 = c.w != 0 ? c.h : fullH;

    TestSurface under;
    if (c.under) {
        under = h.createSurface(uint32_t(fullW), uint32_t(fullH), PIXEL_FORMAT_OPAQUE);
        std::vector<uint32_t> pixels(size_t(fullW) * size_t(fullH));
        // The colour changes along both axes, so a pixel blended with the wrong place beneath it
        // differs from the stencil's.
        for (int y = 0; y < fullH; ++y)
            for (int x = 0; x < fullW; ++x)
                pixels[size_t(y) * size_t(fullW) + size_t(x)] =
                        rgba(uint32_t(x * 3), uint32_t(200 - y % 150), uint32_t(x + y));
        if (!under || !Harness::fill(under, pixels, uint32_t(fullW), uint32_t(fullH)))
            return ::testing::AssertionFailure() << "no layer beneath";
    }
    TestSurface s = h.createSurface(uint32_t(w), uint32_t(h0), c.format, c.flags);
    if (s.stereo() == nullptr)
        return ::testing::AssertionFailure() << "no stereo surface";
    const ::testing::AssertionResult filled =
            Harness::fill(s, c.translucentTexels ? translucentCoded(w, h0) : codedBuffer(w, h0),
                          uint32_t(w), uint32_t(h0));
    if (!filled)
        return filled;
    Harness::place(s, c.x, c.y, uint32_t(w), uint32_t(h0));
    // A default Rect is empty and means that the case asks for no crop, so setCrop() is left
    // uncalled.
    if (!c.crop.isEmpty())
        s.layer->setCrop(c.crop);
    s.layer->setAlpha(c.alpha);
    if (h.sendStereoConfig(s, 1, 3, int32_t(c.swap)) != NO_ERROR)
        return ::testing::AssertionFailure() << "stereo config not taken";
    const ::testing::AssertionResult set = h.setOrientation(c.orientation);
    if (!set)
        return set;
    // The first frame takes the new buffer and does whatever is set up once. It stays outside the
    // counts below, which are meant for a frame in which nothing has changed.
    h.compose();
    {
        // Both counters cover the second compose() alone and are read before their scopes close.
        // The picture is fetched after the block, so that reading pixels back adds nothing to
        // either count.
        const AllocationScope allocations;
        const GlCallScope gl;
        h.compose();
        out->allocations = allocations.count();
        out->uploads = gl.calls().textureUploads;
    }
    out->image.emplace(h.image());
    // Asked for after composing, because the method is decided by the first interleaved frame and
    // not when the compositor is made.
    out->method = h.flinger()->primaryInterleave();
    out->stencilLines = TestableSLyrSurfaceFlinger::mask(*h.flinger())->geometry().count != 0;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        out->log.push_back(e.text);
    return ::testing::AssertionSuccess();
}

size_t countStarting(const std::vector<std::string>& log, const std::string& prefix)
{
    // A line shorter than the prefix compares as unequal, so it needs no length check. Text after
    // the prefix is ignored, and an empty prefix would count every line.
    size_t n = 0;
    for (const std::string& line : log)
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// The log and state tests have fixtures of their own without a parameter, so they are not repeated
// for each entry of kCases.
class OnePassTest : public RendererTestWithParam<Case> {};
class OnePassLogTest : public RendererTest {};
class OnePassStateTest : public RendererTest {};

TEST_P(OnePassTest, DrawsTheStencilsPixels)
{
    const Case& c = GetParam();
    Drawn stencil, onePass;
    ASSERT_TRUE(draw(c, "stencil", &stencil));
    ASSERT_TRUE(draw(c, "one-pass", &onePass));

    // An assertion and not an expectation: if the reference had been drawn by the other method,
    // equal pictures would prove nothing.
    ASSERT_EQ(kStencil, stencil.method);
    EXPECT_TRUE(stencil.stencilLines);
    ASSERT_EQ(c.method, onePass.method) << "the method the one-pass compositor drew with";
    // The lines must be there exactly when the case falls back. In one pass their absence shows
    // that the stencil had no part in the picture.
    EXPECT_EQ(c.method == kStencil, onePass.stencilLines) << "stencil lines built";

    const Image& want = *stencil.image;
    // The stencil's picture gives the expected colour for each pixel of its bounds, so a
    // difference is caught at its own position, with no tolerance added here.
    EXPECT_TRUE(probeEach(*onePass.image, want.bounds(), [&](int x, int y) {
        return want.at(x, y);
    })) << "the one-pass picture against the stencil's";

    // Once per reason over two frames, and only with the property asking.
    EXPECT_EQ(0u, countStarting(stencil.log, kFallback));
    if (c.reason != nullptr) {
        EXPECT_EQ(1u, countStarting(onePass.log, kFallback + std::string(c.reason)));
    } else {
        EXPECT_EQ(0u, countStarting(onePass.log, kFallback));
    }
    // The platform's own composition allocates; the one pass adds nothing
    // to it.
    EXPECT_LE(onePass.allocations, stencil.allocations) << "allocations on an unchanged frame";
    // A texture that the one pass filled again on each frame would show up here; one filled during
    // the first frame does not count.
    EXPECT_EQ(0u, onePass.uploads) << "texture uploads on an unchanged frame";
}

// Case names contain spaces and commas, which gtest does not take in a test name, so a generator
// supplies the suffix.
INSTANTIATE_TEST_SUITE_P(Cases, OnePassTest, ::testing::ValuesIn(kCases), caseName<Case>);

// The primary display's method is said once, when the first interleaved
// frame decides it; unset or "stencil", nothing new is logged, and a value
// that is neither is an error that leaves the stencil.
TEST_F(OnePassLogTest, MethodIsLoggedOnceOnlyWhenAskedFor)
{
    // Opaque at alpha 255, so it can still be drawn in one pass without crossbar. That lets the
    // fourth row below expect the method line with its restriction and not a fallback.
    const Case base("rows at OrienT");
    const std::string method = "[HALVORIX] interleaving in one pass on the primary display";
    const struct {
        const char* what;
        const char* value;
        SLyrOnePass::Caps caps;
        std::vector<std::string> lines; // beyond the stencil compositor's own
        Method drew;
    } cases[] = {
            {"unset", nullptr, kMesa, {}, kStencil},
            {"stencil", "stencil", kMesa, {}, kStencil},
            {"one-pass", "one-pass", kMesa, {method}, kOnePass},
            {"one-pass without crossbar",
             "one-pass",
             kNoCrossbar,
             {method + ", opaque layers at alpha 255 only (no GL_OES_texture_env_crossbar)"},
             kOnePass},
            {"one-pass on two units",
             "one-pass",
             kTwoUnits,
             {kFallback + std::string("the GL has 2 texture units, one pass needs 3")},
             kStencil},
            {"neither",
             "fast",
             kMesa,
             {"[HALVORIX] ro.slyr.interleave is \"fast\", neither \"stencil\" nor \"one-pass\": "
              "interleaving through the stencil"},
             kStencil},
    };
    // The reference log comes from a real run with the property unset and not from a fixed list,
    // so the stencil compositor's own lines can change without breaking this test.
    Drawn today;
    ASSERT_TRUE(draw(base, nullptr, &today));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Case k = base;
        k.caps = c.caps;
        Drawn d;
        ASSERT_TRUE(draw(k, c.value, &d));
        EXPECT_EQ(c.drew, d.method);
        std::vector<std::string> extra;
        // Takes today's lines out of the new log one for one. With today at {A, B} and a new log
        // of {A, M, B}, {M} is left; had A been logged twice, the second A would be left as well
        // and fail the comparison.
        std::vector<std::string> rest = d.log;
        for (const std::string& line : today.log) {
            auto it = std::find(rest.begin(), rest.end(), line);
            if (it != rest.end())
                rest.erase(it);
        }
        EXPECT_EQ(c.lines, rest) << "lines beyond those of a compositor with the property unset";
        // The comparison above cannot see a missing line, since a line that is not found removes
        // nothing. With today at {A, B} and a new log of {A, M}, the rest is {M} as expected, but
        // the size is 2 where 3 is due.
        EXPECT_EQ(d.log.size(), today.log.size() + c.lines.size()) << "no line of today's lost";
    }
}

// Every texture unit, environment, matrix and client array the draw
// touches is as it found them, whatever they were: non-default state on
// all three units, including textures of both targets and arrays from a
// buffer object.
TEST_F(OnePassStateTest, LeavesEveryUnitAsItFoundIt)
{
    hostgl::Surface surface(64, 32);
    surface.makeCurrent();
    GLuint textures[4];
    glGenTextures(4, textures);
    for (int i = 0; i < 4; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        // Red is ten times the index, so a pixel drawn later tells which texture was sampled.
        const uint32_t texel = rgba(10 * i, 20, 30);
        // At 1 x 1 the single level is the whole mipmap chain, so the texture is complete under
        // GL's default minifying filter.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLfloat coords[16] = {0};
    glBufferData(GL_ARRAY_BUFFER, sizeof coords, coords, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Unit 0 as a layer's drawing leaves it; units 1 and 2 far from GL's
    // defaults.
    static GLfloat unit1Coords[8];
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glEnable(GL_TEXTURE_2D);
    // The matrix mode belongs to the context and not to a unit. It stays at GL_TEXTURE through the
    // set-up, so the rotation and the scaling further down land in the matrices of units 1 and 2.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Together with the scale this maps t to 1 - t, a vertical flip: 0.25 becomes 0.75.
    glTranslatef(0, 1, 0);
    glScalef(1, -1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glEnable(GL_TEXTURE_2D);
    glRotatef(30, 0, 0, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
    // Texture coordinate arrays follow the client's active unit, while bindings, environments and
    // matrices follow glActiveTexture(). Both have to be switched to set up a whole unit.
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Size, type and stride differ from the float pairs in the arrays passed to the draw, so a
    // pointer call on this unit that is not undone shows in several fields.
    glTexCoordPointer(3, GL_SHORT, 8, unit1Coords);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, textures[2]);
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
    glScalef(2, 3, 4);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glClientActiveTexture(GL_TEXTURE2);
    // glTexCoordPointer() records the buffer bound at the moment of the call, and the 16 is then a
    // byte offset into it. Unbinding afterwards leaves the array tied to the buffer, so putting it
    // back takes the buffer as well as the pointer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glTexCoordPointer(4, GL_FLOAT, 0, reinterpret_cast<const GLvoid*>(16));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    // A buffer bound as the draw begins: its arrays are client memory all
    // the same.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);

    struct Unit {
        GLboolean on2D, onExternal, array;
        GLint binding2D, env[5], size, type, stride, buffer;
        GLfloat matrix[16];
        GLvoid* pointer;
        // Goes member by member because a memcmp of the whole struct would also compare the
        // padding after the three GLbooleans, whose bytes are not set. Matrices must match bit for
        // bit: restored means the same values, not close ones.
        bool operator==(const Unit& o) const
        {
            return on2D == o.on2D && onExternal == o.onExternal && array == o.array &&
                   binding2D == o.binding2D && std::memcmp(env, o.env, sizeof env) == 0 &&
                   size == o.size && type == o.type && stride == o.stride && buffer == o.buffer &&
                   std::memcmp(matrix, o.matrix, sizeof matrix) == 0 && pointer == o.pointer;
        }
    };
    struct State {
        Unit units[3];
        GLint active, clientActive, matrixMode, arrayBuffer;
        bool operator==(const State& o) const
        {
            return units[0] == o.units[0] && units[1] == o.units[1] && units[2] == o.units[2] &&
                   active == o.active && clientActive == o.clientActive &&
                   matrixMode == o.matrixMode && arrayBuffer == o.arrayBuffer;
        }
    };
    const auto read = [] {
        State s;
        // The active units are read first, since the loop below moves both selectors, and are put
        // back at the end. Otherwise taking the snapshot would itself change the state being
        // compared.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &s.clientActive);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        // The order here fixes the meaning of Unit::env; differing entries can be told apart by
        // index alone.
        const GLenum env[5] = {GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB, GL_SRC2_ALPHA, GL_RGB_SCALE,
                               GL_OPERAND2_RGB};
        for (int i = 0; i < 3; ++i) {
            Unit& u = s.units[i];
            glActiveTexture(GL_TEXTURE0 + i);
            glClientActiveTexture(GL_TEXTURE0 + i);
            u.on2D = glIsEnabled(GL_TEXTURE_2D);
            u.onExternal = glIsEnabled(GL_TEXTURE_EXTERNAL_OES);
            u.array = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &u.binding2D);
            for (int k = 0; k < 5; ++k)
                glGetTexEnviv(GL_TEXTURE_ENV, env[k], &u.env[k]);
            glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &u.size);
            glGetIntegerv(GL_TEXTURE_COORD_ARRAY_TYPE, &u.type);
            glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &u.stride);
            glGetIntegerv(GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, &u.buffer);
            glGetFloatv(GL_TEXTURE_MATRIX, u.matrix);
            glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &u.pointer);
        }
        glActiveTexture(GLenum(s.active));
        glClientActiveTexture(GLenum(s.clientActive));
        return s;
    };
    // One snapshot serves all four draws. Each must return to it, so something left behind by one
    // draw is not taken as the starting state of the next.
    const State before = read();
    // The corners run round the whole 64 x 32 surface, and the two coordinate sets below follow
    // the same order: the left view takes s from 0 to 0.5, the right view from 0.5 to 1.
    const GLfloat vertices[8] = {0, 0, 0, 32, 64, 32, 64, 0};
    const GLfloat left[8] = {0, 0, 0, 1, 0.5f, 1, 0.5f, 0};
    const GLfloat right[8] = {0.5f, 0, 0.5f, 1, 1, 1, 1, 0};
    // The two caps make the drawer set up its units with crossbar and with the core combiners, so
    // both ways of changing the environments have to be undone.
    for (const SLyrOnePass::Caps& caps : {kMesa, kNoCrossbar}) {
        SCOPED_TRACE(caps.crossbar ? "crossbar" : "core");
        GLuint pattern = 0;
        {
            // Lives in a block of its own so that it is destroyed while the context is still
            // current, which deleting a GL texture needs, and before the check that follows the
            // block.
            SLyrOnePass onePass;
            TestableSLyrOnePass::setCaps(onePass, caps);
            for (bool rows : {true, false}) {
                const SLyrOnePass::Views views = {vertices,       4,    left, right, rows,
                                                  rows ? 32 : 63, true, false};
                ASSERT_TRUE(onePass.draw(views));
                EXPECT_TRUE(read() == before) << (rows ? "rows" : "columns");
            }
            // Texture 0 has red 0 where unit 1's has 10 and unit 2's has 20. It is a single texel,
            // so the left and the right view give the same colour and it does not matter which of
            // them covers this pixel.
            EXPECT_EQ(rgba(0, 20, 30), surface.pixel(0, 0))
                    << "the draw did not sample unit 0's texture";
            // The name is taken while the drawer exists, because it cannot be asked for
            // afterwards. The check that it is a texture now gives the later check its meaning: a
            // name of 0 would pass that one by itself.
            pattern = TestableSLyrOnePass::pattern(onePass);
            EXPECT_EQ(GL_TRUE, glIsTexture(pattern));
        }
        EXPECT_EQ(GL_FALSE, glIsTexture(pattern)) << "the pattern outlived its drawing";
    }
    // The deletions need the context, so releaseCurrent() comes last.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(4, textures);
    surface.releaseCurrent();
}

} // namespace
