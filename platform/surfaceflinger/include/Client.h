// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/Client.h.
#ifndef ANDROID_SF_CLIENT_H
#define ANDROID_SF_CLIENT_H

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

// One connection of an application to the compositor; its surfaces.
class Client : public RefBase {
public:
    // Surface creation flags.
    enum {
        eHidden = 0x00000004,
        eNonPremultiplied = 0x00000100,
        eOpaque = 0x00000400,

        eFXSurfaceNormal = 0x00000000,
        // Host: a plain platform Layer, made without createNormalLayer.
        eFXSurfacePlain = 0x00010000,
        eFXSurfaceMask = 0x000F0000,
    };

    explicit Client(const sp<SurfaceFlinger>& flinger);

    // A new surface; ordinary ones go through the compositor's
    // createNormalLayer. Null on failure, with the reason in *err. The
    // client holds the surface's binder, as an application's process does,
    // until destroySurface.
    sp<LayerBaseClient> createSurface(uint32_t w, uint32_t h, PixelFormat format, uint32_t flags,
                                      status_t* err = NULL);
    // Removes the surface from the compositor; the layer goes when its last
    // strong reference does. NAME_NOT_FOUND for a surface of another client.
    status_t destroySurface(const sp<IBinder>& surface);
    // This client's live layer for a surface binder, or null.
    sp<LayerBaseClient> getLayerUser(const sp<IBinder>& surface) const;

protected:
    virtual ~Client();

private:
    const sp<SurfaceFlinger> mFlinger;
    mutable Mutex mLock;
    struct Surface {
        sp<IBinder> binder;
        wp<LayerBaseClient> layer;
    };
    DefaultKeyedVector<wp<IBinder>, Surface> mLayers GUARDED_BY(mLock);
};

} // namespace android

#endif // ANDROID_SF_CLIENT_H
