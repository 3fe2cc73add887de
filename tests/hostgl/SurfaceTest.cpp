#include <hostgl/Context.h>
#include <hostgl/Surface.h>
#include <slyrtest/Probes.h>

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace slyrtest;

namespace {

struct Size {
    int w, h;
};

void clearTo(uint32_t c)
{
    glClearColor((c & 0xff) / 255.0f, (c >> 8 & 0xff) / 255.0f, (c >> 16 & 0xff) / 255.0f,
                 (c >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void drawShorts(GLenum mode, const std::vector<GLshort>& xy, uint32_t c)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4ub(c & 0xff, c >> 8 & 0xff, c >> 16 & 0xff, c >> 24);
    glVertexPointer(2, GL_SHORT, 0, xy.data());
    glDrawArrays(mode, 0, GLsizei(xy.size() / 2));
}

// The platform's projection (DisplayDevice::setViewportAndProjection):
// glOrthof(0, w, 0, h, 0, 1), no offset. Anything drawn at integer
// coordinates therefore lies on pixel edges, as on the phone.
TEST(SurfaceTest, ProjectionIsThePlatformsOrtho)
{
    for (const Size s : {Size{480, 800}, Size{801, 799}, Size{2, 3}}) {
        hostgl::Surface surface(s.w, s.h);
        surface.makeCurrent();
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        const GLfloat expected[16] = {2.0f / s.w, 0, 0,  0, 0,  2.0f / s.h, 0,  0,
                                      0,          0, -2, 0, -1, -1,         -1, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(expected[i], m[i]) << s.w << "x" << s.h << ", element " << i;
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(GL_MODELVIEW, mode);
        surface.releaseCurrent();
    }
}

// Layers are drawn as quads with integer corners, at z = 0 (on the near
// plane, which clipping keeps): each covers exactly its pixels, since
// their edges stay clear of pixel centres.
TEST(SurfaceTest, IntegerRectanglesCoverExactlyTheirPixels)
{
    hostgl::Surface surface(64, 48);
    surface.makeCurrent();
    const Rect cases[] = {
            {0, 0, 1, 1},                    // bottom-left pixel: origin at the bottom
            {63, 47, 1, 1},                  // top-right pixel
            {0, 0, 64, 48},                  // the whole surface
            {3, 5, 7, 4},   {10, 20, 1, 28}, // touching the top edge
    };
    for (const Rect& r : cases) {
        clearTo(kBlack);
        drawShorts(GL_TRIANGLE_FAN,
                   {GLshort(r.x), GLshort(r.y), GLshort(r.x + r.w), GLshort(r.y),
                    GLshort(r.x + r.w), GLshort(r.y + r.h), GLshort(r.x), GLshort(r.y + r.h)},
                   kRed);
        EXPECT_TRUE(probeEach(Image(surface), Rect{0, 0, 64, 48},
                              [&](int x, int y) {
                                  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h
                                                 ? kRed
                                                 : kBlack;
                              }))
                << "rectangle (" << r.x << ", " << r.y << ") " << r.w << "x" << r.h;
    }
}

// Layers are drawn as textured quads; with nearest filtering each texel
// must reach its own pixel, 1:1 and stretched twice in x.
TEST(SurfaceTest, NearestTexturedQuadsSampleTheirOwnTexel)
{
    const int w = 64, h = 32;
    hostgl::Surface surface(w, h);
    surface.makeCurrent();
    std::vector<uint32_t> texels(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels[y * w + x] = rgba(x * 4, y * 8, 128);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const GLfloat quad[] = {0, 0, w, 0, w, h, 0, h};
    glVertexPointer(2, GL_FLOAT, 0, quad);

    const struct {
        const char* name;
        GLfloat uRight; // texture u at the right edge
        int scale;      // display pixels per texel in x
    } cases[] = {{"1:1", 1.0f, 1}, {"left half stretched", 0.5f, 2}};
    for (const auto& c : cases) {
        clearTo(kBlack);
        const GLfloat uv[] = {0, 0, c.uRight, 0, c.uRight, 1, 0, 1};
        glTexCoordPointer(2, GL_FLOAT, 0, uv);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        EXPECT_TRUE(probeEach(Image(surface), Rect{0, 0, w, h}, [&](int x, int y) {
            return texels[y * w + x / c.scale];
        })) << c.name;
    }
    glDeleteTextures(1, &texture);
}

TEST(SurfaceTest, SurfacesShareTheProcessButNotTheirPixels)
{
    hostgl::Surface a(16, 8);
    hostgl::Surface b(8, 16);
    a.makeCurrent();
    clearTo(kRed);
    b.makeCurrent();
    clearTo(kBlue);
    // Reading a while b is current must not leave a current.
    EXPECT_TRUE(probeRect(Image(a), Rect{0, 0, 16, 8}, kRed));
    clearTo(kGreen);
    EXPECT_TRUE(probeRect(Image(b), Rect{0, 0, 8, 16}, kGreen));
    EXPECT_TRUE(probeRect(Image(a), Rect{0, 0, 16, 8}, kRed));
    EXPECT_EQ(kGreen, b.pixel(7, 15));
}

TEST(SurfaceTest, ReadsWithoutAnyContextCurrent)
{
    hostgl::Surface surface(4, 4);
    surface.makeCurrent();
    clearTo(kBlue);
    surface.releaseCurrent();
    EXPECT_EQ(kBlue, surface.pixel(3, 0));
    EXPECT_TRUE(probeRect(Image(surface), Rect{0, 0, 4, 4}, kBlue));
}

TEST(SurfaceTest, SurvivesTheLastSurfaceGoingAndComingBack)
{
    for (int i = 0; i < 2; ++i) {
        hostgl::Surface surface(4, 4);
        surface.makeCurrent();
        clearTo(kGreen);
        EXPECT_EQ(kGreen, surface.pixel(0, 0)) << "round " << i;
    }
}

// The vendor's EGL configuration (8 stencil bits) and the platform's stock
// one (none), side by side in one process.
TEST(SurfaceTest, StencilBitsAsTheConfigurationAsks)
{
    for (int bits : {8, 0, 8}) {
        hostgl::Surface surface(4, 4, bits);
        surface.makeCurrent();
        GLint got = -1;
        glGetIntegerv(GL_STENCIL_BITS, &got);
        EXPECT_EQ(bits, got);
        surface.releaseCurrent();
    }
}

// What lets the host draw layers as the platform does, from an external
// texture bound to an EGLImage; without it layers fall back to 2D textures.
TEST(SurfaceTest, ExternalTexturesAreAvailable)
{
    hostgl::Surface surface(4, 4);
    surface.makeCurrent();
    const std::string gl = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const std::string egl = eglQueryString(eglGetCurrentDisplay(), EGL_EXTENSIONS);
    EXPECT_NE(std::string::npos, (gl + " ").find("GL_OES_EGL_image_external "));
    EXPECT_NE(std::string::npos, (egl + " ").find("EGL_KHR_gl_texture_2D_image "));
    surface.releaseCurrent();
}

TEST(SurfaceDeathTest, RefusesAnEmptySize)
{
    EXPECT_DEATH(hostgl::Surface(0, 10), "size 0x10 is not positive");
}

// The compositor's one context made current on one surface, then on
// another: each gets its own viewport and projection, everything else is
// the context's and carries over; each surface reads back its own picture.
TEST(SurfaceTest, OneContextDrawsOnSurfaceAfterSurface)
{
    hostgl::Surface a(16, 8), b(8, 16);
    hostgl::Context context;
    a.makeCurrent(context);
    glScissor(1, 2, 3, 4);
    clearTo(kRed);
    b.makeCurrent(context);
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ((std::vector<GLint>{0, 0, 8, 16}), std::vector<GLint>(viewport, viewport + 4));
    EXPECT_EQ((std::vector<GLint>{1, 2, 3, 4}), std::vector<GLint>(scissor, scissor + 4));
    clearTo(kGreen);
    b.releaseCurrent();
    EXPECT_TRUE(probeRect(Image(a), Rect{0, 0, 16, 8}, kRed));
    EXPECT_TRUE(probeRect(Image(b), Rect{0, 0, 8, 16}, kGreen));
}

TEST(SurfaceDeathTest, RefusesAContextOfOtherStencilBits)
{
    EXPECT_DEATH(
            {
                hostgl::Surface stock(4, 4, 0);
                hostgl::Context context(8);
                stock.makeCurrent(context);
            },
            "a context for 8 stencil bits on a surface of 0");
}

} // namespace

namespace {

// The compositor keeps one vertex buffer for all displays, so a buffer made
// while one display is current must draw on another.
TEST(SurfaceSharing, ABufferMadeOnOneDisplayDrawsOnAnother)
{
    hostgl::Surface first(8, 8), second(8, 8);
    first.makeCurrent();
    const GLshort quad[] = {0, 0, 8, 0, 0, 8, 8, 8};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    first.releaseCurrent();

    second.makeCurrent();
    ASSERT_TRUE(glIsBuffer(buffer));
    clearTo(kBlack);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4ub(0, 255, 0, 255);
    glVertexPointer(2, GL_SHORT, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_TRUE(probeRect(Image(second), {0, 0, 8, 8}, kGreen));
    glDeleteBuffers(1, &buffer);
    second.releaseCurrent();
}

} // namespace
