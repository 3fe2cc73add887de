// Scans over several registry entries: isS3DLayerVisible_l and setLyrPanel
// with live, hidden and dead entries in every place of the registry's
// order, and where a scan's strong references go.

#include <slyrtest/Harness.h>
#include <slyrtest/Testable.h>

#include "HookLayer.h"

#include <SLyrMask.h>

#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

// The surfaces of the registry's entries, in the registry's order.
std::vector<TestSurface> inRegistryOrder(const Harness& h, std::vector<TestSurface> surfaces)
{
    const SLyrMask::StereoLayers registry = h.flinger()->stereoSnapshot().stereoLayers;
    std::vector<TestSurface> ordered;
    for (size_t i = 0; i < registry.size(); ++i)
        for (const TestSurface& s : surfaces)
            if (registry[i].key == wp<IBinder>(s.binder))
                ordered.push_back(s);
    return ordered;
}

// Each letter is one entry, in the registry's order:
//   V  interleaved (1, 3, 0) and visible
//   H  interleaved (1, 3, 0) but hidden
//   S  sticky and off (8889 with 0, 0, 0), visible
//   D  registered, its layer destroyed (sticky and off, so that its end
//      leaves the entry behind: no panel update runs)
struct ScanCase {
    const char* entries;
    bool visible, sticky, interleave;
};

const ScanCase kScanCases[] = {
        {"VHH", true, false, true},   {"HVH", true, false, true},   {"HHV", true, false, true},
        {"HHH", false, false, false}, {"DDV", true, false, true},   {"DVD", true, false, true},
        {"VDD", true, false, true},   {"DHD", false, false, false}, {"SHV", true, true, true},
        {"VHS", true, true, true},    {"SDH", true, true, false},   {"DSD", true, true, false},
};

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, EveryEntryCountsWhereverItStands)
{
    const ScanCase c = GetParam();
    const std::string roles = c.entries;
    Harness h;
    std::vector<TestSurface> made;
    for (size_t i = 0; i < roles.size(); ++i) {
        made.push_back(h.createSurface(32, 32));
        ASSERT_TRUE(Harness::fill(made.back(), 0xFF0000FFu)); // drawn into: visible
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(made.back(), 1, 0, 0));
    }
    std::vector<TestSurface> entries = inRegistryOrder(h, made);
    made.clear(); // entries holds the only references
    ASSERT_EQ(roles.size(), entries.size());

    // Laid out with the device away, so that no state is sent before the
    // scans under test.
    hostdevice::setPanelPresent(false);
    for (size_t i = 0; i < roles.size(); ++i) {
        const TestSurface& s = entries[i];
        Harness::place(s, int32_t(i) * 40, 0, 32, 32);
        Harness::show(s, roles[i] != 'H');
        const bool sticky = roles[i] == 'S' || roles[i] == 'D';
        ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, sticky ? 0 : 1, sticky ? 0 : 3, 0, sticky));
    }
    h.compose();
    size_t live = 0;
    // Out of the composition at the next transaction; gone when the last
    // reference, held here, goes, so that no scan runs in between.
    std::vector<sp<LayerBaseClient>> dying;
    for (size_t i = 0; i < roles.size(); ++i) {
        if (roles[i] == 'D') {
            dying.push_back(entries[i].layer);
            h.destroy(entries[i]);
        } else {
            ++live;
        }
    }
    h.compose();
    dying.clear();
    ASSERT_EQ(roles.size(), h.flinger()->stereoSnapshot().stereoLayers.size())
            << "a dead entry went before the scans";

    EXPECT_EQ(c.visible, h.flinger()->isS3DLayerVisible_l());

    hostdevice::setPanelPresent(true);
    hostdevice::clearPanelEvents();
    h.flinger()->setLyrPanel();
    std::vector<unsigned long> want;
    if (c.sticky)
        want.push_back(0x3020);
    if (c.interleave)
        want.push_back(0x4800);
    EXPECT_EQ(want, hostdevice::panelRequests());
    const SLyrSurfaceFlinger::StereoSnapshot after = h.flinger()->stereoSnapshot();
    EXPECT_EQ(c.sticky, after.lastStickyState);
    EXPECT_EQ(c.interleave, after.lastInterleaveState);
    // Dead entries may go; every live one stays.
    for (size_t i = 0; i < roles.size(); ++i) {
        if (roles[i] != 'D') {
            EXPECT_GE(after.stereoLayers.indexOf(SLyrMask::StereoEntry(entries[i].binder)), 0)
                    << "entry " << i << " lost";
        }
    }
    EXPECT_LE(live, after.stereoLayers.size());
}

INSTANTIATE_TEST_SUITE_P(Registries, ScanTest, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             return std::string(info.param.entries);
                         });

// The last other owner of a registered layer lets go while a scan holds
// the layer: the scan's own reference is then the last, and it must go
// only once the stereo lock has been released (a stereo layer's end may
// update the panel, which takes the lock). Off, the layer's end itself
// takes no lock, so a reference dropped too early shows here as a lock
// still held, not as a deadlock.
TEST(ScanReferencesTest, LastReferenceOfAScanGoesAfterTheLock)
{
    Harness h;
    const sp<Client> client = h.flinger()->createConnection();
    for (int others : {0, 20}) {
        SCOPED_TRACE(others);
        std::vector<TestSurface> more;
        for (int i = 0; i < others; ++i) {
            more.push_back(h.createSurface(8, 8));
            ASSERT_EQ(NO_ERROR, h.sendStereoConfig(more.back(), 1, 0, 0));
        }
        bool lockHeldAtEnd = true;
        bool ran = false;
        struct Owner {
            sp<LayerBase> layer;
            bool* ran;
        } owner;
        owner.ran = &ran;
        owner.layer = slyrtest::makeHookLayer(
                h.flinger().get(), client,
                [](void* cookie) {
                    Owner* o = static_cast<Owner*>(cookie);
                    *o->ran = true;
                    o->layer.clear();
                },
                &owner, &lockHeldAtEnd);
        h.flinger()->addS3DLayer_l(owner.layer);
        h.flinger()->setLyrPanel();
        EXPECT_TRUE(ran) << "the scan never asked the layer what it is";
        EXPECT_FALSE(lockHeldAtEnd) << "the layer went under the stereo lock";
        for (TestSurface& s : more)
            h.destroy(s);
    }
}

} // namespace
