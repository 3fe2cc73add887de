#ifndef HOSTGL_EGL_H
#define HOSTGL_EGL_H

// The process's one EGLDisplay, shared by every surface and context of
// hostgl (private to the library).

#include <EGL/egl.h>

namespace hostgl {
namespace egl {

[[noreturn]] void fail(const char* what);

// Initialises the display on first use; gives the configuration with
// stencilBits (8 or 0) and the context whose objects every context shares.
EGLDisplay acquireDisplay(int stencilBits, EGLConfig* config, EGLContext* shareRoot);
EGLDisplay display();

// An OpenGL ES 1.1 context of config in the shared object space.
EGLContext createContext(EGLDisplay dpy, EGLConfig config, EGLContext shareRoot);

} // namespace egl
} // namespace hostgl

#endif // HOSTGL_EGL_H
