#include <slyrtest/GlCalls.h>

#include <GLES/gl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<uint64_t> gGen{0}, gDel{0}, gBind{0}, gData{0}, gTexUpload{0};

template <typename F>
F next(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr) {
        std::fprintf(stderr, "slyr_glcalls: %s not found after the executable\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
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

} // namespace slyrtest

extern "C" {

GL_API void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers)
{
    static const auto real = next<void (*)(GLsizei, GLuint*)>("glGenBuffers");
    ++gGen;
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
