#ifndef HOSTDEVICE_DEVICE_INTERNAL_H
#define HOSTDEVICE_DEVICE_INTERNAL_H

// Shared between the interposers and the stand-in's state; not for users.

#include <cstdio>
#include <string>
#include <sys/types.h>

namespace hostdevice {
namespace internal {

// The C library's own entry points (through a sanitizer's interceptor when
// one is linked in), bypassing the stand-in.
int realOpen(const char* path, int flags, mode_t mode);
int realClose(int fd);
FILE* realFopen(const char* path, const char* mode);

enum class Mapping {
    NotMapped,
    NoRoot,
    Mapped
};
// Host path of a device path under one of the mapped prefixes.
Mapping mapPath(const char* path, std::string* host);

bool isPanelPath(const char* path);
bool isScreenPath(const char* path);
// The panel driver's side of open/ioctl/close. The latter two return false
// when fd is no panel descriptor (the call then passes through); they serve
// the screen's descriptors too.
int panelOpen(int flags);
int screenOpen(int flags);
bool panelIoctl(int fd, unsigned long request, unsigned long arg, int* result);
bool panelClose(int fd, int* result);

} // namespace internal
} // namespace hostdevice

#endif // HOSTDEVICE_DEVICE_INTERNAL_H
