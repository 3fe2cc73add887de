// Switching on and off many times on one phone keeps nothing: the JVM's
// global references and the process's allocated memory stay flat.

#include "BridgeTest.h"

#include <hostlog/LogCapture.h>
#include <lyrOpen3d.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIDGETEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRIDGETEST_ASAN 1
#endif
#ifdef BRIDGETEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace bridgetest {
namespace {

// Bytes the process has allocated and not freed (the JVM's own native
// memory included).
long allocatedBytes()
{
#ifdef BRIDGETEST_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

class RepeatedSwitching : public BridgeTest {
protected:
    RepeatedSwitching()
        : BridgeTest("lyr")
    {
    }

    // Requests in rounds of a thousand, the log emptied after each.
    int switchRepeatedly(int times, jobject surface)
    {
        int succeeded = 0;
        for (int done = 0; done < times; done += 1000) {
            succeeded += callInt("switchRepeatedly", "(ILjava/lang/Object;Ljava/lang/Object;)I",
                                 1000, surface, phoneLoader());
            hostlog::clear();
        }
        return succeeded;
    }
};

TEST_F(RepeatedSwitching, HundredThousandRequestsKeepNothing)
{
    const int kRequests = 100000;
    ASSERT_EQ(detect(phoneLoader()), BRAND3D_LYR);
    jobject surface = make("android.view.Surface");
    ASSERT_NE(surface, nullptr);
    const std::vector<jclass> kinds = {env->FindClass("java/lang/Class"),
                                       env->GetObjectClass(surface)};

    // A first round lets the JVM compile what it runs and the log reach
    // its size; the second must then cost nothing that stays.
    ASSERT_EQ(switchRepeatedly(kRequests, surface), kRequests);
    long refs = hostjvm::globalRefCount(kinds);
    ASSERT_GE(refs, 0);
    long allocated = allocatedBytes(), resident = residentBytes();

    ASSERT_EQ(switchRepeatedly(kRequests, surface), kRequests);
    long refsAfter = hostjvm::globalRefCount(kinds);
    long allocatedGrowth = allocatedBytes() - allocated,
         residentGrowth = residentBytes() - resident;
    std::printf(
            "%d requests: global references %ld -> %ld, allocated %+ld bytes, resident %+ld "
            "bytes\n",
            kRequests, refs, refsAfter, allocatedGrowth, residentGrowth);

    EXPECT_EQ(refsAfter, refs);
    // A leak of even one small allocation per request would be several
    // megabytes; the JVM's own allocations stay well below this.
    EXPECT_LT(allocatedGrowth, 4L << 20);
    EXPECT_EQ(m_obj != nullptr, true);
    EXPECT_EQ(m_SurfaceController, nullptr);
}

} // namespace
} // namespace bridgetest
