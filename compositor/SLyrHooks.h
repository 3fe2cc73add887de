#ifndef ANDROID_SLYR_HOOKS_H
#define ANDROID_SLYR_HOOKS_H

#include <stdint.h>

#include <cutils/atomic.h>

namespace android {

// Which of the compositor's virtual hooks the platform has been seen to
// call. Stock 4.2.2 declares createNormalLayer, doComposeSurfaces and
// LayerBase::drawWithOpenGL non-virtual: the compositor builds against it
// all the same, and its overrides are never called. The log says whether
// they are: bootFinished names the hooks seen by then, and a hook first
// seen after that names itself when it first runs (docs/PORTING.md).
class SLyrHooks {
public:
    enum Hook {
        CREATE_NORMAL_LAYER = 1 << 0,
        DO_COMPOSE_SURFACES = 1 << 1,
        DRAW_WITH_OPENGL = 1 << 2
    };

    SLyrHooks();

    // Any thread, no lock; once a hook has been seen, one atomic load.
    void runs(Hook hook)
    {
        if ((android_atomic_acquire_load(&mSeen) & hook) == 0)
            firstRun(hook);
    }
    // At the end of boot; later calls say nothing.
    void reportAtBoot();

private:
    enum {
        REPORTED = 1 << 8
    };

    void firstRun(Hook hook);

    // Hook bits and REPORTED, only ever set.
    volatile int32_t mSeen;
};

} // namespace android

#endif // ANDROID_SLYR_HOOKS_H
