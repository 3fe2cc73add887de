/*
 * Turns an incoming compositor transaction into a virtual call on this object, taking arguments
 * from data and putting any result in reply.
 */
#include <gui/ISurfaceComposer.h>

namespace android {

const String16 ISurfaceComposer::descriptor("android.ui.ISurfaceComposer");

status_t BnSurfaceComposer::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                       uint32_t flags)
{
    switch (code) {
    case BOOT_FINISHED:
        // The check also reads past the token, leaving data at the first argument for the cases
        // that have one.
        if (!data.checkInterface(this))
            return PERMISSION_DENIED;
        bootFinished();
        return NO_ERROR;
    case GET_BUILT_IN_DISPLAY:
        if (!data.checkInterface(this))
            return PERMISSION_DENIED;
        {
            const sp<IBinder> display = getBuiltInDisplay(data.readInt32());
            // The lookup runs even when the caller wants no reply.
            if (reply != NULL)
                reply->writeStrongBinder(display);
        }
        return NO_ERROR;
    case BLANK:
        if (!data.checkInterface(this))
            return PERMISSION_DENIED;
        // Without a binder at this position the read gives null, which blank() then receives.
        blank(data.readStrongBinder());
        return NO_ERROR;
    case UNBLANK:
        if (!data.checkInterface(this))
            return PERMISSION_DENIED;
        unblank(data.readStrongBinder());
        return NO_ERROR;
    default:
        return BBinder::onTransact(code, data, reply, flags);
    }
}

} // namespace android
