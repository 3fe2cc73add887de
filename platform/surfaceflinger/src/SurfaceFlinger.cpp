#include "SurfaceFlinger.h"

#include <string.h>

#include <algorithm>

#include <android/log.h>
#include <GLES/gl.h>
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

bool byZ(const sp<LayerBase>& a, const sp<LayerBase>& b)
{
    return a->drawingState().z < b->drawingState().z;
}

} // namespace

SurfaceFlinger::SurfaceFlinger()
    : mNextZ(0)
    , mBootFinished(false)
    , mNearest(true)
    , mSetBuffersFailure(NO_ERROR)
    , mThreadRunning(false)
    , mThreadExit(false)
    , mRefreshRequested(0)
    , mRefreshDone(0)
    , mFrames(0)
    , mPrimaryWidth(0)
    , mPrimaryHeight(0)
    , mReadyToRun(false)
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
}

void SurfaceFlinger::onLastStrongRef(const void* /*id*/)
{
    sp<DisplayDevice> first;
    {
        Mutex::Autolock _l(mStateLock);
        if (!mDisplays.empty())
            first = mDisplays[0];
    }
    if (first == 0)
        return;
    // No composition runs any more: nothing else holds the context.
    first->mSurface->makeCurrent();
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
    return BnSurfaceComposer::onTransact(code, data, reply, flags);
}

void SurfaceFlinger::binderDied(const wp<IBinder>& /*who*/) {}

// ---- layers ----

sp<Client> SurfaceFlinger::createConnection()
{
    return new Client(this);
}

sp<LayerBaseClient> SurfaceFlinger::createLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                                PixelFormat format, uint32_t flags, status_t* err)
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

    layer->initStates(w, h, (flags & Client::eHidden) != 0);
    {
        Mutex::Autolock _l(mStateLock);
        layer->setLayer(mNextZ++);
        mLayers.push_back(layer);
        mLayerMap.add(layer->getSurfaceBinder(), layer);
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
        format = PIXEL_FORMAT_RGBX_8888;
        break;
    }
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
        const sp<LayerBaseClient> layer = mLayerMap.valueAt(size_t(index)).promote();
        mLayerMap.removeItemsAt(size_t(index));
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
    sp<DisplayDevice> hw = new DisplayDevice(int32_t(mDisplays.size()), width, height, layerStack);
    mDisplays.push_back(hw);
    return hw;
}

sp<DisplayDevice> SurfaceFlinger::getDisplay(size_t index) const
{
    Mutex::Autolock _l(mStateLock);
    return index < mDisplays.size() ? mDisplays[index] : sp<DisplayDevice>();
}

// ---- composition ----

void SurfaceFlinger::composeFrame()
{
    Mutex::Autolock _compose(mComposeLock);
    std::vector<sp<LayerBase>> layers;
    std::vector<sp<DisplayDevice>> displays;
    {
        Mutex::Autolock _l(mStateLock);
        layers = mLayers;
        displays = mDisplays;
    }
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i]->latchState();
    std::stable_sort(layers.begin(), layers.end(), byZ);

    // A layer on no display has nothing visible.
    for (size_t i = 0; i < layers.size(); ++i) {
        bool shown = false;
        for (size_t d = 0; d < displays.size(); ++d)
            shown = shown || layers[i]->drawingState().layerStack == displays[d]->getLayerStack();
        if (!shown)
            layers[i]->setVisibleRegion(Region());
    }
    for (size_t d = 0; d < displays.size(); ++d)
        composeDisplay(displays[d], layers);

    Mutex::Autolock _l(mFrameLock);
    ++mFrames;
    // layers are released on return, possibly destroying some, with only
    // mComposeLock held.
}

void SurfaceFlinger::composeDisplay(const sp<DisplayDevice>& hw,
                                    const std::vector<sp<LayerBase>>& layers)
{
    Mutex::Autolock _surface(hw->mSurfaceLock);
    hw->beginComposition();
    {
        // The displays' contexts share their textures: any one will do.
        Mutex::Autolock _l(mTextureLock);
        if (!mDeadTextures.empty()) {
            glDeleteTextures(GLsizei(mDeadTextures.size()), &mDeadTextures[0]);
            mDeadTextures.clear();
        }
    }

    // Visible regions, from the top layer down: what opaque layers above
    // cover is not visible.
    const Rect screen(hw->getBounds());
    Region aboveOpaque;
    std::vector<sp<LayerBase>> visible;
    for (size_t i = layers.size(); i-- > 0;) {
        const sp<LayerBase>& layer = layers[i];
        const LayerBase::State& s(layer->drawingState());
        if (s.layerStack != hw->getLayerStack())
            continue;
        Region region;
        if (!(s.flags & LayerBase::eLayerHidden) && s.alpha != 0) {
            Rect bounds;
            if (hw->toPanel(layer->computeBounds()).intersect(screen, &bounds)) {
                region.set(bounds);
                region.subtractSelf(aboveOpaque);
                if (layer->isOpaque() && s.alpha == 0xFF)
                    aboveOpaque.orSelf(bounds);
            }
        }
        layer->setVisibleRegion(region);
        if (!region.isEmpty())
            visible.insert(visible.begin(), layer);
    }

    std::vector<DisplayDevice::HwcRecord> records(visible.size());
    for (size_t i = 0; i < visible.size(); ++i) {
        records[i].layer = visible[i];
        visible[i]->setGeometry(hw, records[i].hwc);
        visible[i]->setPerFrameData(hw, records[i].hwc);
    }
    hw->setHwcLayers(records);

    glEnable(GL_SCISSOR_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    doComposeSurfaces(hw, Region(screen));
    glDisableClientState(GL_VERTEX_ARRAY);

    hw->endComposition();
}

void SurfaceFlinger::doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty)
{
    // The layers of this display, bottom first, that composition found visible.
    std::vector<sp<LayerBase>> layers;
    {
        Mutex::Autolock _l(hw->mPendingLock);
        for (size_t i = 0; i < hw->mHwcLayers.size(); ++i) {
            sp<LayerBase> layer = hw->mHwcLayers[i].layer.promote();
            if (layer != 0)
                layers.push_back(layer);
        }
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        const Region clip(dirty.intersect(layers[i]->visibleRegion));
        if (!clip.isEmpty())
            layers[i]->draw(hw, clip);
    }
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

void SurfaceFlinger::deleteTextureAsync(uint32_t texture)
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
    Mutex::Autolock _l(mFrameLock);
    mThreadRunning = false;
    mThreadExit = false;
    // Nobody waits for a frame that will not come.
    mRefreshDone = mRefreshRequested;
    mFrameCondition.broadcast();
}

bool SurfaceFlinger::threadLoop()
{
    uint64_t ticket;
    {
        Mutex::Autolock _l(mFrameLock);
        while (!mThreadExit && mRefreshRequested == mRefreshDone)
            mFrameCondition.wait(mFrameLock);
        if (mThreadExit)
            return false;
        ticket = mRefreshRequested;
    }
    composeFrame();
    Mutex::Autolock _l(mFrameLock);
    if (ticket > mRefreshDone)
        mRefreshDone = ticket;
    mFrameCondition.broadcast();
    return true;
}

} // namespace android
