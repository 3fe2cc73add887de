#ifndef ANDROID_SLYR_MASK_H
#define ANDROID_SLYR_MASK_H

#include <stdint.h>

#include <GLES/gl.h>

#include <binder/IBinder.h>
#include <utils/RefBase.h>
#include <utils/SortedVector.h>
#include <utils/TypeHelpers.h>

namespace android {

class LayerBase;

// The interleave pattern of the 3D panel: stencil bit 0 set on every second
// pixel row (or column) of the display, starting at 0. The one instance per
// compositor also carries the stereo-layer registry and the panel's last
// states, which the compositor guards with its stereo lock.
//
// The drawing side runs on the composition thread with the display's
// context current and relies on the compositor's one-unit-per-pixel
// projection, line width 1 and the vertex array being enabled.
class SLyrMask {
public:
    // A registry entry: surface binder -> layer, both weak, so that the
    // registry keeps nothing alive.
    typedef key_value_pair_t<wp<IBinder>, wp<LayerBase> > StereoEntry;
    typedef SortedVector<StereoEntry> StereoLayers;

    SLyrMask();
    ~SLyrMask();

    // Builds the line geometry for this display unless it is already built
    // for exactly this triple. False when it could not be built (no memory,
    // or a GL buffer that did not take the lines): nothing is to be drawn
    // through the mask then, and the next call tries again. The first
    // failure after a build is logged.
    bool setupCoords(int32_t height, int32_t width, bool rowType);

    // Writes the pattern into stencil bit 0 over the whole display; leaves
    // the stencil test and stencil writes off, colour writes on, the
    // scissor test as it found it (the platform scissors only an external
    // display whose viewport is smaller than it), no array buffer bound, and
    // the matrix mode and model-view matrix as it found them.
    void drawStencil();

    // Whether the display's EGL configuration has stencil bits: the
    // platform's stock one has none, and then nothing can be interleaved.
    // Asked of GL once (every display shares the compositor's one EGL
    // configuration); the first answer of none is logged.
    bool hasStencil();

    // Lets the next draw through on the lines (true) or between them; the
    // caller enables the stencil test.
    void configStencilOp(bool onLines);

    // What the line geometry is, for tests and tools; the composition
    // thread's, so read between compositions.
    struct Geometry {
        // Buffer name (0: none), vertices in it, and the triple it was
        // built for.
        GLuint buffer;
        int32_t count;
        bool rowType;
        int32_t height;
        int32_t width;
    };
    Geometry geometry() const;

private:
    // The registry and the last states sent to the panel belong to the
    // compositor, which guards them with its stereo lock and reaches them
    // only through its stereoState_l(). Everyone else sees a copy:
    // SLyrSurfaceFlinger::stereoSnapshot().
    friend class SLyrSurfaceFlinger;

    void buildFailed(const char* why, int32_t height, int32_t width);

    // Line geometry: x, y as GLshort per vertex, two vertices per line.
    GLuint mCoordsBuffer;
    int32_t mCoordsCount;
    // The triple the buffer was built for.
    bool mCoordsRowType;
    int32_t mCoordsHeight;
    int32_t mCoordsWidth;
    // The last build failed and said so.
    bool mCoordsFailing;
    // -1 until hasStencil() asked GL.
    GLint mStencilBits;

    StereoLayers mStereoLayers;
    bool mLastStickyState;
    bool mLastInterleaveState;
    // The panel may have lost that state with the screen: it is sent again,
    // whatever was sent before.
    bool mStickyStateLost;
    bool mInterleaveStateLost;

    SLyrMask(const SLyrMask&);
    SLyrMask& operator=(const SLyrMask&);
};

} // namespace android

#endif // ANDROID_SLYR_MASK_H
