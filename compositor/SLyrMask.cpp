#include "SLyrMask.h"

#include <stddef.h>
#include <new>

#include "SLyrLog.h"

namespace android {

namespace {

// Vertices are 16-bit: a larger dimension would wrap around (65536 becomes
// a zero-length line) and a huge one would size the upload past memory.
// No GL surface is that large, so the lines simply stop at the limit.
const int32_t kMaxCoord = 32767;

int32_t clampCoord(int32_t v)
{
    if (v < 0)
        return 0;
    return v > kMaxCoord ? kMaxCoord : v;
}

} // namespace

SLyrMask::SLyrMask()
    : mCoordsBuffer(0)
    , mCoordsCount(0)
    , mCoordsRowType(true)
    , mCoordsHeight(0)
    , mCoordsWidth(0)
    , mCoordsFailing(false)
    , mStencilBits(-1)
    , mLastStickyState(false)
    , mLastInterleaveState(false)
    , mStickyStateLost(false)
    , mInterleaveStateLost(false)
{
}

SLyrMask::~SLyrMask()
{
    if (mCoordsBuffer != 0)
        glDeleteBuffers(1, &mCoordsBuffer);
}

bool SLyrMask::setupCoords(int32_t height, int32_t width, bool rowType)
{
    if (rowType == mCoordsRowType && height == mCoordsHeight && width == mCoordsWidth)
        return true;

    const int32_t h = clampCoord(height);
    const int32_t w = clampCoord(width);
    const int32_t lines = (rowType ? h : w) / 2;

    // Only kept for the upload.
    GLshort* coords = new (std::nothrow) GLshort[lines * 4];
    if (coords == NULL) {
        // The old buffer and triple still describe each other.
        buildFailed("no memory", height, width);
        return false;
    }
    GLshort* v = coords;
    for (int32_t k = 0; k < lines; ++k) {
        const GLshort c = static_cast<GLshort>(2 * k);
        if (rowType) {
            *v++ = 0;
            *v++ = c;
            *v++ = static_cast<GLshort>(w);
            *v++ = c;
        } else {
            *v++ = c;
            *v++ = 0;
            *v++ = c;
            *v++ = static_cast<GLshort>(h);
        }
    }

    if (mCoordsBuffer != 0)
        glDeleteBuffers(1, &mCoordsBuffer);
    mCoordsBuffer = 0;
    const GLint bytes = 4 * 2 * lines;
    GLuint buffer = 0;
    GLint stored = -1;
    glGenBuffers(1, &buffer);
    if (buffer != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, bytes, coords, GL_STATIC_DRAW);
        // GL errors are not queried; the buffer's own size tells whether
        // the lines are in (a driver out of memory stores nothing).
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &stored);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    delete[] coords;

    if (stored != bytes) {
        if (buffer != 0)
            glDeleteBuffers(1, &buffer);
        // No buffer: the triple of a fresh mask, which goes with none.
        mCoordsRowType = true;
        mCoordsHeight = 0;
        mCoordsWidth = 0;
        mCoordsCount = 0;
        buildFailed(buffer == 0 ? "no GL buffer" : "GL buffer did not take the lines", height,
                    width);
        return false;
    }
    mCoordsBuffer = buffer;
    mCoordsRowType = rowType;
    mCoordsHeight = height;
    mCoordsWidth = width;
    mCoordsCount = 2 * lines;
    mCoordsFailing = false;
    return true;
}

void SLyrMask::buildFailed(const char* why, int32_t height, int32_t width)
{
    // Once until a build succeeds: it is tried again on every interleaved
    // frame.
    if (!mCoordsFailing)
        SLYR_LOGE("setupCoords: %s for the mask of %d x %d; drawn single view until built", why,
                  int(width), int(height));
    mCoordsFailing = true;
}

SLyrMask::Geometry SLyrMask::geometry() const
{
    Geometry g;
    g.buffer = mCoordsBuffer;
    g.count = mCoordsCount;
    g.rowType = mCoordsRowType;
    g.height = mCoordsHeight;
    g.width = mCoordsWidth;
    return g;
}

bool SLyrMask::hasStencil()
{
    if (mStencilBits < 0) {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        mStencilBits = bits;
        if (bits < 1)
            SLYR_LOGE("no stencil buffer on the display: stereo layers are drawn single view");
    }
    return mStencilBits > 0;
}

void SLyrMask::drawStencil()
{
    // One GL context serves every display on the platform: a scissor box
    // that another display set may still be in it.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    // The write mask applies to the clear too, and the previous pass left
    // it at 0: set it first or the old pattern would survive a change of
    // row type or display size.
    glStencilMask(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Every fragment fails and so writes the reference 1.
    glStencilFunc(GL_NEVER, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glBindBuffer(GL_ARRAY_BUFFER, mCoordsBuffer);
    glVertexPointer(2, GL_SHORT, 0, 0);
    // At integer coordinates the lines run along pixel edges, where each
    // GPU picks its own side: moved half a pixel across, they run through
    // the centres of the rows (columns) they name. Their ends are where
    // rasterizers differ most (a line's last pixel is left out; one that
    // starts or ends inside a pixel may or may not take it), so each line
    // is also stretched to begin and end half a pixel beyond the display,
    // and columns are drawn downwards: clipped at the display's edges, a
    // line then leaves through the bottom or right edge, where a
    // rasterizer that walks from the first pixel and drops the last still
    // has the edge pixel inside.
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const int32_t length = clampCoord(mCoordsRowType ? mCoordsWidth : mCoordsHeight);
    const GLfloat stretch = length > 0 ? GLfloat(length + 1) / GLfloat(length) : 1.0f;
    if (mCoordsRowType) {
        glTranslatef(-0.5f, 0.5f, 0.0f);
        glScalef(stretch, 1.0f, 1.0f);
    } else {
        glTranslatef(0.5f, GLfloat(length) + 0.5f, 0.0f);
        glScalef(1.0f, -stretch, 1.0f);
    }
    glDrawArrays(GL_LINES, 0, mCoordsCount);
    glPopMatrix();
    glMatrixMode(GLenum(matrixMode));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0);
    glDisable(GL_STENCIL_TEST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void SLyrMask::configStencilOp(bool onLines)
{
    glStencilFunc(GL_EQUAL, onLines ? 1 : 0, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

} // namespace android
