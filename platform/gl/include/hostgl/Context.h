#ifndef HOSTGL_CONTEXT_H
#define HOSTGL_CONTEXT_H

// An OpenGL ES 1.1 context that is made current on one surface after
// another (Surface::makeCurrent(Context&)): the platform composes all its
// displays with one context, so the GL state one display's composition
// leaves is what the next display's composition finds. It shares the
// process's object space with every surface's own context.

namespace hostgl {

class Context {
public:
    // For surfaces of stencilBits (8 or 0); aborts with a message when EGL
    // cannot make it.
    explicit Context(int stencilBits = 8);
    // Released first if it is current on the calling thread.
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    int stencilBits() const { return mStencilBits; }

private:
    friend class Surface;

    int mStencilBits;
    void* mContext; // EGLContext
};

} // namespace hostgl

#endif // HOSTGL_CONTEXT_H
