#include "Egl.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace hostgl {
namespace egl {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "hostgl: %s failed (EGL error 0x%04x)\n", what, eglGetError());
    std::abort();
}

namespace {

// One EGLDisplay for the whole process, initialised with the first surface
// and kept until exit. Mesa leaks a little on every eglTerminate (and the
// unloaded driver hides where), so terminating with the last surface would
// make every GL test fail under LeakSanitizer.
struct SharedDisplay {
    std::mutex lock;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;      // 8 stencil bits
    EGLConfig stockConfig = nullptr; // none
    // Every context shares this one's objects: a buffer or texture made
    // with the compositor's context is valid in each surface's own (which
    // reads the surface back) and in a test's.
    EGLContext shareRoot = EGL_NO_CONTEXT;
};

SharedDisplay& shared()
{
    static SharedDisplay* s = new SharedDisplay; // never destroyed: surfaces may outlive statics
    return *s;
}

// The first configuration with RGBA8 and exactly stencilBits of stencil.
EGLConfig chooseConfig(EGLDisplay dpy, int stencilBits)
{
    const EGLint attribs[] = {
            EGL_SURFACE_TYPE,
            EGL_PBUFFER_BIT,
            EGL_RENDERABLE_TYPE,
            EGL_OPENGL_ES_BIT,
            EGL_RED_SIZE,
            8,
            EGL_GREEN_SIZE,
            8,
            EGL_BLUE_SIZE,
            8,
            EGL_ALPHA_SIZE,
            8,
            EGL_STENCIL_SIZE,
            stencilBits,
            EGL_NONE,
    };
    EGLint count = 0;
    if (!eglChooseConfig(dpy, attribs, nullptr, 0, &count) || count < 1)
        fail("eglChooseConfig(RGBA8, pbuffer, ES 1)");
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(dpy, attribs, configs.data(), count, &count))
        fail("eglChooseConfig(RGBA8, pbuffer, ES 1)");
    for (EGLint i = 0; i < count; ++i) {
        EGLint stencil = -1;
        if (eglGetConfigAttrib(dpy, configs[size_t(i)], EGL_STENCIL_SIZE, &stencil) &&
            stencil == stencilBits)
            return configs[size_t(i)];
    }
    std::fprintf(stderr, "hostgl: no RGBA8 configuration with %d stencil bits\n", stencilBits);
    std::abort();
}

} // namespace

EGLDisplay acquireDisplay(int stencilBits, EGLConfig* config, EGLContext* shareRoot)
{
    SharedDisplay& s = shared();
    std::lock_guard<std::mutex> l(s.lock);
    if (s.display == EGL_NO_DISPLAY) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            fail("eglGetProcAddress(eglGetPlatformDisplayEXT)");
        s.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (s.display == EGL_NO_DISPLAY)
            fail("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        if (!eglInitialize(s.display, nullptr, nullptr))
            fail("eglInitialize");
        s.config = chooseConfig(s.display, 8);
    }
    if (stencilBits == 0 && s.stockConfig == nullptr)
        s.stockConfig = chooseConfig(s.display, 0);
    if (s.shareRoot == EGL_NO_CONTEXT) {
        if (!eglBindAPI(EGL_OPENGL_ES_API))
            fail("eglBindAPI(EGL_OPENGL_ES_API)");
        const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        s.shareRoot = eglCreateContext(s.display, s.config, EGL_NO_CONTEXT, version);
        if (s.shareRoot == EGL_NO_CONTEXT)
            fail("eglCreateContext(ES 1, share root)");
    }
    *config = stencilBits == 0 ? s.stockConfig : s.config;
    *shareRoot = s.shareRoot;
    return s.display;
}

EGLDisplay display()
{
    return shared().display;
}

EGLContext createContext(EGLDisplay dpy, EGLConfig config, EGLContext shareRoot)
{
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        fail("eglBindAPI(EGL_OPENGL_ES_API)");
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(dpy, config, shareRoot, version);
    if (context == EGL_NO_CONTEXT)
        fail("eglCreateContext(ES 1)");
    return context;
}

} // namespace egl
} // namespace hostgl
