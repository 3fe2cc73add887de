// A panel scan keeps the strong references it takes until the stereo lock
// is released. The last of them may go while a thread is being torn down:
// from a destructor that runs at the thread's exit, on a thread that has
// scanned before. The layer's destructor then scans again, so the scan must
// not rely on anything the thread keeps for itself. Run under ASan and
// ThreadSanitizer; the same at process exit is scan_process_exit.

#include <slyrtest/Harness.h>

#include <hostdevice/Device.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

struct LastReference {
    sp<LayerBase> layer;
};

TEST(ScanExitTest, LastReferenceDroppedAtThreadExitSwitchesThePanelOff)
{
    Harness h;
    TestSurface s = h.createSurface(64, 64);
    // Registered and visible, single view: the destructor's scan keeps it.
    TestSurface other = h.createSurface(64, 64);
    ASSERT_TRUE(s && other);
    // Drawn into by their client: visible.
    ASSERT_TRUE(Harness::fill(s, 0xFF0000FFu));
    ASSERT_TRUE(Harness::fill(other, 0xFF00FF00u));
    Harness::place(s, 0, 0, 64, 64);
    Harness::place(other, 100, 0, 64, 64);
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(s, 1, 3, 0));
    ASSERT_EQ(NO_ERROR, h.sendStereoConfig(other, 1, 0, 0));
    h.compose();
    ASSERT_EQ(std::vector<unsigned long>{0x4800}, hostdevice::panelRequests());
    const wp<LayerBase> weak(s.layer);
    // Let go by its client: out of the composition at the next transaction,
    // still counted visible, alive through the test's reference alone.
    h.letGo(s);
    h.compose();
    ASSERT_EQ(std::vector<unsigned long>{0x4800}, hostdevice::panelRequests());
    hostdevice::clearPanelEvents();

    std::thread([&] {
        // Made before this thread's first scan, so that it is destroyed
        // after anything a scan could have left in the thread's storage.
        thread_local LastReference last;
        last.layer = s.layer;
        h.flinger()->setLyrPanel();
        s.layer.clear();
        EXPECT_TRUE(weak.promote() != 0);
    }).join();

    EXPECT_TRUE(weak.promote() == 0);
    EXPECT_EQ(std::vector<unsigned long>{0x4801}, hostdevice::panelRequests());
    EXPECT_EQ(0, hostdevice::panelOpenDescriptors());
}

} // namespace
