#include "DisplayDevice.h"

#include <hostgl/Surface.h>

#include "LayerBase.h"

namespace android {

DisplayDevice::DisplayDevice(int32_t id, uint32_t width, uint32_t height, uint32_t layerStack)
    : mId(id)
    , mWidth(int(width))
    , mHeight(int(height))
    , mLayerStack(layerStack)
    , mSurface(new hostgl::Surface(int(width), int(height)))
    , mPendingOrientation(Transform::ROT_0)
{
}

DisplayDevice::~DisplayDevice()
{
    // The context goes with the surface.
    delete mSurface;
}

status_t DisplayDevice::setOrientation(uint32_t orientation)
{
    switch (orientation) {
    case Transform::ROT_0:
    case Transform::ROT_90:
    case Transform::ROT_180:
    case Transform::ROT_270:
        break;
    default:
        return BAD_VALUE;
    }
    Mutex::Autolock _l(mPendingLock);
    mPendingOrientation = orientation;
    return NO_ERROR;
}

void DisplayDevice::toPanel(float out[2], float x, float y) const
{
    mTransform.transform(out, x, y);
}

Rect DisplayDevice::toPanel(const Rect& r) const
{
    // Sorting the corners would turn an empty rectangle (a crop that
    // misses its layer) into a visible one.
    if (r.isEmpty())
        return Rect();
    float a[2], b[2];
    toPanel(a, float(r.left), float(r.top));
    toPanel(b, float(r.right), float(r.bottom));
    return Rect(int32_t(a[0] < b[0] ? a[0] : b[0]), int32_t(a[1] < b[1] ? a[1] : b[1]),
                int32_t(a[0] < b[0] ? b[0] : a[0]), int32_t(a[1] < b[1] ? b[1] : a[1]));
}

void DisplayDevice::beginComposition()
{
    {
        Mutex::Autolock _l(mPendingLock);
        mTransform.set(mPendingOrientation, mWidth, mHeight);
    }
    mSurface->makeCurrent();
}

void DisplayDevice::endComposition()
{
    glFinish();
    mSurface->releaseCurrent();
}

void DisplayDevice::setHwcLayers(const std::vector<HwcRecord>& records)
{
    Mutex::Autolock _l(mPendingLock);
    mHwcLayers = records;
}

bool DisplayDevice::getHwcLayer(const sp<LayerBase>& layer,
                                HWComposer::HWCLayerInterface* out) const
{
    Mutex::Autolock _l(mPendingLock);
    for (size_t i = 0; i < mHwcLayers.size(); ++i) {
        if (mHwcLayers[i].layer == wp<LayerBase>(layer)) {
            *out = mHwcLayers[i].hwc;
            return true;
        }
    }
    return false;
}

std::vector<uint32_t> DisplayDevice::readPixels() const
{
    Mutex::Autolock _l(mSurfaceLock);
    return mSurface->readPixels();
}

uint32_t DisplayDevice::pixel(int x, int y) const
{
    Mutex::Autolock _l(mSurfaceLock);
    return mSurface->pixel(x, y);
}

} // namespace android
