#ifndef SLYRTEST_TESTABLE_H
#define SLYRTEST_TESTABLE_H

// What tests read of the compositor beyond its public operations, as its
// friend: the parts that no lock guards. The registry and the panel's last
// states are not here; tests take SLyrSurfaceFlinger::stereoSnapshot().

#include <SLyrMask.h>
#include <SLyrSurfaceFlinger.h>

namespace android {

class TestableSLyrSurfaceFlinger {
public:
    // The drawing side of the compositor's mask: the composition thread's,
    // so read it only between compositions.
    static const SLyrMask* mask(const SLyrSurfaceFlinger& flinger) { return flinger.mMask; }
    // The settings construction read, replaced: for a harness that keeps
    // one compositor for many configurations. Only while nothing composes.
    static void setSettings(SLyrSurfaceFlinger& flinger, int32_t orienT, int32_t orienB,
                            bool rowType)
    {
        flinger.mOrienT = orienT;
        flinger.mOrienB = orienB;
        flinger.mRowType = rowType;
    }
    // Whether the configuration reader is still alive.
    static bool hasConfigReader(const SLyrSurfaceFlinger& flinger)
    {
        return flinger.mConfig != nullptr;
    }
};

} // namespace android

#endif // SLYRTEST_TESTABLE_H
