/*
 * Pairs a pbuffer with a context of the same EGL configuration, binds them for drawing and copies
 * pixels back. Both makeCurrent forms leave their binding in place for the caller, while reads
 * borrow the surface's own context through ScopedCurrent and then put the caller's binding back.
 * The colour buffer belongs to the pbuffer, not to a context, so what was drawn with a Context can
 * be read through the surface's own. A bad argument, or EGL failing to create or bind, aborts the
 * process.
 */
#include <hostgl/Surface.h>

#include <hostgl/Context.h>

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>

#include "Egl.h"

namespace hostgl {

using egl::display;
using egl::fail;

// Binds a surface for the lifetime of the object and puts the thread's
// previous binding back afterwards.
class Surface::ScopedCurrent {
public:
    explicit ScopedCurrent(const Surface& surface)
        : mDisplay(eglGetCurrentDisplay())
        , mDraw(eglGetCurrentSurface(EGL_DRAW))
        , mRead(eglGetCurrentSurface(EGL_READ))
        , mContext(eglGetCurrentContext())
        , mSwitched(mContext != surface.mContext)
    {
        // Comparing contexts is enough, as the surface's own context is only bound together with
        // mSurface. Switching away from another ES context flushes its commands, so a read that
        // follows sees that drawing.
        if (mSwitched &&
            !eglMakeCurrent(display(), surface.mSurface, surface.mSurface, surface.mContext))
            fail("eglMakeCurrent (is the surface current on another thread?)");
    }
    ~ScopedCurrent()
    {
        if (!mSwitched)
            return;
        // With nothing bound before, mDisplay is EGL_NO_DISPLAY, which eglMakeCurrent does not
        // accept, so the shared display serves to unbind.
        if (mContext == EGL_NO_CONTEXT)
            eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        else
            eglMakeCurrent(mDisplay, mDraw, mRead, mContext);
    }
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

private:
    EGLDisplay mDisplay;
    EGLSurface mDraw;
    EGLSurface mRead;
    EGLContext mContext;
    // Declared after mContext because its initialiser reads it, and members are initialised in
    // declaration order.
    bool mSwitched;
};

Surface::Surface(int width, int height, int stencilBits)
    : mWidth(width)
    , mHeight(height)
    , mStencilBits(stencilBits)
    , mSurface(EGL_NO_SURFACE)
    , mContext(EGL_NO_CONTEXT)
{
    if (stencilBits != 0 && stencilBits != 8) {
        std::fprintf(stderr, "hostgl: %d stencil bits: 8 or 0 only\n", stencilBits);
        std::abort();
    }
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "hostgl: surface size %dx%d is not positive\n", width, height);
        std::abort();
    }
    EGLConfig config = nullptr;
    EGLContext shareRoot = EGL_NO_CONTEXT;
    EGLDisplay dpy = egl::acquireDisplay(stencilBits, &config, &shareRoot);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    mSurface = eglCreatePbufferSurface(dpy, config, size);
    if (mSurface == EGL_NO_SURFACE)
        fail("eglCreatePbufferSurface");
    mContext = egl::createContext(dpy, config, shareRoot);
}

Surface::~Surface()
{
    EGLDisplay dpy = display();
    // The second test catches the surface being bound with a Context, which is unbound here but
    // not destroyed.
    if (eglGetCurrentContext() == mContext || eglGetCurrentSurface(EGL_DRAW) == mSurface)
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Still current on another thread: EGL frees both once it is released there.
    eglDestroyContext(dpy, mContext);
    eglDestroySurface(dpy, mSurface);
}

int Surface::width() const
{
    return mWidth;
}

int Surface::height() const
{
    return mHeight;
}

int Surface::stencilBits() const
{
    return mStencilBits;
}

void Surface::makeCurrent()
{
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        fail("eglBindAPI(EGL_OPENGL_ES_API)");
    if (!eglMakeCurrent(display(), mSurface, mSurface, mContext))
        fail("eglMakeCurrent (is the surface current on another thread?)");

    glScissor(0, 0, mWidth, mHeight);
    glDisable(GL_DITHER);
    setViewportAndProjection();
    // Relies on setViewportAndProjection leaving GL_MODELVIEW selected; called before it, this
    // could reset another matrix.
    glLoadIdentity();
}

void Surface::makeCurrent(Context& context)
{
    if (context.mStencilBits != mStencilBits) {
        std::fprintf(stderr, "hostgl: a context for %d stencil bits on a surface of %d\n",
                     context.mStencilBits, mStencilBits);
        std::abort();
    }
    // Both must match: a Context moving from a 100x50 surface to a 200x100 one still carries the
    // first one's viewport and projection.
    if (eglGetCurrentContext() == context.mContext && eglGetCurrentSurface(EGL_DRAW) == mSurface)
        return;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        fail("eglBindAPI(EGL_OPENGL_ES_API)");
    if (!eglMakeCurrent(display(), mSurface, mSurface, context.mContext))
        fail("eglMakeCurrent (is the surface or the context current on another thread?)");
    setViewportAndProjection();
}

void Surface::setViewportAndProjection()
{
    glViewport(0, 0, mWidth, mHeight);
    glMatrixMode(GL_PROJECTION);
    // glOrthof multiplies the current matrix, so without this reset repeated calls would compound
    // their projections.
    glLoadIdentity();
    // The platform's own (DisplayDevice::setViewportAndProjection), planes
    // included: z = 0 lies on the near plane, which clipping keeps. Integer
    // coordinates fall on pixel edges, so what is drawn there must not
    // depend on the side a rasterizer picks.
    glOrthof(0.0f, GLfloat(mWidth), 0.0f, GLfloat(mHeight), 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
}

void Surface::releaseCurrent()
{
    if (eglGetCurrentContext() == mContext || eglGetCurrentSurface(EGL_DRAW) == mSurface)
        eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<uint32_t> Surface::readPixels() const
{
    ScopedCurrent current(*this);
    // The cast makes the product size_t rather than int. Pixel (x, y) lands at y * mWidth + x: (1,
    // 2) at width 4 is element 9.
    std::vector<uint32_t> pixels(static_cast<size_t>(mWidth) * mHeight);
    // Four-byte pixels need no row padding at 4. An alignment of 8 left in the context would pad
    // rows of 3 pixels from 12 to 16 bytes and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t Surface::pixel(int x, int y) const
{
    // glReadPixels raises no error outside the buffer and leaves such values undefined, so the
    // range is checked first.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        std::fprintf(stderr, "hostgl: pixel (%d, %d) outside %dx%d\n", x, y, mWidth, mHeight);
        std::abort();
    }
    ScopedCurrent current(*this);
    uint32_t value = 0;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &value);
    return value;
}

} // namespace hostgl
