// Panel control against the device stand-in's record: which requests reach
// /dev/panel3d, each on its own open and close, when the registered stereo
// layers change, and what happens when the device cannot be opened.

#include <slyrtest/Allocations.h>
#include <slyrtest/Harness.h>

#include <SLyrMask.h>

#include <gui/ISurfaceComposer.h>
#include <gui/StereoConfig.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <binder/IPCThreadState.h>

#include <gtest/gtest.h>

#include <android/log.h>
#include <fcntl.h>

#include <cerrno>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

typedef std::vector<std::string> Trace;

const Trace kNothing;
const Trace kStickyOn = {"open", "0x3020", "close"};
const Trace kStickyOff = {"open", "0x3088", "close"};
const Trace kInterleaveOn = {"open", "0x4800", "close"};
const Trace kInterleaveOff = {"open", "0x4801", "close"};

Trace operator+(Trace a, const Trace& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One open, the request sent n times on it, one close.
Trace sentOnOneOpen(const char* request, int n)
{
    Trace t = {"open"};
    t.insert(t.end(), size_t(n), request);
    t.push_back("close");
    return t;
}

// The panel record since the last call, as "open", the request in hex,
// "close" and "open failed". Anything off the expected form shows in the
// text: open flags other than O_RDWR, a request argument other than 0, a
// request or close on another descriptor than the one just opened, or a
// descriptor left open.
Trace takeTrace()
{
    Trace out;
    int fd = -1;
    for (const hostdevice::PanelEvent& e : hostdevice::panelEvents()) {
        char text[64];
        switch (e.kind) {
        case hostdevice::PanelEvent::OPEN:
            fd = e.fd;
            out.push_back(e.flags == O_RDWR ? "open" : "open flags " + std::to_string(e.flags));
            break;
        case hostdevice::PanelEvent::OPEN_FAILED:
            out.push_back("open failed");
            break;
        case hostdevice::PanelEvent::IOCTL:
            std::snprintf(text, sizeof text, "0x%lx", e.request);
            out.push_back(text);
            if (e.arg != 0)
                out.back() += " arg " + std::to_string(e.arg);
            if (e.fd != fd)
                out.back() += " on fd " + std::to_string(e.fd);
            break;
        case hostdevice::PanelEvent::CLOSE:
            out.push_back(e.fd == fd ? "close" : "close fd " + std::to_string(e.fd));
            fd = -1;
            break;
        }
    }
    if (hostdevice::panelOpenDescriptors() != 0)
        out.push_back("left open");
    hostdevice::clearPanelEvents();
    return out;
}

// The registry and the panel's last states, copied under the stereo lock.
SLyrSurfaceFlinger::StereoSnapshot state(const Harness& h)
{
    return h.flinger()->stereoSnapshot();
}

// A surface on screen that the last composition found visible.
TestSurface visibleSurface(Harness& h, int32_t x = 0, int32_t y = 0)
{
    TestSurface s = h.createSurface(64, 64);
    // A surface is visible once its client drew into it.
    EXPECT_TRUE(Harness::fill(s, slyrtest::kRed));
    Harness::place(s, x, y, 64, 64);
    h.compose();
    hostdevice::clearPanelEvents();
    return s;
}

TEST(PanelTest, EmptyRegistrySendsNothing)
{
    Harness h;
    TestSurface s = visibleSurface(h);
    h.compose();
    h.compose();
    h.flinger()->setLyrPanel();
    EXPECT_EQ(kNothing, takeTrace());
    EXPECT_FALSE(state(h).lastStickyState);
    EXPECT_FALSE(state(h).lastInterleaveState);
}

// Runs after every frame: with nothing changed it must cost no allocation
// and no device call, however many layers are registered (16 is as many as
// the scan keeps on the stack).
TEST(PanelTest, UnchangedFrameAllocatesNothingAndLeavesTheDeviceAlone)
{
    for (int layers : {16, 17, 40}) {
        SCOPED_TRACE(layers);
        Harness h;
        std::vector<TestSurface> surfaces;
        for (int i = 0; i < layers; ++i) {
            surfaces.push_back(h.createSurface(32, 32));
            ASSERT_TRUE(Harness::fill(surfaces.back(), slyrtest::kRed));
            Harness::place(surfaces.back(), (i % 10) * 40, (i / 10) * 40, 32, 32);
            // Not sticky, so that every scan goes through the whole registry.
            ASSERT_EQ(NO_ERROR, h.sendStereoConfig(surfaces.back(), 1, 3, 0));
        }
        h.compose();
        EXPECT_EQ(kInterleaveOn, takeTrace());

        const slyrtest::AllocationScope allocations;
        for (int i = 0; i < 10; ++i)
            h.flinger()->setLyrPanel();
        EXPECT_EQ(0u, allocations.count());
        EXPECT_EQ(kNothing, takeTrace());
    }
}

// One stereo layer, visible, set by one transaction; what the next
// composition sends, and that the one after sends nothing.
TEST(PanelTest, FirstCompositionSendsWhatTheVisibleLayersAsk)
{
    struct Case {
        bool sticky;
        int32_t on, type, swap;
        Trace sent;
        bool lastSticky, lastInterleave;
    };
    const Case cases[] = {
            {false, 1, 3, 0, kInterleaveOn, false, true},
            {false, 1, 3, 1, kInterleaveOn, false, true},
            {true, 0, 0, 0, kStickyOn, true, false},
            // Both change: sticky first, each on its own descriptor.
            {true, 1, 3, 1, kStickyOn + kInterleaveOn, true, true},
            {false, 1, 0, 0, kNothing, false, false},
            {false, 0, 3, 0, kNothing, false, false},
            {true, 0, 3, 0, kStickyOn, true, false},
            {false, 2, 3, 0, kNothing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.sticky ? "8889 " : "8888 ") << c.on << "," << c.type << "," << c.swap);
        Harness h;
        TestSurface s = visibleSurface(h);
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, c.on, c.type, c.swap, c.sticky));
        // The transaction's own evaluation still saw the registry without it.
        EXPECT_EQ(kNothing, takeTrace());
        h.compose();
        EXPECT_EQ(c.sent, takeTrace());
        h.compose();
        h.compose();
        EXPECT_EQ(kNothing, takeTrace());
        EXPECT_EQ(c.lastSticky, state(h).lastStickyState);
        EXPECT_EQ(c.lastInterleave, state(h).lastInterleaveState);
    }
}

TEST(PanelTest, InterleavedLayerHiddenShownAndDestroyed)
{
    Harness h;
    TestSurface s = visibleSurface(h);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
    h.compose();
    EXPECT_EQ(kInterleaveOn, takeTrace());

    Harness::show(s, false);
    h.compose();
    EXPECT_EQ(kInterleaveOff, takeTrace());
    h.compose();
    EXPECT_EQ(kNothing, takeTrace());

    Harness::show(s, true);
    h.compose();
    EXPECT_EQ(kInterleaveOn, takeTrace());

    // Moved off screen counts as hidden.
    Harness::place(s, 480, 0, 64, 64);
    h.compose();
    EXPECT_EQ(kInterleaveOff, takeTrace());
    Harness::place(s, 400, 700, 64, 64);
    h.compose();
    EXPECT_EQ(kInterleaveOn, takeTrace());

    // Removed and let go, the layer leaves the composition at the next
    // transaction and goes there; its destructor resets it.
    hostlog::clear();
    h.destroy(s);
    h.compose();
    EXPECT_EQ(kInterleaveOff, takeTrace());
    ASSERT_EQ(1u, hostlog::entries().size());
    EXPECT_EQ("[HALVORIX] setLyrConfig 0,0,0", hostlog::entries()[0].text);
    h.compose();
    EXPECT_EQ(kNothing, takeTrace());
    EXPECT_FALSE(state(h).lastInterleaveState);
}

// Once a layer is registered, each transaction evaluates the panel with
// the layer's new values, before any composition.
TEST(PanelTest, TransactionOnARegisteredLayerUpdatesThePanelAtOnce)
{
    Harness h;
    TestSurface s = visibleSurface(h);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0, true));
    h.compose();
    EXPECT_EQ(kStickyOn, takeTrace());

    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
    EXPECT_EQ(kInterleaveOn, takeTrace());
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 0, 0));
    EXPECT_EQ(kInterleaveOff, takeTrace());
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 0, 0));
    EXPECT_EQ(kNothing, takeTrace());

    // Sticky stays with the layer until it goes; a sticky layer at (0, 0, 0)
    // is destroyed without a reset, so the next composition turns it off.
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0));
    EXPECT_EQ(kNothing, takeTrace());
    h.destroy(s);
    EXPECT_EQ(kNothing, takeTrace());
    h.compose();
    EXPECT_EQ(kStickyOff, takeTrace());
}

TEST(PanelTest, TwoLayersKeepTheStateUntilTheLastOneGoes)
{
    Harness h;
    TestSurface a = visibleSurface(h, 0, 0);
    TestSurface b = visibleSurface(h, 100, 100);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(a, 1, 3, 0));
    EXPECT_EQ(kNothing, takeTrace());
    // b's transaction already finds a registered.
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(b, 1, 3, 1, true));
    EXPECT_EQ(kInterleaveOn, takeTrace());
    h.compose();
    EXPECT_EQ(kStickyOn, takeTrace());

    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(a, 0, 0, 0));
    h.compose();
    EXPECT_EQ(kNothing, takeTrace());
    Harness::show(b, false);
    h.compose();
    EXPECT_EQ(kStickyOff + kInterleaveOff, takeTrace());
}

// The system server sends BOOT_FINISHED through the binder; an application
// may not, and then nothing reaches the panel.
TEST(PanelTest, BootFinishedSwitchesInterleaveOff)
{
    struct Case {
        const char* name;
        int64_t caller; // uid << 32 | pid; 0 for this process
        status_t status;
    };
    const int64_t kApplication = (int64_t(10023) << 32) | 4242;
    for (const Case& c : {Case{"the system server", 0, NO_ERROR},
                          Case{"an application", kApplication, PERMISSION_DENIED}}) {
        SCOPED_TRACE(c.name);
        Harness h;
        TestSurface s = visibleSurface(h);
        const int64_t own = IPCThreadState::self()->clearCallingIdentity();
        if (c.caller != 0)
            IPCThreadState::self()->restoreCallingIdentity(c.caller);
        const status_t status = h.bootFinished();
        IPCThreadState::self()->restoreCallingIdentity(own);
        ASSERT_EQ(c.status, status);
        if (status != NO_ERROR) {
            EXPECT_FALSE(h.flinger()->isBootFinished());
            EXPECT_EQ(kNothing, takeTrace());
            continue;
        }
        EXPECT_TRUE(h.flinger()->isBootFinished());
        EXPECT_EQ(kInterleaveOff, takeTrace());
        EXPECT_FALSE(state(h).lastInterleaveState);
        EXPECT_FALSE(state(h).lastStickyState);
        h.compose();
        EXPECT_EQ(kNothing, takeTrace());
    }
}

TEST(PanelTest, BootFinishedWithAnInterleavedLayerVisibleSendsNothing)
{
    Harness h;
    TestSurface s = visibleSurface(h);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
    h.compose();
    EXPECT_EQ(kInterleaveOn, takeTrace());
    ASSERT_EQ(NO_ERROR, h.bootFinished());
    EXPECT_EQ(kNothing, takeTrace());
    EXPECT_TRUE(state(h).lastInterleaveState);
}

// An open that fails leaves the last state alone, so every later
// evaluation tries again until the request goes out once.
TEST(PanelTest, AbsentDeviceIsRetriedUntilTheRequestGoesOut)
{
    {
        SCOPED_TRACE("boot");
        Harness h;
        hostdevice::setPanelPresent(false);
        hostlog::clear();
        ASSERT_EQ(NO_ERROR, h.bootFinished());
        EXPECT_EQ(Trace{"open failed"}, takeTrace());
        EXPECT_TRUE(state(h).lastInterleaveState);
        h.compose();
        h.compose();
        EXPECT_EQ(Trace({"open failed", "open failed"}), takeTrace());
        EXPECT_TRUE(state(h).lastInterleaveState);
        // The failures are not logged: only the report of the hooks run.
        for (const hostlog::Entry& e : hostlog::entries())
            EXPECT_EQ(0u, e.text.find("[HALVORIX] hook")) << e.text;

        hostdevice::setPanelPresent(true);
        h.compose();
        EXPECT_EQ(kInterleaveOff, takeTrace());
        EXPECT_FALSE(state(h).lastInterleaveState);
        h.compose();
        EXPECT_EQ(kNothing, takeTrace());
    }
    {
        SCOPED_TRACE("sticky and interleaved layer");
        Harness h;
        TestSurface s = visibleSurface(h);
        hostdevice::setPanelPresent(false);
        hostlog::clear();
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0, true));
        h.compose();
        EXPECT_EQ(Trace({"open failed", "open failed"}), takeTrace());
        EXPECT_FALSE(state(h).lastStickyState);
        EXPECT_FALSE(state(h).lastInterleaveState);
        // Only the stereo layer's own line; the failures are not logged.
        EXPECT_EQ(1u, hostlog::entries().size());

        hostdevice::setPanelPresent(true);
        h.compose();
        EXPECT_EQ(kStickyOn + kInterleaveOn, takeTrace());
        h.compose();
        EXPECT_EQ(kNothing, takeTrace());
    }
}

TEST(PanelTest, DescriptorZeroIsAnOpenDevice)
{
    Harness h;
    TestSurface s = visibleSurface(h);
    hostdevice::setPanelDescriptor(0);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
    h.compose();
    const std::vector<hostdevice::PanelEvent> events = hostdevice::panelEvents();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(hostdevice::PanelEvent::OPEN, events[0].kind);
    EXPECT_EQ(0, events[0].fd);
    EXPECT_EQ(hostdevice::PanelEvent::IOCTL, events[1].kind);
    EXPECT_EQ(0, events[1].fd);
    EXPECT_EQ(0x4800u, events[1].request);
    EXPECT_EQ(hostdevice::PanelEvent::CLOSE, events[2].kind);
    EXPECT_EQ(0, events[2].fd);
    EXPECT_TRUE(state(h).lastInterleaveState);
    EXPECT_EQ(kInterleaveOn, takeTrace());
}

// A request the driver fails. EINTR is no answer: the request goes again at
// once, up to 8 times more. Any other errno, or a ninth EINTR, is the
// driver's refusal: it counts as sent, so that unchanged frames cost no
// device call, and it is logged, once, with the request and the errno.
TEST(PanelTest, FailedRequestIsRepeatedOnlyWhenInterrupted)
{
    const auto sentTimes = [](int n) { return sentOnOneOpen("0x4800", n); };
    struct Case {
        const char* name;
        std::vector<int> errnos;
        Trace trace;
        std::vector<std::string> log;
        int interleave; // what the driver holds afterwards: 1 on, -1 nothing accepted
    };
    const std::string kLine =
            "E/SLyrSurfaceFlinger: [HALVORIX] ioctl 0x4800 on /dev/panel3d failed";
    const std::string kInterrupted = kLine + " (errno 4: Interrupted system call)";
    const Case cases[] = {
            {"interrupted once", {EINTR}, sentTimes(2), {}, 1},
            {"interrupted twice", {EINTR, EINTR}, sentTimes(3), {}, 1},
            {"interrupted 8 times", std::vector<int>(8, EINTR), sentTimes(9), {}, 1},
            {"interrupted 9 times", std::vector<int>(9, EINTR), sentTimes(9), {kInterrupted}, -1},
            {"EIO", {EIO}, kInterleaveOn, {kLine + " (errno 5: Input/output error)"}, -1},
            {"ENOTTY",
             {ENOTTY},
             kInterleaveOn,
             {kLine + " (errno 25: Inappropriate ioctl for device)"},
             -1},
            {"EINVAL", {EINVAL}, kInterleaveOn, {kLine + " (errno 22: Invalid argument)"}, -1},
            {"interrupted, then EIO",
             {EINTR, EIO},
             sentTimes(2),
             {kLine + " (errno 5: Input/output error)"},
             -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TestSurface s = visibleSurface(h);
        hostdevice::failPanelRequests(c.errnos);
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
        hostlog::clear();
        h.compose();
        EXPECT_EQ(c.trace, takeTrace());
        EXPECT_TRUE(state(h).lastInterleaveState);
        EXPECT_EQ(c.interleave, hostdevice::panelControls().interleave);
        h.compose();
        h.compose();
        EXPECT_EQ(kNothing, takeTrace());
        std::vector<std::string> log;
        for (const hostlog::Entry& e : hostlog::entries())
            log.push_back(e.logcat());
        EXPECT_EQ(c.log, log);
    }
}

// A driver that refuses every request, or interrupts every one for ever:
// each state change still goes out, once or, interrupted, 9 times on one
// open, and then counts as sent. The composition returns (the stereo lock
// is not held for ever), unchanged frames send nothing, and each refusal
// is logged once.
TEST(PanelTest, DriverThatRefusesEveryRequestGetsEachChangeOnce)
{
    const struct {
        const char* name;
        int answer;
        int sends;
        const char* error;
    } cases[] = {
            {"rejecting (EINVAL)", EINVAL, 1, "22: Invalid argument"},
            {"interrupted for ever (EINTR)", EINTR, 9, "4: Interrupted system call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TestSurface s = visibleSurface(h);
        hostdevice::setPanelAnswer(c.answer);
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
        hostlog::clear();
        h.compose();
        h.compose();
        EXPECT_EQ(sentOnOneOpen("0x4800", c.sends), takeTrace());
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0));
        h.compose();
        EXPECT_EQ(sentOnOneOpen("0x4801", c.sends), takeTrace());
        EXPECT_FALSE(state(h).lastInterleaveState);
        EXPECT_EQ(-1, hostdevice::panelControls().interleave);
        std::vector<std::string> refusals;
        for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
            if (e.priority == ANDROID_LOG_ERROR)
                refusals.push_back(e.logcat());
        const std::string line = "E/SLyrSurfaceFlinger: [HALVORIX] ioctl 0x480";
        const std::string failed = " on /dev/panel3d failed (errno " + std::string(c.error) + ")";
        EXPECT_EQ((std::vector<std::string>{line + "0" + failed, line + "1" + failed}), refusals);
    }
}

// A window off every display no longer counts as visible, though its layer
// lives on: removed by the window manager while its client still holds it,
// moved to a layer stack that no display shows, or left on one that the
// primary display no longer shows. The next composition takes the panel
// out of 3D and shows what lies beneath; the registry keeps the entry,
// which counts again when the layer comes back into view.
TEST(PanelTest, WindowOffEveryDisplayLeavesThePanelAtTheNextComposition)
{
    enum Off {
        kRemoved,
        kLayerMoved,
        kPrimaryMoved
    };
    const struct {
        const char* name;
        Off off; // moved: to layer stack 5, the layer or the primary display
    } cases[] = {{"removed, its handle held", kRemoved},
                 {"on a layer stack no display shows", kLayerMoved},
                 {"the primary display on another layer stack", kPrimaryMoved}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TestSurface below = h.createPlainSurface(64, 64, PIXEL_FORMAT_RGBX_8888);
        ASSERT_TRUE(Harness::fill(below, slyrtest::kGreen));
        Harness::place(below, 0, 0, 64, 64);
        TestSurface s = visibleSurface(h);
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0, true));
        h.compose();
        ASSERT_EQ(kStickyOn + kInterleaveOn, takeTrace());
        const wp<LayerBaseClient> weak = s.layer;
        s.layer.clear(); // the handle alone keeps it, as its client's would

        if (c.off == kRemoved) {
            ASSERT_EQ(NO_ERROR, h.remove(s));
        } else if (c.off == kLayerMoved) {
            weak.promote()->setLayerStack(5);
        } else {
            below.layer->setLayerStack(5); // what the primary shows there
            h.display()->setLayerStack(5);
        }
        EXPECT_EQ(kNothing, takeTrace()) << "before the next composition";
        h.compose();
        EXPECT_EQ(kStickyOff + kInterleaveOff, takeTrace());
        EXPECT_EQ(slyrtest::kGreen, h.pixel(32, 800 - 1 - 32)) << "what lies beneath";
        ASSERT_TRUE(weak.promote() != 0);
        EXPECT_GE(state(h).stereoLayers.indexOf(SLyrMask::StereoEntry(s.binder)), 0)
                << "the entry went before the layer";
        EXPECT_FALSE(h.flinger()->isS3DLayerVisible_l());
        h.compose();
        EXPECT_EQ(kNothing, takeTrace());

        if (c.off != kRemoved) {
            if (c.off == kLayerMoved) {
                weak.promote()->setLayerStack(0);
            } else {
                below.layer->setLayerStack(0);
                h.display()->setLayerStack(0);
            }
            h.compose();
            EXPECT_EQ(kStickyOn + kInterleaveOn, takeTrace()) << "back in view";
        }
    }
}

// An application that dies in 3D mode never sends (0, 0, 0): its client
// goes, which removes its surfaces, and so do its handles. The panel must
// still leave 3D mode.
TEST(PanelTest, ClientGoingAwayInStereoLeavesThePanelNonInterleaved)
{
    Harness h;
    h.display();
    sp<Client> client = h.flinger()->createConnection();
    std::vector<sp<IBinder>> surfaces;
    for (int i = 0; i < 3; ++i) {
        Client::surface_data_t params = {0, 0};
        sp<IBinder> surface = client->createSurface(&params, 64, 64, PIXEL_FORMAT_RGBA_8888, 0);
        sp<LayerBaseClient> layer = client->getLayerUser(params.token);
        ASSERT_TRUE(layer != 0);
        ASSERT_EQ(NO_ERROR,
                  static_cast<Layer*>(layer.get())
                          ->postBuffer(std::vector<uint32_t>(64 * 64, slyrtest::kRed), 64, 64));
        layer->setPosition(70 * i, 0);
        surfaces.push_back(surface);
    }
    h.compose();
    for (size_t i = 0; i < surfaces.size(); ++i) {
        Parcel data;
        writeStereoConfig(&data, surfaces[i], 1, 3, int32_t(i % 2));
        ASSERT_EQ(NO_ERROR,
                  h.transact(i == 0 ? SET_STEREO_CONFIG_STICKY : SET_STEREO_CONFIG, data));
    }
    h.compose();
    EXPECT_EQ(kStickyOn + kInterleaveOn, takeTrace());

    client.clear();
    surfaces.clear();
    h.compose();
    const std::vector<unsigned long> requests = hostdevice::panelRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(0x3088u, requests.front());
    EXPECT_EQ(0x4801u, requests.back());
    EXPECT_EQ(2u, requests.size());
    EXPECT_FALSE(state(h).lastStickyState);
    EXPECT_FALSE(state(h).lastInterleaveState);
    EXPECT_EQ(0, hostdevice::panelOpenDescriptors());
}

// The controls a panel powered with the screen holds: -1 until a request was
// accepted since it came back (2D).
std::pair<int, int> controls()
{
    const hostdevice::PanelControls c = hostdevice::panelControls();
    return {c.sticky, c.interleave};
}

// The compositor's line for a screen-on that sends the controls again.
int screenOnLines()
{
    int n = 0;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        n += e.priority == ANDROID_LOG_INFO &&
             e.text == "[HALVORIX] screen on: the panel's controls are sent again";
    return n;
}

// A panel whose controller is reset when the screen goes off: after the
// primary screen comes back, the first frame sends both controls as the
// visible layers ask, whatever was sent before, and later frames nothing.
TEST(PanelTest, ScreenOnSendsBothControlsToAPanelThatResetWithTheScreen)
{
    struct Case {
        const char* name;
        bool sticky;
        int32_t on, type, swap; // -1: no stereo layer, boot finished
        Trace before;
        Trace atScreenOn;
        std::pair<int, int> held;
    };
    const Case cases[] = {
            {"sticky, interleaved",
             true,
             1,
             3,
             1,
             kStickyOn + kInterleaveOn,
             kStickyOn + kInterleaveOn,
             {1, 1}},
            {"interleaved", false, 1, 3, 0, kInterleaveOn, kStickyOff + kInterleaveOn, {0, 1}},
            {"sticky, single view", true, 1, 0, 0, kStickyOn, kStickyOn + kInterleaveOff, {1, 0}},
            {"no stereo layer",
             false,
             -1,
             0,
             0,
             kInterleaveOff,
             kStickyOff + kInterleaveOff,
             {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        hostdevice::setPanelResetsWithScreen(true);
        TestSurface s = visibleSurface(h);
        if (c.on < 0)
            ASSERT_EQ(NO_ERROR, h.bootFinished());
        else
            ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, c.on, c.type, c.swap, c.sticky));
        h.compose();
        EXPECT_EQ(c.before, takeTrace());

        ASSERT_EQ(NO_ERROR, h.blank());
        EXPECT_FALSE(hostdevice::screenOn());
        EXPECT_EQ(std::make_pair(-1, -1), controls()) << "the controller was not reset";
        h.compose();
        hostlog::clear();
        ASSERT_EQ(NO_ERROR, h.unblank());
        EXPECT_TRUE(hostdevice::screenOn());
        EXPECT_EQ(kNothing, takeTrace()) << "nothing before the screen's first frame";
        EXPECT_EQ(1, screenOnLines());

        h.compose();
        EXPECT_EQ(c.atScreenOn, takeTrace());
        EXPECT_EQ(c.held, controls());
        h.compose();
        h.compose();
        EXPECT_EQ(kNothing, takeTrace());
    }
}

// What happens while the screen is off reaches no controller; the states
// sent at screen-on are those of the first frame after it.
TEST(PanelTest, ScreenOnSendsTheStatesOfItsFirstFrameAndRetriesAClosedDevice)
{
    Harness h;
    hostdevice::setPanelResetsWithScreen(true);
    TestSurface s = visibleSurface(h);
    TestSurface other = visibleSurface(h, 100, 100);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
    h.compose();
    EXPECT_EQ(kInterleaveOn, takeTrace());

    ASSERT_EQ(NO_ERROR, h.blank());
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0));
    // Registered after its own evaluation, and no frame while the screen
    // is off: the sticky state waits for the screen.
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(other, 0, 0, 0, true));
    h.compose();
    EXPECT_EQ(kInterleaveOff, takeTrace());
    EXPECT_EQ(std::make_pair(-1, -1), controls());

    hostdevice::setPanelPresent(false);
    ASSERT_EQ(NO_ERROR, h.unblank());
    h.compose();
    EXPECT_EQ(Trace({"open failed", "open failed"}), takeTrace());
    hostdevice::setPanelPresent(true);
    h.compose();
    EXPECT_EQ(kStickyOn + kInterleaveOff, takeTrace());
    EXPECT_EQ(std::make_pair(1, 0), controls());
    h.compose();
    EXPECT_EQ(kNothing, takeTrace());
}

// Only the primary screen's power is the panel's. An external display going
// off and on, and an unblank of a screen that is on (the power manager's at
// boot), send nothing.
TEST(PanelTest, OtherScreenEventsSendNothing)
{
    Harness h;
    hostdevice::setPanelResetsWithScreen(true);
    h.display();
    h.addDisplay(320, 240);
    TestSurface s = visibleSurface(h);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0, true));
    h.compose();
    EXPECT_EQ(kStickyOn + kInterleaveOn, takeTrace());

    hostlog::clear();
    ASSERT_EQ(NO_ERROR, h.blank(1));
    h.compose();
    ASSERT_EQ(NO_ERROR, h.unblank(1));
    h.compose();
    ASSERT_EQ(NO_ERROR, h.unblank(0));
    h.compose();
    h.compose();
    EXPECT_EQ(kNothing, takeTrace());
    EXPECT_EQ(0, screenOnLines());
    EXPECT_EQ(std::make_pair(1, 1), controls());
    EXPECT_TRUE(hostdevice::screenOn());
}

} // namespace
