// The C library entry points that the product calls, defined in the
// executable so that they win over the C library (and over a sanitizer's
// weak interceptors). Device paths and the panel's and the screen's
// descriptors are served here; everything else goes on to the real function
// untouched.

#undef _FORTIFY_SOURCE // its inline open() would clash with ours

#include "DeviceInternal.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
// Named by the sanitizer runtimes when one is linked in (null otherwise):
// passing through them keeps the sanitizer's view of files and descriptors.
FILE* __interceptor_fopen(const char*, const char*) __attribute__((weak));
FILE* __interceptor_fopen64(const char*, const char*) __attribute__((weak));
int __interceptor_open(const char*, int, ...) __attribute__((weak));
int __interceptor_open64(const char*, int, ...) __attribute__((weak));
int __interceptor_ioctl(int, unsigned long, ...) __attribute__((weak));
int __interceptor_close(int) __attribute__((weak));

// Named by the hostdevice target's link options to pull this file in.
int hostdeviceInterposeAnchor = 0;
}

namespace hostdevice {
namespace internal {
namespace {

// Set while dlsym runs: a call that arrives meanwhile cannot use the symbol
// being looked up and goes to the kernel directly.
thread_local bool tResolving = false;

// Finds the definition of name that follows this executable's own and caches it in slot. The
// result is null while this thread is already inside a lookup, or when there is no such symbol, so
// callers need a fallback. Two threads may search at once; they store the same address.
template <typename Fn>
Fn next(std::atomic<Fn>& slot, const char* name)
{
    Fn fn = slot.load(std::memory_order_acquire);
    if (fn || tResolving)
        return fn;
    tResolving = true;
    // RTLD_NEXT skips the functions defined below; finding those instead would make each call
    // itself without end.
    fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    tResolving = false;
    if (fn)
        slot.store(fn, std::memory_order_release);
    return fn;
}

using FopenFn = FILE* (*)(const char*, const char*);
using OpenFn = int (*)(const char*, int, ...);
using IoctlFn = int (*)(int, unsigned long, ...);
using CloseFn = int (*)(int);

// These start as constants, so a call made before static constructors have run still finds valid
// empty slots.
std::atomic<FopenFn> sFopen{nullptr}, sFopen64{nullptr};
std::atomic<OpenFn> sOpen{nullptr}, sOpen64{nullptr};
std::atomic<IoctlFn> sIoctl{nullptr};
std::atomic<CloseFn> sClose{nullptr};

int rawOpen(const char* path, int flags, mode_t mode)
{
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

// Gives the open flags for an fopen mode, or -1 for an unknown first letter. "w+e" starts as
// write, create and truncate; '+' turns write-only into read-write and 'e' adds close-on-exec.
int flagsOfMode(const char* mode)
{
    int flags = 0;
    switch (mode[0]) {
    case 'r':
        flags = O_RDONLY;
        break;
    case 'w':
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        return -1;
    }
    // Letters not listed, such as 'b', are passed over.
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            flags = (flags & ~O_ACCMODE) | O_RDWR;
        else if (*m == 'e')
            flags |= O_CLOEXEC;
        else if (*m == 'x')
            flags |= O_EXCL;
    }
    return flags;
}

// Tries the sanitizer's entry first, then the C library's, and last builds the stream from a raw
// descriptor, which covers calls that arrive while dlsym is running.
FILE* fopenVia(std::atomic<FopenFn>& slot, const char* name, FopenFn sanitizer, const char* path,
               const char* mode)
{
    if (sanitizer)
        return sanitizer(path, mode);
    if (FopenFn fn = next(slot, name))
        return fn(path, mode);
    int flags = mode ? flagsOfMode(mode) : -1;
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // 0666 is what fopen itself asks for; the process's umask then narrows it.
    int fd = rawOpen(path, flags, 0666);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, mode);
    // No stream took over the descriptor, so it would leak. The system call is used directly to
    // stay out of the close defined below.
    if (!f)
        syscall(SYS_close, fd);
    return f;
}

// Uses the same order of fallbacks as fopenVia. The mode is passed along even when the flags don't
// need it, in which case it is 0 or ignored.
int openVia(std::atomic<OpenFn>& slot, const char* name, OpenFn sanitizer, const char* path,
            int flags, mode_t mode)
{
    if (sanitizer)
        return sanitizer(path, flags, mode);
    if (OpenFn fn = next(slot, name))
        return fn(path, flags, mode);
    return rawOpen(path, flags, mode);
}

bool needsMode(int flags)
{
    // O_TMPFILE shares bits with O_DIRECTORY, so all its bits must match; testing for any of them
    // would take a plain directory open for one that carries a mode.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int openDevice(bool large, const char* path, int flags, mode_t mode)
{
    if (isPanelPath(path))
        return panelOpen(flags);
    if (isScreenPath(path))
        return screenOpen(flags);
    std::string host;
    switch (mapPath(path, &host)) {
    case Mapping::NoRoot:
        errno = ENOENT;
        return -1;
    case Mapping::Mapped:
        path = host.c_str();
        break;
    case Mapping::NotMapped:
        break;
    }
    return large ? openVia(sOpen64, "open64", __interceptor_open64, path, flags, mode)
                 : openVia(sOpen, "open", __interceptor_open, path, flags, mode);
}

// Maps paths as openDevice does, but has no panel step: the panel is served through the open
// family only.
FILE* fopenDevice(bool large, const char* path, const char* mode)
{
    std::string host;
    switch (mapPath(path, &host)) {
    case Mapping::NoRoot:
        errno = ENOENT;
        return nullptr;
    case Mapping::Mapped:
        path = host.c_str();
        break;
    case Mapping::NotMapped:
        break;
    }
    return large ? fopenVia(sFopen64, "fopen64", __interceptor_fopen64, path, mode)
                 : fopenVia(sFopen, "fopen", __interceptor_fopen, path, mode);
}

} // namespace

// Skips the panel and the path mapping, so a host path is opened exactly as given.
int realOpen(const char* path, int flags, mode_t mode)
{
    return openVia(sOpen, "open", __interceptor_open, path, flags, mode);
}

int realClose(int fd)
{
    if (__interceptor_close)
        return __interceptor_close(fd);
    if (CloseFn fn = next(sClose, "close"))
        return fn(fd);
    return static_cast<int>(syscall(SYS_close, fd));
}

FILE* realFopen(const char* path, const char* mode)
{
    return fopenVia(sFopen, "fopen", __interceptor_fopen, path, mode);
}

} // namespace internal
} // namespace hostdevice

using namespace hostdevice::internal;

namespace {

// Reads the mode only when the flags call for one, since fetching an argument that wasn't passed
// is undefined. It is read as int, the type of a literal such as 0644.
mode_t modeArg(int flags, va_list ap)
{
    return needsMode(flags) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

} // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode)
{
    return fopenDevice(false, path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    return fopenDevice(true, path, mode);
}

int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return openDevice(false, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return openDevice(true, path, flags, mode);
}

// Where _FORTIFY_SOURCE routes an open() without a mode.
int __open_2(const char* path, int flags)
{
    return openDevice(false, path, flags, 0);
}

// The counterpart of __open_2 for open64; the mode is 0 because this form has none to pass.
int __open64_2(const char* path, int flags)
{
    return openDevice(true, path, flags, 0);
}

int ioctl(int fd, unsigned long request, ...) __THROW
{
    va_list ap;
    va_start(ap, request);
    // Fetched as one pointer-sized word and handed on unchanged, whether the request takes a
    // number or an address.
    void* arg = va_arg(ap, void*);
    va_end(ap);
    int result;
    // The panel is asked first, and result is used only if it claims the descriptor; otherwise the
    // real ioctl gets the same arguments.
    if (panelIoctl(fd, request, reinterpret_cast<uintptr_t>(arg), &result))
        return result;
    if (__interceptor_ioctl)
        return __interceptor_ioctl(fd, request, arg);
    if (IoctlFn fn = next(sIoctl, "ioctl"))
        return fn(fd, request, arg);
    return static_cast<int>(syscall(SYS_ioctl, fd, request, arg));
}

int close(int fd)
{
    int result;
    // A descriptor claimed by the panel ends here with the panel's result, without a second close
    // through realClose.
    if (panelClose(fd, &result))
        return result;
    return realClose(fd);
}

} // extern "C"
