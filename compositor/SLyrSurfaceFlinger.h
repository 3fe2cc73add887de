#ifndef ANDROID_SLYR_SURFACE_FLINGER_H
#define ANDROID_SLYR_SURFACE_FLINGER_H

#include <stdint.h>

#include <atomic>

#include <binder/IBinder.h>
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
    // Control transactions: a surface's stereo values (on, type, swap);
    // the sticky one also marks the surface sticky for the panel.
    enum {
        SET_STEREO_CONFIG = 8888,
        SET_STEREO_CONFIG_STICKY = 8889,
    };

    SLyrSurfaceFlinger();

    virtual void bootFinished();
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                uint32_t flags = 0);
    // Every ordinary surface becomes an SLyrLayer.
    virtual sp<Layer> createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                        uint32_t flags, PixelFormat& format);
    // Composes with GL, then brings the panel up to date.
    virtual void doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty);

    // The live layer of a surface binder, or null. The caller holds the
    // state lock, which guards the layer map.
    sp<LayerBase> getLayer_l(const wp<IBinder>& binder) REQUIRES(mStateLock);
    // Registry entries for platform code that holds a layer; a layer that
    // is not a client layer has no surface binder and is ignored.
    void addS3DLayer_l(const sp<LayerBase>& layer) EXCLUDES(mStereoLock);
    void removeS3DLayer_l(const sp<LayerBase>& layer) EXCLUDES(mStereoLock);
    // Whether any registered live layer is visible on screen.
    bool isS3DLayerVisible_l() const EXCLUDES(mStereoLock);

    // Derives the panel's sticky and interleave states from the registered,
    // visible layers and sends a request for each state that changed. Any
    // thread; never with mStereoLock held, since it takes it.
    void setLyrPanel() EXCLUDES(mStereoLock);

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
    class ScanRefs;
    struct ScanStore;

    // The registry and the last states, reachable only under the lock.
    SLyrMask& stereoState_l() REQUIRES(mStereoLock) { return *mMask; }
    const SLyrMask& stereoState_l() const REQUIRES(mStereoLock) { return *mMask; }

    // Heap room of the last registry scan that needed more than the
    // stack's; taken and given back whole, so it needs no lock.
    mutable std::atomic<ScanStore*> mScanSpare;

    SLyrSurfaceFlinger(const SLyrSurfaceFlinger&);
    SLyrSurfaceFlinger& operator=(const SLyrSurfaceFlinger&);
};

} // namespace android

#endif // ANDROID_SLYR_SURFACE_FLINGER_H
