#ifndef SLYRTEST_PROBES_H
#define SLYRTEST_PROBES_H

// Pixel probes in the manner of GL conformance suites: compare a pixel or a
// rectangle of a read-back image with the expected colour and, on failure,
// say where, what was expected and what was found. The stencil is probed by
// painting through the stencil test and reading the colour back.
//
// Coordinates are GL window coordinates: (0, 0) is the bottom-left pixel.
// Colours are 0xAABBGGRR words, as hostgl::Surface reads them.

#include <hostgl/Surface.h>

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace slyrtest {

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return (r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16 | (a & 0xff) << 24;
}

constexpr uint32_t kBlack = rgba(0, 0, 0);
constexpr uint32_t kWhite = rgba(255, 255, 255);
constexpr uint32_t kRed = rgba(255, 0, 0);
constexpr uint32_t kGreen = rgba(0, 255, 0);
constexpr uint32_t kBlue = rgba(0, 0, 255);

inline std::string describe(uint32_t c)
{
    char text[40];
    std::snprintf(text, sizeof text, "(%u, %u, %u, %u)", c & 0xff, c >> 8 & 0xff, c >> 16 & 0xff,
                  c >> 24);
    return text;
}

// Largest difference of the four channels.
inline int channelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff));
        worst = d > worst ? d : worst;
    }
    return worst;
}

struct Rect {
    int x, y, w, h;
};

// One read-back of a surface's colour buffer; probe it as often as needed.
class Image {
public:
    explicit Image(const hostgl::Surface& surface)
        : mWidth(surface.width())
        , mHeight(surface.height())
        , mPixels(surface.readPixels())
    {
    }

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    Rect bounds() const { return Rect{0, 0, mWidth, mHeight}; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
    uint32_t at(int x, int y) const { return mPixels[size_t(y) * mWidth + x]; }

private:
    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;
};

// Every pixel of rect against expectedAt(x, y) -> colour. Reports up to
// eight mismatches and how many there were in all.
template <typename ExpectedAt>
::testing::AssertionResult probeEach(const Image& image, Rect rect, ExpectedAt expectedAt,
                                     int tolerance = 0)
{
    if (!image.contains(rect.x, rect.y) ||
        !image.contains(rect.x + rect.w - 1, rect.y + rect.h - 1))
        return ::testing::AssertionFailure()
               << "probe rectangle (" << rect.x << ", " << rect.y << ") " << rect.w << "x" << rect.h
               << " is not inside the " << image.width() << "x" << image.height() << " image";
    long bad = 0;
    std::string report;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            const uint32_t expected = expectedAt(x, y);
            const uint32_t observed = image.at(x, y);
            if (channelDistance(expected, observed) <= tolerance)
                continue;
            if (++bad <= 8)
                report += "\n  at (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") expected " + describe(expected) + ", observed " + describe(observed);
        }
    }
    if (bad == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << bad << " of " << long(rect.w) * rect.h << " pixels differ in (" << rect.x << ", "
           << rect.y << ") " << rect.w << "x" << rect.h << " (tolerance " << tolerance << ")"
           << report;
}

inline ::testing::AssertionResult probeRect(const Image& image, Rect rect, uint32_t expected,
                                            int tolerance = 0)
{
    return probeEach(
            image, rect, [expected](int, int) { return expected; }, tolerance);
}

inline ::testing::AssertionResult probePixel(const Image& image, int x, int y, uint32_t expected,
                                             int tolerance = 0)
{
    return probeRect(image, Rect{x, y, 1, 1}, expected, tolerance);
}

// Clears the colour buffer to `background` and paints `colour` over the
// whole surface through glStencilFunc(func, ref, mask); the stencil itself
// is left as it was. The current context must be the surface's; the GL
// state the paint touches is put back afterwards, colour content is not.
inline void paintThroughStencil(const hostgl::Surface& surface, GLenum func, GLint ref, GLuint mask,
                                uint32_t colour, uint32_t background = kBlack)
{
    struct Saved {
        GLenum cap;
        GLboolean on;
    } caps[] = {{GL_SCISSOR_TEST, 0}, {GL_STENCIL_TEST, 0}, {GL_BLEND, 0},    {GL_TEXTURE_2D, 0},
                {GL_DEPTH_TEST, 0},   {GL_ALPHA_TEST, 0},   {GL_CULL_FACE, 0}};
    for (Saved& c : caps)
        c.on = glIsEnabled(c.cap);
    const GLboolean vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    const GLboolean texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    const GLboolean colorArray = glIsEnabled(GL_COLOR_ARRAY);
    GLint func0, ref0, valueMask0, fail0, zfail0, zpass0, writeMask0, arrayBuffer0, matrixMode0;
    GLint vSize, vType, vStride, vBuffer;
    GLboolean colourMask0[4];
    GLfloat clear0[4], colour0[4];
    GLvoid* vPointer = nullptr;
    glGetIntegerv(GL_STENCIL_FUNC, &func0);
    glGetIntegerv(GL_STENCIL_REF, &ref0);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask0);
    glGetIntegerv(GL_STENCIL_FAIL, &fail0);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &zfail0);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &zpass0);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer0);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode0);
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &vSize);
    glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &vType);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &vStride);
    glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &vBuffer);
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vPointer);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask0);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear0);
    glGetFloatv(GL_CURRENT_COLOR, colour0);

    for (const Saved& c : caps)
        if (c.cap != GL_STENCIL_TEST)
            glDisable(c.cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor((background & 0xff) / 255.0f, (background >> 8 & 0xff) / 255.0f,
                 (background >> 16 & 0xff) / 255.0f, (background >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glEnable(GL_STENCIL_TEST);
    glStencilFunc(func, ref, mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Normalised device coordinates: the whole surface whatever the projection.
    static const GLfloat quad[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glColor4ub(colour & 0xff, colour >> 8 & 0xff, colour >> 16 & 0xff, colour >> 24);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    (void)surface;

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(matrixMode0);
    glBindBuffer(GL_ARRAY_BUFFER, vBuffer);
    glVertexPointer(vSize, vType, vStride, vPointer);
    glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer0);
    (vertexArray ? glEnableClientState : glDisableClientState)(GL_VERTEX_ARRAY);
    (texCoordArray ? glEnableClientState : glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
    (colorArray ? glEnableClientState : glDisableClientState)(GL_COLOR_ARRAY);
    glColor4f(colour0[0], colour0[1], colour0[2], colour0[3]);
    glClearColor(clear0[0], clear0[1], clear0[2], clear0[3]);
    glColorMask(colourMask0[0], colourMask0[1], colourMask0[2], colourMask0[3]);
    glStencilMask(writeMask0);
    glStencilOp(fail0, zfail0, zpass0);
    glStencilFunc(func0, ref0, valueMask0);
    for (const Saved& c : caps)
        (c.on ? glEnable : glDisable)(c.cap);
}

// Paints through the stencil test and checks, pixel by pixel over rect,
// that the test passed exactly where passesAt(x, y) says. Failures name
// the pixels with the colour expected (`colour` where the test should
// pass, black where not) and the colour observed.
template <typename PassesAt>
::testing::AssertionResult probeStencil(const hostgl::Surface& surface, Rect rect, GLenum func,
                                        GLint ref, GLuint mask, PassesAt passesAt,
                                        uint32_t colour = kGreen)
{
    paintThroughStencil(surface, func, ref, mask, colour, kBlack);
    const Image image(surface);
    ::testing::AssertionResult result =
            probeEach(image, rect, [&](int x, int y) { return passesAt(x, y) ? colour : kBlack; });
    if (!result)
        result << "\n  (stencil test func 0x" << std::hex << func << std::dec << ", ref " << ref
               << ", mask " << mask << ")";
    return result;
}

} // namespace slyrtest

#endif // SLYRTEST_PROBES_H
