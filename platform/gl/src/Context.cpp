/*
 * Builds an ES 1.1 context in the process's shared object space for one stencil depth, and unbinds
 * it from the calling thread before destroying it.
 */
#include <hostgl/Context.h>

#include <EGL/egl.h>

#include <cstdio>
#include <cstdlib>

#include "Egl.h"

namespace hostgl {

Context::Context(int stencilBits)
    : mStencilBits(stencilBits)
    , mContext(EGL_NO_CONTEXT)
{
    // acquireDisplay gives its 8-bit configuration for any value but 0, so without this check 4,
    // say, would pass unnoticed.
    if (stencilBits != 0 && stencilBits != 8) {
        std::fprintf(stderr, "hostgl: %d stencil bits: 8 or 0 only\n", stencilBits);
        std::abort();
    }
    EGLConfig config = nullptr;
    EGLContext shareRoot = EGL_NO_CONTEXT;
    EGLDisplay dpy = egl::acquireDisplay(stencilBits, &config, &shareRoot);
    mContext = egl::createContext(dpy, config, shareRoot);
}

Context::~Context()
{
    EGLDisplay dpy = egl::display();
    if (eglGetCurrentContext() == mContext)
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Still current on another thread: EGL frees it once it is released there.
    eglDestroyContext(dpy, mContext);
}

} // namespace hostgl
