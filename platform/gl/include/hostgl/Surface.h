#ifndef HOSTGL_SURFACE_H
#define HOSTGL_SURFACE_H

// A display's GL surface on the host: a Mesa EGL surfaceless pbuffer with
// RGBA8 colour and an 8-bit stencil buffer, and an OpenGL ES 1.1 context.

#include <cstdint>
#include <vector>

namespace hostgl {

class Surface {
public:
    Surface(int width, int height);   // aborts with a message when EGL cannot
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const;
    int height() const;

    // Makes the context current on the calling thread and sets the
    // compositor's projection: one unit per pixel over (0,0)..(width,height),
    // origin at the bottom-left, viewport the whole surface.
    void makeCurrent();
    void releaseCurrent();

    // The colour buffer as 0xAABBGGRR words (glReadPixels RGBA bytes),
    // row 0 first, row 0 being GL's bottom row.
    std::vector<uint32_t> readPixels() const;
    uint32_t pixel(int x, int y) const;
};

} // namespace hostgl

#endif // HOSTGL_SURFACE_H
