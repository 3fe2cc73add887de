/*
 * Shifts line draws by moving the projection matrix around the real draw call. ScopedLineOffset
 * stores the offset in process-wide atomics, which drawOffset() reads at each line draw. They hold
 * one offset, not a stack, so scopes must not overlap: the end of one switches the shift off for
 * the other too.
 */
#include <slyrtest/LineOffset.h>

#include <GLES/gl.h>

#include "NextSymbol.h"

#include <atomic>

namespace {

std::atomic<bool> gOn{false};
std::atomic<float> gDx{0}, gDy{0};

template <typename F>
F next(const char* name)
{
    return slyrtest::nextSymbol<F>("slyr_lineoffset", name);
}

bool isLine(GLenum mode)
{
    return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP;
}

// Runs draw() with the projection moved by the offset, then puts the
// projection and the matrix mode back as they were.
template <typename Draw>
void drawOffset(GLenum mode, Draw draw)
{
    if (!gOn.load() || !isLine(mode)) {
        draw();
        return;
    }
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Multiplied in on the right, so the shift applies to eye coordinates before the projection
    // scales them.
    glTranslatef(gDx.load(), gDy.load(), 0.0f);
    draw();
    // Popped while the mode is still GL_PROJECTION, or another stack would lose its top.
    glPopMatrix();
    glMatrixMode(GLenum(matrixMode));
}

} // namespace

namespace slyrtest {

ScopedLineOffset::ScopedLineOffset(float dx, float dy)
{
    gDx.store(dx);
    gDy.store(dy);
    // Switched on last, so a draw that sees the flag set here also sees this offset.
    gOn.store(true);
}

ScopedLineOffset::~ScopedLineOffset()
{
    gOn.store(false);
}

} // namespace slyrtest

extern "C" {

GL_API void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static const auto real = next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    drawOffset(mode, [&] { real(mode, first, count); });
}

GL_API void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static const auto real = next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    drawOffset(mode, [&] { real(mode, count, type, indices); });
}

} // extern "C"
