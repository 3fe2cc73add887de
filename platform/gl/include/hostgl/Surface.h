#ifndef HOSTGL_SURFACE_H
#define HOSTGL_SURFACE_H

// A display's GL surface on the host: a Mesa EGL surfaceless pbuffer with
// RGBA8 colour and an 8-bit stencil buffer (the configuration a vendor's
// patch asks for) or none (the platform's stock configuration), and an
// OpenGL ES 1.1 context. All surfaces of a process share one EGLDisplay and
// their contexts share one object space.

#include <cstdint>
#include <vector>

namespace hostgl {

class Surface {
public:
    // stencilBits 8 or 0; aborts with a message when EGL cannot.
    Surface(int width, int height, int stencilBits = 8);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const;
    int height() const;

    // Makes the context current on the calling thread and sets the
    // compositor's projection: one unit per pixel over (0,0)..(width,height),
    // origin at the bottom-left, viewport the whole surface.
    //
    // State it sets every time: viewport and scissor box = whole surface,
    // GL_PROJECTION = the platform's glOrthof(0, width, 0, height, 0, 1),
    // GL_MODELVIEW = identity and left as the matrix mode,
    // dithering off. Everything else keeps GL's defaults or what the last
    // user left; the vertex array client state is the compositor's.
    // A context can be current on one thread at a time: call releaseCurrent
    // on the old thread before using the surface on another.
    void makeCurrent();
    void releaseCurrent();

    // The colour buffer as 0xAABBGGRR words (glReadPixels RGBA bytes),
    // row 0 first, row 0 being GL's bottom row. Works from any thread on
    // which the surface is current or can be made current; the calling
    // thread's previous binding is put back afterwards.
    std::vector<uint32_t> readPixels() const;
    uint32_t pixel(int x, int y) const;

private:
    class ScopedCurrent;

    int mWidth;
    int mHeight;
    // EGLSurface and EGLContext; kept opaque so that users of this header
    // do not pull in the EGL headers.
    void* mSurface;
    void* mContext;
};

} // namespace hostgl

#endif // HOSTGL_SURFACE_H
