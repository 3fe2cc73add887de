// Host stand-in for android-4.2.2_r1 frameworks/native include/gui/ISurfaceComposer.h.
#ifndef ANDROID_GUI_ISURFACE_COMPOSER_H
#define ANDROID_GUI_ISURFACE_COMPOSER_H

#include <stdint.h>

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <utils/String16.h>

namespace android {

// The compositor's binder interface. The codes are the platform's; the host
// serves BOOT_FINISHED, GET_BUILT_IN_DISPLAY, BLANK and UNBLANK, every other
// code answers UNKNOWN_TRANSACTION (after the compositor's permission check).
class ISurfaceComposer : public IInterface {
public:
    static const String16 descriptor;

    enum {
        BOOT_FINISHED = IBinder::FIRST_CALL_TRANSACTION,
        CREATE_CONNECTION,
        CREATE_GRAPHIC_BUFFER_ALLOC,
        CREATE_DISPLAY_EVENT_CONNECTION,
        CREATE_DISPLAY,
        GET_BUILT_IN_DISPLAY,
        SET_TRANSACTION_STATE,
        AUTHENTICATE_SURFACE,
        CAPTURE_SCREEN,
        BLANK,
        UNBLANK,
        GET_DISPLAY_INFO,
        CONNECT_DISPLAY,
    };

    // The token of a built-in display: 0 the primary, 1 the external one.
    virtual sp<IBinder> getBuiltInDisplay(int32_t id) = 0;
    virtual void bootFinished() = 0;
    // The screen of a display goes off, or on again.
    virtual void blank(const sp<IBinder>& display) = 0;
    virtual void unblank(const sp<IBinder>& display) = 0;
};

class BnSurfaceComposer : public BnInterface<ISurfaceComposer> {
public:
    // Serves the codes of ISurfaceComposer (the interface token checked
    // first); other codes go to BBinder.
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                uint32_t flags = 0);
};

} // namespace android

#endif // ANDROID_GUI_ISURFACE_COMPOSER_H
