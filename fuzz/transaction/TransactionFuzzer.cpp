// Fuzzes the compositor's control transaction and its registry: arbitrary
// parcels for 8888, 8889 and other codes against a fresh compositor with
// live, destroyed and plain layers, mixed with the other operations that
// touch the registry and the panel. After every operation the compositor
// is compared with a model of the transaction rules: each live stereo
// layer's values and sticky mark, the registry's entries (a dead entry only
// for a layer that was registered when it went), the panel's last states,
// and at the end every panel device call and every log line.
//
// Input, as FuzzedDataProvider takes it (everything from the back): one
// byte per operation, then that operation's own bytes. A transaction's
// parcel is either well formed (token kind, binder kind, up to four int32
// values) or raw: up to eight items of any kind.

#include <SLyrLayer.h>
#include <SLyrMask.h>
#include <SLyrPanelRequests.h>
#include <SLyrSurfaceFlinger.h>
#include <SLyrTransactions.h>
#include <SurfaceFlinger.h>
#include <slyrtest/Testable.h>

#include <binder/Binder.h>
#include <gui/ISurfaceComposer.h>
#include <gui/StereoConfig.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzDeviceRoot.h"

using namespace android;

namespace {

// Drives a compositor through operations chosen by the input, while Scene applies the same rules
// to its own ModelLayer entries. panel() and logValues() append the device calls and log lines
// those rules call for. verify() compares the state after every operation, but verifyRecords()
// compares the two lists once, before the scene ends, so they must be filled in the order of the
// real calls. The panel and the log are reached through free functions and not through the scene,
// hence the resets around it.
const size_t kMaxInput = 4096;
const int kMaxOps = 96;
// Destroyed layers keep their place and count towards this. setUp() takes five, so an input can
// add five more.
const size_t kMaxLayers = 10;
const size_t kMaxRawItems = 8;

void check(bool ok, const char* what)
{
    fuzzsupport::check(ok, "transaction fuzzer", what);
}

typedef SLyrMask::StereoEntry Entry;

struct ModelLayer {
    sp<LayerBaseClient> layer; // null once destroyed
    sp<IBinder> binder;        // the surface's handle, null once destroyed
    wp<IBinder> key;           // kept, so that no other binder takes its identity
    SurfaceID token;
    bool stereo;
    bool visible;
    uint32_t on, type, swap;
    bool sticky;
    bool registered;
    int visibility;
};

// REQUEST stands for three device events, an open, an ioctl and a close. OPEN_FAILED stands for
// one, and its request number is not compared.
struct Expected {
    enum Kind {
        OPEN_FAILED,
        REQUEST
    } kind;
    unsigned long request;
};

// The compositor under test beside the model of what it must have done.
class Scene {
public:
    // mFlinger is declared before mClient, so it exists by the time createConnection() is called
    // on it.
    Scene()
        : mFlinger(new SLyrSurfaceFlinger())
        , mClient(mFlinger->createConnection())
        , mReference(new SurfaceFlinger())
        , mStranger(new BBinder())
        , mPresent(true)
        , mRejects(false)
        , mLastSticky(false)
        , mLastInterleave(false)
    {
        // Comes after both compositors are built, so nothing they log while being constructed is
        // held against mLog.
        hostlog::clear();
    }

    // Layers go first, then the client, then the compositor, with only a weak pointer left: if
    // that still promotes, something kept a strong reference. What these destroys add to mExpected
    // and mLog is no longer compared.
    ~Scene()
    {
        for (size_t i = 0; i < mLayers.size(); ++i)
            if (mLayers[i].layer != 0)
                destroy(i);
        mClient.clear();
        wp<SLyrSurfaceFlinger> weak(mFlinger);
        mFlinger.clear();
        check(weak.promote() == 0, "compositor outlived its scene");
    }

    size_t layerCount() const { return mLayers.size(); }

    void create(bool stereo, int visibility)
    {
        if (mLayers.size() >= kMaxLayers)
            return;
        const uint32_t flags = stereo ? 0 : uint32_t(Client::eFXSurfacePlain);
        Client::surface_data_t params = {0, 0};
        const sp<IBinder> handle =
                mClient->createSurface(&params, 16, 16, PIXEL_FORMAT_RGBA_8888, flags);
        sp<LayerBaseClient> layer = mClient->getLayerUser(params.token);
        check(handle != 0 && layer != 0, "surface not created");
        check((SLyrLayer::asStereoLayer(layer.get()) != nullptr) == stereo, "wrong layer kind");
        if (stereo && !mCreateSeen) {
            mCreateSeen = true;
            if (mHooksReported) {
                mLog.push_back("[HALVORIX] hook createNormalLayer runs");
                mLogPriority.push_back(4);
            }
        }
        ModelLayer m = {layer, handle, handle, params.token, stereo, false,
                        0,     0,      0,      false,        false,  0};
        mLayers.push_back(m);
        setVisible(mLayers.size() - 1, visibility);
    }

    // The visible on-screen bounds as a composition would publish them; a
    // plain layer publishes none and is never visible to the registry.
    void setVisible(size_t i, int visibility)
    {
        static const Rect kRegions[] = {
                Rect(0, 0, 16, 16), Rect(479, 799, 480, 800), Rect(),
                Rect(5, 5, 5, 20),  Rect(5, 5, 20, 5),        Rect(-100, -100, 1, 1),
        };
        static const bool kVisible[] = {true, true, false, false, false, true};
        const size_t k = size_t(visibility) % (sizeof kRegions / sizeof kRegions[0]);
        ModelLayer& m = mLayers[i];
        if (m.layer == 0)
            return;
        m.visibility = visibility;
        SLyrLayer* const stereo = SLyrLayer::asStereoLayer(m.layer.get());
        if (stereo != nullptr)
            TestableSLyrSurfaceFlinger::publishVisibleBounds(*mFlinger, stereo, kRegions[k]);
        m.visible = stereo != nullptr && kVisible[k];
    }

    void destroy(size_t i)
    {
        ModelLayer& m = mLayers[i];
        if (m.layer == 0)
            return;
        const bool reset = m.stereo && (m.on == 1 || m.type == 3);
        check(mClient->destroySurface(m.token) == NO_ERROR, "surface not destroyed");
        m.layer.clear();
        m.binder.clear();
        // The layer goes at the next transaction's commit, which composes
        // nothing here (no display) and leaves every layer on no display.
        mFlinger->composeNow();
        for (size_t j = 0; j < mLayers.size(); ++j)
            setVisible(j, mLayers[j].visibility);
        // The destructor of a layer that was on or interleaved switches it
        // off and re-evaluates the panel without it.
        if (reset) {
            m.on = m.type = m.swap = 0;
            panel();
            logValues(m);
        }
    }

    // A destroyed layer is handed over as null and must change nothing. A plain layer does get
    // registered, although panel() ignores it.
    void add(size_t i)
    {
        mFlinger->addS3DLayer_l(mLayers[i].layer);
        if (mLayers[i].layer != 0)
            mLayers[i].registered = true;
    }

    void remove(size_t i)
    {
        // Removing a destroyed layer also passes null, so an entry it left behind stays permitted
        // in the model.
        mFlinger->removeS3DLayer_l(mLayers[i].layer);
        if (mLayers[i].layer != 0)
            mLayers[i].registered = false;
    }

    void setLyrPanel()
    {
        mFlinger->setLyrPanel();
        panel();
    }

    void isVisible()
    {
        bool want = false;
        // Sticky and interleave play no part here, unlike in panel(): a registered, visible layer
        // with all values 0 is enough.
        for (const ModelLayer& m : mLayers)
            want = want || (m.layer != 0 && m.registered && m.visible);
        check(mFlinger->isS3DLayerVisible_l() == want, "isS3DLayerVisible_l");
    }

    void setPresent(bool present)
    {
        // The model and the device must switch together, because send() chooses between REQUEST
        // and OPEN_FAILED by mPresent alone.
        mPresent = present;
        hostdevice::setPanelPresent(present);
    }

    // A driver that rejects requests: each is logged, and counts as sent.
    void setRejects(bool rejects)
    {
        mRejects = rejects;
        hostdevice::setPanelRejectsRequests(rejects);
    }

    // The parcel's binder, for the parcel's builder.
    sp<IBinder> binderFor(unsigned choice) const
    {
        // With five layers, 0 to 4 give a layer's binder even if it is destroyed, 5 the stranger
        // and 6 upwards a null binder.
        if (choice < mLayers.size())
            return mLayers[choice].binder;
        return choice == mLayers.size() ? mStranger : sp<IBinder>();
    }

    void transact(uint32_t code, const Parcel& data)
    {
        Parcel reply;
        const status_t status = mFlinger->transact(code, data, &reply);
        if (code != SET_STEREO_CONFIG && code != SET_STEREO_CONFIG_STICKY) {
            other(code, data, status, reply);
            return;
        }
        check(reply.dataSize() == 0, "reply not empty");

        // The same reads on the same parcel decide what had to happen.
        data.setDataPosition(0);
        if (!data.enforceInterface(ISurfaceComposer::descriptor)) {
            check(status == -1, "wrong token not refused");
            return;
        }
        check(status == NO_ERROR, "status not 0");
        const wp<IBinder> binder = data.readWeakBinder();
        ModelLayer* found = nullptr;
        for (ModelLayer& m : mLayers)
            if (m.layer != 0 && m.stereo && m.key == binder)
                found = &m;
        if (found == nullptr)
            return;
        found->on = uint32_t(data.readInt32());
        found->type = uint32_t(data.readInt32());
        found->swap = uint32_t(data.readInt32());
        // setLyrConfig's evaluation sees the registry before the update;
        // its line comes after what that evaluation logs.
        panel();
        logValues(*found);
        if (code == SET_STEREO_CONFIG_STICKY)
            found->sticky = true;
        found->registered = found->on == 1 || found->sticky;
    }

    // Compares the compositor with the model.
    void verify() const
    {
        const SLyrSurfaceFlinger::StereoSnapshot state = mFlinger->stereoSnapshot();
        const SLyrMask::StereoLayers& registry = state.stereoLayers;
        for (size_t e = 0; e < registry.size(); ++e) {
            const ModelLayer* owner = nullptr;
            for (const ModelLayer& m : mLayers)
                if (m.key == registry[e].key)
                    owner = &m;
            check(owner != nullptr, "entry for a binder of no layer");
            check(owner->registered, "entry the rules do not allow");
            const sp<LayerBase> value = registry[e].value.promote();
            if (owner->layer != 0)
                check(value.get() == static_cast<LayerBase*>(owner->layer.get()),
                      "entry for another layer");
            else
                check(value == 0, "dead entry promotes");
        }
        for (const ModelLayer& m : mLayers) {
            if (m.layer == 0)
                continue;
            check(!m.registered || registry.indexOf(Entry(m.key)) >= 0, "entry missing");
            if (!m.stereo)
                continue;
            const SLyrLayer* s = SLyrLayer::asStereoLayer(m.layer.get());
            check(s != nullptr, "stereo layer");
            check(s->stereoValues().on == m.on && s->stereoValues().type == m.type &&
                          s->stereoValues().swap == m.swap,
                  "stereo values");
            check(s->stereoValues().sticky == m.sticky, "sticky mark");
        }
        check(state.lastStickyState == mLastSticky, "last sticky state");
        check(state.lastInterleaveState == mLastInterleave, "last interleave state");
        check(hostdevice::panelOpenDescriptors() == 0, "panel descriptor left open");
    }

    // Every panel call and log line since the scene began.
    void verifyRecords() const
    {
        const std::vector<hostdevice::PanelEvent> events = hostdevice::panelEvents();
        size_t e = 0;
        for (const Expected& x : mExpected) {
            if (x.kind == Expected::OPEN_FAILED) {
                check(e < events.size() && events[e].kind == hostdevice::PanelEvent::OPEN_FAILED,
                      "open expected to fail");
                ++e;
                continue;
            }
            check(e + 3 <= events.size(), "request missing");
            const hostdevice::PanelEvent& open = events[e];
            const hostdevice::PanelEvent& request = events[e + 1];
            const hostdevice::PanelEvent& close = events[e + 2];
            check(open.kind == hostdevice::PanelEvent::OPEN && open.flags == 2, "open");
            check(request.kind == hostdevice::PanelEvent::IOCTL && request.fd == open.fd &&
                          request.request == x.request && request.arg == 0,
                  "request");
            check(close.kind == hostdevice::PanelEvent::CLOSE && close.fd == open.fd, "close");
            e += 3;
        }
        check(e == events.size(), "unexpected panel calls");

        // The platform's own lines (an arbitrary code may reach the base's
        // blank with no display, say) are not the compositor's to model.
        std::vector<hostlog::Entry> log;
        for (const hostlog::Entry& e : hostlog::entries())
            if (e.tag == "SLyrSurfaceFlinger")
                log.push_back(e);
        check(log.size() == mLog.size(), "log lines");
        for (size_t i = 0; i < log.size(); ++i)
            check(log[i].priority == mLogPriority[i] && log[i].text == mLog[i], "log line");
    }

private:
    void logValues(const ModelLayer& m)
    {
        // Values are stored unsigned and printed signed, so 0xffffffff appears as -1. Three values
        // of eleven characters make a line of 59, which fits.
        char line[96];
        std::snprintf(line, sizeof line, "[HALVORIX] setLyrConfig %d,%d,%d", int32_t(m.on),
                      int32_t(m.type), int32_t(m.swap));
        mLog.push_back(line);
        mLogPriority.push_back(4);
    }

    // setLyrPanel over the model.
    void panel()
    {
        // One matching layer is enough to raise a state. Interleave needs on 1 and type 3 in the
        // same layer: on 1, type 1 in one and on 0, type 3 in another leave it off.
        bool sticky = false, interleave = false;
        for (const ModelLayer& m : mLayers) {
            if (m.layer == 0 || !m.registered || !m.stereo || !m.visible)
                continue;
            sticky = sticky || m.sticky;
            interleave = interleave || (m.on == 1 && m.type == 3);
        }
        // Only a change sends a request, and the last state moves only if send() returns true.
        // While the panel is absent the difference remains, so every further evaluation expects
        // another failed open. Sticky goes before interleave, which fixes the order of the events
        // when both change.
        if (sticky != mLastSticky && send(sticky ? PANEL3D_STICKY_ON : PANEL3D_STICKY_OFF))
            mLastSticky = sticky;
        if (interleave != mLastInterleave &&
            send(interleave ? PANEL3D_INTERLEAVE_ON : PANEL3D_INTERLEAVE_OFF))
            mLastInterleave = interleave;
    }

    // Returns whether the panel opened, not whether the driver accepted. A rejected request
    // therefore updates the last state and is not repeated, but it adds an error line.
    bool send(unsigned long request)
    {
        mExpected.push_back(
                Expected{mPresent ? Expected::REQUEST : Expected::OPEN_FAILED, request});
        if (mPresent && mRejects) {
            char line[96];
            std::snprintf(line, sizeof line,
                          "[HALVORIX] ioctl 0x%lx on /dev/panel3d failed (errno 22: Invalid "
                          "argument)",
                          request);
            mLog.push_back(line);
            mLogPriority.push_back(6);
        }
        return mPresent;
    }

    // Codes that are not ours: the base's answer, as a plain compositor
    // gives it for the same parcel.
    void other(uint32_t code, const Parcel& data, status_t status, const Parcel& reply)
    {
        Parcel referenceReply;
        // The plain compositor gets the same parcel, and its answer is the expected one, so the
        // base's own rules need no model here.
        const status_t want = mReference->transact(code, data, &referenceReply);
        check(status == want, "base status not passed on");
        // The sizes are compared first, so memcmp reads the same length from both, and it is not
        // called for empty replies.
        check(reply.dataSize() == referenceReply.dataSize() &&
                      (reply.dataSize() == 0 ||
                       std::memcmp(reply.data(), referenceReply.data(), reply.dataSize()) == 0),
              "base reply not passed on");
        if (code == ISurfaceComposer::BOOT_FINISHED && status == NO_ERROR) {
            // Forces a difference: with no interleaved layer showing, panel() now expects
            // INTERLEAVE_OFF even if interleave was never on. With one showing, it expects no
            // interleave request.
            mLastInterleave = true;
            panel();
            // Nothing here composes: only layer creation can have been seen.
            if (!mHooksReported) {
                // The report comes once per scene, after the panel's lines; a second BOOT_FINISHED
                // evaluates the panel again but adds no report.
                mHooksReported = true;
                mLog.push_back(mCreateSeen
                                       ? "[HALVORIX] hooks run by bootFinished: createNormalLayer"
                                       : "[HALVORIX] hooks run by bootFinished: none");
                mLogPriority.push_back(4);
            }
        }
    }

    sp<SLyrSurfaceFlinger> mFlinger;
    sp<Client> mClient;
    sp<SurfaceFlinger> mReference;
    sp<IBinder> mStranger;
    std::vector<ModelLayer> mLayers;
    bool mPresent;
    bool mRejects;
    bool mLastSticky;
    bool mLastInterleave;
    // The compositor's report of the hooks it has been called through.
    bool mCreateSeen = false;
    bool mHooksReported = false;
    std::vector<Expected> mExpected;
    std::vector<std::string> mLog;
    std::vector<int> mLogPriority;
};

int32_t value(FuzzedDataProvider& in)
{
    static const int32_t kValues[] = {0, 1, 2, 3, -1};
    // Five picks of six give a value near those the rules test, 1 and 3; the sixth takes any 32
    // bits.
    const uint8_t pick = in.ConsumeIntegralInRange<uint8_t>(0, 5);
    return pick < 5 ? kValues[pick] : in.ConsumeIntegral<int32_t>();
}

String16 text(FuzzedDataProvider& in)
{
    static const char* const kNames[] = {"android.ui.ISurfaceComposer", "android.ui.ISurface",
                                         "android.ui.ISurfaceComposerClient", ""};
    const uint8_t pick = in.ConsumeIntegralInRange<uint8_t>(0, 4);
    if (pick < 4)
        return String16(kNames[pick]);
    std::u16string chars;
    // The units are arbitrary 16-bit numbers, so unpaired surrogates and embedded zeros can occur.
    const uint8_t n = in.ConsumeIntegralInRange<uint8_t>(0, 40);
    for (uint8_t i = 0; i < n; ++i)
        chars += char16_t(in.ConsumeIntegral<uint16_t>());
    return String16(chars.data(), chars.size());
}

void writeBinder(FuzzedDataProvider& in, const Scene& scene, Parcel* data)
{
    // The upper bound is 11, so that even with all ten layers made, 10 still gives the stranger
    // and 11 a null binder.
    const sp<IBinder> binder =
            scene.binderFor(in.ConsumeIntegralInRange<uint8_t>(0, kMaxLayers + 1));
    if (in.ConsumeBool())
        data->writeStrongBinder(binder);
    else
        data->writeWeakBinder(binder);
}

// A parcel in the form of the transaction, with each field possibly wrong
// or missing.
void wellFormed(FuzzedDataProvider& in, const Scene& scene, Parcel* data)
{
    switch (in.ConsumeIntegralInRange<uint8_t>(0, 3)) {
    case 0:
        data->writeInterfaceToken(ISurfaceComposer::descriptor);
        break;
    case 1:
        data->writeInterfaceToken(text(in));
        break;
    case 2:
        data->writeInt32(value(in));
        break;
    default:
        break;
    }
    // One choice of eight puts an integer where the binder belongs.
    if (in.ConsumeIntegralInRange<uint8_t>(0, 7) != 0)
        writeBinder(in, scene, data);
    else
        data->writeInt32(value(in));
    // The transaction reads three values: fewer leave the rest at 0, and a fourth stays unread.
    const uint8_t n = in.ConsumeIntegralInRange<uint8_t>(0, 4);
    for (uint8_t i = 0; i < n; ++i)
        data->writeInt32(value(in));
}

void raw(FuzzedDataProvider& in, const Scene& scene, Parcel* data)
{
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, kMaxRawItems);
    for (size_t i = 0; i < n; ++i) {
        switch (in.ConsumeIntegralInRange<uint8_t>(0, 3)) {
        case 0:
            data->writeInt32(value(in));
            break;
        case 1:
            data->writeString16(text(in));
            break;
        case 2:
            data->writeInterfaceToken(text(in));
            break;
        default:
            writeBinder(in, scene, data);
            break;
        }
    }
}

uint32_t code(FuzzedDataProvider& in)
{
    // Repeated entries set the odds: of twelve picks, three are 8888, two are 8889 and the last is
    // any 32-bit number. The direct neighbours, 8887 and 8890, must go to the base like any other
    // code.
    static const uint32_t kCodes[] = {
            SET_STEREO_CONFIG,
            SET_STEREO_CONFIG,
            SET_STEREO_CONFIG,
            SET_STEREO_CONFIG_STICKY,
            SET_STEREO_CONFIG_STICKY,
            SET_STEREO_CONFIG - 1,
            SET_STEREO_CONFIG_STICKY + 1,
            ISurfaceComposer::BOOT_FINISHED,
            IBinder::PING_TRANSACTION,
            IBinder::INTERFACE_TRANSACTION,
            0,
    };
    const uint8_t pick = in.ConsumeIntegralInRange<uint8_t>(0, 11);
    return pick < 11 ? kCodes[pick] : in.ConsumeIntegral<uint32_t>();
}

size_t layerIndex(FuzzedDataProvider& in, const Scene& scene)
{
    // The index may be that of a destroyed layer. destroy() and setVisible() then return at once,
    // while add() and remove() pass on a null layer.
    return scene.layerCount() == 0
                   ? 0
                   : size_t(in.ConsumeIntegralInRange<uint8_t>(0, uint8_t(scene.layerCount() - 1)));
}

// Three live stereo layers (two visible), one plain layer (it publishes no
// visible bounds, so the registry never sees it visible), and a
// stereo layer that was registered interleaved and then destroyed.
void setUp(Scene* scene)
{
    scene->create(true, 0);
    scene->create(true, 1);
    scene->create(true, 2);
    scene->create(false, 0);
    scene->create(true, 0);
    Parcel data;
    // Values 1,3,0 ask for interleave, but layer 4 is not registered while the panel is evaluated,
    // so no request is expected, only the log line. It becomes registered afterwards.
    writeStereoConfig(&data, scene->binderFor(4), 1, 3, 0);
    scene->transact(SET_STEREO_CONFIG, data);
    // on 1 and type 3 meet the reset condition, so a second line with 0,0,0 is expected, again
    // without a panel call. registered stays true, so the entry may outlive the layer.
    scene->destroy(4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    fuzzsupport::ensureDeviceRoot("transaction");
    // The event record must start empty, because verifyRecords() compares all of it with
    // mExpected.
    hostdevice::resetPanel();
    FuzzedDataProvider in(data, size);
    {
        // The inner block ends the scene, and with it the destructor's panel calls and log lines,
        // before the final reset and clear.
        Scene scene;
        setUp(&scene);
        scene.verify();
        // Bytes may run out inside an operation. FuzzedDataProvider then returns the low end of
        // each range, so the operation still finishes.
        for (int op = 0; op < kMaxOps && in.remaining_bytes() > 0; ++op) {
            switch (in.ConsumeIntegralInRange<uint8_t>(0, 11)) {
            case 0:
            case 1:
            case 2: {
                Parcel parcel;
                const uint32_t c = code(in);
                wellFormed(in, scene, &parcel);
                scene.transact(c, parcel);
                break;
            }
            case 3: {
                Parcel parcel;
                const uint32_t c = code(in);
                raw(in, scene, &parcel);
                scene.transact(c, parcel);
                break;
            }
            case 4: {
                // Read in a statement of its own because C++ does not fix the order in which a
                // call's arguments are evaluated, and one input must build the same scene
                // everywhere.
                const bool stereo = in.ConsumeBool();
                scene.create(stereo, in.ConsumeIntegralInRange<uint8_t>(0, 5));
                break;
            }
            case 5:
                scene.destroy(layerIndex(in, scene));
                break;
            case 6: {
                const size_t i = layerIndex(in, scene);
                scene.setVisible(i, in.ConsumeIntegralInRange<uint8_t>(0, 5));
                break;
            }
            case 7:
                scene.add(layerIndex(in, scene));
                break;
            case 8:
                scene.remove(layerIndex(in, scene));
                break;
            case 9:
                scene.setLyrPanel();
                break;
            case 10:
                scene.isVisible();
                break;
            default:
                switch (in.ConsumeIntegralInRange<uint8_t>(0, 3)) {
                case 0:
                    scene.setPresent(false);
                    break;
                case 1:
                    scene.setPresent(true);
                    break;
                case 2:
                    // The model is not told of this: verifyRecords() compares the request and the
                    // close with whatever descriptor the open reported.
                    hostdevice::setPanelDescriptor(in.ConsumeBool() ? 0 : -1);
                    break;
                default:
                    scene.setRejects(in.ConsumeBool());
                    break;
                }
                break;
            }
            scene.verify();
        }
        scene.verifyRecords();
    }
    hostdevice::resetPanel();
    hostlog::clear();
    return 0;
}
