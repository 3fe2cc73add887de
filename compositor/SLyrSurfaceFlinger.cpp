#include "SLyrSurfaceFlinger.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <new>

#include <cutils/properties.h>

#include "MessageQueue.h"
#include "SLyrConfig.h"
#include "SLyrLayer.h"
#include "SLyrLog.h"
#include "SLyrMask.h"
#include "SLyrOnePass.h"
#include "SLyrPanelRequests.h"
#include "SLyrScanRefs.h"

namespace android {

namespace {

const char* const kPanelPath = "/dev/panel3d";

typedef SLyrMask::StereoEntry StereoEntry;

// One request on its own descriptor. False when the device did not open:
// the state is then tried again at the next evaluation. An interrupted
// request is sent again at once, up to PANEL3D_EINTR_RETRIES times; one
// that the driver refuses (or keeps interrupting) counts as sent, since it
// would be refused again on every frame, and is logged.
bool sendPanelRequest(unsigned long request)
{
    const int fd = open(kPanelPath, O_RDWR, 0);
    if (fd < 0)
        return false;
    int result = ioctl(fd, request, 0);
    for (int retries = 0; result < 0 && errno == EINTR && retries < PANEL3D_EINTR_RETRIES;
         ++retries)
        result = ioctl(fd, request, 0);
    if (result < 0) {
        const int err = errno;
        SLYR_LOGE("ioctl 0x%lx on %s failed (errno %d: %s)", request, kPanelPath, err,
                  strerror(err));
    }
    close(fd);
    return true;
}

} // namespace

SLyrSurfaceFlinger::SLyrSurfaceFlinger()
    : SurfaceFlinger()
    , mMask(NULL)
    , mConfig(NULL)
    , mOrienT(0)
    , mOrienB(0)
    , mRowType(false)
    , mOnePass(NULL)
    , mPrimaryInterleave(INTERLEAVE_NONE)
    , mScanShort(false)
{
    mMask = new SLyrMask();

    // The integrator's choice, as the platform's tuning is set: the stencil
    // unless the product asks for one pass.
    char interleave[PROPERTY_VALUE_MAX];
    property_get(SLyrOnePass::kProperty, interleave, "");
    if (strcmp(interleave, SLyrOnePass::kOnePassValue) == 0)
        mOnePass = new SLyrOnePass();
    else if (interleave[0] != '\0' && strcmp(interleave, SLyrOnePass::kStencilValue) != 0)
        SLYR_LOGE("%s is \"%s\", neither \"%s\" nor \"%s\": interleaving through the stencil",
                  SLyrOnePass::kProperty, interleave, SLyrOnePass::kStencilValue,
                  SLyrOnePass::kOnePassValue);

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
    delete mOnePass;
    mOnePass = NULL;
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
    mHooks.reportAtBoot();
}

namespace {

// Asks, on the composition thread where the platform keeps its displays,
// whether a display is the primary one with its screen off.
class MessagePrimaryScreenOff : public MessageBase {
public:
    MessagePrimaryScreenOff(const SurfaceFlinger& flinger, const sp<IBinder>& display)
        : mFlinger(flinger)
        , mDisplay(display)
        , mOff(false)
    {
    }
    virtual bool handler()
    {
        const sp<const DisplayDevice> hw(mFlinger.getDefaultDisplayDevice());
        mOff = hw != NULL && mDisplay != NULL && hw->getDisplayToken() == mDisplay.get() &&
               !hw->isScreenAcquired();
        return true;
    }
    // Read once postMessageSync has returned.
    bool wasOff() const { return mOff; }

private:
    const SurfaceFlinger& mFlinger;
    const sp<IBinder> mDisplay;
    bool mOff;
};

} // namespace

void SLyrSurfaceFlinger::unblank(const sp<IBinder>& display)
{
    const sp<MessagePrimaryScreenOff> asked = new MessagePrimaryScreenOff(*this, display);
    postMessageSync(asked);
    SurfaceFlinger::unblank(display);
    if (!asked->wasOff())
        return;
    // What was last sent before the screen went off no longer says what the
    // panel holds. Marked once the screen is on, so that nothing sent while
    // it was off (an external display's frame, a transaction) stands for it.
    {
        Mutex::Autolock _l(mStereoLock);
        SLyrMask& state = stereoState_l();
        state.mStickyStateLost = true;
        state.mInterleaveStateLost = true;
    }
    SLYR_LOGI("screen on: the panel's controls are sent again");
    // A frame even if nothing on screen changed.
    repaintEverything();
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
    const bool sticky = code == SET_STEREO_CONFIG_STICKY;
    // Room for the entry before anything changes: a layer drawn in stereo
    // without its entry would never switch the panel.
    if (uint32_t(on) == SLyrLayer::STEREO_ON || sticky || layer->isSticky()) {
        Mutex::Autolock _l(mStereoLock);
        if (!reserveEntry_l(binder)) {
            SLYR_LOGE("onTransact: no memory for the stereo registry, %d,%d,%d not set", on, type,
                      swap);
            return NO_MEMORY;
        }
    }
    layer->setLyrConfig(uint32_t(on), uint32_t(type), uint32_t(swap));
    if (sticky)
        layer->markSticky();

    Mutex::Autolock _l(mStereoLock);
    // The values are read under the lock: of two racing transactions for one
    // surface the one that updates the registry last sees the last values.
    SLyrMask::StereoLayers& registry = stereoState_l().mStereoLayers;
    if (layer->isStereoOn() || layer->isSticky()) {
        // The room made above may have gone to another surface meanwhile.
        if (!reserveEntry_l(binder)) {
            SLYR_LOGE("onTransact: no memory for the stereo registry, %d,%d,%d set unregistered",
                      on, type, swap);
            return NO_MEMORY;
        }
        registry.add(StereoEntry(binder, found));
    } else {
        registry.remove(StereoEntry(binder));
    }
    return NO_ERROR;
}

bool SLyrSurfaceFlinger::reserveEntry_l(const wp<IBinder>& key)
{
    SLyrMask::StereoLayers& registry = stereoState_l().mStereoLayers;
    if (registry.size() < registry.capacity() || registry.indexOf(StereoEntry(key)) >= 0)
        return true;
    // Half as much again, as the vector itself would grow.
    return registry.setCapacity(registry.size() + registry.size() / 2 + 4) >= 0;
}

bool SLyrSurfaceFlinger::reserveScan_l(SLyrScanRefs& refs, const char* caller) const
{
    const size_t n = stereoState_l().mStereoLayers.size();
    if (refs.reserve_l(n)) {
        mScanShort = false;
        return true;
    }
    if (!mScanShort)
        SLYR_LOGE("%s: no memory to scan %d stereo layers", caller, int(n));
    mScanShort = true;
    return false;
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
    return stereo != NULL && isVisible_l(*stereo);
}

bool SLyrSurfaceFlinger::isVisible_l(const SLyrLayer& layer) const
{
    return SLyrLayer::isVisibleBounds(visibleBounds_l(layer));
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
    if (!reserveEntry_l(key)) {
        SLYR_LOGE("addS3DLayer_l: no memory for the stereo registry");
        return;
    }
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
    SLyrScanRefs refs(mScanSpare);
    Mutex::Autolock _l(mStereoLock);
    // Without room nothing can be kept, so nothing is looked at.
    if (!reserveScan_l(refs, "isS3DLayerVisible_l"))
        return false;
    const SLyrMask::StereoLayers& registry = stereoState_l().mStereoLayers;
    for (size_t i = 0; i < registry.size(); ++i) {
        LayerBase* const layer = refs.promote(registry[i].value);
        if (layer != NULL && isVisible_l(layer))
            return true;
    }
    return false;
}

void SLyrSurfaceFlinger::setLyrPanel()
{
    SLyrScanRefs refs(mScanSpare);
    Mutex::Autolock _l(mStereoLock);
    // Without room the panel keeps its states; the next evaluation, at the
    // latest after the next composition, tries again.
    if (!reserveScan_l(refs, "setLyrPanel"))
        return;
    SLyrMask& state = stereoState_l();

    bool sticky = false;
    bool interleave = false;
    SLyrMask::StereoLayers& registry = state.mStereoLayers;
    for (size_t i = 0; i < registry.size() && !(sticky && interleave);) {
        LayerBase* const layer = refs.promote(registry[i].value);
        if (layer == NULL) {
            // A destroyed layer never comes back; its entry only costs scans.
            registry.removeAt(i);
            continue;
        }
        ++i;
        const SLyrLayer* const stereo = SLyrLayer::asStereoLayer(layer);
        if (stereo == NULL || !isVisible_l(*stereo))
            continue;
        if (stereo->isSticky())
            sticky = true;
        if (stereo->isStereoOn() && stereo->isInterleaved())
            interleave = true;
    }

    // Sticky first, each on its own descriptor. A state is recorded only
    // once its request went out, so a closed device is retried next time.
    if ((sticky != state.mLastStickyState || state.mStickyStateLost) &&
        sendPanelRequest(sticky ? PANEL3D_STICKY_ON : PANEL3D_STICKY_OFF)) {
        state.mLastStickyState = sticky;
        state.mStickyStateLost = false;
    }
    if ((interleave != state.mLastInterleaveState || state.mInterleaveStateLost) &&
        sendPanelRequest(interleave ? PANEL3D_INTERLEAVE_ON : PANEL3D_INTERLEAVE_OFF)) {
        state.mLastInterleaveState = interleave;
        state.mInterleaveStateLost = false;
    }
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
    mHooks.runs(SLyrHooks::CREATE_NORMAL_LAYER);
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
    mHooks.runs(SLyrHooks::DO_COMPOSE_SURFACES);
    SurfaceFlinger::doComposeSurfaces(hw, dirty);
    setLyrPanel();
}

} // namespace android
