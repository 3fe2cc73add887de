#ifndef HOSTUTILS_STORAGE_FAULTS_H
#define HOSTUTILS_STORAGE_FAULTS_H

// Host only: the storage of the utils containers (SortedVector, and so
// KeyedVector) fails to allocate on purpose, as the platform's does when
// malloc fails under its SharedBuffer.

#include <stdint.h>

namespace hostutils {

// While one lives, every container storage allocation made on the calling
// thread fails; other threads are not touched. May be nested.
class ScopedStorageFailure {
public:
    ScopedStorageFailure();
    ~ScopedStorageFailure();

private:
    ScopedStorageFailure(const ScopedStorageFailure&);
    ScopedStorageFailure& operator=(const ScopedStorageFailure&);
};

// Allocations failed on purpose so far, in the whole process.
uint64_t failedStorageAllocations();

} // namespace hostutils

#endif // HOSTUTILS_STORAGE_FAULTS_H
