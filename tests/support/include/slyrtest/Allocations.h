#ifndef SLYRTEST_ALLOCATIONS_H
#define SLYRTEST_ALLOCATIONS_H

// Counts the calls of every form of operator new in the process, for tests
// and benchmarks that must show a path allocating nothing. Link the target
// slyr_allocations to replace the global operators (under ThreadSanitizer,
// which keeps its own, every heap allocation is counted through its hook).

#include <cstdint>

namespace slyrtest {

uint64_t allocationCount();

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

} // namespace slyrtest

#endif // SLYRTEST_ALLOCATIONS_H
