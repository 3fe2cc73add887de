/*
 * Replaces the global operator new and delete so that a request first passes admit(), which adds
 * to a process-wide count and then refuses if the calling thread has a failure scope open.
 * Admitted requests are served by malloc or posix_memalign, and the deletes hand the memory back
 * with free. Under ThreadSanitizer no operator is defined here: a malloc hook feeds the same
 * count, and gFailed stays 0.
 */
#include <slyrtest/Allocations.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SLYR_TSAN 1
#endif
#endif

namespace {

// Constant-initialised, so an operator new run from another file's static initialiser already
// finds both counters usable.
std::atomic<uint64_t> gCount{0};
std::atomic<uint64_t> gFailed{0};
// A depth, not a flag: with two scopes nested, the end of the inner one leaves 1 and allocations
// still fail. Being per thread, a scope must end on the thread that opened it.
thread_local int tFailing = 0;

} // namespace

namespace slyrtest {

uint64_t allocationCount()
{
    return gCount.load(std::memory_order_relaxed);
}

uint64_t failedAllocationCount()
{
    return gFailed.load(std::memory_order_relaxed);
}

ScopedAllocationFailure::ScopedAllocationFailure()
{
    ++tFailing;
}

ScopedAllocationFailure::~ScopedAllocationFailure()
{
    --tFailing;
}

} // namespace slyrtest

#ifdef SLYR_TSAN

// ThreadSanitizer owns operator new and refuses a second one; its allocator
// reports every malloc and new to a hook instead.
#include <sanitizer/allocator_interface.h>

namespace {

void countAllocation(const volatile void*, size_t)
{
    gCount.fetch_add(1, std::memory_order_relaxed);
}

void ignoreFree(const volatile void*) {}

// Exists for its initialiser, which installs the hooks during static initialisation; allocations
// made earlier are not counted.
[[maybe_unused]] const int gHooks =
        __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);

} // namespace

#else

namespace {

// Counts the call; false when it is to fail.
bool admit()
{
    // Counted before the refusal, so a refused call raises both counters.
    gCount.fetch_add(1, std::memory_order_relaxed);
    if (tFailing > 0) {
        gFailed.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void* allocate(std::size_t size)
{
    if (!admit())
        return nullptr;
    // malloc(0) may return null, which the callers would take for a failure, so an empty request
    // asks for one byte.
    return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    if (!admit())
        return nullptr;
    void* p = nullptr;
    // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, 2
    // becomes 8.
    const std::size_t a = static_cast<std::size_t>(align) < sizeof(void*)
                                  ? sizeof(void*)
                                  : static_cast<std::size_t>(align);
    return posix_memalign(&p, a, size ? size : 1) == 0 ? p : nullptr;
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // The scalar form does the counting, so an array is counted once.
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new(std::size_t size, std::align_val_t align)
{
    if (void* p = allocateAligned(size, align))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}

void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, align);
}

void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, align);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#endif // SLYR_TSAN
