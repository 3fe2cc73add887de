#ifndef ANDROID_LAYER_BASE_CLIENT_H
#define ANDROID_LAYER_BASE_CLIENT_H

#include <binder/IBinder.h>
#include <utils/RefBase.h>

#include "LayerBase.h"

namespace android {

class Client;

// A layer that a client made: it has a surface binder, which the client
// holds and which keys the compositor's layer map.
class LayerBaseClient : public LayerBase {
public:
    LayerBaseClient(SurfaceFlinger* flinger, const sp<Client>& client);

    // The surface's binder. It refers to the layer only weakly, so it may
    // outlive the layer.
    sp<IBinder> getSurfaceBinder() const { return mSurfaceBinder; }
    wp<Client> getClient() const { return mClientRef; }

    virtual sp<LayerBaseClient> getLayerBaseClient() const;
    virtual const char* getTypeId() const { return "LayerBaseClient"; }

protected:
    virtual ~LayerBaseClient();

private:
    const wp<Client> mClientRef;
    const sp<IBinder> mSurfaceBinder;
};

} // namespace android

#endif // ANDROID_LAYER_BASE_CLIENT_H
