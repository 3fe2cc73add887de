/*
 * Swaps the current device root for a fresh temporary folder and puts the former one back, so
 * nested objects must end in reverse order of construction.
 */
#include <hostdevice/ScopedRoot.h>
#include <hostdevice/Device.h>

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

namespace hostdevice {

ScopedRoot::ScopedRoot()
    : mPrevious(root())
{
    std::error_code ec;
    std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "slyr-device-XXXXXX").string();
    if (ec)
        pattern = "/tmp/slyr-device-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(&pattern[0]))
        mPath = pattern;
    else
        std::abort(); // no root to test in: nothing sensible can follow
    setRoot(mPath);
}

ScopedRoot::~ScopedRoot()
{
    setRoot(mPrevious);
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

} // namespace hostdevice
