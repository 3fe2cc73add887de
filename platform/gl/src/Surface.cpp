#include <hostgl/Surface.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace hostgl {

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "hostgl: %s failed (EGL error 0x%04x)\n", what, eglGetError());
    std::abort();
}

// One EGLDisplay for the whole process, initialised with the first surface
// and kept until exit. Mesa leaks a little on every eglTerminate (and the
// unloaded driver hides where), so terminating with the last surface would
// make every GL test fail under LeakSanitizer.
struct SharedDisplay {
    std::mutex lock;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;      // 8 stencil bits
    EGLConfig stockConfig = nullptr; // none
    // Every display's context shares this one's objects, as the platform's
    // displays share one GL context: a buffer made while composing one
    // display is valid on the others.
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

} // namespace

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
        if (mSwitched &&
            !eglMakeCurrent(display(), surface.mSurface, surface.mSurface, surface.mContext))
            fail("eglMakeCurrent (is the surface current on another thread?)");
    }
    ~ScopedCurrent()
    {
        if (!mSwitched)
            return;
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
    bool mSwitched;
};

Surface::Surface(int width, int height, int stencilBits)
    : mWidth(width)
    , mHeight(height)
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
    EGLDisplay dpy = acquireDisplay(stencilBits, &config, &shareRoot);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    mSurface = eglCreatePbufferSurface(dpy, config, size);
    if (mSurface == EGL_NO_SURFACE)
        fail("eglCreatePbufferSurface");
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        fail("eglBindAPI(EGL_OPENGL_ES_API)");
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    mContext = eglCreateContext(dpy, config, shareRoot, version);
    if (mContext == EGL_NO_CONTEXT)
        fail("eglCreateContext(ES 1)");
}

Surface::~Surface()
{
    EGLDisplay dpy = display();
    if (eglGetCurrentContext() == mContext)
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

void Surface::makeCurrent()
{
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        fail("eglBindAPI(EGL_OPENGL_ES_API)");
    if (!eglMakeCurrent(display(), mSurface, mSurface, mContext))
        fail("eglMakeCurrent (is the surface current on another thread?)");

    glViewport(0, 0, mWidth, mHeight);
    glScissor(0, 0, mWidth, mHeight);
    glDisable(GL_DITHER);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The platform's own (DisplayDevice::setViewportAndProjection), planes
    // included: z = 0 lies on the near plane, which clipping keeps. Integer
    // coordinates fall on pixel edges, so what is drawn there must not
    // depend on the side a rasterizer picks.
    glOrthof(0.0f, GLfloat(mWidth), 0.0f, GLfloat(mHeight), 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Surface::releaseCurrent()
{
    if (eglGetCurrentContext() == mContext)
        eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<uint32_t> Surface::readPixels() const
{
    ScopedCurrent current(*this);
    std::vector<uint32_t> pixels(static_cast<size_t>(mWidth) * mHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t Surface::pixel(int x, int y) const
{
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
