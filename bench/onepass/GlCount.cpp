/*
 * Defines each listed GL entry point a second time, so that a caller's symbol resolves here first,
 * adds one to a process-wide total, and then goes on to the real function. The real address is
 * looked up at a wrapper's first call and kept in a function-local static, so later calls pay for
 * the addition and one indirect call. A reader takes the total before and after a stretch of work
 * and uses the difference, since the total is never reset.
 */
#include "GlCount.h"

#include <GLES/gl.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Counting versions of every GL function the compositor and the host's
// composition call, in front of the GL library's own (the executable's
// definitions come first for the libraries too); each forwards to the next
// definition. Functions reached through eglGetProcAddress are not counted.

namespace {

// Shared by all wrappers and all threads. The constant initializer sets it before any dynamic
// initialization, so a GL call from another file's static constructor is counted too.
std::atomic<uint64_t> gCalls{0};

// Runs before the forwarding in each wrapper, so a call counts once whatever its arguments, and
// even if GL rejects it: a glDrawArrays of 400 vertices adds 1, as glFinish does.
void counted()
{
    // Relaxed order is enough because no other data is published through the total; the atomic
    // addition alone keeps two threads' calls from being lost.
    gCalls.fetch_add(1, std::memory_order_relaxed);
}

// F cannot be deduced from the name, so the caller spells it out. It must match the real
// function's signature exactly, because dlsym returns an untyped address and nothing checks the
// cast.
template <typename F>
F next(const char* name)
{
    // RTLD_NEXT starts the search after the object holding this code. A default search could find
    // the wrapper itself, which would then call itself without end.
    void* f = dlsym(RTLD_NEXT, name);
    // Stopping here names the missing function; a null result kept in the wrapper's static would
    // crash at the call instead.
    if (f == nullptr) {
        std::fprintf(stderr, "onepass_bench: %s not found after the executable\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

} // namespace

// The definition and its forwarding; "return" of a void call is a void
// expression.
#define COUNTED(ret, name, params, args)                             \
    ret GL_APIENTRY name params                                      \
    {                                                                \
        counted();                                                   \
        static ret(*const real) params = next<ret(*) params>(#name); \
        return real args;                                            \
    }

// For example, readings of 1000 before and 1420 after 10 frames give 42 calls per frame.
uint64_t glCallCount()
{
    // A thread sees all its own earlier calls in this value, but calls running on other threads
    // may or may not be included yet.
    return gCalls.load(std::memory_order_relaxed);
}

extern "C" {

// clang-format off
COUNTED(void, glActiveTexture, (GLenum texture), (texture))
COUNTED(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
COUNTED(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
COUNTED(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
COUNTED(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage))
COUNTED(void, glClear, (GLbitfield mask), (mask))
COUNTED(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))
COUNTED(void, glClientActiveTexture, (GLenum texture), (texture))
COUNTED(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))
COUNTED(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha))
COUNTED(void, glDeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers))
COUNTED(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures))
COUNTED(void, glDisable, (GLenum cap), (cap))
COUNTED(void, glDisableClientState, (GLenum array), (array))
COUNTED(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
COUNTED(void, glEnable, (GLenum cap), (cap))
COUNTED(void, glEnableClientState, (GLenum array), (array))
COUNTED(void, glFinish, (), ())
COUNTED(void, glGenBuffers, (GLsizei n, GLuint *buffers), (n, buffers))
COUNTED(void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures))
COUNTED(void, glGetBufferParameteriv, (GLenum target, GLenum pname, GLint *params), (target, pname, params))
COUNTED(void, glGetFloatv, (GLenum pname, GLfloat *data), (pname, data))
COUNTED(void, glGetIntegerv, (GLenum pname, GLint *data), (pname, data))
COUNTED(void, glGetPointerv, (GLenum pname, void **params), (pname, params))
COUNTED(const GLubyte *, glGetString, (GLenum name), (name))
COUNTED(void, glGetTexEnviv, (GLenum target, GLenum pname, GLint *params), (target, pname, params))
COUNTED(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint *params), (target, pname, params))
COUNTED(GLboolean, glIsEnabled, (GLenum cap), (cap))
COUNTED(void, glLoadIdentity, (), ())
COUNTED(void, glLoadMatrixf, (const GLfloat *m), (m))
COUNTED(void, glMatrixMode, (GLenum mode), (mode))
COUNTED(void, glOrthof, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f), (l, r, b, t, n, f))
COUNTED(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
COUNTED(void, glPopMatrix, (), ())
COUNTED(void, glPushMatrix, (), ())
COUNTED(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels), (x, y, width, height, format, type, pixels))
COUNTED(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
COUNTED(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
COUNTED(void, glStencilMask, (GLuint mask), (mask))
COUNTED(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
COUNTED(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer))
COUNTED(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
COUNTED(void, glTexEnvx, (GLenum target, GLenum pname, GLfixed param), (target, pname, param))
COUNTED(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, border, format, type, pixels))
COUNTED(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
COUNTED(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels))
COUNTED(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer))
COUNTED(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
// clang-format on

} // extern "C"
