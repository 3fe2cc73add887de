#include <cutils/atomic.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counting from many threads loses nothing.
TEST(AtomicThreadsTest, ConcurrentIncrementsAndDecrementsAllCount)
{
    volatile int32_t count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&count, t] {
            for (int i = 0; i < 10000; ++i) {
                if (t % 2 == 0)
                    android_atomic_inc(&count);
                else
                    android_atomic_add(2, &count);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(2 * 10000 + 2 * 20000, android_atomic_acquire_load(&count));
}

// A release store published plain data to the thread whose acquire load
// sees it, and a lock made of acquire cas and release store guards a plain
// value: ThreadSanitizer, which runs these, reports a race otherwise.
TEST(AtomicThreadsTest, AcquireAndReleaseOrderPlainData)
{
    int payload = 0;
    volatile int32_t ready = 0;
    std::thread writer([&] {
        payload = 1234;
        android_atomic_release_store(1, &ready);
    });
    while (android_atomic_acquire_load(&ready) == 0)
        std::this_thread::yield();
    EXPECT_EQ(1234, payload);
    writer.join();

    volatile int32_t lock = 0;
    int guarded = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                while (android_atomic_acquire_cas(0, 1, &lock) != 0)
                    std::this_thread::yield();
                ++guarded;
                android_atomic_release_store(0, &lock);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(4 * 2000, guarded);
}

} // namespace
