#include "SLyrSurfaceFlinger.h"

#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

#include <android/log.h>

#include "SLyrConfig.h"
#include "SLyrLayer.h"
#include "SLyrMask.h"

namespace android {

namespace {

const char* const kTag = "SLyrSurfaceFlinger";

const char* const kPanelPath = "/dev/panel3d";

// Requests of the panel driver; none carries data.
enum {
    PANEL3D_STICKY_ON = 0x3020,
    PANEL3D_STICKY_OFF = 0x3088,
    PANEL3D_INTERLEAVE_ON = 0x4800,
    PANEL3D_INTERLEAVE_OFF = 0x4801,
};

typedef key_value_pair_t<wp<IBinder>, wp<LayerBase> > StereoEntry;

// The stereo layer behind a layer, or null for any other kind of layer.
SLyrLayer* asStereoLayer(const sp<LayerBase>& layer)
{
    if (layer == 0 || strcmp(layer->getTypeId(), "SLyrLayer") != 0)
        return NULL;
    return static_cast<SLyrLayer*>(layer.get());
}

// Visible on screen at the last composition. The bounds come as one value
// published by the composition, so any thread may ask.
bool isVisible(const LayerBase& layer)
{
    const Rect bounds(layer.getVisibleBounds());
    return bounds.width() > 0 && bounds.height() > 0;
}

// Strong references taken during a registry scan. They are dropped only
// when this goes, after the stereo lock has been released: dropping the
// last one destroys the layer, whose destructor may update the panel and so
// scan again. The storage is kept per thread from one scan to the next, so
// that a scan of an unchanged registry allocates nothing.
class ScanRefs {
public:
    ScanRefs() { mRefs.swap(sSpare); }

    ~ScanRefs()
    {
        mRefs.clear();
        // A nested scan (from a destructor above) may have left its own.
        if (mRefs.capacity() > sSpare.capacity())
            mRefs.swap(sSpare);
    }

    void keep(const sp<LayerBase>& layer) { mRefs.push_back(layer); }

private:
    ScanRefs(const ScanRefs&);
    ScanRefs& operator=(const ScanRefs&);

    std::vector<sp<LayerBase> > mRefs;
    // Always empty; only its capacity is kept.
    static thread_local std::vector<sp<LayerBase> > sSpare;
};

thread_local std::vector<sp<LayerBase> > ScanRefs::sSpare;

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

SLyrSurfaceFlinger::SLyrSurfaceFlinger()
    : SurfaceFlinger(),
      mMask(NULL),
      mConfig(NULL),
      mOrienT(0),
      mOrienB(0),
      mRowType(false)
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
    SLyrLayer* const layer = asStereoLayer(found);
    if (layer == NULL)
        return NO_ERROR;

    const int32_t on = data.readInt32();
    const int32_t type = data.readInt32();
    const int32_t swap = data.readInt32();
    layer->setLyrConfig(uint32_t(on), uint32_t(type), uint32_t(swap));
    if (code == SET_STEREO_CONFIG_STICKY)
        layer->mStickyPanel.store(true);

    Mutex::Autolock _l(mStereoLock);
    // The values are read under the lock: of two racing transactions for one
    // surface the one that updates the registry last sees the last values.
    SortedVector<StereoEntry>& registry = stereoState_l().mStereoLayers;
    if (layer->mStereoOn.load() == 1 || layer->mStickyPanel.load())
        registry.add(StereoEntry(binder, found));
    else
        registry.remove(StereoEntry(binder));
    return NO_ERROR;
}

sp<LayerBase> SLyrSurfaceFlinger::getLayer_l(const wp<IBinder>& binder)
{
    return mLayerMap.valueFor(binder).promote();
}

void SLyrSurfaceFlinger::addS3DLayer_l(const sp<LayerBase>& layer)
{
    const sp<LayerBaseClient> client = layer != 0 ? layer->getLayerBaseClient() : sp<LayerBaseClient>();
    if (client == 0)
        return;
    const wp<IBinder> key = client->getSurfaceBinder();
    Mutex::Autolock _l(mStereoLock);
    stereoState_l().mStereoLayers.add(StereoEntry(key, layer));
}

void SLyrSurfaceFlinger::removeS3DLayer_l(const sp<LayerBase>& layer)
{
    const sp<LayerBaseClient> client = layer != 0 ? layer->getLayerBaseClient() : sp<LayerBaseClient>();
    if (client == 0)
        return;
    const wp<IBinder> key = client->getSurfaceBinder();
    Mutex::Autolock _l(mStereoLock);
    stereoState_l().mStereoLayers.remove(StereoEntry(key));
}

bool SLyrSurfaceFlinger::isS3DLayerVisible_l() const
{
    ScanRefs refs;
    Mutex::Autolock _l(mStereoLock);
    const SortedVector<StereoEntry>& registry = stereoState_l().mStereoLayers;
    for (size_t i = 0; i < registry.size(); ++i) {
        const sp<LayerBase> layer = registry[i].value.promote();
        if (layer == 0)
            continue;
        refs.keep(layer);
        if (isVisible(*layer))
            return true;
    }
    return false;
}

void SLyrSurfaceFlinger::setLyrPanel()
{
    ScanRefs refs;
    Mutex::Autolock _l(mStereoLock);
    SLyrMask& state = stereoState_l();

    bool sticky = false;
    bool interleave = false;
    SortedVector<StereoEntry>& registry = state.mStereoLayers;
    for (size_t i = 0; i < registry.size() && !(sticky && interleave);) {
        const sp<LayerBase> layer = registry[i].value.promote();
        if (layer == 0) {
            // A destroyed layer never comes back; its entry only costs scans.
            registry.removeAt(i);
            continue;
        }
        ++i;
        refs.keep(layer);
        const SLyrLayer* const stereo = asStereoLayer(layer);
        if (stereo == NULL || !isVisible(*layer))
            continue;
        if (stereo->mStickyPanel.load())
            sticky = true;
        if (stereo->mStereoOn.load() == 1 && stereo->mStereoType.load() == 3)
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

sp<Layer> SLyrSurfaceFlinger::createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                                uint32_t flags, PixelFormat& format)
{
    switch (format) {
    case PIXEL_FORMAT_TRANSPARENT:
    case PIXEL_FORMAT_TRANSLUCENT:
        format = PIXEL_FORMAT_RGBA_8888;
        break;
    case PIXEL_FORMAT_OPAQUE:
        format = PIXEL_FORMAT_RGBX_8888;
        break;
    default:
        break;
    }

    sp<Layer> layer = new SLyrLayer(this, client);
    const status_t err = layer->setBuffers(w, h, format, flags);
    if (err != NO_ERROR) {
        // Negated in 64 bits: the most negative status has no 32-bit opposite.
        const int errnum = static_cast<int>(-static_cast<int64_t>(err));
        __android_log_print(ANDROID_LOG_ERROR, kTag, "[HALVORIX] createNormalLayer() failed (%s)",
                            strerror(errnum));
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
