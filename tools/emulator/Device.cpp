/*
 * Runs one compositor inside the host process and plays the parties around it: the application's
 * connection, the system's own window and the power manager's transactions. A successful boot()
 * comes before the calls that reach through mFlinger or mDisplay, and shutdown() takes it all down
 * again. Application surfaces sit in mSurfaces under the handles createSurface() gives out, and
 * the lowest handle stands for the application's window wherever a call names none. Drawing only
 * posts buffers; the panel's frame is made in compose(), and tvPicture() reads what that
 * composition left.
 */
#include "Device.h"

#include "TestCard.h"

#include <Layer.h>
#include <SLyrLayer.h>
#include <SLyrMask.h>
#include <SLyrStart.h>
#include <SLyrTransactions.h>
#include <Transform.h>

#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <gui/ISurfaceComposer.h>
#include <gui/StereoConfig.h>

#include <hostdevice/Device.h>

#include <algorithm>

using namespace android;

namespace slyremu {

namespace {

// Any angle but 90, 180 and 270 counts as unturned, so 360 or -90 gives ROT_0 too.
uint32_t orientationCode(int degrees)
{
    switch (degrees) {
    case 90:
        return Transform::ROT_90;
    case 180:
        return Transform::ROT_180;
    case 270:
        return Transform::ROT_270;
    default:
        return Transform::ROT_0;
    }
}

const uint32_t kCoverColour = rgba(128, 128, 128);
// The cover is the one surface here that gets a layer value; application surfaces keep the one
// they are created with.
const uint32_t kCoverZ = 1000;

} // namespace

Device::Device(const Picture& content)
    : mContent(content)
{
}

Device::~Device()
{
    // Serves owners that leave without an explicit shutdown(); after one, mFlinger is null and
    // this returns at once.
    shutdown();
}

bool Device::boot(int width, int height, int degrees, std::string* error)
{
    // The panel's own size, kept unturned for good: turnedWidth(), turnedHeight() and connectTv()
    // derive theirs from it.
    mWidth = width;
    mHeight = height;
    mDegrees = degrees;
    // Booted as the phone boots it, through the process's own start: the
    // composition thread comes up and makes the panel's display.
    SurfaceFlinger::startAsThePlatform(uint32_t(width), uint32_t(height));
    // The result is looked at only after startSynchronously(), so that call is made on the failing
    // path as well.
    const status_t err = startSLyrSurfaceFlinger(&mFlinger);
    SurfaceFlinger::startSynchronously();
    if (err != NO_ERROR) {
        *error = "the compositor was not published";
        return false;
    }
    mDisplay = mFlinger->getDisplay(0);
    if (mDisplay == 0) {
        *error = "the composition thread did not start";
        return false;
    }
    mDisplay->setOrientation(orientationCode(degrees));
    mClient = mFlinger->createConnection();
    Parcel data, reply;
    // The interface token goes first, since a Binder interface checks it before it reads any
    // argument.
    data.writeInterfaceToken(ISurfaceComposer::descriptor);
    sp<IBinder> composer = mFlinger;
    composer->transact(ISurfaceComposer::BOOT_FINISHED, data, &reply);
    return true;
}

// Takes two transactions: the first asks for the primary display's token, and the second hands
// that token back with the blank or unblank code.
void Device::setScreenOn(bool on)
{
    // As the power manager names the screen: by the built-in display's token.
    sp<IBinder> composer = mFlinger;
    Parcel ask, token;
    ask.writeInterfaceToken(ISurfaceComposer::descriptor);
    ask.writeInt32(DisplayDevice::DISPLAY_PRIMARY);
    composer->transact(ISurfaceComposer::GET_BUILT_IN_DISPLAY, ask, &token);
    Parcel data, reply;
    data.writeInterfaceToken(ISurfaceComposer::descriptor);
    data.writeStrongBinder(token.readStrongBinder());
    composer->transact(on ? ISurfaceComposer::UNBLANK : ISurfaceComposer::BLANK, data, &reply);
}

// Works from the outside in: surfaces, cover, connections, one last composition, then the thread,
// and the references at the end. A null mFlinger marks a device that is not running, which makes a
// second call harmless.
void Device::shutdown()
{
    if (mFlinger == 0)
        return;
    // releaseSurface() erases the entry it is given, so begin() names a new one each round.
    while (!mSurfaces.empty())
        releaseSurface(mSurfaces.begin()->first);
    // Must precede clearing mSystemClient, through which the cover's surface is destroyed.
    setCovered(false);
    mClient.clear();
    mSystemClient.clear();
    // The transaction of the removals lets the layers go.
    mFlinger->composeNow();
    mFlinger->stopCompositionThread();
    // The compositor's process ends: the service manager lets it go.
    IPCThreadState::self()->stopProcess();
    mDisplay.clear();
    mTv.clear();
    mFlinger.clear();
}

// A second call keeps the TV there is. Its size ignores how the phone is held: a 540x960 panel
// gives a 960x540 TV.
void Device::connectTv()
{
    if (mTv == 0)
        mTv = mFlinger->addDisplay(uint32_t(std::max(mWidth, mHeight)),
                                   uint32_t(std::min(mWidth, mHeight)));
}

int Device::turnedWidth() const
{
    // A 540x960 panel held at 90 degrees is 960 wide and 540 high.
    return mDegrees == 90 || mDegrees == 270 ? mHeight : mWidth;
}

int Device::turnedHeight() const
{
    return mDegrees == 90 || mDegrees == 270 ? mWidth : mHeight;
}

// Resizes the layer before posting, so that buffer and layer agree in size. When the resize is
// refused nothing is posted and mAppBuffer stays as it was, which for a first surface means empty;
// Tour::launch() detects the failure by that.
void Device::draw(Surface* s, int width, int height)
{
    Layer* layer = static_cast<Layer*>(s->layer.get());
    if (layer->resize(uint32_t(width), uint32_t(height)) != NO_ERROR)
        return;
    const Picture picture =
            mContent.empty() ? makeTestCard(width, height) : resized(mContent, width, height);
    // Client buffers run top-down; pictures here run bottom-up.
    std::vector<uint32_t> rows(picture.pixels.size());
    // Row 0 of the client buffer comes from row height - 1 of the picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[size_t(y) * width + x] = picture.at(x, height - 1 - y);
    layer->postBuffer(rows, uint32_t(width), uint32_t(height));
    // Kept in the picture's own bottom-up order, not in the flipped one that was posted.
    mAppBuffer = picture;
}

// Returns 0 when there is no connection or no layer. Handles start at 1, because mLastHandle is
// incremented before use, and are not reused, so 0 can't name a surface.
int64_t Device::createSurface(int width, int height)
{
    if (mClient == 0)
        return 0;
    // A window of the panel's size is a full-screen one: the window manager
    // lays it out at the display's turned size.
    const bool fullScreen = width == mWidth && height == mHeight;
    // On a 540x960 panel held at 90 degrees a 540x960 window becomes 960x540. Other sizes stay as
    // asked, and turn() leaves them alone.
    if (fullScreen) {
        width = turnedWidth();
        height = turnedHeight();
    }
    Surface s;
    if (!makeSurface(mClient, width, height, PIXEL_FORMAT_RGBA_8888, &s))
        return 0;
    s.layer->setPosition(0, 0);
    s.fullScreen = fullScreen;
    draw(&s, width, height);
    const int64_t handle = ++mLastHandle;
    mSurfaces[handle] = s;
    return handle;
}

// The token comes back through params and leads to the layer. Success is judged by that layer
// alone, so on false the other fields of s may have been written already.
bool Device::makeSurface(const sp<Client>& client, int width, int height, PixelFormat format,
                         Surface* s)
{
    Client::surface_data_t params = {0, 0};
    s->handle = client->createSurface(&params, uint32_t(width), uint32_t(height), format, 0);
    s->token = params.token;
    s->layer = client->getLayerUser(s->token);
    return s->layer != 0;
}

// The reply is not read; whether the request took effect shows in stereoState().
void Device::control(uint32_t code, const Surface& s, int32_t on, int32_t type, int32_t swap)
{
    Parcel data, reply;
    writeStereoConfig(&data, s.handle, on, type, swap);
    sp<IBinder> composer = mFlinger;
    composer->transact(code, data, &reply);
}

// A handle that is no longer in mSurfaces, for instance after killApplication(), is ignored.
void Device::setZavType(int64_t surface, int32_t on, int32_t type, int32_t swap)
{
    auto it = mSurfaces.find(surface);
    if (it != mSurfaces.end())
        control(SET_STEREO_CONFIG, it->second, on, type, swap);
}

void Device::markSticky(int32_t on, int32_t type, int32_t swap)
{
    if (!mSurfaces.empty())
        control(SET_STEREO_CONFIG_STICKY, mSurfaces.begin()->second, on, type, swap);
}

void Device::releaseSurface(int64_t surface)
{
    auto it = mSurfaces.find(surface);
    if (it == mSurfaces.end())
        return;
    const SurfaceID token = it->second.token;
    if (mClient != 0)
        mClient->destroySurface(token);
    // The application lets its handle go.
    mSurfaces.erase(it);
    // The buffer record is shared by all surfaces, so it goes only with the last of them.
    if (mSurfaces.empty())
        mAppBuffer = Picture();
}

// The cover hangs on mSystemClient and therefore outlives the application.
void Device::killApplication()
{
    // The process's binder death takes its connection, which removes its
    // surfaces, and its handles; nobody switches stereo off.
    mClient.clear();
    mSurfaces.clear();
    mAppBuffer = Picture();
}

void Device::removeWindow()
{
    if (mSurfaces.empty() || mClient == 0)
        return;
    Surface& s = mSurfaces.begin()->second;
    mClient->destroySurface(s.token);
    // The entry stays in mSurfaces with its layer and handle, so stereoState() goes on describing
    // the window, now marked as removed.
    s.removed = true;
}

void Device::turn(int degrees)
{
    if (degrees == mDegrees)
        return;
    // Set before the redraws below, which take their sizes from it through turnedWidth() and
    // turnedHeight().
    mDegrees = degrees;
    mDisplay->setOrientation(orientationCode(degrees));
    for (auto& entry : mSurfaces)
        if (entry.second.fullScreen)
            draw(&entry.second, turnedWidth(), turnedHeight());
    // The resize comes first because setCovered(true) reuses an existing layer and posts a buffer
    // of the turned size without resizing it.
    if (mCover.layer != 0) {
        static_cast<Layer*>(mCover.layer.get())
                ->resize(uint32_t(turnedWidth()), uint32_t(turnedHeight()));
        setCovered(true);
    }
}

// Covering an already covered screen just repaints the cover, and turn() relies on that.
// Uncovering without a cover does nothing but reset mCover.
void Device::setCovered(bool covered)
{
    if (!covered) {
        if (mCover.layer != 0 && mSystemClient != 0)
            mSystemClient->destroySurface(mCover.token);
        mCover = Surface();
        return;
    }
    if (mSystemClient == 0)
        mSystemClient = mFlinger->createConnection();
    const int w = turnedWidth(), h = turnedHeight();
    if (mCover.layer == 0) {
        if (!makeSurface(mSystemClient, w, h, PIXEL_FORMAT_RGBX_8888, &mCover))
            return;
        mCover.layer->setLayer(kCoverZ);
    }
    static_cast<Layer*>(mCover.layer.get())
            ->postBuffer(std::vector<uint32_t>(size_t(w) * h, kCoverColour), uint32_t(w),
                         uint32_t(h));
}

Picture Device::compose()
{
    mFlinger->composeNow();
    Picture frame(mDisplay->getWidth(), mDisplay->getHeight());
    frame.pixels = mDisplay->readPixels();
    return frame;
}

// Reads the display without composing, so compose() has to run first for the picture to be
// current.
Picture Device::tvPicture() const
{
    if (mTv == 0)
        return Picture();
    Picture picture(mTv->getWidth(), mTv->getHeight());
    picture.pixels = mTv->readPixels();
    return picture;
}

// Gathers three views that may disagree: the values on the application's layer, what the
// compositor recorded, and what the panel's driver accepted. Without a surface or a stereo layer
// the layer's fields keep their defaults.
StereoState Device::stereoState() const
{
    StereoState st;
    sp<LayerBaseClient> surface =
            mSurfaces.empty() ? sp<LayerBaseClient>() : mSurfaces.begin()->second.layer;
    if (const SLyrLayer* layer = SLyrLayer::asStereoLayer(surface.get())) {
        st.hasLayer = true;
        st.on = layer->stereoValues().on;
        st.type = layer->stereoValues().type;
        st.swap = layer->stereoValues().swap;
    }
    const SLyrSurfaceFlinger::StereoSnapshot state = mFlinger->stereoSnapshot();
    st.stickyState = state.lastStickyState;
    st.interleaveState = state.lastInterleaveState;
    const hostdevice::PanelControls driver = hostdevice::panelControls();
    st.devicePresent = driver.present;
    st.driverSticky = driver.sticky;
    st.driverInterleave = driver.interleave;
    st.covered = mCover.layer != 0;
    st.removed = !mSurfaces.empty() && mSurfaces.begin()->second.removed;
    if (surface != 0) {
        // The compositor's entries are keyed by the surface's binder, so a match means this very
        // surface is listed, not one with equal values.
        const wp<IBinder> key(surface->getSurfaceBinder());
        for (size_t i = 0; i < state.stereoLayers.size(); ++i)
            if (state.stereoLayers[i].key == key)
                st.registered = true;
    }
    return st;
}

// Fills in all that the device knows. It keeps no history of panel requests, so interleaveOnSent
// is left to the caller, as Tour::step() does.
Situation Device::situation(const PanelModel& panel, const ConfigReading& config) const
{
    const StereoState st = stereoState();
    Situation s;
    s.panel = panel;
    s.held = mDegrees;
    s.devicePresent = st.devicePresent;
    s.driverInterleave = st.driverInterleave;
    s.hasLayer = st.hasLayer;
    s.on = st.on;
    s.type = st.type;
    s.swap = st.swap;
    s.covered = st.covered;
    s.removed = st.removed;
    s.config = config;
    return s;
}

} // namespace slyremu
