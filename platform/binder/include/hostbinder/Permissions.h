#ifndef HOSTBINDER_PERMISSIONS_H
#define HOSTBINDER_PERMISSIONS_H

// Host only: the permission controller of the phone's system server, which
// answers PermissionCache for callers other than root and this process.
// Grants are process-wide.

#include <sys/types.h>

namespace hostbinder {

void grantPermission(const char* permission, uid_t uid);
void revokeAllPermissions();

} // namespace hostbinder

#endif // HOSTBINDER_PERMISSIONS_H
