/*
 * Counts the buffer and texture upload calls a program makes, and lets a test make glGenBuffers or
 * glBufferData fail a set number of times. Each wrapper looks up the real function on its first
 * call, adds to its counter, and forwards unless a failure is owed. Nothing here resets a counter,
 * so the calls made by a piece of code are the difference between two readings.
 */
#include <slyrtest/GlCalls.h>

#include <GLES/gl.h>

#include "NextSymbol.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<uint64_t> gGen{0}, gDel{0}, gBind{0}, gData{0}, gTexUpload{0};
std::atomic<int> gFailGen{0}, gFailData{0};

// Takes one of the failures still owed, if any.
bool takeFailure(std::atomic<int>& owed)
{
    int n = owed.load();
    // A lost exchange reloads n, so two threads cannot take the same failure and the count stops
    // at zero. With 1 owed, the first caller lowers it to 0 and returns true, the next returns
    // false.
    while (n > 0 && !owed.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}

template <typename F>
F next(const char* name)
{
    return slyrtest::nextSymbol<F>("slyr_glcalls", name);
}

} // namespace

namespace slyrtest {

GlBufferCalls glBufferCalls()
{
    GlBufferCalls c;
    c.gen = gGen.load();
    c.del = gDel.load();
    c.bind = gBind.load();
    c.data = gData.load();
    c.textureUploads = gTexUpload.load();
    return c;
}

void failGlGenBuffers(int times)
{
    // Replaces what is still owed instead of adding to it; 0 cancels the rest.
    gFailGen.store(times);
}

void failGlBufferData(int times)
{
    gFailData.store(times);
}

} // namespace slyrtest

extern "C" {

GL_API void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers)
{
    static const auto real = next<void (*)(GLsizei, GLuint*)>("glGenBuffers");
    // Counts calls, not names: glGenBuffers(3, ids) adds one, and a call made to fail counts too.
    ++gGen;
    if (takeFailure(gFailGen)) {
        // Zero is never the name of a buffer object, so the caller can tell that it got none.
        for (GLsizei i = 0; i < n; ++i)
            buffers[i] = 0;
        return;
    }
    real(n, buffers);
}

GL_API void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers)
{
    static const auto real = next<void (*)(GLsizei, const GLuint*)>("glDeleteBuffers");
    ++gDel;
    real(n, buffers);
}

GL_API void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer)
{
    static const auto real = next<void (*)(GLenum, GLuint)>("glBindBuffer");
    ++gBind;
    real(target, buffer);
}

GL_API void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    static const auto real =
            next<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    ++gData;
    // GL never sees the call, so the bound buffer keeps the storage it had.
    if (takeFailure(gFailData))
        return;
    real(target, size, data, usage);
}

GL_API void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat,
                                     GLsizei width, GLsizei height, GLint border, GLenum format,
                                     GLenum type, const void* pixels)
{
    static const auto real = next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum,
                                           GLenum, const void*)>("glTexImage2D");
    ++gTexUpload;
    real(target, level, internalformat, width, height, border, format, type, pixels);
}

GL_API void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                        GLsizei width, GLsizei height, GLenum format, GLenum type,
                                        const void* pixels)
{
    static const auto real = next<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum,
                                           GLenum, const void*)>("glTexSubImage2D");
    ++gTexUpload;
    real(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

} // extern "C"
