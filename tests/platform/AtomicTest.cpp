/*
 * Runs the cutils atomic operations one at a time through a table of cases, checking both the
 * value handed back and the value left in memory. Small wrappers fix the operands and give each
 * operation the same signature, so one loop can call them through a function pointer. It runs on a
 * single thread, so it pins down values and wraparound but cannot observe memory ordering.
 */
#include <cutils/atomic.h>

#include <gtest/gtest.h>

#include <stdint.h>

namespace {

// Each operation on one value: what it returns and what it leaves.
struct Case {
    const char* what;
    int32_t (*op)(volatile int32_t* addr);
    int32_t before;
    // For the plain stores this is the wrapper's own constant 0, so only the after value tests
    // them.
    int32_t returned;
    int32_t after;
};

int32_t inc(volatile int32_t* a)
{
    return android_atomic_inc(a);
}
int32_t dec(volatile int32_t* a)
{
    return android_atomic_dec(a);
}
int32_t add5(volatile int32_t* a)
{
    return android_atomic_add(5, a);
}
int32_t addMinus7(volatile int32_t* a)
{
    return android_atomic_add(-7, a);
}
int32_t and0x0f(volatile int32_t* a)
{
    return android_atomic_and(0x0f, a);
}
int32_t or0x30(volatile int32_t* a)
{
    // With -0x80 (0xffffff80) the result is 0xffffffb0, which is -0x50: the sign bit survives.
    return android_atomic_or(0x30, a);
}
int32_t acquireLoad(volatile int32_t* a)
{
    return android_atomic_acquire_load(a);
}
int32_t releaseLoad(volatile int32_t* a)
{
    return android_atomic_release_load(a);
}
int32_t acquireStore9(volatile int32_t* a)
{
    android_atomic_acquire_store(9, a);
    return 0;
}
int32_t releaseStore9(volatile int32_t* a)
{
    android_atomic_release_store(9, a);
    return 0;
}
int32_t write9(volatile int32_t* a)
{
    android_atomic_write(9, a);
    return 0;
}
// The compare-and-set operations return 0 when they stored.
int32_t acquireCasFrom3(volatile int32_t* a)
{
    // Expected value first, then the new one: 3 becomes 8 and gives 0, while 4 stays 4 and the
    // table wants exactly 1.
    return android_atomic_acquire_cas(3, 8, a);
}
int32_t releaseCasFrom3(volatile int32_t* a)
{
    return android_atomic_release_cas(3, 8, a);
}
int32_t cmpxchgFrom3(volatile int32_t* a)
{
    return android_atomic_cmpxchg(3, 8, a);
}

TEST(AtomicTest, EachOperationReturnsAndLeavesWhatThePlatformDoes)
{
    const Case cases[] = {
            {"inc returns the old value", inc, 41, 41, 42},
            {"inc wraps at the top", inc, INT32_MAX, INT32_MAX, INT32_MIN},
            {"dec returns the old value", dec, 0, 0, -1},
            {"dec wraps at the bottom", dec, INT32_MIN, INT32_MIN, INT32_MAX},
            {"add", add5, 10, 10, 15},
            {"add of a negative value", addMinus7, 3, 3, -4},
            {"and", and0x0f, 0x3c, 0x3c, 0x0c},
            {"or", or0x30, 0x0c, 0x0c, 0x3c},
            {"or of a negative value keeps the sign", or0x30, -0x80, -0x80, -0x50},
            {"acquire load", acquireLoad, -123, -123, -123},
            {"release load", releaseLoad, 77, 77, 77},
            {"acquire store", acquireStore9, 1, 0, 9},
            {"release store", releaseStore9, 1, 0, 9},
            {"write is the release store", write9, 1, 0, 9},
            {"acquire cas stores on a match", acquireCasFrom3, 3, 0, 8},
            {"acquire cas leaves a mismatch", acquireCasFrom3, 4, 1, 4},
            {"release cas stores on a match", releaseCasFrom3, 3, 0, 8},
            {"release cas leaves a mismatch", releaseCasFrom3, -3, 1, -3},
            {"cmpxchg is the release cas", cmpxchgFrom3, 3, 0, 8},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        // A fresh copy for each case, so no result carries over into the next.
        volatile int32_t value = c.before;
        // The operation runs inside this check, so the check of what it left must come after it.
        EXPECT_EQ(c.returned, c.op(&value)) << c.what;
        EXPECT_EQ(c.after, value) << c.what;
    }
}

} // namespace
