/*
 * Keeps the process's services in one map from name to strong reference, guarded by a mutex.
 * addService wakes the threads blocked in getService, checkService looks once without waiting, and
 * forget empties the map but leaves the manager usable. One manager is created on first use and
 * serves both defaultServiceManager and forgetServices.
 */
#include <binder/IServiceManager.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "ServiceRegistry.h"

namespace android {

const String16 IServiceManager::descriptor("android.os.IServiceManager");

namespace {

class ServiceManager : public BnInterface<IServiceManager> {
public:
    sp<IBinder> getService(const String16& name) const override
    {
        std::unique_lock<std::mutex> lock(mLock);
        // Fixed before the loop, so wake-ups for other names don't extend the five seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const auto it = mServices.find(name);
            if (it != mServices.end())
                return it->second;
            if (mAdded.wait_until(lock, deadline) == std::cv_status::timeout) {
                // The wait has taken the lock again, so this last look catches a service added
                // just as time ran out.
                const auto late = mServices.find(name);
                return late != mServices.end() ? late->second : sp<IBinder>();
            }
        }
    }

    sp<IBinder> checkService(const String16& name) const override
    {
        std::lock_guard<std::mutex> lock(mLock);
        const auto it = mServices.find(name);
        return it != mServices.end() ? it->second : sp<IBinder>();
    }

    status_t addService(const String16& name, const sp<IBinder>& service,
                        bool /*allowIsolated*/) override
    {
        if (service == 0)
            return BAD_VALUE;
        sp<IBinder> replaced;
        {
            std::lock_guard<std::mutex> lock(mLock);
            sp<IBinder>& slot = mServices[name];
            // Keeps the old service alive past the locked block; a destructor that called back
            // into the manager would otherwise deadlock on mLock.
            replaced = slot;
            slot = service;
        }
        mAdded.notify_all();
        // A replaced service may go here, outside the lock.
        return NO_ERROR;
    }

    void forget()
    {
        std::map<String16, sp<IBinder>> gone;
        {
            std::lock_guard<std::mutex> lock(mLock);
            gone.swap(mServices);
        }
        // The services' last references may go here, outside the lock.
    }

private:
    mutable std::mutex mLock;
    mutable std::condition_variable mAdded;
    std::map<String16, sp<IBinder>> mServices;
};

ServiceManager* theManager()
{
    // Lives as long as the process, as the platform's service manager does.
    static ServiceManager* const sManager = [] {
        ServiceManager* sm = new ServiceManager;
        // This reference is never dropped, so callers releasing theirs can't delete the manager.
        sm->incStrong(sm);
        return sm;
    }();
    return sManager;
}

} // namespace

sp<IServiceManager> defaultServiceManager()
{
    return theManager();
}

} // namespace android

namespace hostbinder {

void forgetServices()
{
    android::theManager()->forget();
}

} // namespace hostbinder
