/*
 * Runs a compositor inside the test process, on a simulated panel, and gives tests the steps to
 * drive it: make surfaces, post pixels, compose, then read back what a display shows. Construction
 * sets up the panel and config file first, then the compositor, then one client connection through
 * which surfaces are made. The harness keeps its own list of the surfaces' binders and tokens so
 * that it can take them down at the end. Settings such as position go straight to the layer, while
 * boot, blanking and stereo settings travel as parcels through transact(). Once
 * releaseCompositor() has run, the compositor and client pointers are null, and calls that need
 * them must not follow.
 */
#include <slyrtest/Harness.h>

#include <SLyrTransactions.h>

#include <slyrtest/Testable.h>

#include <gui/StereoConfig.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

using namespace android;

namespace slyrtest {

// Every surface a client makes is a buffer layer: an SLyrLayer or, from
// the other creation path, a plain Layer.
Layer* TestSurface::asLayer() const
{
    // A null layer stays null through the cast, which the fill methods rely on to report a
    // failure.
    return static_cast<Layer*>(layer.get());
}

SLyrLayer* TestSurface::stereo() const
{
    return SLyrLayer::asStereoLayer(layer.get());
}

Harness::Harness()
{
    start(std::nullopt);
}

Harness::Harness(const std::string& configText)
{
    start(configText);
}

Harness::Harness(const std::string& configText, sp<SLyrSurfaceFlinger> (*make)())
{
    start(configText, make);
}

// The panel is reset and the config file written before the compositor is made, so its constructor
// already finds both in place. With nullopt no file is written, whereas an empty string writes an
// empty one. Without a make function, a plain SLyrSurfaceFlinger is built.
void Harness::start(const std::optional<std::string>& configText, sp<SLyrSurfaceFlinger> (*make)())
{
    hostdevice::resetPanel();
    if (configText)
        hostdevice::writeFile("/system/etc/slyr.cfg", *configText);
    // Cleared before the compositor exists, so that messages from its construction stay in the
    // capture.
    hostlog::clear();
    mFlinger = make != nullptr ? make() : new SLyrSurfaceFlinger();
    mClient = mFlinger->createConnection();
}

Harness::~Harness()
{
    releaseCompositor();
    hostdevice::resetPanel();
}

// Returns true when the harness held the last strong reference to the compositor, and false when
// something still holds one or it was released before. The destructor can therefore call this
// again after a test has.
bool Harness::releaseCompositor()
{
    if (mFlinger == 0)
        return false;
    // Stopped first, so that the composition thread is not running while the surfaces are taken
    // down.
    mFlinger->stopCompositionThread();
    for (const TestSurface& surface : mSurfaces)
        mClient->destroySurface(surface.token);
    mSurfaces.clear();
    mClient.clear();
    mFlinger->composeNow();
    // Taken while the strong reference still exists; promote() then gives null only if clearing
    // that reference ended the object's life.
    wp<SLyrSurfaceFlinger> weak(mFlinger);
    mFlinger.clear();
    return weak.promote() == 0;
}

// Display 0 is added at first use, so a test can add its own with another size beforehand. Other
// indexes are never created on demand.
sp<DisplayDevice> Harness::display()
{
    sp<DisplayDevice> hw = mFlinger->getDisplay(0);
    return hw != 0 ? hw : addDisplay();
}

sp<DisplayDevice> Harness::addDisplay(uint32_t width, uint32_t height, uint32_t layerStack)
{
    return mFlinger->addDisplay(width, height, layerStack);
}

::testing::AssertionResult Harness::setOrientation(uint32_t code, size_t index)
{
    sp<DisplayDevice> hw = index == 0 ? display() : mFlinger->getDisplay(index);
    if (hw == 0)
        return ::testing::AssertionFailure() << "no display " << index;
    const status_t err = hw->setOrientation(code);
    if (err != NO_ERROR)
        return ::testing::AssertionFailure() << "orientation " << code << " refused: " << err;
    return ::testing::AssertionSuccess();
}

TestSurface Harness::make(uint32_t w, uint32_t h, PixelFormat format, uint32_t flags)
{
    TestSurface s;
    Client::surface_data_t params = {0, 0};
    s.binder = mClient->createSurface(&params, w, h, format, flags);
    if (s.binder == 0)
        return s;
    s.token = params.token;
    const sp<LayerBase> layer = TestableSLyrSurfaceFlinger::layerFor(*mFlinger, s.binder);
    if (layer != 0)
        s.layer = layer->getLayerBaseClient();
    // Recorded without the layer, so the harness's list doesn't keep a layer alive after the test
    // lets go of it.
    mSurfaces.push_back(TestSurface{nullptr, s.binder, s.token});
    return s;
}

TestSurface Harness::createSurface(uint32_t w, uint32_t h, PixelFormat format, uint32_t flags)
{
    return make(w, h, format, flags & ~uint32_t(Client::eFXSurfaceMask));
}

TestSurface Harness::createPlainSurface(uint32_t w, uint32_t h, PixelFormat format, uint32_t flags)
{
    return make(w, h, format,
                (flags & ~uint32_t(Client::eFXSurfaceMask)) | Client::eFXSurfacePlain);
}

TestSurface Harness::createSideBySide(uint32_t w, uint32_t h, uint32_t left, uint32_t right,
                                      PixelFormat format)
{
    TestSurface s = createSurface(w, h, format);
    if (!s)
        return s;
    const ::testing::AssertionResult filled = fillSideBySide(s, left, right);
    // A failed fill is reported as a non-fatal failure, and the caller gets back a surface whose
    // binder and layer are cleared.
    if (!filled) {
        ADD_FAILURE() << filled.message();
        destroy(s);
    }
    return s;
}

// Leaves the caller's handles and the harness's record as they are, so the layer can still be
// examined after its removal; destroy() drops them too.
status_t Harness::remove(const TestSurface& s)
{
    return mClient->destroySurface(s.token);
}

void Harness::destroy(TestSurface& s)
{
    if (s.binder != 0)
        mClient->destroySurface(s.token);
    letGo(s);
    s.layer.clear();
}

// Drops the binder held here and in the caller's surface without asking the client to destroy
// anything. The layer pointer stays. The record is matched by binder, so s.binder is cleared last.
void Harness::letGo(TestSurface& s)
{
    for (size_t i = 0; i < mSurfaces.size(); ++i) {
        if (s.binder != 0 && mSurfaces[i].binder == s.binder) {
            mSurfaces.erase(mSurfaces.begin() + i);
            break;
        }
    }
    s.binder.clear();
}

::testing::AssertionResult Harness::fill(const TestSurface& s, uint32_t colour)
{
    const Layer* layer = s.asLayer();
    if (layer == nullptr)
        return ::testing::AssertionFailure() << "no surface to fill";
    const uint32_t w = layer->getBufferWidth(), h = layer->getBufferHeight();
    // Widened before multiplying, so the pixel count isn't cut to 32 bits.
    return fill(s, std::vector<uint32_t>(size_t(w) * h, colour), w, h);
}

::testing::AssertionResult Harness::fill(const TestSurface& s, const std::vector<uint32_t>& pixels,
                                         uint32_t w, uint32_t h)
{
    Layer* layer = s.asLayer();
    if (layer == nullptr)
        return ::testing::AssertionFailure() << "no surface to fill";
    const status_t err = layer->postBuffer(pixels, w, h);
    if (err != NO_ERROR)
        return ::testing::AssertionFailure()
               << "buffer of " << w << " x " << h << " not posted: " << err;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Harness::fillSideBySide(const TestSurface& s, uint32_t left,
                                                   uint32_t right)
{
    const Layer* layer = s.asLayer();
    if (layer == nullptr)
        return ::testing::AssertionFailure() << "no surface to fill";
    const uint32_t w = layer->getBufferWidth(), h = layer->getBufferHeight();
    std::vector<uint32_t> pixels(size_t(w) * h);
    // Rows follow each other without padding. At an odd width the middle column goes right: with w
    // = 5, w / 2 is 2, so columns 0 and 1 are left and 2 to 4 right.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = x < w / 2 ? left : right;
    return fill(s, pixels, w, h);
}

void Harness::place(const TestSurface& s, int32_t x, int32_t y, uint32_t w, uint32_t h)
{
    s.layer->setPosition(x, y);
    s.layer->setSize(w, h);
}

void Harness::show(const TestSurface& s, bool shown)
{
    s.layer->setHidden(!shown);
}

void Harness::compose()
{
    // Called for its side effect: there is a display to compose to even if the test added none.
    display();
    mFlinger->composeNow();
}

Image Harness::image(size_t index)
{
    // Any index other than 0 must name a display already added, as the pointer is used unchecked.
    sp<DisplayDevice> hw = index == 0 ? display() : mFlinger->getDisplay(index);
    return Image(hw->getSurface());
}

uint32_t Harness::pixel(int x, int y, size_t index)
{
    sp<DisplayDevice> hw = index == 0 ? display() : mFlinger->getDisplay(index);
    return hw->pixel(x, y);
}

bool Harness::hwcLayer(const TestSurface& s, HWComposer::RecordingLayer* out, size_t index)
{
    sp<DisplayDevice> hw = index == 0 ? display() : mFlinger->getDisplay(index);
    return hw != 0 && hw->getHwcLayer(s.layer, out);
}

status_t Harness::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags)
{
    return mFlinger->transact(code, data, reply, flags);
}

status_t Harness::bootFinished()
{
    // As the system server sends it, from this process's identity.
    Parcel data;
    data.writeInterfaceToken(ISurfaceComposer::descriptor);
    return transact(ISurfaceComposer::BOOT_FINISHED, data);
}

namespace {

status_t screenPower(Harness& h, uint32_t code, const sp<DisplayDevice>& hw)
{
    Parcel data;
    data.writeInterfaceToken(ISurfaceComposer::descriptor);
    // The display's token is held weakly and must be promoted to be sent. With no such display a
    // null binder goes out, and the compositor's answer to that is what the caller gets.
    data.writeStrongBinder(hw != 0 ? hw->getDisplayToken().promote() : sp<IBinder>());
    return h.transact(code, data);
}

} // namespace

status_t Harness::blank(size_t index)
{
    return screenPower(*this, ISurfaceComposer::BLANK,
                       index == 0 ? display() : mFlinger->getDisplay(index));
}

status_t Harness::unblank(size_t index)
{
    return screenPower(*this, ISurfaceComposer::UNBLANK,
                       index == 0 ? display() : mFlinger->getDisplay(index));
}

status_t Harness::sendStereoConfig(const TestSurface& s, int32_t on, int32_t type, int32_t swap,
                                   bool sticky, Parcel* reply)
{
    Parcel data;
    writeStereoConfig(&data, s.binder, on, type, swap);
    // Sticky or not, the parcel is the same; only the transaction code differs.
    return transact(sticky ? SET_STEREO_CONFIG_STICKY : SET_STEREO_CONFIG, data, reply);
}

} // namespace slyrtest
