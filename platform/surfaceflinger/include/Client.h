// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/Client.h.
#ifndef ANDROID_SF_CLIENT_H
#define ANDROID_SF_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#include <binder/IBinder.h>
#include <ui/PixelFormat.h>
#include <utils/Errors.h>
#include <utils/KeyedVector.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

class LayerBaseClient;
class SurfaceFlinger;

// gui/ISurfaceComposerClient.h: the name of a surface among its client's.
typedef int32_t SurfaceID;

// One connection of an application to the compositor. It knows its layers
// only weakly, by the names it gave them: the application holds each
// surface's handle, and a layer lives until the window manager has removed
// it and the last reference to its handle has gone.
class Client : public RefBase {
public:
    // Surface creation flags (ISurfaceComposerClient's).
    enum {
        eHidden = 0x00000004,
        eNonPremultiplied = 0x00000100,
        eOpaque = 0x00000400,

        eFXSurfaceNormal = 0x00000000,
        // Host: a plain platform Layer, made without createNormalLayer.
        eFXSurfacePlain = 0x00010000,
        eFXSurfaceMask = 0x000F0000,
    };

    // ISurfaceComposerClient::surface_data_t: what createSurface tells the
    // application besides the handle.
    struct surface_data_t {
        int32_t token;
        int32_t identity;
    };

    explicit Client(const sp<SurfaceFlinger>& flinger);
    // Removes the layers still alive, as when the application dies.
    ~Client();

    status_t initCheck() const;

    // protected by SurfaceFlinger::mStateLock
    size_t attachLayer(const sp<LayerBaseClient>& layer);
    void detachLayer(const LayerBaseClient* layer);
    // The live layer of that name, or null.
    sp<LayerBaseClient> getLayerUser(int32_t i) const;

    // ---- ISurfaceComposerClient: private on the platform, reached over
    // binder; the host's applications call them directly ----
    // A new surface, made on the composition thread (on the caller's when
    // none runs); ordinary ones go through the compositor's
    // createNormalLayer. The surface's handle, which the caller holds as an
    // application's process does, and its name in params->token; null on
    // failure.
    sp<IBinder> createSurface(surface_data_t* params, uint32_t w, uint32_t h, PixelFormat format,
                              uint32_t flags);
    // The window manager's removal: the layer leaves the composition at
    // the next transaction and lives on, off every display, until the last
    // reference to its handle goes. NAME_NOT_FOUND for a name this client
    // does not know (any more).
    status_t destroySurface(SurfaceID surfaceId);

private:
    // constant
    sp<SurfaceFlinger> mFlinger;

    // protected by mLock
    DefaultKeyedVector<size_t, wp<LayerBaseClient> > mLayers GUARDED_BY(mLock);
    size_t mNameGenerator GUARDED_BY(mLock);

    // thread-safe
    mutable Mutex mLock;
};

} // namespace android

#endif // ANDROID_SF_CLIENT_H
