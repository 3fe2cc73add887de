#include <cutils/atomic.h>

// The compiler's __atomic builtins, which ThreadSanitizer models. The
// platform's ARM code issues full barriers; here each operation gets the
// ordering its name promises. A "release" load and an "acquire" store have
// no such ordering of their own: barrier and access, as the platform does,
// come out as a sequentially consistent access.

extern "C" {

int32_t android_atomic_inc(volatile int32_t* addr)
{
    return android_atomic_add(1, addr);
}

int32_t android_atomic_dec(volatile int32_t* addr)
{
    return android_atomic_add(-1, addr);
}

int32_t android_atomic_add(int32_t value, volatile int32_t* addr)
{
    return __atomic_fetch_add(addr, value, __ATOMIC_RELEASE);
}

int32_t android_atomic_and(int32_t value, volatile int32_t* addr)
{
    return __atomic_fetch_and(addr, value, __ATOMIC_RELEASE);
}

int32_t android_atomic_or(int32_t value, volatile int32_t* addr)
{
    return __atomic_fetch_or(addr, value, __ATOMIC_RELEASE);
}

int32_t android_atomic_acquire_load(volatile const int32_t* addr)
{
    return __atomic_load_n(addr, __ATOMIC_ACQUIRE);
}

int32_t android_atomic_release_load(volatile const int32_t* addr)
{
    return __atomic_load_n(addr, __ATOMIC_SEQ_CST);
}

void android_atomic_acquire_store(int32_t value, volatile int32_t* addr)
{
    __atomic_store_n(addr, value, __ATOMIC_SEQ_CST);
}

void android_atomic_release_store(int32_t value, volatile int32_t* addr)
{
    __atomic_store_n(addr, value, __ATOMIC_RELEASE);
}

int android_atomic_acquire_cas(int32_t oldvalue, int32_t newvalue, volatile int32_t* addr)
{
    const bool stored = __atomic_compare_exchange_n(addr, &oldvalue, newvalue, false,
                                                    __ATOMIC_ACQUIRE, __ATOMIC_ACQUIRE);
    return stored ? 0 : 1;
}

int android_atomic_release_cas(int32_t oldvalue, int32_t newvalue, volatile int32_t* addr)
{
    const bool stored = __atomic_compare_exchange_n(addr, &oldvalue, newvalue, false,
                                                    __ATOMIC_RELEASE, __ATOMIC_RELAXED);
    return stored ? 0 : 1;
}

} // extern "C"
