#ifndef ANDROID_GUI_ISURFACE_COMPOSER_H
#define ANDROID_GUI_ISURFACE_COMPOSER_H

#include <stdint.h>

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <utils/String16.h>

namespace android {

// The compositor's binder interface, as far as the host platform serves it.
class ISurfaceComposer : public IInterface {
public:
    static const String16 descriptor;

    enum {
        BOOT_FINISHED = IBinder::FIRST_CALL_TRANSACTION,
    };

    virtual void bootFinished() = 0;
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
