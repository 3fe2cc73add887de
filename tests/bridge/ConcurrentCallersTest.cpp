// Native methods called from many Java threads at once, each on its own
// JNIEnv, with the JNI checker on: a switch that worked on another
// thread's environment ends the JVM ("Using JNIEnv in the wrong thread"),
// a name torn in a decoder's buffer by a second thread fails a lookup.

#include "BridgeTest.h"

#include <lyrOpen3d.h>

#include <string>
#include <vector>

namespace bridgetest {
namespace {

const int kThreads = 8;

class ConcurrentCallers : public BridgeTest {
protected:
    explicit ConcurrentCallers(const char* phone)
        : BridgeTest(phone)
    {
    }
    void TearDown() override
    {
        m_env = env; // the last caller's thread has ended
        BridgeTest::TearDown();
    }
};

class OwnPlatformThreads : public ConcurrentCallers {
protected:
    OwnPlatformThreads()
        : ConcurrentCallers("lyr")
    {
    }
};

class LgThreads : public ConcurrentCallers {
protected:
    LgThreads()
        : ConcurrentCallers("lg")
    {
    }
};

TEST_F(OwnPlatformThreads, EverySwitchReachesThePhone)
{
    const int kRounds = 100;
    ASSERT_EQ(detect(phoneLoader()), BRAND3D_LYR);
    jobject surface = make("android.view.Surface");
    ASSERT_NE(surface, nullptr);
    takeLog();
    EXPECT_EQ(callInt("switchFromThreads", "(IILjava/lang/Object;Ljava/lang/Object;)I", kThreads,
                      kRounds, surface, phoneLoader()),
              kThreads * kRounds);
    int on = 0, off = 0, other = 0;
    for (const std::string& call : hostjvm::takeCalls(env)) {
        if (call == "Surface.SetZavType(1, 3, 0)")
            ++on;
        else if (call == "Surface.SetZavType(0, 0, 0)")
            ++off;
        else
            ++other;
    }
    EXPECT_EQ(on, kThreads * kRounds / 2);
    EXPECT_EQ(off, kThreads * kRounds / 2);
    EXPECT_EQ(other, 0);
    // Each request's lines stay together: nothing interleaves inside one.
    std::vector<std::string> log = takeLog();
    ASSERT_EQ(log.size(), static_cast<size_t>(kThreads * kRounds * 4));
    for (size_t i = 0; i < log.size(); i += 4) {
        ASSERT_EQ(log[i], "Open3D(), m_Brand3D=4") << "line " << i;
        ASSERT_EQ(log[i + 1].compare(0, 11, "Open3D Lyr("), 0) << "line " << i + 1;
        ASSERT_TRUE(log[i + 2] == "1,3,0" || log[i + 2] == "0,0,0") << "line " << i + 2;
        ASSERT_EQ(log[i + 3], "Open3D Lyr() returns true") << "line " << i + 3;
    }
}

// A framework method that calls back into the bridge on its own thread
// goes straight in, while the other threads wait their turn.
TEST_F(OwnPlatformThreads, FrameworkMethodMayCallBackIntoTheBridge)
{
    const int kRounds = 20;
    ASSERT_EQ(detect(phoneLoader()), BRAND3D_LYR);
    jobject surface = make("android.view.Surface");
    ASSERT_NE(surface, nullptr);
    callVoid("callBackOn", "(Ljava/lang/String;ILjava/lang/Object;)V", string("Surface.SetZavType"),
             BRAND3D_LYR, phoneLoader());
    // On a thread of its own, so that a deadlock ends in a failure.
    ASSERT_EQ(callInt("switchFromThreads", "(IILjava/lang/Object;Ljava/lang/Object;)I", 1, 1,
                      surface, phoneLoader()),
              1);
    EXPECT_EQ(callInt("callbacks", "()I"), 1);
    EXPECT_EQ(callInt("switchFromThreads", "(IILjava/lang/Object;Ljava/lang/Object;)I", kThreads,
                      kRounds, surface, phoneLoader()),
              kThreads * kRounds);
    EXPECT_EQ(callInt("callbacks", "()I"), 1 + kThreads * kRounds);
    EXPECT_EQ(m_Brand3D, BRAND3D_LYR);
}

// Detection replaces the kept controller class while other threads switch
// through it and delobj drops the kept object: every answer stays right.
TEST_F(LgThreads, EveryNativeMethodAtOnce)
{
    const int kRounds = 60;
    jobject lgTarget = make("com.lge.real3d.Real3DController");
    ASSERT_NE(lgTarget, nullptr);
    EXPECT_EQ(callInt("everyCallFromThreads", "(IILjava/lang/Object;Ljava/lang/Object;)I", kThreads,
                      kRounds, lgTarget, phoneLoader()),
              kThreads * kRounds);
    int layouts = 0;
    for (const std::string& call : hostjvm::takeCalls(env))
        layouts += call == "Real3DController.setStereoLayout(129)" ||
                   call == "Real3DController.setStereoLayout(0)";
    EXPECT_EQ(layouts, kThreads * kRounds);
    EXPECT_EQ(m_Brand3D, BRAND3D_LG);
    callVoid("delobj", "()V");
}

} // namespace
} // namespace bridgetest
