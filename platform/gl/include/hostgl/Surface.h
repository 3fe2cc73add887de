#ifndef HOSTGL_SURFACE_H
#define HOSTGL_SURFACE_H

// A display's GL surface on the host: a Mesa EGL surfaceless pbuffer with
// RGBA8 colour and an 8-bit stencil buffer (the configuration a vendor's
// patch asks for) or none (the platform's stock configuration), and an
// OpenGL ES 1.1 context of its own. All surfaces of a process share one
// EGLDisplay, and all contexts one object space. The compositor draws its
// displays with one Context made current on each surface in turn; a
// surface's own context serves those who use it alone and reads it back.

#include <cstdint>
#include <vector>

namespace hostgl {

class Context;

class Surface {
public:
    // stencilBits 8 or 0; aborts with a message when EGL cannot.
    Surface(int width, int height, int stencilBits = 8);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const;
    int height() const;
    int stencilBits() const;

    // Makes the surface's own context current on the calling thread and
    // sets the compositor's projection: one unit per pixel over
    // (0,0)..(width,height), origin at the bottom-left, viewport the whole
    // surface.
    //
    // State it sets every time: viewport and scissor box = whole surface,
    // GL_PROJECTION = the platform's glOrthof(0, width, 0, height, 0, 1),
    // GL_MODELVIEW = identity and left as the matrix mode,
    // dithering off. Everything else keeps GL's defaults or what the last
    // user left; the vertex array client state is the compositor's.
    // A context can be current on one thread at a time: call releaseCurrent
    // on the old thread before using the surface on another.
    void makeCurrent();
    // Makes the surface current with context, as the platform's display
    // does (DisplayDevice::makeCurrent): when it was not current with it
    // already, sets the viewport and the projection above and leaves
    // GL_MODELVIEW the matrix mode; everything else is the context's, as
    // the last surface's user left it. The context must be for this
    // surface's stencil bits (aborts otherwise).
    void makeCurrent(Context& context);
    // Releases the calling thread's binding if it is to this surface or to
    // the surface's own context.
    void releaseCurrent();

    // The colour buffer as 0xAABBGGRR words (glReadPixels RGBA bytes),
    // row 0 first, row 0 being GL's bottom row. Works from any thread on
    // which the surface is current or can be made current; the calling
    // thread's previous binding is put back afterwards.
    std::vector<uint32_t> readPixels() const;
    uint32_t pixel(int x, int y) const;

private:
    class ScopedCurrent;

    void setViewportAndProjection();

    int mWidth;
    int mHeight;
    int mStencilBits;
    // EGLSurface and EGLContext; kept opaque so that users of this header
    // do not pull in the EGL headers.
    void* mSurface;
    void* mContext;
};

} // namespace hostgl

#endif // HOSTGL_SURFACE_H
