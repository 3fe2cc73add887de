#ifndef HOSTDEVICE_SCOPED_ROOT_H
#define HOSTDEVICE_SCOPED_ROOT_H

#include <string>

namespace hostdevice {

// A fresh, empty device root under the temporary folder for the life of the
// object: made the current root on construction; on destruction the previous
// root is restored and the folder removed. One per test keeps tests apart.
class ScopedRoot {
public:
    ScopedRoot();
    ~ScopedRoot();
    ScopedRoot(const ScopedRoot&) = delete;
    ScopedRoot& operator=(const ScopedRoot&) = delete;

    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    std::string mPrevious;
};

} // namespace hostdevice

#endif // HOSTDEVICE_SCOPED_ROOT_H
