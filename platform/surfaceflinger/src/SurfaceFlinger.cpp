#include "SurfaceFlinger.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <android/log.h>
#include <binder/Binder.h>
#include <binder/IPCThreadState.h>
#include <binder/PermissionCache.h>
#include <GLES/gl.h>
#include <hostgl/Context.h>
#include <hostgl/Surface.h>

namespace android {

namespace {

const char* const kTag = "SurfaceFlinger";

// The start of compositors constructed from now on: the primary display's
// size, 0 x 0 for a synchronous start.
struct Start {
    Mutex lock;
    uint32_t width GUARDED_BY(lock) = 0;
    uint32_t height GUARDED_BY(lock) = 0;
};

// The object is deliberately not destroyed at exit, so a late caller still finds a valid lock.
Start& nextStart()
{
    static Start* const sStart = new Start;
    return *sStart;
}

// private/android_filesystem_config.h
const int AID_GRAPHICS = 1003;

const String16& accessSurfaceFlinger()
{
    static const String16* const s = new String16("android.permission.ACCESS_SURFACE_FLINGER");
    return *s;
}

const String16& readFramebuffer()
{
    static const String16* const s = new String16("android.permission.READ_FRAME_BUFFER");
    return *s;
}

const String16& hardwareTest()
{
    static const String16* const s = new String16("android.permission.HARDWARE_TEST");
    return *s;
}

// The caller of the transaction being served holds the permission, or is
// the graphics user.
bool callerMay(const String16& permission, const char* what)
{
    IPCThreadState* ipc = IPCThreadState::self();
    const int pid = ipc->getCallingPid();
    const int uid = ipc->getCallingUid();
    if (uid == AID_GRAPHICS || PermissionCache::checkPermission(permission, pid, uid))
        return true;
    __android_log_print(ANDROID_LOG_ERROR, kTag, "Permission Denial: %s pid=%d, uid=%d", what, pid,
                        uid);
    return false;
}

// The host's composer module blanks a built-in display as phone modules do:
// it powers the display's framebuffer device down or up. Where no such
// device is (a host without the emulated phone), nothing happens.
void composerBlank(int32_t type, bool blank)
{
    char path[32];
    snprintf(path, sizeof path, "/dev/graphics/fb%d", int(type));
    const int fd = open(path, O_RDWR);
    if (fd < 0)
        return;
    ioctl(fd, FBIOBLANK, blank ? FB_BLANK_POWERDOWN : FB_BLANK_UNBLANK);
    close(fd);
}

// Compares drawing state, so it gives the right order only after doTransaction has run for the
// frame.
bool byZ(const sp<LayerBase>& a, const sp<LayerBase>& b)
{
    return a->drawingState().z < b->drawingState().z;
}

} // namespace

SurfaceFlinger::SurfaceFlinger()
    : mLayersChanged(false)
    , mStencilBits(8)
    , mNextZ(0)
    , mBootFinished(false)
    , mNearest(true)
    , mSetBuffersFailure(NO_ERROR)
    , mVisibleRegionsDirty(true)
    , mHwWorkListDirty(true)
    , mThreadRunning(false)
    , mThreadExit(false)
    , mRefreshRequested(0)
    , mRefreshDone(0)
    , mFrames(0)
    , mPrimaryWidth(0)
    , mPrimaryHeight(0)
    , mReadyToRun(false)
    , mEGLContext(NULL)
{
    for (size_t i = 0; i < DisplayDevice::NUM_DISPLAY_TYPES; ++i)
        mDefaultDisplays[i] = new BBinder();
}

// The values are read in onFirstRef, so they count for a compositor that gets its first strong
// reference after this call.
void SurfaceFlinger::startAsThePlatform(uint32_t primaryWidth, uint32_t primaryHeight)
{
    Start& start = nextStart();
    Mutex::Autolock _l(start.lock);
    start.width = primaryWidth;
    start.height = primaryHeight;
}

void SurfaceFlinger::startSynchronously()
{
    startAsThePlatform(0, 0);
}

void SurfaceFlinger::onFirstRef()
{
    uint32_t width, height;
    {
        Start& start = nextStart();
        Mutex::Autolock _l(start.lock);
        width = start.width;
        height = start.height;
    }
    // Either dimension being 0 means no thread and no display of its own; composeNow then composes
    // on the calling thread.
    if (width == 0 || height == 0)
        return;
    {
        // The size must be stored before the thread starts, because readyToRun reads it there.
        Mutex::Autolock _l(mFrameLock);
        mPrimaryWidth = width;
        mPrimaryHeight = height;
    }
    if (startCompositionThread() != NO_ERROR) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "the composition thread did not start");
        return;
    }
    // Clients may come once the primary display is there.
    Mutex::Autolock _l(mFrameLock);
    // mThreadRunning is tested as well, so a thread that is stopped early does not leave this
    // waiting forever.
    while (!mReadyToRun && mThreadRunning)
        mFrameCondition.wait(mFrameLock);
}

// Runs on the new thread before the first threadLoop. mFrameLock is released before addDisplay
// takes mStateLock, so the two are not nested here.
status_t SurfaceFlinger::readyToRun()
{
    uint32_t width, height;
    {
        Mutex::Autolock _l(mFrameLock);
        width = mPrimaryWidth;
        height = mPrimaryHeight;
    }
    // The check for display 0 keeps a restarted thread from adding a second primary display.
    if (width != 0 && height != 0 && getDisplay(0) == 0)
        addDisplay(width, height);
    Mutex::Autolock _l(mFrameLock);
    mReadyToRun = true;
    mFrameCondition.broadcast();
    return NO_ERROR;
}

SurfaceFlinger::~SurfaceFlinger()
{
    if (mDestroyingOn != 0)
        mDestroyingOn->mSurface->releaseCurrent();
    Mutex::Autolock _l(mComposeLock);
    delete mEGLContext;
    mEGLContext = NULL;
}

void SurfaceFlinger::onLastStrongRef(const void* /*id*/)
{
    sp<DisplayDevice> first;
    {
        Mutex::Autolock _l(mStateLock);
        if (!mDisplays.empty())
            first = mDisplays[0];
    }
    // No composition runs any more: nothing else holds the context. Without
    // a composition there is none, and nothing was made with it.
    Mutex::Autolock _l(mComposeLock);
    if (first == 0 || mEGLContext == NULL)
        return;
    first->mSurface->makeCurrent(*mEGLContext);
    mDestroyingOn = first;
}

void SurfaceFlinger::bootFinished()
{
    Mutex::Autolock _l(mStateLock);
    mBootFinished = true;
}

bool SurfaceFlinger::isBootFinished() const
{
    Mutex::Autolock _l(mStateLock);
    return mBootFinished;
}

// Permission is checked by code before the call is dispatched, so a refused caller never reaches
// the implementation. Codes outside the switch go straight on to the base class, and what it does
// not know or denies is tried as a debugging code.
status_t SurfaceFlinger::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                    uint32_t flags)
{
    switch (code) {
    case CREATE_CONNECTION:
    case SET_TRANSACTION_STATE:
    case BOOT_FINISHED:
    case BLANK:
    case UNBLANK:
        if (!callerMay(accessSurfaceFlinger(), "can't access SurfaceFlinger"))
            return PERMISSION_DENIED;
        break;
    case CAPTURE_SCREEN:
        if (!callerMay(readFramebuffer(), "can't read framebuffer"))
            return PERMISSION_DENIED;
        break;
    }

    const status_t err = BnSurfaceComposer::onTransact(code, data, reply, flags);
    if (err == UNKNOWN_TRANSACTION || err == PERMISSION_DENIED) {
        // The debugging codes: for the hardware-test permission only, so
        // that an application's unknown code is denied.
        if (!data.checkInterface(this))
            return PERMISSION_DENIED;
        // Unlike callerMay, this makes no exception for the graphics user. For example, code 1004
        // from a holder of the permission asks for a refresh and returns NO_ERROR, while an
        // unlisted code gets the base class's error back.
        if (!PermissionCache::checkCallingPermission(hardwareTest())) {
            IPCThreadState* ipc = IPCThreadState::self();
            __android_log_print(ANDROID_LOG_ERROR, kTag,
                                "Permission Denial: can't access SurfaceFlinger pid=%d, uid=%d",
                                ipc->getCallingPid(), ipc->getCallingUid());
            return PERMISSION_DENIED;
        }
        switch (code) {
        case 1000: // no longer supported
        case 1001:
            return NO_ERROR;
        case 1004: // repaint everything
        case 1006: // an empty update
            signalRefresh();
            return NO_ERROR;
        }
    }
    return err;
}

void SurfaceFlinger::binderDied(const wp<IBinder>& /*who*/) {}

void SurfaceFlinger::onVSyncReceived(int /*type*/, nsecs_t /*timestamp*/) {}

void SurfaceFlinger::onHotplugReceived(int /*disp*/, bool /*connected*/) {}

// ---- layers ----

sp<Client> SurfaceFlinger::createConnection()
{
    return new Client(this);
}

sp<IBinder> SurfaceFlinger::createLayer(Client::surface_data_t* params, const sp<Client>& client,
                                        uint32_t w, uint32_t h, PixelFormat format, uint32_t flags)
{
    sp<LayerBaseClient> layer;
    sp<IBinder> surfaceHandle;

    if (int32_t(w | h) < 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag,
                            "createLayer() failed, w or h is negative (w=%d, h=%d)", int(w),
                            int(h));
        return surfaceHandle;
    }

    switch (flags & Client::eFXSurfaceMask) {
    case Client::eFXSurfaceNormal:
        layer = createNormalLayer(client, w, h, flags, format);
        break;
    case Client::eFXSurfacePlain:
        layer = createPlainLayer(client, w, h, flags, format);
        break;
    }
    if (layer == 0)
        return surfaceHandle;

    layer->initStates(w, h, flags);
    // The vendor's patch (docs/PORTING.md, "The patch, line by line"):
    {
        // Room in the layer map before the layer is listed, so that no
        // layer is composed that no transaction finds. Layers are made on
        // the composition thread only, and removals only free room, so
        // the room stays until the layer is added below.
        Mutex::Autolock _l(mStateLock);
        if (mLayerMap.size() == mLayerMap.capacity() &&
            mLayerMap.setCapacity(mLayerMap.size() + mLayerMap.size() / 2 + 4) < 0) {
            __android_log_print(ANDROID_LOG_ERROR, kTag,
                                "createLayer: no memory for the layer map");
            return surfaceHandle;
        }
    }
    const ssize_t token = addClientLayer(client, layer);
    surfaceHandle = layer->getSurface();
    if (surfaceHandle != 0) {
        params->token = int32_t(token);
        params->identity = 0;
    }
    // The vendor's patch:
    {
        Mutex::Autolock _l(mStateLock);
        mLayerMap.add(layer->getSurfaceBinder(), layer->getLayer());
    }
    signalRefresh();
    return surfaceHandle;
}

ssize_t SurfaceFlinger::addClientLayer(const sp<Client>& client, const sp<LayerBaseClient>& lbc)
{
    // attach this layer to the client
    const size_t name = client->attachLayer(lbc);

    // add this layer to the current state list
    Mutex::Autolock _l(mStateLock);
    lbc->setLayer(mNextZ++);
    mLayers.push_back(lbc);
    mLayersChanged = true;
    return ssize_t(name);
}

// Turns the abstract formats into concrete ones: transparent and translucent become RGBA_8888,
// opaque becomes RGBX_8888, or RGB_565 where RGBX is not available. Concrete formats pass through,
// except RGBX_8888 in such a build, which becomes RGBA_8888.
sp<Layer> SurfaceFlinger::createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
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
    }
#ifdef NO_RGBX_8888
    if (format == PIXEL_FORMAT_RGBX_8888)
        format = PIXEL_FORMAT_RGBA_8888;
#endif
    return createPlainLayer(client, w, h, flags, format);
}

sp<Layer> SurfaceFlinger::createPlainLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                           uint32_t flags, PixelFormat& format)
{
    sp<Layer> layer = new Layer(this, client);
    // On failure the only reference is cleared, which destroys the half-made layer, and null is
    // returned.
    const status_t err = layer->setBuffers(w, h, format, flags);
    if (err != NO_ERROR) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "createNormalLayer() failed (%s)",
                            strerror(-err));
        layer.clear();
    }
    return layer;
}

status_t SurfaceFlinger::onLayerRemoved(const sp<Client>& client, SurfaceID sid)
{
    // The window manager's removal: off the current state, kept in the
    // purgatory until the application's last reference to the handle goes.
    status_t err = NAME_NOT_FOUND;
    {
        Mutex::Autolock _l(mStateLock);
        sp<LayerBaseClient> layer = client->getLayerUser(sid);
        if (layer != 0)
            err = purgatorizeLayer_l(layer);
    }
    if (err == NO_ERROR)
        signalRefresh();
    return err;
}

status_t SurfaceFlinger::removeLayer(const sp<LayerBase>& layer)
{
    status_t err;
    {
        Mutex::Autolock _l(mStateLock);
        err = purgatorizeLayer_l(layer);
    }
    if (err == NO_ERROR)
        signalRefresh();
    return err;
}

status_t SurfaceFlinger::removeLayer_l(const sp<LayerBase>& layerBase)
{
    // The vendor's patch:
    // The map forgets the surface once its layer leaves the current state.
    const sp<LayerBaseClient> lbc = layerBase->getLayerBaseClient();
    if (lbc != 0)
        mLayerMap.removeItem(lbc->getSurfaceBinder());
    for (size_t i = 0; i < mLayers.size(); ++i) {
        if (mLayers[i] == layerBase) {
            mLayers.erase(mLayers.begin() + ptrdiff_t(i));
            mLayersChanged = true;
            return NO_ERROR;
        }
    }
    return NAME_NOT_FOUND;
}

status_t SurfaceFlinger::purgatorizeLayer_l(const sp<LayerBase>& layer)
{
    // First add the layer to the purgatory list, which makes sure it won't
    // go away, then remove it from the main list (through a transaction).
    const status_t err = removeLayer_l(layer);
    if (err == NO_ERROR)
        mLayerPurgatory.push_back(layer);
    mLayersPendingRemoval.push_back(layer);
    // Not finding the layer is no error: its handle may have gone already.
    return err == NAME_NOT_FOUND ? status_t(NO_ERROR) : err;
}

status_t SurfaceFlinger::onLayerDestroyed(const wp<LayerBaseClient>& layer)
{
    // Released after the lock: a layer neither listed nor drawn goes here.
    status_t err = NO_ERROR;
    sp<LayerBaseClient> l(layer.promote());
    if (l != 0) {
        Mutex::Autolock _l(mStateLock);
        err = removeLayer_l(l);
        if (err == NAME_NOT_FOUND) {
            // Removed already: it waits in the purgatory.
            std::vector<sp<LayerBase>>::iterator it =
                    std::find(mLayerPurgatory.begin(), mLayerPurgatory.end(), sp<LayerBase>(l));
            if (it != mLayerPurgatory.end())
                mLayerPurgatory.erase(it);
            else
                __android_log_print(ANDROID_LOG_ERROR, kTag,
                                    "layer=%p is not in the purgatory list", l.get());
        }
    }
    return err;
}

// Arms a single failure: takeSetBuffersFailure returns it once and resets it to NO_ERROR in the
// same locked step, so two takers cannot both get it.
void SurfaceFlinger::failNextSetBuffers(status_t err)
{
    Mutex::Autolock _l(mStateLock);
    mSetBuffersFailure = err;
}

status_t SurfaceFlinger::takeSetBuffersFailure()
{
    Mutex::Autolock _l(mStateLock);
    const status_t err = mSetBuffersFailure;
    mSetBuffersFailure = NO_ERROR;
    return err;
}

void SurfaceFlinger::setNearestFiltering(bool nearest)
{
    Mutex::Autolock _l(mStateLock);
    mNearest = nearest;
}

bool SurfaceFlinger::nearestFiltering() const
{
    Mutex::Autolock _l(mStateLock);
    return mNearest;
}

// ---- displays ----

sp<DisplayDevice> SurfaceFlinger::addDisplay(uint32_t width, uint32_t height, uint32_t layerStack)
{
    Mutex::Autolock _l(mStateLock);
    const size_t id = mDisplays.size();
    sp<IBinder> token;
    if (id < DisplayDevice::NUM_DISPLAY_TYPES) {
        token = mDefaultDisplays[id];
    } else {
        token = new BBinder();
        mExtraDisplayTokens.push_back(token);
    }
    sp<DisplayDevice> hw =
            new DisplayDevice(int32_t(id), token, width, height, layerStack, mStencilBits);
    mDisplays.push_back(hw);
    mLayersChanged = true;
    return hw;
}

sp<DisplayDevice> SurfaceFlinger::getDisplay(size_t index) const
{
    Mutex::Autolock _l(mStateLock);
    return index < mDisplays.size() ? mDisplays[index] : sp<DisplayDevice>();
}

// Affects displays added later; those already there keep the stencil bits they were made with.
void SurfaceFlinger::useStockEglConfig()
{
    Mutex::Autolock _l(mStateLock);
    mStencilBits = 0;
}

sp<const DisplayDevice> SurfaceFlinger::getDisplayDevice(const wp<IBinder>& dpy) const
{
    Mutex::Autolock _l(mStateLock);
    for (size_t i = 0; i < mDisplays.size(); ++i) {
        if (mDisplays[i]->getDisplayToken() == dpy)
            return mDisplays[i];
    }
    return NULL;
}

sp<IBinder> SurfaceFlinger::getBuiltInDisplay(int32_t id)
{
    if (uint32_t(id) >= DisplayDevice::NUM_DISPLAY_TYPES) {
        __android_log_print(ANDROID_LOG_ERROR, kTag,
                            "getDefaultDisplay: id=%d is not a valid default display id", id);
        return NULL;
    }
    return mDefaultDisplays[id];
}

// ---- the screens' power ----

// blank and unblank, on the composition thread.
class SurfaceFlinger::MessageScreenPower : public MessageBase {
public:
    MessageScreenPower(SurfaceFlinger& flinger, const sp<IBinder>& display, bool on)
        : mFlinger(flinger)
        , mDisplay(display)
        , mOn(on)
    {
    }
    virtual bool handler()
    {
        const sp<const DisplayDevice> hw(mFlinger.getDisplayDevice(mDisplay));
        if (hw == NULL)
            __android_log_print(ANDROID_LOG_ERROR, kTag, "Attempt to %s null display %p",
                                mOn ? "unblank" : "blank", mDisplay.get());
        else if (hw->getDisplayType() >= DisplayDevice::NUM_DISPLAY_TYPES)
            __android_log_print(ANDROID_LOG_WARN, kTag, "Attempt to %s virtual display",
                                mOn ? "unblank" : "blank");
        else if (mOn)
            mFlinger.onScreenAcquired(hw);
        else
            mFlinger.onScreenReleased(hw);
        return true;
    }

private:
    SurfaceFlinger& mFlinger;
    const sp<IBinder> mDisplay;
    const bool mOn;
};

void SurfaceFlinger::blank(const sp<IBinder>& display)
{
    postMessageSync(new MessageScreenPower(*this, display, false));
}

void SurfaceFlinger::unblank(const sp<IBinder>& display)
{
    postMessageSync(new MessageScreenPower(*this, display, true));
}

void SurfaceFlinger::onScreenReleased(const sp<const DisplayDevice>& hw)
{
    __android_log_print(ANDROID_LOG_DEBUG, kTag, "Screen released, type=%d flinger=%p",
                        hw->getDisplayType(), this);
    if (!hw->isScreenAcquired()) {
        __android_log_print(ANDROID_LOG_DEBUG, kTag, " screen was previously released");
        return;
    }
    hw->releaseScreen();
    // Only a built-in display has a composer display to power.
    if (hw->getDisplayType() < DisplayDevice::NUM_DISPLAY_TYPES)
        composerBlank(hw->getDisplayType(), true);
    // From here on the display is not composed.
    mVisibleRegionsDirty = true;
}

void SurfaceFlinger::onScreenAcquired(const sp<const DisplayDevice>& hw)
{
    __android_log_print(ANDROID_LOG_DEBUG, kTag, "Screen acquired, type=%d flinger=%p",
                        hw->getDisplayType(), this);
    if (hw->isScreenAcquired()) {
        // As when the power manager wakes the screen during boot.
        __android_log_print(ANDROID_LOG_DEBUG, kTag, " screen was previously acquired");
        return;
    }
    hw->acquireScreen();
    if (hw->getDisplayType() < DisplayDevice::NUM_DISPLAY_TYPES)
        composerBlank(hw->getDisplayType(), false);
    mVisibleRegionsDirty = true;
    repaintEverything();
}

// Meant for use within a frame: it reads the list that composeFrame took over, not mDisplays, and
// takes no lock itself. Null until a frame has run with at least one display.
sp<const DisplayDevice> SurfaceFlinger::getDefaultDisplayDevice() const
{
    if (mDrawingDisplays.empty())
        return NULL;
    return mDrawingDisplays[0];
}

// ---- composition ----

bool SurfaceFlinger::handleTransactionLocked(bool* visibleRegions)
{
    mDrawingDisplays = mDisplays;
    bool transaction = mLayersChanged;
    *visibleRegions = mLayersChanged;
    mLayersChanged = false;
    for (size_t d = 0; d < mDrawingDisplays.size(); ++d) {
        if (mDrawingDisplays[d]->takePendingState())
            transaction = *visibleRegions = true;
    }
    for (size_t i = 0; i < mLayers.size(); ++i) {
        const uint32_t flags = mLayers[i]->doTransaction(0);
        if (flags) {
            transaction = true;
            *visibleRegions = *visibleRegions || (flags & LayerBase::eVisibleRegion);
        }
    }
    commitTransaction();
    return transaction;
}

void SurfaceFlinger::commitTransaction()
{
    // Notify removed layers now that they can't be drawn from.
    for (size_t i = 0; i < mLayersPendingRemoval.size(); i++)
        mLayersPendingRemoval[i]->onRemoved();
    mLayersPendingRemoval.clear();
    // Layers that left the current state and whose handles have gone are
    // destroyed here, with mStateLock held.
    mDrawingLayers = mLayers;
    std::stable_sort(mDrawingLayers.begin(), mDrawingLayers.end(), byZ);
}

void SurfaceFlinger::composeFrame()
{
    Mutex::Autolock _compose(mComposeLock);
    // What was posted before the frame is handled before it.
    handleMessages_l();
    bool transaction, visibleRegions;
    {
        Mutex::Autolock _l(mStateLock);
        transaction = handleTransactionLocked(&visibleRegions);
    }
    const std::vector<sp<DisplayDevice>>& displays(mDrawingDisplays);
    const std::vector<sp<LayerBase>>& layers(mDrawingLayers);
    if (transaction)
        mHwWorkListDirty = true;
    if (visibleRegions)
        mVisibleRegionsDirty = true;

    // The page flip: the newest buffers.
    bool recompute = false;
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i]->latchBuffer(recompute);
    if (recompute)
        mVisibleRegionsDirty = true;

    preComposition();
    if (mVisibleRegionsDirty) {
        mVisibleRegionsDirty = false;
        mHwWorkListDirty = true;
        rebuildLayerStacks(layers, displays);
    }
    setUpHWComposer(displays, mHwWorkListDirty);
    mHwWorkListDirty = false;

    for (size_t d = 0; d < displays.size(); ++d) {
        if (displays[d]->canDraw())
            doDisplayComposition(displays[d]);
    }
    postComposition();

    Mutex::Autolock _l(mFrameLock);
    ++mFrames;
}

void SurfaceFlinger::preComposition()
{
    bool needExtraInvalidate = false;
    const std::vector<sp<LayerBase>>& layers(mDrawingLayers);
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]->onPreComposition())
            needExtraInvalidate = true;
    }
    // The platform's signalLayerUpdate: the host's next frame latches.
    if (needExtraInvalidate)
        signalRefresh();
}

void SurfaceFlinger::postComposition()
{
    const std::vector<sp<LayerBase>>& layers(mDrawingLayers);
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i]->onPostComposition();
}

void SurfaceFlinger::rebuildLayerStacks(const std::vector<sp<LayerBase>>& layers,
                                        const std::vector<sp<DisplayDevice>>& displays)
{
    for (size_t d = 0; d < displays.size(); ++d) {
        const sp<DisplayDevice>& hw(displays[d]);
        const Transform& tr(hw->getTransform());
        const Rect bounds(hw->getBounds());

        // Visible regions of the display's layer stack, from the top layer
        // down, in layer-stack space: what opaque layers above cover is not
        // visible. Another display of the same stack writes the same.
        Region aboveOpaque;
        std::vector<DisplayDevice::HwcRecord> visible;
        // A screen that is off gets no visible layers.
        for (size_t i = hw->canDraw() ? layers.size() : 0; i-- > 0;) {
            const sp<LayerBase>& layer = layers[i];
            const LayerBase::State& s(layer->drawingState());
            if (s.layerStack != hw->getLayerStack())
                continue;
            Region region;
            Region opaque;
            if (layer->isVisible()) {
                region.set(layer->computeBounds());
                if (s.alpha == 0xFF && layer->isOpaque())
                    opaque = region;
            }
            region.subtractSelf(aboveOpaque);
            aboveOpaque.orSelf(opaque);
            layer->setVisibleRegion(region);

            Region drawn(tr.transform(region));
            drawn.andSelf(bounds);
            if (!drawn.isEmpty()) {
                DisplayDevice::HwcRecord record;
                record.layer = layer;
                visible.insert(visible.begin(), record);
            }
        }
        Mutex::Autolock _l(hw->mPendingLock);
        hw->mHwcLayers.swap(visible);
    }
}

// Works on a copy of the records so that layer code runs without mPendingLock, then swaps the
// result back. mComposeLock, held by composeFrame, keeps a rebuild from coming in between.
void SurfaceFlinger::setUpHWComposer(const std::vector<sp<DisplayDevice>>& displays, bool geometry)
{
    for (size_t d = 0; d < displays.size(); ++d) {
        const sp<DisplayDevice>& hw(displays[d]);
        std::vector<DisplayDevice::HwcRecord> records;
        {
            Mutex::Autolock _l(hw->mPendingLock);
            records = hw->mHwcLayers;
        }
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].hwc.beginFrame();
            const sp<LayerBase> layer = records[i].layer.promote();
            if (layer == 0)
                continue;
            // Geometry stays in the records from frame to frame and is redone only when the work
            // list is dirty; per-frame data is set each time.
            if (geometry)
                layer->setGeometry(hw, records[i].hwc);
            layer->setPerFrameData(hw, records[i].hwc);
        }
        Mutex::Autolock _l(hw->mPendingLock);
        hw->mHwcLayers.swap(records);
    }
}

// Once, with the context first current, as the platform's readyToRun does.
void SurfaceFlinger::initializeGL()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glEnableClientState(GL_VERTEX_ARRAY);
    glShadeModel(GL_FLAT);
    glDisable(GL_DITHER);
    glDisable(GL_CULL_FACE);
}

void SurfaceFlinger::doDisplayComposition(const sp<DisplayDevice>& hw)
{
    Mutex::Autolock _surface(hw->mSurfaceLock);
    // One context for every display, made with the first composition (the
    // platform's readyToRun makes it before the displays): the GL state one
    // display's composition leaves is what the next one finds.
    const bool first = mEGLContext == NULL;
    if (first)
        mEGLContext = new hostgl::Context(hw->mSurface->stencilBits());
    hw->makeCurrent(*mEGLContext);
    if (first)
        initializeGL();
    {
        Mutex::Autolock _l(mTextureLock);
        if (!mDeadTextures.empty()) {
            glDeleteTextures(GLsizei(mDeadTextures.size()), &mDeadTextures[0]);
            mDeadTextures.clear();
        }
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Without partial updates the whole display is redrawn.
    doComposeSurfaces(hw, Region(hw->getBounds()));
    hw->endComposition();
}

void SurfaceFlinger::doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // An external display whose viewport is smaller than its bounds is
    // cleared and scissored to the viewport; the primary never is.
    if (hw->getDisplayType() >= DisplayDevice::DISPLAY_EXTERNAL) {
        const Rect bounds(hw->getBounds());
        const Rect scissor(hw->getViewport());
        if (scissor != bounds) {
            // GL counts y from the bottom. On a display 1080 high, a viewport from y 100 to 980
            // gets y 1080 - 980 = 100 and height 880.
            glScissor(scissor.left, hw->getHeight() - scissor.bottom, scissor.width(),
                      scissor.height());
            glClearColor(0, 0, 0, 0);
            // Comes before the scissor test is enabled, so it clears the whole display and not
            // just the viewport.
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
        }
    }

    // The layers of this display, bottom first.
    std::vector<sp<LayerBase>> layers;
    {
        // Strong references are collected under the lock and used after it, so the layers stay
        // alive while they draw without mPendingLock held.
        Mutex::Autolock _l(hw->mPendingLock);
        for (size_t i = 0; i < hw->mHwcLayers.size(); ++i) {
            sp<LayerBase> layer = hw->mHwcLayers[i].layer.promote();
            if (layer != 0)
                layers.push_back(layer);
        }
    }
    const Transform& tr(hw->getTransform());
    for (size_t i = 0; i < layers.size(); ++i) {
        // Visible regions are in layer-stack space and dirty is in display pixels, so the
        // transform comes first. A layer with nothing left is not drawn at all.
        const Region clip(dirty.intersect(tr.transform(layers[i]->visibleRegion)));
        if (!clip.isEmpty())
            layers[i]->draw(hw, clip);
    }

    // The scissor test would otherwise remain on in this context and limit the next frame's clear.
    glDisable(GL_SCISSOR_TEST);
}

// ---- messages ----

status_t SurfaceFlinger::postMessageAsync(const sp<MessageBase>& msg, nsecs_t reltime,
                                          uint32_t /*flags*/)
{
    Mutex::Autolock _l(mFrameLock);
    const status_t err = mEventQueue.postMessage(msg, reltime);
    if (mThreadRunning)
        mFrameCondition.broadcast();
    return err;
}

status_t SurfaceFlinger::postMessageSync(const sp<MessageBase>& msg, nsecs_t reltime,
                                         uint32_t /*flags*/)
{
    bool threadRunning;
    status_t err;
    {
        Mutex::Autolock _l(mFrameLock);
        threadRunning = mThreadRunning;
        err = mEventQueue.postMessage(msg, reltime);
        if (threadRunning)
            mFrameCondition.broadcast();
    }
    if (err != NO_ERROR)
        return err;
    if (!threadRunning) {
        // No main thread: the caller plays it, the delay included.
        if (reltime > 0) {
            struct timespec ts;
            ts.tv_sec = time_t(reltime / 1000000000LL);
            ts.tv_nsec = long(reltime % 1000000000LL);
            while (nanosleep(&ts, &ts) != 0) {
            }
        }
        Mutex::Autolock _compose(mComposeLock);
        handleMessages_l();
    }
    msg->wait();
    return NO_ERROR;
}

void SurfaceFlinger::handleMessages_l()
{
    for (;;) {
        sp<MessageBase> msg = mEventQueue.takeDue();
        if (msg == 0)
            return;
        static_cast<MessageHandler*>(msg.get())->handleMessage(Message());
    }
}

void SurfaceFlinger::repaintEverything()
{
    // The host redraws every display whole at each frame.
    signalRefresh();
}

// Returns after a frame that began after the call, or without one if the thread is stopped
// meanwhile. On the composition thread itself it would wait for its own progress.
void SurfaceFlinger::composeNow()
{
    {
        Mutex::Autolock _l(mFrameLock);
        if (mThreadRunning) {
            // If the thread is busy with ticket 5, this call takes 6. Finishing 5 does not satisfy
            // the wait; the loop then sees 6 requested against 5 done and composes again.
            const uint64_t ticket = ++mRefreshRequested;
            mFrameCondition.broadcast();
            while (mThreadRunning && mRefreshDone < ticket)
                mFrameCondition.wait(mFrameLock);
            return;
        }
    }
    composeFrame();
}

// Does not wait. Requests made before the loop wakes are served by one frame, and without a thread
// the request is dropped.
void SurfaceFlinger::signalRefresh()
{
    Mutex::Autolock _l(mFrameLock);
    if (!mThreadRunning)
        return;
    ++mRefreshRequested;
    mFrameCondition.broadcast();
}

// Only queues the name, so the caller needs no GL context; doDisplayComposition deletes it once
// one is current.
void SurfaceFlinger::deleteTextureAsync(GLuint texture)
{
    Mutex::Autolock _l(mTextureLock);
    mDeadTextures.push_back(texture);
}

uint64_t SurfaceFlinger::framesComposed() const
{
    Mutex::Autolock _l(mFrameLock);
    return mFrames;
}

status_t SurfaceFlinger::startCompositionThread()
{
    {
        Mutex::Autolock _l(mFrameLock);
        if (mThreadRunning)
            return INVALID_OPERATION;
        // Set before run, so that refresh requests count from the start and a second start is
        // refused; undone below if the thread cannot be created.
        mThreadRunning = true;
        mThreadExit = false;
    }
    const status_t err = run("SurfaceFlinger");
    if (err != NO_ERROR) {
        Mutex::Autolock _l(mFrameLock);
        mThreadRunning = false;
    }
    return err;
}

void SurfaceFlinger::stopCompositionThread()
{
    {
        Mutex::Autolock _l(mFrameLock);
        if (!mThreadRunning)
            return;
        mThreadExit = true;
        mFrameCondition.broadcast();
    }
    requestExitAndWait();
    {
        Mutex::Autolock _l(mFrameLock);
        mThreadRunning = false;
        mThreadExit = false;
        // Nobody waits for a frame that will not come.
        mRefreshDone = mRefreshRequested;
        mFrameCondition.broadcast();
    }
    // Messages posted while the thread ran are not left waiting, delayed
    // ones aside, which the next composeNow() handles once they are due.
    Mutex::Autolock _compose(mComposeLock);
    handleMessages_l();
}

bool SurfaceFlinger::threadLoop()
{
    // 0: messages due and no frame asked for.
    uint64_t ticket = 0;
    {
        Mutex::Autolock _l(mFrameLock);
        for (;;) {
            if (mThreadExit)
                return false;
            if (mRefreshRequested != mRefreshDone) {
                ticket = mRefreshRequested;
                break;
            }
            const nsecs_t next = mEventQueue.timeToNext();
            if (next == 0)
                break;
            if (next < 0)
                mFrameCondition.wait(mFrameLock);
            else
                mFrameCondition.waitRelative(mFrameLock, next);
        }
    }
    if (ticket == 0) {
        Mutex::Autolock _compose(mComposeLock);
        handleMessages_l();
        return true;
    }
    composeFrame();
    Mutex::Autolock _l(mFrameLock);
    if (ticket > mRefreshDone)
        mRefreshDone = ticket;
    mFrameCondition.broadcast();
    return true;
}

} // namespace android
