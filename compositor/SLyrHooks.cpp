/*
 * Records hook sightings as bits in one atomic word and logs each hook once. Before the boot
 * report a sighting only sets its bit, and the report lists those together; afterwards the first
 * sighting logs its own line. Both methods decide from the old value their atomic OR returns.
 */
#include "SLyrHooks.h"

#include "SLyrLog.h"

namespace android {

namespace {

const char* hookName(SLyrHooks::Hook hook)
{
    switch (hook) {
    case SLyrHooks::CREATE_NORMAL_LAYER:
        return "createNormalLayer";
    case SLyrHooks::DO_COMPOSE_SURFACES:
        return "doComposeSurfaces";
    case SLyrHooks::DRAW_WITH_OPENGL:
        return "drawWithOpenGL";
    }
    return "?";
}

} // namespace

SLyrHooks::SLyrHooks()
    : mSeen(0)
{
}

void SLyrHooks::firstRun(Hook hook)
{
    // Of two threads racing here, one alone finds its bit clear. With before = 0x100,
    // DRAW_WITH_OPENGL (4) is logged.
    const int32_t before = android_atomic_or(hook, &mSeen);
    // Seen by the boot's report, or by another thread first: said already.
    if ((before & hook) == 0 && (before & REPORTED) != 0)
        SLYR_LOGI("hook %s runs", hookName(hook));
}

void SLyrHooks::reportAtBoot()
{
    const int32_t seen = android_atomic_or(REPORTED, &mSeen);
    if ((seen & REPORTED) != 0)
        return;
    const int32_t all = CREATE_NORMAL_LAYER | DO_COMPOSE_SURFACES | DRAW_WITH_OPENGL;
    SLYR_LOGI("hooks run by bootFinished:%s%s%s%s",
              (seen & CREATE_NORMAL_LAYER) != 0 ? " createNormalLayer" : "",
              (seen & DO_COMPOSE_SURFACES) != 0 ? " doComposeSurfaces" : "",
              (seen & DRAW_WITH_OPENGL) != 0 ? " drawWithOpenGL" : "",
              (seen & all) != 0 ? "" : " none");
}

} // namespace android
