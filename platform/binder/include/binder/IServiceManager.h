#ifndef ANDROID_ISERVICE_MANAGER_H
#define ANDROID_ISERVICE_MANAGER_H

// Stands for frameworks/native include/binder/IServiceManager.h (4.2.2).

#include <binder/IInterface.h>
#include <utils/Errors.h>
#include <utils/String16.h>

namespace android {

// The registry of a device's system services, by name. On the host it lives
// in this process, like every binder; listServices and the permission
// checks are not played.
class IServiceManager : public IInterface {
public:
    static const String16 descriptor;

    // Waits up to five seconds, as the platform's does, for a service that
    // has not been added yet; null after that.
    virtual sp<IBinder> getService(const String16& name) const = 0;
    // Null at once when absent.
    virtual sp<IBinder> checkService(const String16& name) const = 0;
    // A second service of the same name replaces the first.
    virtual status_t addService(const String16& name, const sp<IBinder>& service,
                                bool allowIsolated = false) = 0;

    enum {
        GET_SERVICE_TRANSACTION = IBinder::FIRST_CALL_TRANSACTION,
        CHECK_SERVICE_TRANSACTION,
        ADD_SERVICE_TRANSACTION,
        LIST_SERVICES_TRANSACTION
    };
};

sp<IServiceManager> defaultServiceManager();

} // namespace android

#endif // ANDROID_ISERVICE_MANAGER_H
