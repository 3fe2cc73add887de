#ifndef ANDROID_SLYR_START_H
#define ANDROID_SLYR_START_H

// The start of the stereo compositor's process, shared by its entry
// (main_slyrsurfaceflinger.cpp) and by the host's emulator.

#include <utils/Errors.h>
#include <utils/RefBase.h>

#include "SLyrSurfaceFlinger.h"

namespace android {

// Starts the stereo compositor where the platform's process starts its own
// (BinderService<SurfaceFlinger>::publish): a new SLyrSurfaceFlinger, whose
// first reference starts the composition thread, added to the service
// manager under the platform's service name, open to isolated processes as
// the platform's is. The caller then joins the binder thread pool (main) or
// keeps control of the compositor handed back in flinger (the host), which
// may be NULL. The compositor runs whatever addService answers; its error is
// returned and logged.
//
// Not SLyrSurfaceFlinger::publish(): that is BinderService<SurfaceFlinger>'s,
// which would construct the platform's base class.
status_t startSLyrSurfaceFlinger(sp<SLyrSurfaceFlinger>* flinger);

} // namespace android

#endif // ANDROID_SLYR_START_H
