#ifndef SLYRTEST_ALLOCATIONS_H
#define SLYRTEST_ALLOCATIONS_H

// Counts the calls of every form of operator new in the process, for tests
// and benchmarks that must show a path allocating nothing. Link the target
// slyr_allocations to replace the global operators (under ThreadSanitizer,
// which keeps its own, every heap allocation is counted through its hook).

#include <hostutils/StorageFaults.h>

#include <cstdint>

namespace slyrtest {

uint64_t allocationCount();
// Allocations refused by a ScopedAllocationFailure so far.
uint64_t failedAllocationCount();

// Allocations made between construction and count().
class AllocationScope {
public:
    AllocationScope()
        : mStart(allocationCount())
    {
    }
    uint64_t count() const { return allocationCount() - mStart; }

private:
    uint64_t mStart;
};

// While one lives, every allocation made on the calling thread fails, as
// when the phone is out of memory: operator new (std::nothrow) gives null,
// the throwing forms throw std::bad_alloc (the phone's abort), and the utils
// containers' storage cannot grow. Other threads are not touched. Not
// under ThreadSanitizer, which keeps operator new to itself: there only
// the containers' storage fails.
class ScopedAllocationFailure {
public:
    ScopedAllocationFailure();
    ~ScopedAllocationFailure();
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

private:
    hostutils::ScopedStorageFailure mStorage;
};

} // namespace slyrtest

#endif // SLYRTEST_ALLOCATIONS_H
