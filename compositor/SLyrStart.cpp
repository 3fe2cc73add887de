/*
 * Creates the compositor, registers it by name and passes the registration's status back to the
 * caller.
 */
#include "SLyrStart.h"

#include <string.h>

#include <binder/IServiceManager.h>
#include <utils/String16.h>

#include "SLyrLog.h"

namespace android {

status_t startSLyrSurfaceFlinger(sp<SLyrSurfaceFlinger>* flinger)
{
    sp<IServiceManager> sm(defaultServiceManager());
    sp<SLyrSurfaceFlinger> started = new SLyrSurfaceFlinger();
    const status_t err =
            sm->addService(String16(SLyrSurfaceFlinger::getServiceName()), started, true);
    // Errors are negative errno values, hence the sign change for strerror.
    if (err != NO_ERROR)
        SLYR_LOGE("addService %s failed (%s)", SLyrSurfaceFlinger::getServiceName(),
                  strerror(-err));
    // Filled in even after a failed registration, so check the status, not the pointer.
    if (flinger != NULL)
        *flinger = started;
    return err;
}

} // namespace android
