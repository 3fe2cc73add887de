#ifndef HOSTBINDER_SERVICE_REGISTRY_H
#define HOSTBINDER_SERVICE_REGISTRY_H

// Between the host's service manager and its process state (private).

namespace hostbinder {

// What the service manager does when the process that added services dies.
void forgetServices();

} // namespace hostbinder

#endif
