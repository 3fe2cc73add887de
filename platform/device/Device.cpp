/*
 * Translates device paths into paths under one process-wide host directory and writes files
 * through that mapping. The directory comes from SLYR_DEVICE_ROOT at first use and can be replaced
 * by setRoot(). Lookups go through internal::mapPath(), which tests the prefix before the root.
 */
#include <hostdevice/Device.h>

#include "DeviceInternal.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace hostdevice {
namespace {

// The trailing slash ends the match at a whole directory name: /data/a is mapped, /data and
// /database/a are not.
const char* const kPrefixes[] = {"/system/", "/sdcard/", "/data/"};

struct RootState {
    std::mutex lock;
    std::string root;
};

std::string normalise(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

RootState& rootState()
{
    // Never destroyed: files may still be opened by exit handlers.
    static RootState* state = [] {
        RootState* s = new RootState;
        if (const char* env = std::getenv("SLYR_DEVICE_ROOT"))
            s->root = normalise(env);
        return s;
    }();
    return *state;
}

bool isMappedPath(const char* path)
{
    if (!path)
        return false;
    for (const char* prefix : kPrefixes)
        if (std::strncmp(path, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

std::string join(const std::string& root, const char* path)
{
    // Needs a non-empty root, which mapPath() ensures. After normalise() only "/" still ends in a
    // slash, so it joins with /data/a as /data/a, not //data/a.
    return root.back() == '/' ? root + (path + 1) : root + path;
}

} // namespace

namespace internal {

Mapping mapPath(const char* path, std::string* host)
{
    if (!isMappedPath(path))
        return Mapping::NotMapped;
    // A copy, so a concurrent setRoot() cannot change it between the empty test and the join.
    std::string dir = root();
    if (dir.empty())
        return Mapping::NoRoot;
    *host = join(dir, path);
    return Mapping::Mapped;
}

bool isPanelPath(const char* path)
{
    return path && std::strcmp(path, "/dev/panel3d") == 0;
}

bool isScreenPath(const char* path)
{
    return path && std::strcmp(path, "/dev/graphics/fb0") == 0;
}

} // namespace internal

void setRoot(const std::string& hostDir)
{
    RootState& s = rootState();
    std::lock_guard<std::mutex> _l(s.lock);
    s.root = normalise(hostDir);
}

std::string root()
{
    RootState& s = rootState();
    std::lock_guard<std::mutex> _l(s.lock);
    return s.root;
}

std::string hostPath(const std::string& devicePath)
{
    std::string host;
    return internal::mapPath(devicePath.c_str(), &host) == internal::Mapping::Mapped ? host : "";
}

bool writeFile(const std::string& devicePath, const std::string& contents)
{
    std::string host = hostPath(devicePath);
    if (host.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    if (ec)
        return false;
    FILE* f = internal::realFopen(host.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    // fclose() runs first, so a short write still closes the file; its own failure counts because
    // buffered bytes may be written only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace hostdevice
