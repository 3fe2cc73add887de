// The two entry points that record no environment, called after the thread
// that recorded one has ended; IsPLRlyr on paths that are not regular files.

#include "BridgeTest.h"

#include <lyrOpen3d.h>

#include <hostdevice/Device.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <thread>

namespace bridgetest {
namespace {

class EndedThread : public BridgeTest {
protected:
    explicit EndedThread(const char* phone)
        : BridgeTest(phone)
    {
    }

    void TearDown() override
    {
        m_env = env;
        BridgeTest::TearDown();
    }

    // init on a thread of its own that then detaches and ends, so that
    // m_env names the environment of a thread that is gone.
    void initOnEndedThread()
    {
        JNIEnv* recorded = nullptr;
        std::thread worker([&] {
            JavaVM* vm = hostjvm::vm();
            void* attached = nullptr;
            if (vm->AttachCurrentThread(&attached, nullptr) != JNI_OK)
                return;
            JNIEnv* workerEnv = static_cast<JNIEnv*>(attached);
            jmethodID init = workerEnv->GetStaticMethodID(driver, "init", "()I");
            workerEnv->CallStaticIntMethod(driver, init);
            recorded = m_env;
            vm->DetachCurrentThread();
        });
        worker.join();
        ASSERT_NE(recorded, nullptr);
        ASSERT_NE(recorded, env);
    }

    // The native method called by the JVM on this thread, as Java calls it.
    jobject callNative(const char* method, jobject argument)
    {
        jmethodID m =
                env->GetStaticMethodID(open3d, method, "(Ljava/lang/Object;)Ljava/lang/Object;");
        EXPECT_NE(m, nullptr);
        if (m == nullptr)
            return nullptr;
        jobject result = env->CallStaticObjectMethod(open3d, m, argument);
        EXPECT_EQ(takeException(), "");
        return result;
    }
};

class LgAfterThread : public EndedThread {
protected:
    LgAfterThread()
        : EndedThread("lg")
    {
    }
};

class SharpAfterThread : public EndedThread {
protected:
    SharpAfterThread()
        : EndedThread("sharp")
    {
    }
};

// With the recorded environment the JVM aborts the process ("Using JNIEnv
// in the wrong thread").
TEST_F(LgAfterThread, GetLGPlayUsesTheEnvironmentItIsGiven)
{
    jobject loader = hostjvm::phoneLoader(env);
    ASSERT_NE(loader, nullptr);
    ASSERT_NO_FATAL_FAILURE(initOnEndedThread());
    JNIEnv* stale = m_env;
    jobject cls = callNative("GetLGPlay", loader);
    EXPECT_EQ(takeException(), "");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(hostjvm::className(env, static_cast<jclass>(cls)), "com.lge.real3d.Real3DPlayer");
    EXPECT_EQ(m_env, stale); // it records nothing
}

TEST_F(SharpAfterThread, GetShartObjectUsesTheEnvironmentItIsGiven)
{
    ASSERT_EQ(detect(phoneLoader()), BRAND3D_SHARP);
    hostjvm::takeCalls(env);
    ASSERT_NO_FATAL_FAILURE(initOnEndedThread());
    jobject first = callNative("GetShartObject", string("first view"));
    EXPECT_EQ(takeException(), "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(env->GetObjectRefType(first), JNILocalRefType);
    EXPECT_TRUE(env->IsSameObject(first, m_SurfaceControllerobj));
    // Kept as a global reference, still valid on the next call.
    jobject second = callNative("GetShartObject", string("second view"));
    EXPECT_TRUE(env->IsSameObject(first, second));
    EXPECT_EQ(hostjvm::takeCalls(env),
              std::vector<std::string>{"SurfaceController.<init>(first view)"});
    callVoid("delobj", "()V");
}

class NotAFile : public BridgeTest {
protected:
    NotAFile()
        : BridgeTest("none")
    {
    }
};

// Opening a FIFO for reading waits for a writer; the probe must not. Run
// on a thread of its own so that a hang fails the test instead of stalling
// the suite (the FIFO is then opened for writing to let it go).
TEST_F(NotAFile, IsPLRlyrOfAFifoDirectoryOrDeviceIsZeroWithoutBlocking)
{
    ASSERT_TRUE(hostdevice::writeFile("/sdcard/dir/x", "01234567PLR "));
    const std::string fifo = hostdevice::hostPath("/sdcard/pipe.plr");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const char* devicePath = "/dev/null";
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
            {"FIFO without a writer", "/sdcard/pipe.plr"},
            {"directory", "/sdcard/dir"},
            {"character device", devicePath},
            {"regular file beside them", "/sdcard/dir/x"},
    };
    const int expected[] = {0, 0, 0, 1};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].what);
        std::string path = cases[i].path;
        std::promise<int> answer;
        std::future<int> result = answer.get_future();
        std::thread caller([&] {
            JavaVM* vm = hostjvm::vm();
            void* attached = nullptr;
            if (vm->AttachCurrentThread(&attached, nullptr) != JNI_OK) {
                answer.set_value(-1);
                return;
            }
            JNIEnv* callerEnv = static_cast<JNIEnv*>(attached);
            jstring s = callerEnv->NewStringUTF(path.c_str());
            jmethodID probe =
                    callerEnv->GetStaticMethodID(driver, "isPLRlyr", "(Ljava/lang/String;)I");
            answer.set_value(callerEnv->CallStaticIntMethod(driver, probe, s));
            vm->DetachCurrentThread();
        });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "IsPLRlyr blocked on " << path;
            int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            caller.join();
            if (writer >= 0)
                close(writer);
            continue;
        }
        caller.join();
        EXPECT_EQ(result.get(), expected[i]);
    }
    EXPECT_EQ(takeException(), "");
}

} // namespace
} // namespace bridgetest
