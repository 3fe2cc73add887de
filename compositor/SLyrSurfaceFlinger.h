#ifndef ANDROID_SLYR_SURFACE_FLINGER_H
#define ANDROID_SLYR_SURFACE_FLINGER_H

#include <stdint.h>

#include <cutils/atomic.h>
#include <binder/IBinder.h>
#include <binder/Parcel.h>
#include <ui/PixelFormat.h>
#include <ui/Region.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "SLyrHooks.h"
#include "SLyrMask.h"
#include "SLyrScanRefs.h"
#include "SLyrThreadAnnotations.h"
#include "SLyrTransactions.h"
#include "SurfaceFlinger.h"

namespace android {

class SLyrConfig;
class SLyrLayer;
class SLyrOnePass;

// The display compositor of the 3D phone: every ordinary client layer is a
// stereo-capable SLyrLayer, and the interleave mask and the settings of
// /system/etc/slyr.cfg live as long as the compositor. It answers the
// control transactions of SLyrTransactions.h.
//
// Locks: the platform's mStateLock may be held when mStereoLock is taken,
// never the reverse. The operations named _l here are the compositor's
// locked operations of the registry: each says which lock it needs. Those
// marked EXCLUDES(mStereoLock) take the stereo lock themselves and must be
// called without it; it is not the caller's lock.
class SLyrSurfaceFlinger : public SurfaceFlinger {
public:
    // A copy of the stereo state, taken under the stereo lock: for tests,
    // tools and dumps, which must not reach the state itself.
    struct StereoSnapshot {
        SLyrMask::StereoLayers stereoLayers;
        bool lastStickyState;
        bool lastInterleaveState;
    };

    SLyrSurfaceFlinger();

    // The live layer of a surface binder, or null. The caller holds the
    // state lock, which guards the layer map.
    sp<LayerBase> getLayer_l(const wp<IBinder>& binder) REQUIRES(mStateLock);
    // Registry entries for platform code that holds a layer: a vendor's
    // patch that marks layers stereo by other means than the control
    // transaction. Stock 4.2.2 and the hooks of docs/PORTING.md call none of
    // the three, nor does the library itself (its tests and the transaction
    // fuzzer do). Any thread may call them, with or without mStateLock, but
    // never with mStereoLock held: each takes it itself. A layer that is not
    // a client layer has no surface binder and is ignored; an add without
    // room in the registry logs and adds nothing. Nothing here reaches the
    // panel: it follows at the next evaluation (setLyrPanel).
    void addS3DLayer_l(const sp<LayerBase>& layer) EXCLUDES(mStereoLock);
    void removeS3DLayer_l(const sp<LayerBase>& layer) EXCLUDES(mStereoLock);
    // Whether any registered live layer is visible on screen.
    bool isS3DLayerVisible_l() const EXCLUDES(mStereoLock);

    // Derives the panel's sticky and interleave states from the registered,
    // visible layers and sends a request for each state that changed. Any
    // thread; never with mStereoLock held, since it takes it.
    void setLyrPanel() EXCLUDES(mStereoLock);

    StereoSnapshot stereoSnapshot() const EXCLUDES(mStereoLock);

    // How the primary display last drew an interleaved layer: for tests,
    // tools and dumps, any thread.
    enum InterleaveMethod {
        INTERLEAVE_NONE = 0,
        INTERLEAVE_STENCIL = 1,
        INTERLEAVE_ONE_PASS = 2
    };
    InterleaveMethod primaryInterleave() const
    {
        return InterleaveMethod(android_atomic_acquire_load(&mPrimaryInterleave));
    }

    // The settings read at construction.
    int32_t orienT() const { return mOrienT; }
    int32_t orienB() const { return mOrienB; }
    bool rowType() const { return mRowType; }

protected:
    // The platform's hooks, kept as protected as the platform has them.
    virtual ~SLyrSurfaceFlinger();
    virtual void bootFinished();
    // SET_STEREO_CONFIG and SET_STEREO_CONFIG_STICKY, before the platform's
    // permission checks; every other code goes to the platform.
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags);
    // Every ordinary surface becomes an SLyrLayer.
    virtual sp<Layer> createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                        uint32_t flags, PixelFormat& format);
    // Composes with GL, then brings the panel up to date.
    virtual void doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty);
    // Turns the screen on; when it is the primary one and was off, the
    // panel's two controls are sent again at the next composition, since
    // a controller powered with the screen comes back in its reset state.
    virtual void unblank(const sp<IBinder>& display);

private:
    // The drawing side: the mask and the settings.
    friend class SLyrLayer;
    // Tests' view of what is not guarded (tests/harness).
    friend class TestableSLyrSurfaceFlinger;

    // The key of a layer's registry entry: its surface binder; false for a
    // layer that is not a client layer.
    static bool stereoKey(const sp<LayerBase>& layer, wp<IBinder>* key);

    // Room in the registry for an entry with this key, made before the entry
    // is added, so that the add cannot fail: the platform's vector, when it
    // cannot grow inside add, may answer success and is broken from then on.
    // False when memory is short, with nothing changed.
    bool reserveEntry_l(const wp<IBinder>& key) REQUIRES(mStereoLock);
    // Room for a scan of the whole registry; false (logged once until a scan
    // finds room again) when memory is short. caller names the operation.
    bool reserveScan_l(SLyrScanRefs& refs, const char* caller) const REQUIRES(mStereoLock);

    // A stereo layer's visible on-screen bounds, written by the composition
    // thread (SLyrLayer::setVisibleRegion) and read by the registry's scans.
    void publishVisibleBounds(SLyrLayer* layer, const Rect& bounds) EXCLUDES(mStereoLock);
    Rect visibleBounds_l(const SLyrLayer& layer) const REQUIRES(mStereoLock);
    // Visible at the last recomputation of visible regions: a stereo layer
    // whose published bounds are on screen. Other layers publish nothing.
    bool isVisible_l(LayerBase* layer) const REQUIRES(mStereoLock);
    bool isVisible_l(const SLyrLayer& layer) const REQUIRES(mStereoLock);

    // The composition thread's record of what the primary display drew.
    void drewInterleaved(InterleaveMethod method)
    {
        android_atomic_release_store(int32_t(method), &mPrimaryInterleave);
    }

    // The registry and the last states, reachable only under the lock.
    SLyrMask& stereoState_l() REQUIRES(mStereoLock) { return *mMask; }
    const SLyrMask& stereoState_l() const REQUIRES(mStereoLock) { return *mMask; }

    // Owned; holds the registry and the panel's last states as well, which
    // only stereoState_l() reaches. Its drawing side is the composition
    // thread's and needs no lock.
    SLyrMask* mMask;
    // Only alive while the constructor runs.
    SLyrConfig* mConfig;
    // Orientations in degrees and the interleave direction from the
    // configuration; fixed after construction, read without a lock.
    int32_t mOrienT;
    int32_t mOrienB;
    bool mRowType;
    // Owned; only when the system property asks for one pass, read at
    // construction. The composition thread's.
    SLyrOnePass* mOnePass;
    // An InterleaveMethod, one whole value without a lock.
    volatile int32_t mPrimaryInterleave;
    // Guards the registry and the panel's last states; innermost lock.
    mutable Mutex mStereoLock ACQUIRED_AFTER(mStateLock);
    // Which hooks the platform has been seen to call.
    SLyrHooks mHooks;
    // Heap room of the last registry scan that needed more than the
    // stack's.
    mutable SLyrScanRefs::Spare mScanSpare;
    // A scan found no memory and said so; cleared by one that finds room.
    mutable bool mScanShort GUARDED_BY(mStereoLock);

    SLyrSurfaceFlinger(const SLyrSurfaceFlinger&);
    SLyrSurfaceFlinger& operator=(const SLyrSurfaceFlinger&);
};

} // namespace android

#endif // ANDROID_SLYR_SURFACE_FLINGER_H
