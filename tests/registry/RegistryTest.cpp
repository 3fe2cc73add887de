// The control transaction and the stereo-layer registry: which transactions
// create, replace and remove entries, what they leave alone, and the
// visibility test over the registry.

#include <slyrtest/Harness.h>

#include <SLyrMask.h>

#include <android/log.h>
#include <binder/Binder.h>
#include <gui/ISurfaceComposer.h>
#include <gui/StereoConfig.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

typedef SLyrMask::StereoEntry Entry;

// A copy, taken under the compositor's stereo lock.
SLyrMask::StereoLayers registry(const Harness& h)
{
    return h.flinger()->stereoSnapshot().stereoLayers;
}

// The layer registered for the surface's binder, or null.
sp<LayerBase> registered(const Harness& h, const sp<IBinder>& binder)
{
    // The copy is kept in a local because the index found below is valid for this copy alone;
    // another snapshot could have changed in between.
    const SLyrMask::StereoLayers entries = registry(h);
    // An entry built from the binder alone is enough for the search, as entries are compared by
    // key. Null comes back both when there is no entry and when the entry's weak reference can no
    // longer be promoted.
    const ssize_t i = entries.indexOf(Entry(binder));
    return i >= 0 ? entries[size_t(i)].value.promote() : sp<LayerBase>();
}

// Collects the texts in the order they were logged, so comparing the whole vector also catches a
// line logged twice. Lines of other priorities are left out.
std::vector<std::string> infoLines()
{
    std::vector<std::string> out;
    for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger"))
        if (e.priority == ANDROID_LOG_INFO)
            out.push_back(e.text);
    return out;
}

struct Values {
    uint32_t on, type, swap;
    bool sticky;
};

Values valuesOf(const TestSurface& s)
{
    // The result is used unchecked, so the surface must have a live stereo layer; a plain surface
    // must not be passed here.
    const SLyrLayer* l = s.stereo();
    return {l->stereoValues().on, l->stereoValues().type, l->stereoValues().swap,
            l->stereoValues().sticky};
}

void expectValues(const Values& want, const TestSurface& s)
{
    const Values got = valuesOf(s);
    EXPECT_EQ(want.on, got.on);
    EXPECT_EQ(want.type, got.type);
    EXPECT_EQ(want.swap, got.swap);
    EXPECT_EQ(want.sticky, got.sticky);
}

// One transaction and the state it must leave. The on, type and swap sent are signed as in the
// parcel, while the layer's values in after are unsigned, so a sent -3 is expected as 0xFFFFFFFD.
struct Step {
    uint32_t code;
    int32_t on, type, swap;
    Values after;
    bool registeredAfter;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
};

// Each step on one live stereo layer: its values, the sticky mark and the
// registry entry afterwards. The codes are spelled out as the wire has them.
TEST(TransactionTest, EntryFollowsTheLayersValuesAndStickyMark)
{
    // Steps build on each other. In "sticky after on" the 8888 registers the layer, the 8889 sets
    // the mark although its on is 7, and the last 8888 zeroes the values while mark and entry
    // stay.
    const SequenceCase cases[] = {
            {"on then off",
             {{8888, 1, 3, 0, {1, 3, 0, false}, true}, {8888, 0, 0, 0, {0, 0, 0, false}, false}}},
            {"on other than 1 creates nothing", {{8888, 2, 3, 0, {2, 3, 0, false}, false}}},
            {"on other than 1 removes",
             {{8888, 1, 0, 0, {1, 0, 0, false}, true}, {8888, 2, 3, 0, {2, 3, 0, false}, false}}},
            {"sticky off registers and stays through an 8888 off",
             {{8889, 0, 0, 0, {0, 0, 0, true}, true}, {8888, 0, 0, 0, {0, 0, 0, true}, true}}},
            {"sticky after on",
             {{8888, 1, 3, 1, {1, 3, 1, false}, true},
              {8889, 7, 3, 1, {7, 3, 1, true}, true},
              {8888, 0, 0, 0, {0, 0, 0, true}, true}}},
            {"values are not validated",
             {{8888, -1, -3, -1, {0xFFFFFFFFu, 0xFFFFFFFDu, 0xFFFFFFFFu, false}, false}}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new compositor for each sequence, so no entry or sticky mark carries over from the
        // previous one.
        Harness h;
        TestSurface s = h.createSurface(64, 64);
        ASSERT_TRUE(s.stereo() != nullptr);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.code);
            hostlog::clear();
            Parcel data, reply;
            writeStereoConfig(&data, s.binder, step.on, step.type, step.swap);
            EXPECT_EQ(NO_ERROR, h.transact(step.code, data, &reply));
            EXPECT_EQ(0u, reply.dataSize());
            // The read position at the end of the parcel shows that the token, the binder and all
            // three values were consumed.
            EXPECT_EQ(data.dataSize(), data.dataPosition());
            expectValues(step.after, s);
            EXPECT_EQ(step.registeredAfter ? s.layer.get() : nullptr,
                      registered(h, s.binder).get());
            // The size is checked besides the lookup, since an entry under some other key would
            // not show in the lookup.
            EXPECT_EQ(step.registeredAfter ? 1u : 0u, registry(h).size());
            // The log prints the values as signed numbers: the stored 0xFFFFFFFF, 0xFFFFFFFD,
            // 0xFFFFFFFF must appear as "-1,-3,-1". Each transaction logs this one info line,
            // whatever becomes of the entry.
            EXPECT_EQ(std::vector<std::string>{"[HALVORIX] setLyrConfig " +
                                               std::to_string(int32_t(step.after.on)) + "," +
                                               std::to_string(int32_t(step.after.type)) + "," +
                                               std::to_string(int32_t(step.after.swap))},
                      infoLines());
        }
    }
}

// The transaction's own panel update (setLyrConfig's) runs after the new
// values are stored but before the sticky mark and the entry are: it sees
// the layer's values new and its mark and entry as they were. The next
// update sees everything.
TEST(TransactionTest, StickyMarkAndEntryComeAfterTheTransactionsPanelUpdate)
{
    struct Case {
        const char* name;
        bool registeredBefore; // with 8888 (1, 0, 0)
        int32_t on, type;      // of the 8889
        // Panel requests made inside the 8889 itself, and those made by the setLyrPanel() call
        // that follows it.
        std::vector<unsigned long> during, next;
    };
    // In the second case the layer already has its entry, so the transaction's own update sees
    // type 3 and requests 0x4800, while 0x3020 waits until the mark is set. In the third case
    // there is no entry yet, so nothing is requested during the transaction and both requests come
    // with the next update.
    const Case cases[] = {
            {"registered, 8889 single view", true, 1, 0, {}, {0x3020}},
            {"registered, 8889 interleaved", true, 1, 3, {0x4800}, {0x3020}},
            {"not registered, 8889 interleaved", false, 1, 3, {}, {0x3020, 0x4800}},
            {"not registered, 8889 off", false, 0, 0, {}, {0x3020}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TestSurface s = h.createSurface(64, 64);
        ASSERT_TRUE(Harness::fill(s, 0xFF0000FFu)); // drawn into: visible
        h.compose();
        if (c.registeredBefore) {
            ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 0, 0));
        }
        // Drops what the setup caused, including requests from the 8888 above, so that the next
        // check sees the 8889's requests alone.
        hostdevice::clearPanelEvents();
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, c.on, c.type, 0, true));
        EXPECT_EQ(c.during, hostdevice::panelRequests());
        hostdevice::clearPanelEvents();
        h.flinger()->setLyrPanel();
        EXPECT_EQ(c.next, hostdevice::panelRequests());
    }
}

// Entries are keyed by the surface's binder, so sending again with either code replaces the entry.
// The sends a, a, b, a therefore leave one entry after the second and two after the last.
TEST(TransactionTest, RepeatedOnKeepsOneEntryPerSurface)
{
    Harness h;
    TestSurface a = h.createSurface(64, 64);
    TestSurface b = h.createSurface(64, 64);
    EXPECT_EQ(NO_ERROR, h.sendStereoConfig(a, 1, 0, 0));
    EXPECT_EQ(NO_ERROR, h.sendStereoConfig(a, 1, 0, 0));
    EXPECT_EQ(1u, registry(h).size());
    EXPECT_EQ(NO_ERROR, h.sendStereoConfig(b, 1, 3, 0, true));
    EXPECT_EQ(NO_ERROR, h.sendStereoConfig(a, 1, 3, 0, true));
    EXPECT_EQ(2u, registry(h).size());
    EXPECT_EQ(a.layer.get(), registered(h, a.binder).get());
    EXPECT_EQ(b.layer.get(), registered(h, b.binder).get());
}

// Transactions that find no stereo layer: status 0, the values stay unread,
// nothing changes and nothing is logged.
TEST(TransactionTest, NoStereoLayerForTheBinderChangesNothing)
{
    Harness h;
    // A registered bystander with values 1,3,0. The transactions below send 1,3,1, so a write that
    // reached it by mistake would show in swap.
    TestSurface live = h.createSurface(64, 64);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(live, 1, 3, 0));
    TestSurface plain = h.createPlainSurface(64, 64);
    TestSurface gone = h.createSurface(64, 64);
    // This reference keeps the binder object alive past the destroy, so it can still be sent as
    // the key of a layer that is gone.
    const sp<IBinder> goneBinder = gone.binder;
    h.destroy(gone);
    const sp<IBinder> stranger = new BBinder();

    struct Case {
        const char* name;
        sp<IBinder> binder;
    };
    const Case cases[] = {
            {"binder the compositor never made", stranger},
            {"destroyed layer", goneBinder},
            {"plain platform layer", plain.binder},
            {"no binder", nullptr},
    };
    for (const Case& c : cases) {
        for (uint32_t code : {8888u, 8889u}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(code));
            hostlog::clear();
            hostdevice::clearPanelEvents();
            Parcel data, reply;
            writeStereoConfig(&data, c.binder, 1, 3, 1, ISurfaceComposer::descriptor);
            // Holds just the token and the binder. Its size is the position at which reading has
            // to stop, with the three values after it untouched.
            Parcel upToBinder;
            upToBinder.writeInterfaceToken(ISurfaceComposer::descriptor);
            upToBinder.writeStrongBinder(c.binder);

            EXPECT_EQ(NO_ERROR, h.transact(code, data, &reply));
            EXPECT_EQ(upToBinder.dataSize(), data.dataPosition());
            EXPECT_EQ(0u, reply.dataSize());
            EXPECT_EQ(1u, registry(h).size());
            EXPECT_EQ(live.layer.get(), registered(h, live.binder).get());
            expectValues({1, 3, 0, false}, live);
            // Asks for entries of all tags and priorities, unlike infoLines(), so an error line
            // from anywhere would count too.
            EXPECT_TRUE(hostlog::entries().empty());
            EXPECT_TRUE(hostdevice::panelEvents().empty());
        }
    }
}

TEST(TransactionTest, WrongInterfaceTokenIsRefusedBeforeAnythingIsRead)
{
    Harness h;
    TestSurface s = h.createSurface(64, 64);
    // The layer starts on and registered, while the parcels below carry zeros: one that was
    // accepted would switch it off and drop its entry.
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));

    struct Case {
        const char* name;
        bool token;
        const char* descriptor;
    };
    // The prefix case needs the whole descriptor to be compared, not just its beginning.
    const Case cases[] = {
            {"other interface", true, "android.ui.ISurfaceComposerClient"},
            {"prefix of the descriptor", true, "android.ui.ISurface"},
            {"empty name", true, ""},
            {"no token at all", false, nullptr},
    };
    for (const Case& c : cases) {
        for (uint32_t code : {8888u, 8889u}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(code));
            hostlog::clear();
            Parcel data, reply;
            if (c.token) {
                writeStereoConfig(&data, s.binder, 0, 0, 0, String16(c.descriptor));
            } else {
                // The binder stands where the token belongs, so the token check meets data of
                // another kind.
                data.writeStrongBinder(s.binder);
                data.writeInt32(0);
                data.writeInt32(0);
                data.writeInt32(0);
            }
            EXPECT_EQ(-1, h.transact(code, data, &reply));
            EXPECT_EQ(0u, reply.dataSize());
            expectValues({1, 3, 0, false}, s);
            EXPECT_EQ(s.layer.get(), registered(h, s.binder).get());
            EXPECT_EQ(1u, registry(h).size());
            EXPECT_TRUE(hostlog::entries().empty());
        }
    }
}

// Every other code is the base's: its status and reply come back unchanged,
// and a stereo parcel sent with such a code touches no layer.
TEST(TransactionTest, OtherCodesReachTheBase)
{
    Harness h;
    TestSurface s = h.createSurface(64, 64);

    // The direct neighbours of the two codes, zero, and 8888 + 0x10000, which equals 8888 in its
    // low 16 bits and would be taken for it if the code were narrowed.
    for (uint32_t code : {8887u, 8890u, 0u, 8888u + 0x10000u}) {
        SCOPED_TRACE(code);
        Parcel data, reply;
        // The token is right and the binder names a live stereo layer, so the code alone decides
        // that nothing happens.
        writeStereoConfig(&data, s.binder, 1, 3, 0, ISurfaceComposer::descriptor);
        EXPECT_EQ(UNKNOWN_TRANSACTION, h.transact(code, data, &reply));
        expectValues({0, 0, 0, false}, s);
        EXPECT_EQ(0u, registry(h).size());
    }

    Parcel empty, ping;
    EXPECT_EQ(NO_ERROR, h.transact(IBinder::PING_TRANSACTION, empty, &ping));

    Parcel none, iface;
    EXPECT_EQ(NO_ERROR, h.transact(IBinder::INTERFACE_TRANSACTION, none, &iface));
    EXPECT_TRUE(iface.readString16() == ISurfaceComposer::descriptor);

    // The base checks the token of its own codes too; its refusal must come back as it is, and the
    // boot must not count as finished.
    Parcel badBoot;
    badBoot.writeInterfaceToken(String16("android.ui.IOther"));
    EXPECT_EQ(PERMISSION_DENIED, h.transact(ISurfaceComposer::BOOT_FINISHED, badBoot));
    EXPECT_FALSE(h.flinger()->isBootFinished());
}

// addS3DLayer_l and removeS3DLayer_l key the entry by the layer's surface
// binder; a sticky layer leaves the registry only through removeS3DLayer_l.
TEST(RegistryTest, AddAndRemoveByLayer)
{
    Harness h;
    TestSurface s = h.createSurface(64, 64);
    TestSurface plain = h.createPlainSurface(64, 64);
    const sp<SLyrSurfaceFlinger>& f = h.flinger();

    // Adding the same layer twice leaves one entry. The plain layer is taken as well: this
    // operation does not ask for a stereo layer, unlike the transaction.
    f->addS3DLayer_l(s.layer);
    f->addS3DLayer_l(s.layer);
    f->addS3DLayer_l(plain.layer);
    EXPECT_EQ(2u, registry(h).size());
    EXPECT_EQ(s.layer.get(), registered(h, s.binder).get());
    EXPECT_EQ(plain.layer.get(), registered(h, plain.binder).get());

    // The transaction finds the same key.
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0));
    // The transaction removed an entry that addS3DLayer_l had made, which works only if both
    // derive the same key from the surface.
    EXPECT_EQ(nullptr, registered(h, s.binder).get());

    // Sent as 8889 with on 0, this registers the layer again and marks it sticky, so the 8888 off
    // that follows leaves the entry in place.
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0, true));
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0));
    EXPECT_EQ(s.layer.get(), registered(h, s.binder).get());
    f->removeS3DLayer_l(s.layer);
    // Removing a layer that has no entry does nothing; the plain layer's entry is the one left.
    f->removeS3DLayer_l(s.layer);
    EXPECT_EQ(nullptr, registered(h, s.binder).get());
    EXPECT_EQ(1u, registry(h).size());

    // A null layer is ignored by both operations, so the count stays at 1.
    f->addS3DLayer_l(nullptr);
    f->removeS3DLayer_l(nullptr);
    EXPECT_EQ(1u, registry(h).size());
}

// Placement of the one registered layer on the 480 x 800 display, and
// whether isS3DLayerVisible_l then answers true.
TEST(RegistryTest, VisibleMeansVisibleBoundsWithPositiveWidthAndHeight)
{
    struct Case {
        const char* name;
        int32_t x, y;
        uint32_t w, h;
        bool shown;
        bool visible;
    };
    // On a 480 x 800 display the last pixel is (479, 799), so a 64 x 64 layer placed there shows
    // exactly one pixel. At x = 480 it begins just past the right edge and shows none.
    const Case cases[] = {
            {"on screen", 10, 10, 64, 64, true, true},
            {"single pixel in the corner", 479, 799, 64, 64, true, true},
            {"width 0", 10, 10, 0, 64, true, false},
            {"height 0", 10, 10, 64, 0, true, false},
            {"off screen", 480, 0, 64, 64, true, false},
            {"hidden", 10, 10, 64, 64, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TestSurface s = h.createSurface(64, 64);
        ASSERT_TRUE(Harness::fill(s, 0xFF0000FFu));
        Harness::place(s, c.x, c.y, c.w, c.h);
        Harness::show(s, c.shown);
        h.compose();
        // The layer is composed but not registered yet, so the answer is false even where it is on
        // screen. A true answer further down therefore comes from the entry.
        EXPECT_FALSE(h.flinger()->isS3DLayerVisible_l());
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 0, 0));
        EXPECT_EQ(c.visible, h.flinger()->isS3DLayerVisible_l());
    }
}

// The steps build on one layer in one compositor. Each change to what is on screen is followed by
// compose() before the question is asked again, because the visible bounds are worked out during
// composition.
TEST(RegistryTest, CoveredSwitchedOffAndDestroyedLayers)
{
    Harness h;
    TestSurface s = h.createSurface(64, 64);
    ASSERT_TRUE(Harness::fill(s, 0xFF0000FFu));
    EXPECT_FALSE(h.flinger()->isS3DLayerVisible_l());

    // A sticky layer that is switched off still counts.
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 0, 0, 0, true));
    h.compose();
    EXPECT_TRUE(h.flinger()->isS3DLayerVisible_l());

    // An opaque layer on top leaves nothing of it visible.
    TestSurface cover = h.createPlainSurface(64, 64, PIXEL_FORMAT_RGBX_8888);
    // The cover has the same size as the stereo layer and a pixel format without alpha, so it
    // hides all of it. The entry stays registered, and the layer counts as visible again once the
    // cover is gone.
    ASSERT_TRUE(Harness::fill(cover, 0xFF0000FFu));
    h.compose();
    EXPECT_FALSE(h.flinger()->isS3DLayerVisible_l());
    h.destroy(cover);
    h.compose();
    EXPECT_TRUE(h.flinger()->isS3DLayerVisible_l());

    // A destroyed layer's entry cannot be promoted any more.
    h.destroy(s);
    h.compose();
    EXPECT_FALSE(h.flinger()->isS3DLayerVisible_l());
}

} // namespace
