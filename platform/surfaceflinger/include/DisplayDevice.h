#ifndef ANDROID_DISPLAY_DEVICE_H
#define ANDROID_DISPLAY_DEVICE_H

#include <stdint.h>

#include <vector>

#include <GLES/gl.h>

#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include <ui/Rect.h>

#include "DisplayHardware/HWComposer.h"
#include "Transform.h"

namespace hostgl {
class Surface;
}

namespace android {

class LayerBase;

// One display: its GL surface (colour and stencil), its rotation and, after
// each composition, what the layers set on their composer interfaces.
class DisplayDevice : public RefBase {
public:
    DisplayDevice(int32_t id, uint32_t width, uint32_t height, uint32_t layerStack = 0);

    int32_t getDisplayId() const { return mId; }
    // The panel's native size, whatever the rotation: GL rows and columns
    // are the panel's own.
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    Rect getBounds() const { return Rect(mWidth, mHeight); }
    uint32_t getLayerStack() const { return mLayerStack; }

    // The rotation the current composition runs with; composition thread.
    const Transform& getTransform() const { return mTransform; }
    // Any thread: 0, 4, 3 or 7 (0, 90, 180, 270 degrees); the next
    // composition takes it over. BAD_VALUE for other codes.
    status_t setOrientation(uint32_t orientation);

    // Composition always turns layers by the rotation into the panel's
    // frame. A point or rectangle of the (rotated) display in the panel's
    // frame, for the current composition; composition thread.
    void toPanel(float out[2], float x, float y) const;
    Rect toPanel(const Rect& r) const;

    // Colour read back after composition, 0xAABBGGRR words, row 0 the GL
    // bottom row. Waits for a composition of this display in progress.
    std::vector<uint32_t> readPixels() const;
    uint32_t pixel(int x, int y) const;
    // The surface itself, for probes; read it only while nothing composes.
    const hostgl::Surface& getSurface() const { return *mSurface; }

    // The composer interface a layer filled in the last composition; false
    // when the layer was not composed on this display.
    bool getHwcLayer(const sp<LayerBase>& layer, HWComposer::HWCLayerInterface* out) const;

protected:
    virtual ~DisplayDevice();

private:
    friend class SurfaceFlinger;

    struct HwcRecord {
        wp<LayerBase> layer;
        HWComposer::HWCLayerInterface hwc;
    };

    // Composition thread, with mSurfaceLock held.
    void beginComposition();
    void endComposition();
    void setHwcLayers(const std::vector<HwcRecord>& records);

    DisplayDevice(const DisplayDevice&);
    DisplayDevice& operator=(const DisplayDevice&);

    const int32_t mId;
    const int mWidth;
    const int mHeight;
    const uint32_t mLayerStack;
    hostgl::Surface* const mSurface;

    // Held while the display is composed and while its pixels are read.
    mutable Mutex mSurfaceLock;
    Transform mTransform;

    mutable Mutex mPendingLock;
    uint32_t mPendingOrientation GUARDED_BY(mPendingLock);
    std::vector<HwcRecord> mHwcLayers GUARDED_BY(mPendingLock);
};

} // namespace android

#endif // ANDROID_DISPLAY_DEVICE_H
