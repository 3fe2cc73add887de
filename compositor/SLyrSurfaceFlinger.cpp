#include "SLyrSurfaceFlinger.h"

#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <new>

#include "SLyrConfig.h"
#include "SLyrLayer.h"
#include "SLyrLog.h"
#include "SLyrMask.h"
#include "SLyrPanelRequests.h"

namespace android {

namespace {

const char* const kPanelPath = "/dev/panel3d";

typedef SLyrMask::StereoEntry StereoEntry;

// One request on its own descriptor. False when the device did not open;
// what the driver answers is not looked at.
bool sendPanelRequest(unsigned long request)
{
    const int fd = open(kPanelPath, O_RDWR, 0);
    if (fd < 0)
        return false;
    ioctl(fd, request, 0);
    close(fd);
    return true;
}

} // namespace

// Heap room for the references of a scan beyond the stack's, kept by the
// compositor from one scan to the next so that a large unchanged registry
// does not allocate on every frame either.
struct SLyrSurfaceFlinger::ScanStore {
    size_t capacity;

    sp<LayerBase>* slots() { return reinterpret_cast<sp<LayerBase>*>(this + 1); }

    static ScanStore* create(size_t capacity)
    {
        void* const raw = ::operator new[](sizeof(ScanStore) + capacity * sizeof(sp<LayerBase>));
        ScanStore* const store = new (raw) ScanStore;
        store->capacity = capacity;
        return store;
    }

    // Holds no reference by then; accepts null.
    static void destroy(ScanStore* store) { ::operator delete[](store); }
};

// Strong references taken during a registry scan. They are dropped only
// when this goes, after the stereo lock has been released: dropping the
// last one destroys the layer, whose destructor may update the panel and so
// scan again, on this thread and into a store of its own.
//
// Each promotion is made straight into its slot, so a kept reference costs
// no count beyond the promotion's. Up to kOnStack references live on the
// stack; beyond that in the compositor's spare store, borrowed for the scan.
class SLyrSurfaceFlinger::ScanRefs {
public:
    explicit ScanRefs(const SLyrSurfaceFlinger& flinger)
        : mFlinger(flinger)
        , mSlots(reinterpret_cast<sp<LayerBase>*>(mStack))
        , mCapacity(kOnStack)
        , mCount(0)
        , mHeap(NULL)
    {
    }

    ~ScanRefs()
    {
        for (size_t i = 0; i < mCount; ++i)
            mSlots[i].~sp<LayerBase>();
        if (mHeap != NULL)
            ScanStore::destroy(mFlinger.exchangeScanSpare(mHeap));
    }

    // Room for n references. Called under the stereo lock with the size of
    // the registry about to be scanned, which cannot grow during the scan.
    void reserve(size_t n)
    {
        if (n <= mCapacity)
            return;
        ScanStore* store = mFlinger.exchangeScanSpare(NULL);
        if (store != NULL && store->capacity < n) {
            ScanStore::destroy(store);
            store = NULL;
        }
        if (store == NULL)
            store = ScanStore::create((n + kOnStack - 1) / kOnStack * kOnStack);
        mHeap = store;
        mSlots = store->slots();
        mCapacity = store->capacity;
    }

    // The entry's layer, kept until this goes; null when it is gone.
    LayerBase* promote(const wp<LayerBase>& entry)
    {
        sp<LayerBase>* const slot = new (&mSlots[mCount]) sp<LayerBase>(entry.promote());
        if (*slot == 0)
            return NULL; // a null slot holds nothing and is simply reused
        ++mCount;
        return slot->get();
    }

private:
    enum {
        kOnStack = 16
    };

    ScanRefs(const ScanRefs&);
    ScanRefs& operator=(const ScanRefs&);

    const SLyrSurfaceFlinger& mFlinger;
    sp<LayerBase>* mSlots;
    size_t mCapacity;
    size_t mCount;
    ScanStore* mHeap;
    // Raw room, aligned as the pointer that an sp is.
    union {
        void* mAlign;
        unsigned char mStack[kOnStack * sizeof(sp<LayerBase>)];
    };
};

SLyrSurfaceFlinger::SLyrSurfaceFlinger()
    : SurfaceFlinger()
    , mMask(NULL)
    , mConfig(NULL)
    , mOrienT(0)
    , mOrienB(0)
    , mRowType(false)
    , mScanSpare(NULL)
{
    mMask = new SLyrMask();

    mConfig = new SLyrConfig();
    mOrienT = mConfig->readValueKey("OrienT");
    mOrienB = mConfig->readValueKey("OrienB");
    mRowType = mConfig->readBoolKey("RowType");
    delete mConfig;
    mConfig = NULL;
}

SLyrSurfaceFlinger::~SLyrSurfaceFlinger()
{
    // Nothing goes to the panel here: its state stays as last sent.
    delete mMask;
    mMask = NULL;
    ScanStore::destroy(mScanSpare);
    mScanSpare = NULL;
}

SLyrSurfaceFlinger::ScanStore* SLyrSurfaceFlinger::exchangeScanSpare(ScanStore* store) const
{
    Mutex::Autolock _l(mScanSpareLock);
    ScanStore* const old = mScanSpare;
    mScanSpare = store;
    return old;
}

// The panel starts non-interleaved after boot: marking the interleave
// state as sent makes the next evaluation switch it off unless an
// interleaved layer is visible.
void SLyrSurfaceFlinger::bootFinished()
{
    SurfaceFlinger::bootFinished();
    {
        Mutex::Autolock _l(mStereoLock);
        stereoState_l().mLastInterleaveState = true;
    }
    setLyrPanel();
}

status_t SLyrSurfaceFlinger::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                        uint32_t flags)
{
    if (code != SET_STEREO_CONFIG && code != SET_STEREO_CONFIG_STICKY)
        return SurfaceFlinger::onTransact(code, data, reply, flags);

    if (!data.checkInterface(this))
        return -1;
    const wp<IBinder> binder = data.readWeakBinder();

    // Released on return, with no lock held: it may be the last reference.
    sp<LayerBase> found;
    {
        Mutex::Autolock _l(mStateLock);
        found = getLayer_l(binder);
    }
    SLyrLayer* const layer = SLyrLayer::asStereoLayer(found);
    if (layer == NULL)
        return NO_ERROR;

    const int32_t on = data.readInt32();
    const int32_t type = data.readInt32();
    const int32_t swap = data.readInt32();
    layer->setLyrConfig(uint32_t(on), uint32_t(type), uint32_t(swap));
    if (code == SET_STEREO_CONFIG_STICKY)
        android_atomic_release_store(1, &layer->mStickyPanel);

    Mutex::Autolock _l(mStereoLock);
    // The values are read under the lock: of two racing transactions for one
    // surface the one that updates the registry last sees the last values.
    SLyrMask::StereoLayers& registry = stereoState_l().mStereoLayers;
    if (layer->isStereoOn() || layer->isSticky())
        registry.add(StereoEntry(binder, found));
    else
        registry.remove(StereoEntry(binder));
    return NO_ERROR;
}

sp<LayerBase> SLyrSurfaceFlinger::getLayer_l(const wp<IBinder>& binder)
{
    return mLayerMap.valueFor(binder).promote();
}

void SLyrSurfaceFlinger::publishVisibleBounds(SLyrLayer* layer, const Rect& bounds)
{
    Mutex::Autolock _l(mStereoLock);
    layer->mVisibleBounds = bounds;
}

Rect SLyrSurfaceFlinger::visibleBounds_l(const SLyrLayer& layer) const
{
    return layer.mVisibleBounds;
}

bool SLyrSurfaceFlinger::isVisible_l(LayerBase* layer) const
{
    const SLyrLayer* const stereo = SLyrLayer::asStereoLayer(layer);
    return stereo != NULL && SLyrLayer::isVisibleBounds(visibleBounds_l(*stereo));
}

bool SLyrSurfaceFlinger::stereoKey(const sp<LayerBase>& layer, wp<IBinder>* key)
{
    const sp<LayerBaseClient> client =
            layer != 0 ? layer->getLayerBaseClient() : sp<LayerBaseClient>();
    if (client == 0)
        return false;
    *key = client->getSurfaceBinder();
    return true;
}

void SLyrSurfaceFlinger::addS3DLayer_l(const sp<LayerBase>& layer)
{
    wp<IBinder> key;
    if (!stereoKey(layer, &key))
        return;
    Mutex::Autolock _l(mStereoLock);
    stereoState_l().mStereoLayers.add(StereoEntry(key, layer));
}

void SLyrSurfaceFlinger::removeS3DLayer_l(const sp<LayerBase>& layer)
{
    wp<IBinder> key;
    if (!stereoKey(layer, &key))
        return;
    Mutex::Autolock _l(mStereoLock);
    stereoState_l().mStereoLayers.remove(StereoEntry(key));
}

bool SLyrSurfaceFlinger::isS3DLayerVisible_l() const
{
    ScanRefs refs(*this);
    Mutex::Autolock _l(mStereoLock);
    const SLyrMask::StereoLayers& registry = stereoState_l().mStereoLayers;
    refs.reserve(registry.size());
    for (size_t i = 0; i < registry.size(); ++i) {
        LayerBase* const layer = refs.promote(registry[i].value);
        if (layer != NULL && isVisible_l(layer))
            return true;
    }
    return false;
}

void SLyrSurfaceFlinger::setLyrPanel()
{
    ScanRefs refs(*this);
    Mutex::Autolock _l(mStereoLock);
    SLyrMask& state = stereoState_l();

    bool sticky = false;
    bool interleave = false;
    SLyrMask::StereoLayers& registry = state.mStereoLayers;
    refs.reserve(registry.size());
    for (size_t i = 0; i < registry.size() && !(sticky && interleave);) {
        LayerBase* const layer = refs.promote(registry[i].value);
        if (layer == NULL) {
            // A destroyed layer never comes back; its entry only costs scans.
            registry.removeAt(i);
            continue;
        }
        ++i;
        const SLyrLayer* const stereo = SLyrLayer::asStereoLayer(layer);
        if (stereo == NULL || !isVisible_l(layer))
            continue;
        if (stereo->isSticky())
            sticky = true;
        if (stereo->isStereoOn() && stereo->isInterleaved())
            interleave = true;
    }

    // Sticky first, each on its own descriptor. A state is recorded only
    // once its request went out, so a closed device is retried next time.
    if (sticky != state.mLastStickyState &&
        sendPanelRequest(sticky ? PANEL3D_STICKY_ON : PANEL3D_STICKY_OFF))
        state.mLastStickyState = sticky;
    if (interleave != state.mLastInterleaveState &&
        sendPanelRequest(interleave ? PANEL3D_INTERLEAVE_ON : PANEL3D_INTERLEAVE_OFF))
        state.mLastInterleaveState = interleave;
}

SLyrSurfaceFlinger::StereoSnapshot SLyrSurfaceFlinger::stereoSnapshot() const
{
    StereoSnapshot snapshot;
    Mutex::Autolock _l(mStereoLock);
    const SLyrMask& state = stereoState_l();
    snapshot.stereoLayers = state.mStereoLayers;
    snapshot.lastStickyState = state.mLastStickyState;
    snapshot.lastInterleaveState = state.mLastInterleaveState;
    return snapshot;
}

sp<Layer> SLyrSurfaceFlinger::createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                                uint32_t flags, PixelFormat& format)
{
    switch (format) {
    case PIXEL_FORMAT_TRANSPARENT:
    case PIXEL_FORMAT_TRANSLUCENT:
        format = PIXEL_FORMAT_RGBA_8888;
        break;
    case PIXEL_FORMAT_OPAQUE:
#ifdef NO_RGBX_8888
        format = PIXEL_FORMAT_RGB_565;
#else
        format = PIXEL_FORMAT_RGBX_8888;
#endif
        break;
    default:
        break;
    }
#ifdef NO_RGBX_8888
    // The board's GPU has no RGBX: its alpha is ignored for opaque layers.
    if (format == PIXEL_FORMAT_RGBX_8888)
        format = PIXEL_FORMAT_RGBA_8888;
#endif

    sp<Layer> layer = new SLyrLayer(this, client);
    const status_t err = layer->setBuffers(w, h, format, flags);
    if (err != NO_ERROR) {
        // Negated in 64 bits: the most negative status has no 32-bit opposite.
        const int errnum = static_cast<int>(-static_cast<int64_t>(err));
        SLYR_LOGE("createNormalLayer() failed (%s)", strerror(errnum));
        layer.clear();
    }
    return layer;
}

void SLyrSurfaceFlinger::doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty)
{
    SurfaceFlinger::doComposeSurfaces(hw, dirty);
    setLyrPanel();
}

} // namespace android
