#include "LayerBaseClient.h"

#include <binder/Binder.h>

#include "Client.h"

namespace android {

namespace {

// The binder a client holds for its surface. It knows its layer only
// weakly: the client's reference must not keep a destroyed surface's layer.
class SurfaceBinder : public BBinder {
public:
    explicit SurfaceBinder(LayerBaseClient* layer)
        : mLayer(layer)
    {
    }

    virtual const String16& getInterfaceDescriptor() const
    {
        static const String16* const sDescriptor = new String16("android.ui.ISurface");
        return *sDescriptor;
    }

private:
    const wp<LayerBaseClient> mLayer;
};

} // namespace

LayerBaseClient::LayerBaseClient(SurfaceFlinger* flinger, const sp<Client>& client)
    : LayerBase(flinger)
    , mClientRef(client)
    , mSurfaceBinder(new SurfaceBinder(this))
{
}

LayerBaseClient::~LayerBaseClient() {}

sp<LayerBaseClient> LayerBaseClient::getLayerBaseClient() const
{
    return const_cast<LayerBaseClient*>(this);
}

} // namespace android
