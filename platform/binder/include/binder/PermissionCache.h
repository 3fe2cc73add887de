// Host stand-in for android-4.2.2_r1 frameworks/native include/binder/PermissionCache.h.
#ifndef ANDROID_PERMISSION_CACHE_H
#define ANDROID_PERMISSION_CACHE_H

#include <stdint.h>
#include <sys/types.h>

#include <utils/String16.h>

namespace android {

// Root and this process always pass; anyone else holds a permission only
// when the host's permission controller grants it (hostbinder/Permissions.h),
// which by default grants nothing.
class PermissionCache {
public:
    static bool checkCallingPermission(const String16& permission);
    static bool checkCallingPermission(const String16& permission, int32_t* outPid,
                                       int32_t* outUid);
    static bool checkPermission(const String16& permission, pid_t pid, uid_t uid);
};

} // namespace android

#endif // ANDROID_PERMISSION_CACHE_H
