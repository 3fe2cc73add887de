#ifndef ANDROID_SLYR_SURFACE_FLINGER_H
#define ANDROID_SLYR_SURFACE_FLINGER_H

#include <stdint.h>

#include <binder/Parcel.h>
#include <ui/PixelFormat.h>
#include <ui/Region.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "SurfaceFlinger.h"

namespace android {

class SLyrConfig;
class SLyrMask;

// The display compositor of the 3D phone: every ordinary client layer is a
// stereo-capable SLyrLayer, and the interleave mask and the settings of
// /system/etc/slyr.cfg live as long as the compositor.
class SLyrSurfaceFlinger : public SurfaceFlinger {
public:
    SLyrSurfaceFlinger();

    virtual void bootFinished();
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                uint32_t flags = 0);
    // Every ordinary surface becomes an SLyrLayer.
    virtual sp<Layer> createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                        uint32_t flags, PixelFormat& format);
    virtual void doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty);

    // Owned; holds the registry and the panel's last states as well.
    SLyrMask* mMask;
    // Only alive while the constructor runs.
    SLyrConfig* mConfig;
    // Orientations in degrees and the interleave direction from the
    // configuration; fixed after construction, read without a lock.
    int32_t mOrienT;
    int32_t mOrienB;
    bool mRowType;
    // Guards the registry and the panel's last states; innermost lock.
    mutable Mutex mStereoLock;

protected:
    virtual ~SLyrSurfaceFlinger();

private:
    SLyrSurfaceFlinger(const SLyrSurfaceFlinger&);
    SLyrSurfaceFlinger& operator=(const SLyrSurfaceFlinger&);
};

} // namespace android

#endif // ANDROID_SLYR_SURFACE_FLINGER_H
