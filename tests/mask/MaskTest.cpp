#include <SLyrMask.h>

#include <android/log.h>
#include <hostgl/Surface.h>
#include <hostlog/LogCapture.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/GlCalls.h>
#include <slyrtest/LineOffset.h>
#include <slyrtest/Probes.h>
#include <slyrtest/Renderer.h>

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using android::SLyrMask;
using namespace slyrtest;

namespace {

// Whether the mask for (height, width, rowType) covers pixel (x, y): lines
// at even coordinates below 2 * (dimension / 2), each as long as the other
// dimension. Coordinates stop at the 16-bit limit.
bool onLine(int x, int y, int64_t height, int64_t width, bool rowType)
{
    auto clamp = [](int64_t v) { return v < 0 ? 0 : v > 32767 ? 32767 : v; };
    const int64_t along = rowType ? y : x;
    const int64_t across = rowType ? x : y;
    const int64_t count = clamp(rowType ? height : width) / 2;
    const int64_t length = clamp(rowType ? width : height);
    return along % 2 == 0 && along < 2 * count && across < length;
}

// A display's surface, current, in the state composition leaves it in
// when a layer is drawn: vertex array on, scissor on.
class Display {
public:
    Display(int w, int h)
        : surface(w, h)
    {
        surface.makeCurrent();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_SCISSOR_TEST);
    }

    // The mask built for this display's own size.
    bool isMarked(int x, int y, bool rowType) const
    {
        return onLine(x, y, surface.height(), surface.width(), rowType);
    }

    Rect all() const { return Rect{0, 0, surface.width(), surface.height()}; }

    hostgl::Surface surface;
};

GLint integer(GLenum name)
{
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

GLint bufferSize(GLuint buffer)
{
    GLint previous = integer(GL_ARRAY_BUFFER_BINDING);
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, previous);
    return size;
}

// Buffer names alive among those a test has seen.
int liveBuffers(const std::vector<GLuint>& names)
{
    int live = 0;
    std::vector<GLuint> seen;
    for (GLuint n : names) {
        bool dup = false;
        for (GLuint s : seen)
            dup = dup || s == n;
        if (!dup && glIsBuffer(n))
            ++live;
        seen.push_back(n);
    }
    return live;
}

// Fills the surface with `colour` through the stencil test as the layer
// sets it up: stencil test on, then configStencilOp.
void drawThrough(SLyrMask& mask, bool onLines, uint32_t colour)
{
    glEnable(GL_STENCIL_TEST);
    mask.configStencilOp(onLines);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLfloat quad[] = {0,
                            0,
                            GLfloat(viewport[2]),
                            0,
                            GLfloat(viewport[2]),
                            GLfloat(viewport[3]),
                            0,
                            GLfloat(viewport[3])};
    glColor4ub(colour & 0xff, colour >> 8 & 0xff, colour >> 16 & 0xff, colour >> 24);
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisable(GL_STENCIL_TEST);
}

struct PatternCase {
    int w, h;
    bool rowType;
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << c.w << "x" << c.h << (c.rowType ? " rows" : " columns");
}

std::string name(const ::testing::TestParamInfo<PatternCase>& info)
{
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
           (info.param.rowType ? "Rows" : "Columns");
}

// The stencil holds 1 exactly on the display's lines, and two views drawn
// through it as a layer draws them, one on the lines and one between
// them, land there. The second draw only comes out right if the first left
// the stencil alone.
void expectMarked(const Display& d, SLyrMask& mask, bool rowType)
{
    EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 1,
                             [&](int x, int y) { return d.isMarked(x, y, rowType); }));
    drawThrough(mask, true, kRed);
    drawThrough(mask, false, kBlue);
    EXPECT_TRUE(probeEach(Image(d.surface), d.all(),
                          [&](int x, int y) { return d.isMarked(x, y, rowType) ? kRed : kBlue; }));
}

class MaskPatternTest : public RendererTestWithParam<PatternCase> {};

TEST_P(MaskPatternTest, StencilHoldsOneExactlyOnTheLines)
{
    const PatternCase c = GetParam();
    Display d(c.w, c.h);
    SLyrMask mask;
    mask.setupCoords(c.h, c.w, c.rowType);
    const int lines = (c.rowType ? c.h : c.w) / 2;
    EXPECT_EQ(2 * lines, mask.geometry().count);
    EXPECT_EQ(4 * mask.geometry().count, bufferSize(mask.geometry().buffer));

    mask.drawStencil();
    expectMarked(d, mask, c.rowType);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

INSTANTIATE_TEST_SUITE_P(Displays, MaskPatternTest,
                         ::testing::Values(PatternCase{480, 800, true},
                                           PatternCase{480, 800, false},
                                           PatternCase{800, 480, true}, PatternCase{481, 801, true},
                                           PatternCase{481, 801, false}, PatternCase{7, 5, true},
                                           PatternCase{7, 5, false}, PatternCase{2, 3, false}),
                         name);

// Where a GPU puts a line that runs along a pixel edge, and which way its
// sub-pixel grid rounds a vertex, is its own choice. The mask must mark the
// same pixels whatever a conformant rasterizer does: here every line is
// drawn a little off either way, standing for GPUs that round either way.
class MaskSubPixelTest : public RendererTestWithParam<PatternCase> {};

TEST_P(MaskSubPixelTest, LinesMarkTheSameRowsWhereverTheGpuRoundsThem)
{
    const PatternCase c = GetParam();
    Display d(c.w, c.h);
    SLyrMask mask;
    mask.setupCoords(c.h, c.w, c.rowType);
    eachLineOffset([&] {
        mask.drawStencil();
        expectMarked(d, mask, c.rowType);
    });
}

// Odd sizes leave a last row (column) without a line; a display one pixel
// high (wide) has lines one pixel long, whose both ends lie on pixel edges.
INSTANTIATE_TEST_SUITE_P(Displays, MaskSubPixelTest,
                         ::testing::Values(PatternCase{61, 37, true}, PatternCase{61, 37, false},
                                           PatternCase{36, 62, true}, PatternCase{36, 62, false},
                                           PatternCase{16, 1, true}, PatternCase{16, 1, false},
                                           PatternCase{1, 16, true}, PatternCase{1, 16, false},
                                           PatternCase{2, 2, true}, PatternCase{2, 2, false}),
                         name);

// The views are drawn with stencil writes off, but the stencil must not
// depend on that: the pass keeps it whatever the write mask.
TEST(MaskTest, ConfigStencilOpTestsBitZeroAndKeepsTheStencil)
{
    Display d(24, 16);
    SLyrMask mask;
    mask.setupCoords(16, 24, true);
    mask.drawStencil();
    for (bool onLines : {true, false}) {
        SCOPED_TRACE(onLines ? "on the lines" : "between the lines");
        glStencilMask(0xff);
        drawThrough(mask, onLines, kRed);
        glStencilMask(0);
        EXPECT_EQ(GL_EQUAL, integer(GL_STENCIL_FUNC));
        EXPECT_EQ(onLines ? 1 : 0, integer(GL_STENCIL_REF));
        EXPECT_EQ(1, integer(GL_STENCIL_VALUE_MASK));
        EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 0xff,
                                 [&](int x, int y) { return d.isMarked(x, y, true); }));
    }
}

TEST(MaskTest, LeavesTheGlStateItPromisesWhateverCameBefore)
{
    Display d(64, 32);
    SLyrMask mask;
    mask.setupCoords(32, 64, true);
    GLuint other = 0;
    glGenBuffers(1, &other);

    const struct {
        const char* name;
        bool scissor, stencil, colourWrites;
        GLuint stencilWrites;
        GLuint boundBuffer;
        GLsizei scissorWidth;
        GLenum matrixMode;
    } cases[] = {
            {"composition defaults", true, false, true, 0, 0, 64, GL_MODELVIEW},
            {"scissor off, stencil on", false, true, true, 0xff, 0, 64, GL_MODELVIEW},
            {"colour writes off, a buffer bound", true, false, false, 0, other, 64, GL_MODELVIEW},
            {"small scissor box", true, false, true, 0, 0, 3, GL_MODELVIEW},
            // The platform's one context: the box an external display set,
            // with the scissor test off as the platform leaves it.
            {"another display's box, scissor off", false, false, true, 0, 0, 3, GL_MODELVIEW},
            {"texture matrix current", true, false, true, 0, 0, 64, GL_TEXTURE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (c.scissor ? glEnable : glDisable)(GL_SCISSOR_TEST);
        (c.stencil ? glEnable : glDisable)(GL_STENCIL_TEST);
        const GLboolean cw = c.colourWrites ? GL_TRUE : GL_FALSE;
        glColorMask(cw, cw, cw, cw);
        glStencilMask(c.stencilWrites);
        glBindBuffer(GL_ARRAY_BUFFER, c.boundBuffer);
        glScissor(0, 0, c.scissorWidth, 3);

        glClearColor(0, 1, 0, 1);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        (c.scissor ? glEnable : glDisable)(GL_SCISSOR_TEST);
        glColorMask(cw, cw, cw, cw);
        glMatrixMode(c.matrixMode);

        mask.drawStencil();

        // As the platform had it: it scissors only an external display whose
        // viewport is smaller, and switches scissoring off after each frame.
        EXPECT_EQ(c.scissor, glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(0, integer(GL_STENCIL_WRITEMASK));
        EXPECT_EQ(0, integer(GL_ARRAY_BUFFER_BINDING));
        GLboolean colourMask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        for (GLboolean m : colourMask)
            EXPECT_TRUE(m);
        // The lines' own placement goes with the pass.
        EXPECT_EQ(GLint(c.matrixMode), integer(GL_MATRIX_MODE));
        EXPECT_EQ(1, integer(GL_MODELVIEW_STACK_DEPTH));
        GLfloat modelView[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, modelView[i]) << "model-view element " << i;
        glMatrixMode(GL_MODELVIEW);
        // The lines reach past any scissor box, and the colour is untouched.
        EXPECT_TRUE(probeRect(Image(d.surface), d.all(), kGreen));
        glScissor(0, 0, 64, 32);
        EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 1,
                                 [&](int x, int y) { return d.isMarked(x, y, true); }));
    }
    glDeleteBuffers(1, &other);
}

// The previous pass leaves stencil writes off; a pattern for another row
// type or size must not keep any of the old lines.
TEST(MaskTest, RedrawnPatternReplacesThePreviousOne)
{
    Display d(40, 30);
    SLyrMask mask;
    mask.setupCoords(30, 40, true);
    mask.drawStencil();
    mask.setupCoords(30, 40, false);
    mask.drawStencil();
    EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 1,
                             [&](int x, int y) { return d.isMarked(x, y, false); }));

    mask.setupCoords(10, 40, true); // a smaller display on the same surface
    mask.drawStencil();
    EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 1,
                             [](int x, int y) { return onLine(x, y, 10, 40, true); }));
}

// Too small in the counted direction: nothing is marked, so a view on the
// lines shows nothing and one between them covers everything.
TEST(MaskTest, DimensionsBelowTwoMarkNothing)
{
    const struct {
        const char* name;
        int32_t height, width;
        bool rowType;
    } cases[] = {
            {"width 1, columns", 16, 1, false},
            {"height 1, rows", 1, 16, true},
            {"height 0, rows", 0, 16, true},
            {"negative height, rows", -4, 16, true},
            {"most negative width, columns", 16, INT32_MIN, false},
            {"fresh mask, (0, 0, rows)", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display d(16, 16);
        SLyrMask mask;
        // Stale marks that the pass must clear.
        glStencilMask(1);
        glClearStencil(1);
        glClear(GL_STENCIL_BUFFER_BIT);
        glClearStencil(0);

        mask.setupCoords(c.height, c.width, c.rowType);
        EXPECT_EQ(0, mask.geometry().count);
        mask.drawStencil();
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        EXPECT_TRUE(
                probeStencil(d.surface, d.all(), GL_EQUAL, 0, 1, [](int, int) { return true; }));
    }
}

// Coordinates are 16-bit: a dimension past that would wrap (65536 to 0,
// 40000 to negative) and a huge one would size the upload beyond memory.
TEST(MaskTest, DimensionsBeyondSixteenBitsStillSpanTheDisplay)
{
    const struct {
        const char* name;
        int32_t height, width;
        bool rowType;
        int32_t count;
    } cases[] = {
            {"rows 65536 wide", 32, 65536, true, 32},
            {"rows 40000 wide", 32, 40000, true, 32},
            {"columns 65536 high", 65536, 32, false, 32},
            {"rows, largest height", INT32_MAX, 32, true, 2 * (32767 / 2)},
            {"columns, largest width", 32, INT32_MAX, false, 2 * (32767 / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display d(32, 32);
        SLyrMask mask;
        mask.setupCoords(c.height, c.width, c.rowType);
        EXPECT_EQ(c.count, mask.geometry().count);
        EXPECT_EQ(4 * mask.geometry().count, bufferSize(mask.geometry().buffer));
        EXPECT_EQ(c.height, mask.geometry().height);
        EXPECT_EQ(c.width, mask.geometry().width);
        mask.drawStencil();
        EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 1, [&](int x, int y) {
            return onLine(x, y, c.height, c.width, c.rowType);
        }));
    }
}

TEST(MaskTest, UnchangedTripleTouchesNeitherGlNorTheHeap)
{
    Display d(48, 80);
    SLyrMask mask;
    mask.setupCoords(80, 48, true);
    const GLuint built = mask.geometry().buffer;
    ASSERT_NE(0u, built);

    const GlCallScope gl;
    const AllocationScope allocations;
    mask.setupCoords(80, 48, true);
    EXPECT_EQ(0u, allocations.count());
    EXPECT_EQ(0u, gl.calls().total());
    EXPECT_EQ(built, mask.geometry().buffer);
    EXPECT_TRUE(glIsBuffer(built));
}

TEST(MaskTest, EveryChangedTripleRebuildsAndKeepsOneBufferAlive)
{
    Display d(48, 80);
    std::vector<GLuint> names;
    {
        SLyrMask mask;
        const struct {
            int32_t height, width;
            bool rowType;
        } triples[] = {
                {80, 48, true}, {80, 48, false}, {80, 48, true}, {40, 48, true}, {40, 24, true}};
        for (const auto& t : triples) {
            const GlCallScope gl;
            mask.setupCoords(t.height, t.width, t.rowType);
            EXPECT_EQ(1u, gl.calls().gen);
            EXPECT_EQ(1u, gl.calls().data);
            EXPECT_EQ(names.empty() ? 0u : 1u, gl.calls().del);
            names.push_back(mask.geometry().buffer);
            EXPECT_EQ(t.rowType, mask.geometry().rowType);
            EXPECT_EQ(t.height, mask.geometry().height);
            EXPECT_EQ(t.width, mask.geometry().width);
            EXPECT_TRUE(glIsBuffer(mask.geometry().buffer));
            EXPECT_EQ(1, liveBuffers(names)) << "after " << names.size() << " builds";
            mask.drawStencil();
            EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 1, [&](int x, int y) {
                return onLine(x, y, t.height, t.width, t.rowType);
            }));
        }
    }
    EXPECT_EQ(0, liveBuffers(names)) << "the destructor deletes the buffer";
}

TEST(MaskTest, FreshMaskFindsTheEmptyTripleAlreadyBuilt)
{
    Display d(8, 8);
    SLyrMask mask;
    mask.setupCoords(0, 0, true);
    EXPECT_EQ(0u, mask.geometry().buffer);
    mask.drawStencil();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

size_t maskErrors()
{
    size_t n = 0;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        n += e.priority == ANDROID_LOG_ERROR && e.text.find("[HALVORIX] setupCoords: ") == 0;
    return n;
}

// A build that cannot be made: no memory for the lines, no buffer name, or a
// buffer that stores nothing. setupCoords says so, the mask describes what
// it holds (an older build whose buffer is still there, or none), the
// first failure of a run is logged, and the next call builds.
TEST(MaskTest, FailedBuildIsToldLoggedOnceAndTriedAgain)
{
    const struct {
        const char* name;
        void (*arm)(); // the next build fails
        bool keepsOld; // the old buffer survives the failure
    } cases[] = {
            {"no memory", nullptr, true},
            {"no buffer name", [] { failGlGenBuffers(1); }, false},
            {"buffer stores nothing", [] { failGlBufferData(1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display d(48, 80);
        SLyrMask mask;
        ASSERT_TRUE(mask.setupCoords(40, 48, true));
        const SLyrMask::Geometry old = mask.geometry();
        hostlog::clear();
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool built;
            if (c.arm == nullptr) {
                const ScopedAllocationFailure fail;
                built = mask.setupCoords(80, 48, false);
            } else {
                c.arm();
                built = mask.setupCoords(80, 48, false);
            }
            EXPECT_FALSE(built) << "attempt " << attempt;
            const SLyrMask::Geometry g = mask.geometry();
            if (c.keepsOld) {
                EXPECT_EQ(old.buffer, g.buffer);
                EXPECT_EQ(old.count, g.count);
                EXPECT_EQ(old.height, g.height);
                EXPECT_EQ(4 * g.count, bufferSize(g.buffer));
            } else {
                EXPECT_EQ(0u, g.buffer);
                EXPECT_EQ(0, g.count);
                EXPECT_TRUE(g.rowType);
                EXPECT_EQ(0, g.height);
                EXPECT_EQ(0, g.width);
            }
        }
        EXPECT_EQ(1u, maskErrors());

        ASSERT_TRUE(mask.setupCoords(80, 48, false));
        EXPECT_EQ(48, mask.geometry().count);
        EXPECT_EQ(4 * 48, bufferSize(mask.geometry().buffer));
        mask.drawStencil();
        EXPECT_TRUE(probeStencil(d.surface, d.all(), GL_EQUAL, 1, 1,
                                 [&](int x, int y) { return d.isMarked(x, y, false); }));
        EXPECT_EQ(1u, maskErrors());
    }
}

} // namespace
