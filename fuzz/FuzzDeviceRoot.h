#ifndef SLYR_FUZZ_DEVICE_ROOT_H
#define SLYR_FUZZ_DEVICE_ROOT_H

// For the harnesses whose readers open device files.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <hostdevice/Device.h>

#include "FuzzSupport.h"

namespace fuzzsupport {

// One device root for the whole run, made on first use and removed at exit:
// a root per input would cost more than the reads. In memory where it can be.
inline void ensureDeviceRoot(const char* name)
{
    static std::string* sRoot = nullptr;
    if (sRoot)
        return;
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/slyr-fuzz-" + name + "-XXXXXX";
    check(mkdtemp(&pattern[0]) != nullptr, name, "no device root");
    sRoot = new std::string(pattern);
    hostdevice::setRoot(*sRoot);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*sRoot, ec);
    });
}

} // namespace fuzzsupport

#endif // SLYR_FUZZ_DEVICE_ROOT_H
