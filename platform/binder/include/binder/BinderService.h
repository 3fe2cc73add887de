#ifndef ANDROID_BINDER_SERVICE_H
#define ANDROID_BINDER_SERVICE_H

// Stands for frameworks/native include/binder/BinderService.h (4.2.2): the
// same template and the same steps.

#include <stdint.h>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <utils/Errors.h>
#include <utils/String16.h>

namespace android {

// Publishes a new SERVICE under SERVICE::getServiceName(). A subclass that
// inherits BinderService<Base> still constructs a Base through it: name the
// subclass itself, BinderService<Subclass>.
template <typename SERVICE>
class BinderService {
public:
    static status_t publish(bool allowIsolated = false)
    {
        sp<IServiceManager> sm(defaultServiceManager());
        return sm->addService(String16(SERVICE::getServiceName()), new SERVICE(), allowIsolated);
    }

    static void publishAndJoinThreadPool(bool allowIsolated = false)
    {
        sp<IServiceManager> sm(defaultServiceManager());
        sm->addService(String16(SERVICE::getServiceName()), new SERVICE(), allowIsolated);
        ProcessState::self()->startThreadPool();
        IPCThreadState::self()->joinThreadPool();
    }

    static void instantiate() { publish(); }

    static status_t shutdown() { return NO_ERROR; }
};

} // namespace android

#endif // ANDROID_BINDER_SERVICE_H
