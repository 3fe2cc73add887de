// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/DisplayDevice.h.
#ifndef ANDROID_DISPLAY_DEVICE_H
#define ANDROID_DISPLAY_DEVICE_H

#include <stdint.h>

#include <vector>

#include <GLES/gl.h>

#include <binder/IBinder.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include <hardware/hwcomposer_defs.h>
#include <ui/Rect.h>

#include "DisplayHardware/HWComposer.h"
#include "Transform.h"

namespace hostgl {
class Context;
class Surface;
} // namespace hostgl

namespace android {

class LayerBase;

// One display: its GL surface (colour, and stencil unless the stock EGL
// configuration is asked for), its rotation and its visible layers.
class DisplayDevice : public LightRefBase<DisplayDevice> {
public:
    enum DisplayType {
        DISPLAY_ID_INVALID = -1,
        DISPLAY_PRIMARY = HWC_DISPLAY_PRIMARY,
        DISPLAY_EXTERNAL = HWC_DISPLAY_EXTERNAL,
        NUM_DISPLAY_TYPES = HWC_NUM_DISPLAY_TYPES,
        DISPLAY_VIRTUAL = HWC_NUM_DISPLAY_TYPES
    };

    // Host: display 0 is the primary, the others external; stencilBits 8
    // (the patched EGL configuration) or 0 (the stock one). The screen is
    // on (acquired), as the display manager leaves a display it adds.
    DisplayDevice(int32_t id, const wp<IBinder>& displayToken, uint32_t width, uint32_t height,
                  uint32_t layerStack, int stencilBits);
    ~DisplayDevice();

    // The panel's native size, whatever the rotation: GL rows and columns
    // are the panel's own.
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    Rect getBounds() const { return Rect(mWidth, mHeight); }
    Rect bounds() const { return getBounds(); }
    // Composition thread.
    uint32_t getLayerStack() const { return mLayerStack; }
    int32_t getDisplayType() const { return mType; }
    int32_t getHwcDisplayId() const { return mType; }
    // What blank and unblank name the display by.
    const wp<IBinder>& getDisplayToken() const { return mDisplayToken; }

    // Composition thread: whether the screen is on, which the compositor
    // composes only then.
    void releaseScreen() const;
    void acquireScreen() const;
    bool isScreenAcquired() const;
    bool canDraw() const;

    // ---- composition thread (the platform's main thread) ----
    // The display state's orientation code: 0, 1, 2, 3 for 0, 90, 180 and
    // 270 degrees.
    int getOrientation() const { return mOrientation; }
    // The rotation into the panel's frame; getOrientation() of it gives the
    // flags 0, 4, 3 or 7.
    const Transform& getTransform() const { return mTransform; }
    // In screen space; the bounds unless setViewport said otherwise.
    const Rect& getViewport() const { return mViewport; }

    // ---- host: what the window manager and the tests do; any thread ----
    int32_t getDisplayId() const { return mId; }
    // Transform flags 0, 4, 3 or 7 (0, 90, 180, 270 degrees), taken over by
    // the next composition. BAD_VALUE for other values.
    status_t setOrientation(uint32_t orientation);
    // A viewport smaller than the bounds, as an external display letterboxes
    // a picture: the platform then scissors to it. Only the scissor is
    // played; the host does not scale the layer stack into it.
    void setViewport(const Rect& viewport);
    // The layer stack the display shows, as the display manager sets it
    // (setDisplayLayerStack), taken over by the next composition.
    void setLayerStack(uint32_t stack);

    // Colour read back after composition, 0xAABBGGRR words, row 0 the GL
    // bottom row. Waits for a composition of this display in progress.
    std::vector<uint32_t> readPixels() const;
    uint32_t pixel(int x, int y) const;
    // The surface itself, for probes; read it only while nothing composes.
    const hostgl::Surface& getSurface() const { return *mSurface; }

    // The work list entry of a layer as the last composition left it; false
    // when the layer was not in this display's list.
    bool getHwcLayer(const sp<LayerBase>& layer, HWComposer::RecordingLayer* out) const;

private:
    friend class SurfaceFlinger;

    struct HwcRecord {
        wp<LayerBase> layer;
        HWComposer::RecordingLayer hwc;
    };

    DisplayDevice(const DisplayDevice&);
    DisplayDevice& operator=(const DisplayDevice&);

    // Composition thread. True when the orientation, viewport or layer
    // stack changed.
    bool takePendingState();
    // The display's surface current with the compositor's context; after
    // the composition, released again.
    void makeCurrent(hostgl::Context& context) const;
    void endComposition() const;

    const int32_t mId;
    const int32_t mType;
    const int mWidth;
    const int mHeight;
    const wp<IBinder> mDisplayToken;
    hostgl::Surface* const mSurface;

    // Held while the display is composed and while its pixels are read.
    mutable Mutex mSurfaceLock;

    // Composition thread only.
    mutable int mScreenAcquired;
    int mOrientation;
    Transform mTransform;
    Rect mViewport;
    uint32_t mLayerStack;

    mutable Mutex mPendingLock;
    uint32_t mPendingOrientation GUARDED_BY(mPendingLock);
    Rect mPendingViewport GUARDED_BY(mPendingLock);
    bool mPendingViewportSet GUARDED_BY(mPendingLock);
    uint32_t mPendingLayerStack GUARDED_BY(mPendingLock);
    // The layers drawn on this display, bottom first, each with its work
    // list entry: rebuilt when visible regions are recomputed (which also
    // rebuilds the work list). Host: held weakly, where the platform's
    // drawing state keeps a removed layer until the next composition.
    std::vector<HwcRecord> mHwcLayers GUARDED_BY(mPendingLock);
};

} // namespace android

#endif // ANDROID_DISPLAY_DEVICE_H
