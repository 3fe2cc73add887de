/*
 * Passes surface requests on to the compositor and keeps, under mLock, a map from surface binder
 * to layer. Creation asks the compositor first and records the result; destruction drops the
 * record first and then has the layer removed, so mLock is not held during either call.
 */
#include "Client.h"

#include "LayerBase.h"
#include "SurfaceFlinger.h"

namespace android {

Client::Client(const sp<SurfaceFlinger>& flinger)
    : mFlinger(flinger)
{
}

Client::~Client() {}

sp<LayerBaseClient> Client::createSurface(uint32_t w, uint32_t h, PixelFormat format,
                                          uint32_t flags, status_t* err)
{
    status_t status = NO_ERROR;
    sp<IBinder> binder;
    sp<LayerBaseClient> layer = mFlinger->createLayer(this, w, h, format, flags, &status, &binder);
    if (err != NULL)
        *err = status;
    if (layer == 0)
        return NULL;
    Surface surface;
    surface.binder = binder;
    surface.layer = layer;
    Mutex::Autolock _l(mLock);
    mLayers.add(binder, surface);
    return layer;
}

status_t Client::destroySurface(const sp<IBinder>& surface)
{
    // The application's reference to the binder goes after the layer's removal.
    sp<IBinder> binder;
    {
        Mutex::Autolock _l(mLock);
        // Destroying the same surface twice finds no entry the second time.
        const ssize_t index = mLayers.indexOfKey(surface);
        if (index < 0)
            return NAME_NOT_FOUND;
        binder = mLayers.valueAt(size_t(index)).binder;
        mLayers.removeItemsAt(size_t(index));
    }
    return mFlinger->removeLayer(binder);
}

sp<LayerBaseClient> Client::getLayerUser(const sp<IBinder>& surface) const
{
    Mutex::Autolock _l(mLock);
    // The map's reference is weak, so the result is null once the layer has died.
    return mLayers.valueFor(surface).layer.promote();
}

} // namespace android
