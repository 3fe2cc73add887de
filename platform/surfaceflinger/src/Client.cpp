/*
 * Keeps one connection's layers as weak references under numeric names and passes the creation and
 * removal of surfaces on to the flinger. createSurface sends a message whose handler calls
 * createLayer, which comes back through attachLayer for the name; destroySurface hands a name
 * over, and the flinger resolves it with getLayerUser. mLock guards the vector and is taken while
 * the flinger's mStateLock is held, so the two must not be taken in the other order.
 */
#include "Client.h"

#include <android/log.h>

#include "LayerBase.h"
#include "SurfaceFlinger.h"

namespace android {

Client::Client(const sp<SurfaceFlinger>& flinger)
    : mFlinger(flinger)
    , mNameGenerator(1)
{
}

Client::~Client()
{
    // No lock: nothing else can reach a client that is being destroyed.
    const size_t count = mLayers.size();
    for (size_t i = 0; i < count; i++) {
        sp<LayerBaseClient> layer(mLayers.valueAt(i).promote());
        if (layer != 0)
            mFlinger->removeLayer(layer);
    }
}

status_t Client::initCheck() const
{
    return NO_ERROR;
}

size_t Client::attachLayer(const sp<LayerBaseClient>& layer)
{
    Mutex::Autolock _l(mLock);
    // Counts up from 1 and never takes a name back: after layers 1 and 2, detaching 1 still makes
    // the next name 3.
    const size_t name = mNameGenerator++;
    // As the platform's: a name is given even when the vector has no room
    // for it. The layer then lives on unnamed until its handle goes.
    mLayers.add(name, layer);
    return name;
}

void Client::detachLayer(const LayerBaseClient* layer)
{
    Mutex::Autolock _l(mLock);
    const size_t count = mLayers.size();
    for (size_t i = 0; i < count; i++) {
        // Compares addresses without promoting, because ~LayerBaseClient calls this when no strong
        // reference can be had any more.
        if (mLayers.valueAt(i) == layer) {
            mLayers.removeItemsAt(i);
            break;
        }
    }
}

sp<LayerBaseClient> Client::getLayerUser(int32_t i) const
{
    Mutex::Autolock _l(mLock);
    sp<LayerBaseClient> lbc;
    const wp<LayerBaseClient> layer(mLayers.valueFor(size_t(i)));
    if (layer != 0) {
        lbc = layer.promote();
        if (lbc == 0)
            __android_log_print(ANDROID_LOG_ERROR, "SurfaceFlinger",
                                "getLayerUser(name=%d) is dead", int(i));
    }
    return lbc;
}

sp<IBinder> Client::createSurface(surface_data_t* params, uint32_t w, uint32_t h,
                                  PixelFormat format, uint32_t flags)
{
    // Made on the composition thread, as the platform makes every layer.
    class MessageCreateLayer : public MessageBase {
        sp<IBinder> result;
        SurfaceFlinger* flinger;
        surface_data_t* params;
        Client* client;
        uint32_t w, h;
        PixelFormat format;
        uint32_t flags;

    public:
        MessageCreateLayer(SurfaceFlinger* flinger, surface_data_t* params, Client* client,
                           uint32_t w, uint32_t h, PixelFormat format, uint32_t flags)
            : flinger(flinger)
            , params(params)
            , client(client)
            , w(w)
            , h(h)
            , format(format)
            , flags(flags)
        {
        }
        sp<IBinder> getResult() const { return result; }
        virtual bool handler()
        {
            result = flinger->createLayer(params, client, w, h, format, flags);
            return true;
        }
    };

    // Raw pointers are enough here, since postMessageSync returns only after the handler has run.
    // A handler on the running composition thread must not call this: it would wait for itself.
    sp<MessageBase> msg = new MessageCreateLayer(mFlinger.get(), params, this, w, h, format, flags);
    mFlinger->postMessageSync(msg);
    return static_cast<MessageCreateLayer*>(msg.get())->getResult();
}

status_t Client::destroySurface(SurfaceID sid)
{
    return mFlinger->onLayerRemoved(this, sid);
}

} // namespace android
