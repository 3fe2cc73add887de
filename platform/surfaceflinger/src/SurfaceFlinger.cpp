#include "SurfaceFlinger.h"

#include <string.h>
#include <time.h>

#include <algorithm>

#include <android/log.h>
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
}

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
    if (width == 0 || height == 0)
        return;
    {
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
    while (!mReadyToRun && mThreadRunning)
        mFrameCondition.wait(mFrameLock);
}

status_t SurfaceFlinger::readyToRun()
{
    uint32_t width, height;
    {
        Mutex::Autolock _l(mFrameLock);
        width = mPrimaryWidth;
        height = mPrimaryHeight;
    }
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

sp<LayerBaseClient> SurfaceFlinger::createLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                                PixelFormat format, uint32_t flags, status_t* err,
                                                sp<IBinder>* surface)
{
    sp<Layer> layer;
    switch (flags & Client::eFXSurfaceMask) {
    case Client::eFXSurfaceNormal:
        layer = createNormalLayer(client, w, h, flags, format);
        break;
    case Client::eFXSurfacePlain:
        layer = createPlainLayer(client, w, h, flags, format);
        break;
    default:
        *err = BAD_VALUE;
        return NULL;
    }
    if (layer == 0) {
        *err = NO_INIT;
        return NULL;
    }

    layer->initStates(w, h, flags);
    *surface = layer->getSurface();
    {
        Mutex::Autolock _l(mStateLock);
        // Room in the map first: a layer composed but not in the map would
        // be one that no transaction finds. The layer goes after the lock.
        if (mLayerMap.size() == mLayerMap.capacity() &&
            mLayerMap.setCapacity(mLayerMap.size() + mLayerMap.size() / 2 + 4) < 0) {
            __android_log_print(ANDROID_LOG_ERROR, kTag,
                                "createLayer: no memory for the layer map");
            *err = NO_MEMORY;
            return NULL;
        }
        layer->setLayer(mNextZ++);
        mLayers.push_back(layer);
        mLayerMap.add(*surface, layer);
        mLayersChanged = true;
    }
    *err = NO_ERROR;
    signalRefresh();
    return layer;
}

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
    const status_t err = layer->setBuffers(w, h, format, flags);
    if (err != NO_ERROR) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "createNormalLayer() failed (%s)",
                            strerror(-err));
        layer.clear();
    }
    return layer;
}

status_t SurfaceFlinger::removeLayer(const sp<IBinder>& surface)
{
    sp<LayerBase> removed;
    {
        Mutex::Autolock _l(mStateLock);
        const ssize_t index = mLayerMap.indexOfKey(surface);
        if (index < 0)
            return NAME_NOT_FOUND;
        const sp<Layer> layer = mLayerMap.valueAt(size_t(index)).promote();
        mLayerMap.removeItemsAt(size_t(index));
        mLayersChanged = true;
        for (size_t i = 0; layer != 0 && i < mLayers.size(); ++i) {
            if (mLayers[i].get() == static_cast<LayerBase*>(layer.get())) {
                removed = mLayers[i];
                mLayers.erase(mLayers.begin() + ptrdiff_t(i));
                break;
            }
        }
    }
    // The layer may go right here; its destructor runs without our locks.
    removed.clear();
    signalRefresh();
    return NO_ERROR;
}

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
    sp<DisplayDevice> hw =
            new DisplayDevice(int32_t(mDisplays.size()), width, height, layerStack, mStencilBits);
    mDisplays.push_back(hw);
    mLayersChanged = true;
    return hw;
}

sp<DisplayDevice> SurfaceFlinger::getDisplay(size_t index) const
{
    Mutex::Autolock _l(mStateLock);
    return index < mDisplays.size() ? mDisplays[index] : sp<DisplayDevice>();
}

void SurfaceFlinger::useStockEglConfig()
{
    Mutex::Autolock _l(mStateLock);
    mStencilBits = 0;
}

sp<const DisplayDevice> SurfaceFlinger::getDefaultDisplayDevice() const
{
    if (mDrawingDisplays.empty())
        return NULL;
    return mDrawingDisplays[0];
}

// ---- composition ----

void SurfaceFlinger::composeFrame()
{
    Mutex::Autolock _compose(mComposeLock);
    // What was posted before the frame is handled before it.
    handleMessages_l();
    std::vector<sp<LayerBase>> layers;
    bool layersChanged;
    {
        Mutex::Autolock _l(mStateLock);
        layers = mLayers;
        mDrawingDisplays = mDisplays;
        layersChanged = mLayersChanged;
        mLayersChanged = false;
    }
    const std::vector<sp<DisplayDevice>>& displays(mDrawingDisplays);

    // The transaction: layers and displays take over their new state.
    bool transaction = layersChanged;
    bool visibleRegions = layersChanged;
    for (size_t d = 0; d < displays.size(); ++d) {
        if (displays[d]->takePendingState())
            transaction = visibleRegions = true;
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        const uint32_t flags = layers[i]->doTransaction(0);
        if (flags) {
            transaction = true;
            visibleRegions = visibleRegions || (flags & LayerBase::eVisibleRegion);
        }
    }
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

    std::stable_sort(layers.begin(), layers.end(), byZ);
    if (mVisibleRegionsDirty) {
        mVisibleRegionsDirty = false;
        mHwWorkListDirty = true;
        rebuildLayerStacks(layers, displays);
    }
    setUpHWComposer(displays, mHwWorkListDirty);
    mHwWorkListDirty = false;

    for (size_t d = 0; d < displays.size(); ++d)
        doDisplayComposition(displays[d]);

    Mutex::Autolock _l(mFrameLock);
    ++mFrames;
    // layers are released on return, possibly destroying some, with only
    // mComposeLock held.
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
        for (size_t i = layers.size(); i-- > 0;) {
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
            glScissor(scissor.left, hw->getHeight() - scissor.bottom, scissor.width(),
                      scissor.height());
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
        }
    }

    // The layers of this display, bottom first.
    std::vector<sp<LayerBase>> layers;
    {
        Mutex::Autolock _l(hw->mPendingLock);
        for (size_t i = 0; i < hw->mHwcLayers.size(); ++i) {
            sp<LayerBase> layer = hw->mHwcLayers[i].layer.promote();
            if (layer != 0)
                layers.push_back(layer);
        }
    }
    const Transform& tr(hw->getTransform());
    for (size_t i = 0; i < layers.size(); ++i) {
        const Region clip(dirty.intersect(tr.transform(layers[i]->visibleRegion)));
        if (!clip.isEmpty())
            layers[i]->draw(hw, clip);
    }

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

void SurfaceFlinger::composeNow()
{
    {
        Mutex::Autolock _l(mFrameLock);
        if (mThreadRunning) {
            const uint64_t ticket = ++mRefreshRequested;
            mFrameCondition.broadcast();
            while (mThreadRunning && mRefreshDone < ticket)
                mFrameCondition.wait(mFrameLock);
            return;
        }
    }
    composeFrame();
}

void SurfaceFlinger::signalRefresh()
{
    Mutex::Autolock _l(mFrameLock);
    if (!mThreadRunning)
        return;
    ++mRefreshRequested;
    mFrameCondition.broadcast();
}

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
