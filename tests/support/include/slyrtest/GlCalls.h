#ifndef SLYRTEST_GLCALLS_H
#define SLYRTEST_GLCALLS_H

// Counts the buffer-object calls and texture uploads that reach GL from
// anywhere in the process (product libraries and the platform included):
// linking the target slyr_glcalls puts counting versions of glGenBuffers,
// glDeleteBuffers, glBindBuffer, glBufferData, glTexImage2D and
// glTexSubImage2D in front of the GL library's own, which can also be made
// to fail.

#include <cstdint>

namespace slyrtest {

struct GlBufferCalls {
    uint64_t gen = 0;
    uint64_t del = 0;
    uint64_t bind = 0;
    uint64_t data = 0;
    // glTexImage2D and glTexSubImage2D; not part of total().
    uint64_t textureUploads = 0;

    uint64_t total() const { return gen + del + bind + data; }
};

GlBufferCalls glBufferCalls();

// Buffer calls that fail on purpose, as a driver out of memory fails them:
// the next `times` glGenBuffers give the name 0, the next `times`
// glBufferData store nothing (the buffer keeps the size it had). Counted
// as calls all the same.
void failGlGenBuffers(int times);
void failGlBufferData(int times);

// Calls made between construction and calls().
class GlCallScope {
public:
    GlCallScope()
        : mStart(glBufferCalls())
    {
    }
    GlBufferCalls calls() const
    {
        const GlBufferCalls now = glBufferCalls();
        GlBufferCalls d;
        d.gen = now.gen - mStart.gen;
        d.del = now.del - mStart.del;
        d.bind = now.bind - mStart.bind;
        d.data = now.data - mStart.data;
        d.textureUploads = now.textureUploads - mStart.textureUploads;
        return d;
    }

private:
    GlBufferCalls mStart;
};

} // namespace slyrtest

#endif // SLYRTEST_GLCALLS_H
