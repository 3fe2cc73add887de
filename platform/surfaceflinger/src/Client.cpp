#include "Client.h"

#include "LayerBaseClient.h"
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
    sp<LayerBaseClient> layer = mFlinger->createLayer(this, w, h, format, flags, &status);
    if (err != NULL)
        *err = status;
    if (layer == 0)
        return NULL;
    Mutex::Autolock _l(mLock);
    mLayers.add(layer->getSurfaceBinder(), layer);
    return layer;
}

status_t Client::destroySurface(const sp<IBinder>& surface)
{
    {
        Mutex::Autolock _l(mLock);
        if (mLayers.removeItem(surface) < 0)
            return NAME_NOT_FOUND;
    }
    return mFlinger->removeLayer(surface);
}

sp<LayerBaseClient> Client::getLayerUser(const sp<IBinder>& surface) const
{
    Mutex::Autolock _l(mLock);
    return mLayers.valueFor(surface).promote();
}

} // namespace android
