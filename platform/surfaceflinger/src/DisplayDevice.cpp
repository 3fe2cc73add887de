/*
 * Holds one display's surface and the state it is composed with. The setters store orientation,
 * viewport and layer stack as pending values under mPendingLock; takePendingState copies them at
 * the start of a frame into the fields that composition reads without that lock. The same lock
 * guards mHwcLayers, the layers last found visible. Drawing runs from makeCurrent to
 * endComposition with mSurfaceLock held by the flinger, and the pixel readers take that lock so as
 * not to read in between.
 */
#include "DisplayDevice.h"

#include <hostgl/Surface.h>

#include "LayerBase.h"

namespace android {

namespace {

// The display state's orientation code for transform flags.
int orientationCode(uint32_t flags)
{
    switch (flags) {
    case Transform::ROT_90:
        return 1;
    case Transform::ROT_180:
        return 2;
    case Transform::ROT_270:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Id 0 is the primary and every other id is external, so id 2 is external too. The pending values
// start equal to the current ones, so an untouched display reports no change.
DisplayDevice::DisplayDevice(int32_t id, const wp<IBinder>& displayToken, uint32_t width,
                             uint32_t height, uint32_t layerStack, int stencilBits)
    : mId(id)
    , mType(id == 0 ? DISPLAY_PRIMARY : DISPLAY_EXTERNAL)
    , mWidth(int(width))
    , mHeight(int(height))
    , mDisplayToken(displayToken)
    , mSurface(new hostgl::Surface(int(width), int(height), stencilBits))
    , mScreenAcquired(true)
    , mOrientation(0)
    , mViewport(int32_t(width), int32_t(height))
    , mLayerStack(layerStack)
    , mPendingOrientation(Transform::ROT_0)
    , mPendingViewportSet(false)
    , mPendingLayerStack(layerStack)
{
    mTransform.set(Transform::ROT_0, float(width), float(height));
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

void DisplayDevice::setViewport(const Rect& viewport)
{
    Mutex::Autolock _l(mPendingLock);
    mPendingViewport = viewport;
    mPendingViewportSet = true;
}

void DisplayDevice::setLayerStack(uint32_t stack)
{
    Mutex::Autolock _l(mPendingLock);
    mPendingLayerStack = stack;
}

// Called with the flinger's mStateLock held. After setOrientation(ROT_90) the next call returns
// true and leaves mOrientation at 1; the one after that returns false unless something else was
// set.
bool DisplayDevice::takePendingState()
{
    uint32_t orientation;
    // Stays the current viewport until setViewport has been called once.
    Rect viewport(mViewport);
    uint32_t layerStack;
    {
        Mutex::Autolock _l(mPendingLock);
        orientation = mPendingOrientation;
        if (mPendingViewportSet)
            viewport = mPendingViewport;
        layerStack = mPendingLayerStack;
    }
    const bool changed = orientation != mTransform.getOrientation() || viewport != mViewport ||
                         layerStack != mLayerStack;
    mTransform.set(orientation, float(mWidth), float(mHeight));
    mOrientation = orientationCode(orientation);
    mViewport = viewport;
    mLayerStack = layerStack;
    return changed;
}

// The flag is changed by a power message and read by composeFrame, both under the flinger's
// mComposeLock.
void DisplayDevice::releaseScreen() const
{
    mScreenAcquired = false;
}

void DisplayDevice::acquireScreen() const
{
    mScreenAcquired = true;
}

bool DisplayDevice::isScreenAcquired() const
{
    return mScreenAcquired;
}

bool DisplayDevice::canDraw() const
{
    return mScreenAcquired;
}

void DisplayDevice::makeCurrent(hostgl::Context& context) const
{
    mSurface->makeCurrent(context);
}

// Host: released between displays, so that a thread reading this display
// back never finds it bound elsewhere; the GL state stays in the context.
void DisplayDevice::endComposition() const
{
    // Waits until the drawing is done, so that a reader taking mSurfaceLock next finds the
    // finished picture.
    glFinish();
    mSurface->releaseCurrent();
}

// Copies the record out under the lock; out is left untouched when the layer has no record on this
// display.
bool DisplayDevice::getHwcLayer(const sp<LayerBase>& layer, HWComposer::RecordingLayer* out) const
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
