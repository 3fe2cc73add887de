// IPCThreadState's calling identity and the permission checks on it.
#include <binder/IPCThreadState.h>
#include <binder/PermissionCache.h>
#include <hostbinder/Permissions.h>

#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace android {

int IPCThreadState::getCallingPid()
{
    return int(mCallingPid);
}

int IPCThreadState::getCallingUid()
{
    return int(mCallingUid);
}

int64_t IPCThreadState::clearCallingIdentity()
{
    // The uid fills the high half and the pid the low half: uid 1000 and pid 5 give 0x3E800000005.
    // The uint32_t cast stops a negative pid from spreading its sign bits over the uid.
    const int64_t token = (int64_t(mCallingUid) << 32) | int64_t(uint32_t(mCallingPid));
    // From here this thread's permission checks pass as the process itself, until the token is
    // given to restoreCallingIdentity.
    mCallingUid = getuid();
    mCallingPid = getpid();
    return token;
}

void IPCThreadState::restoreCallingIdentity(int64_t token)
{
    // Shifted as unsigned, so a uid with its top bit set comes back unchanged.
    mCallingUid = uid_t(uint64_t(token) >> 32);
    mCallingPid = pid_t(int32_t(uint32_t(token)));
}

namespace {

struct Grants {
    std::mutex lock;
    std::set<std::pair<std::string, uid_t>> granted;
};

Grants& grants()
{
    static Grants* g = new Grants; // never destroyed: checks may run at exit
    return *g;
}

} // namespace

bool PermissionCache::checkCallingPermission(const String16& permission)
{
    return checkCallingPermission(permission, NULL, NULL);
}

// Takes the identity from the calling thread's state. The outputs are optional and are filled even
// when the permission is refused.
bool PermissionCache::checkCallingPermission(const String16& permission, int32_t* outPid,
                                             int32_t* outUid)
{
    IPCThreadState* ipc = IPCThreadState::self();
    const pid_t pid = ipc->getCallingPid();
    const uid_t uid = ipc->getCallingUid();
    if (outPid != NULL)
        *outPid = pid;
    if (outUid != NULL)
        *outUid = int32_t(uid);
    return checkPermission(permission, pid, uid);
}

bool PermissionCache::checkPermission(const String16& permission, pid_t pid, uid_t uid)
{
    // Root and this process pass without a grant; for the process the pid alone decides, whatever
    // the uid.
    if (uid == 0 || pid == getpid())
        return true;
    Grants& g = grants();
    std::lock_guard<std::mutex> l(g.lock);
    return g.granted.count(std::make_pair(permission.toAscii(), uid)) != 0;
}

} // namespace android

namespace hostbinder {

void grantPermission(const char* permission, uid_t uid)
{
    android::Grants& g = android::grants();
    std::lock_guard<std::mutex> l(g.lock);
    // Granting the same pair twice changes nothing. The permission must not be null, as a
    // std::string is built from it.
    g.granted.insert(std::make_pair(std::string(permission), uid));
}

void revokeAllPermissions()
{
    android::Grants& g = android::grants();
    std::lock_guard<std::mutex> l(g.lock);
    g.granted.clear();
}

} // namespace hostbinder
