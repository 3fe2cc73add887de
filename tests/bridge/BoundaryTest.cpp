// The JNI boundary: binding by name, the shared globals, init, InItHtc and
// the file-tag probe IsPLRlyr, called from Java as an application does.

#include "BridgeTest.h"
#include "RecordingEnv.h"

#include <lyrOpen3d.h>
#include <com_Caldoran_GetClassList_GetClasslist.h>
#include <com_Norwil_Open3d.h>

#include <hostdevice/Device.h>

#include <dlfcn.h>
#include <thread>

namespace bridgetest {
namespace {

// The fixture for tests that need no vendor classes: they neither run brand detection nor ask for
// the phone's class loader.
class Boundary : public BridgeTest {
protected:
    Boundary()
        : BridgeTest("none")
    {
    }
};

// Checks the snapshot taken right after the library was loaded, not the live globals: SetUp has
// already cleared those, and earlier tests in the same process may have set them.
TEST_F(Boundary, LoadingRunsNoBridgeCode)
{
    const LoadState& s = loadState();
    EXPECT_EQ(s.env, nullptr);
    EXPECT_EQ(s.obj, nullptr);
    EXPECT_EQ(s.brand, BRAND3D_NONE);
    EXPECT_EQ(s.surfaceController, nullptr);
    EXPECT_EQ(s.surfaceControllerObj, nullptr);
    EXPECT_EQ(s.displayService, nullptr);

    // RTLD_NOLOAD gives a handle just when the library is already in the process. Without it a
    // missing library would be loaded here, and the test would pass without the JVM having done
    // its part.
    void* library = dlopen(BRIDGE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the JVM has not loaded " << BRIDGE_LIBRARY;
    // The JVM would call JNI_OnLoad while loading, so its absence is part of the proof that
    // loading runs nothing of the bridge.
    EXPECT_EQ(dlsym(library, "JNI_OnLoad"), nullptr);
    // The JVM's copy is the one the test sees.
    EXPECT_EQ(dlsym(library, "m_env"), static_cast<void*>(&m_env));
    // The names are looked up unmangled, so a function that lost its C linkage fails here as well
    // as one that is hidden. The JVM binds the Java_ entries by these exact names.
    for (const char* name : {"m_env",
                             "m_obj",
                             "m_Brand3D",
                             "m_SurfaceController",
                             "m_SurfaceControllerobj",
                             "m_displayservice",
                             "get16",
                             "ecode",
                             "decode",
                             "decode2",
                             "decode3",
                             "decode4",
                             "msg_Dbg",
                             "outecode",
                             "GetClassLoader",
                             "LoadPackegedClass",
                             "IsLyr2",
                             "Is6577",
                             "IsZP600",
                             "IsZP",
                             "IsLyr",
                             "Open3D6577",
                             "Open3DZP600",
                             "Open3DLyr",
                             "Open3DZp",
                             "InitHtcOpen3DMode",
                             "Open3DLANDSCAPE",
                             "Open3DLG",
                             "Open3DSharp2",
                             "Open3DSharp",
                             "Open3DHTC",
                             "Java_com_Norwil_Open3d_init",
                             "Java_com_Norwil_Open3d_IsPLRlyr",
                             "Java_com_Norwil_Open3d_GetLGPlay",
                             "Java_com_Norwil_Open3d_Get3DBrand",
                             "Java_com_Norwil_Open3d_Open3D",
                             "Java_com_Norwil_Open3d_GetShartObject",
                             "Java_com_Norwil_Open3d_delobj",
                             "Java_com_Caldoran_GetClassList_GetClasslist_InItHtc"})
        EXPECT_NE(dlsym(library, name), nullptr) << name << " is not exported";
    // Gives back the reference dlopen added; the JVM's own keeps the library loaded.
    dlclose(library);
}

// m_env is set to null before each call, so a value left by the previous one cannot pass for a
// fresh record. The second round repeats both calls with a class already kept in m_obj.
TEST_F(Boundary, InitAndInItHtcRecordTheCallersEnvironment)
{
    for (int round = 0; round < 2; ++round) {
        m_env = nullptr;
        EXPECT_EQ(callInt("init", "()I"), 0);
        EXPECT_EQ(m_env, env);
        m_env = nullptr;
        EXPECT_EQ(callInt("inItHtc", "()I"), -1);
        EXPECT_EQ(m_env, env);
    }
    // InItHtc keeps its class, still valid now that the call has returned.
    jclass getClassList = env->FindClass("com/Caldoran/GetClassList/GetClasslist");
    ASSERT_NE(getClassList, nullptr);
    // A local reference would have ended when the native method returned, so the kept class has to
    // be a global one.
    EXPECT_EQ(env->GetObjectRefType(m_obj), JNIGlobalRefType);
    EXPECT_TRUE(env->IsSameObject(m_obj, getClassList));
}

// A JNIEnv belongs to one thread. The test attaches a second thread, calls init there and expects
// m_env to hold that thread's environment rather than the main one's.
TEST_F(Boundary, EachEntryPointRecordsTheEnvironmentOfItsThread)
{
    JNIEnv* threadEnv = nullptr;
    JNIEnv* recorded = nullptr;
    // Starts at 1 so that a call that never happened is not mistaken for init's 0.
    int result = 1;
    std::thread other([&] {
        JavaVM* vm = hostjvm::vm();
        void* attached = nullptr;
        // Leaving early keeps threadEnv null, which the assertion after join() reports on the main
        // thread.
        if (vm->AttachCurrentThread(&attached, nullptr) != JNI_OK)
            return;
        threadEnv = static_cast<JNIEnv*>(attached);
        // driver can be used on this thread because it is a global reference; a local one is valid
        // just on the thread that made it.
        jmethodID init = threadEnv->GetStaticMethodID(driver, "init", "()I");
        result = threadEnv->CallStaticIntMethod(driver, init);
        // Copied before the thread detaches, since its environment ends there. The checks after
        // join() compare the pointers and do not use them.
        recorded = m_env;
        vm->DetachCurrentThread();
    });
    other.join();
    ASSERT_NE(threadEnv, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(recorded, threadEnv);
    EXPECT_NE(threadEnv, env);
    // Also brings m_env back to a live environment; until this call it points to that of the
    // detached thread.
    EXPECT_EQ(callInt("init", "()I"), 0);
    EXPECT_EQ(m_env, env);
}

// Calls the native function directly, with an environment that records JNI calls, to see that one
// new global reference is made and the old one deleted. Otherwise repeated calls would leak a
// reference each time.
TEST_F(Boundary, InItHtcReplacesItsKeptReference)
{
    jclass getClassList = env->FindClass("com/Caldoran/GetClassList/GetClasslist");
    ASSERT_NE(getClassList, nullptr);
    EXPECT_EQ(callInt("inItHtc", "()I"), -1); // something kept from an earlier call
    // Kept for its handle value alone: the next call deletes the reference, so it must not be used
    // as an object afterwards.
    jobject before = m_obj;
    RecordingEnv recording(env);
    EXPECT_EQ(Java_com_Caldoran_GetClassList_GetClasslist_InItHtc(recording.env(), getClassList),
              -1);
    EXPECT_EQ(m_env, recording.env());
    auto made = recording.calls("NewGlobalRef");
    auto deleted = recording.calls("DeleteGlobalRef");
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].arg, static_cast<const void*>(before));
    EXPECT_EQ(made[0].result, static_cast<const void*>(m_obj));
    // The recording environment ends with this test, so m_env must not go on pointing to it.
    m_env = env;
}

// Keeps the zero bytes inside a literal, where std::string(text) would stop at the first one. N
// counts the closing zero, so eight zeros and "PLR " give N = 13 and a string of 12 bytes.
template <size_t N>
std::string bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

// One file and the expected answer. With present false the file is not written and contents is
// ignored.
struct TagCase {
    const char* what;
    bool present;
    std::string contents;
    int expected;
};

// The tag is the four bytes "PLR ", space included, at offsets 8 to 11. A file thus needs at least
// 12 bytes: the 11-byte case lacks the space, and in the "PLRx" case offset 11 holds 'x'.
TEST_F(Boundary, IsPLRlyrLooksForTheTagAtByteOffset8)
{
    const TagCase cases[] = {
            {"tag at offset 8", true, bytes("Lyr1\x00\x00\x00\x02PLR body"), 1},
            {"file of exactly 12 bytes", true, bytes("\0\0\0\0\0\0\0\0PLR "), 1},
            {"same file cut to 11 bytes", true, bytes("Lyr1\x00\x00\x00\x02PLR"), 0},
            {"tag at offset 0", true, "PLR abcdefghijkl", 0},
            {"last tag byte differs", true, bytes("Lyr1\x00\x00\x00\x02PLRx body"), 0},
            {"empty file", true, "", 0},
            {"missing file", false, "", 0},
    };
    jclass open3d = env->FindClass("com/Norwil/Open3d");
    ASSERT_NE(open3d, nullptr);
    const char* device = "/sdcard/movies/clip.plr";
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the previous case's file, or the missing-file case would find one.
        std::remove(hostdevice::hostPath(device).c_str());
        if (c.present) {
            ASSERT_TRUE(hostdevice::writeFile(device, c.contents));
        }
        jstring path = string(device);
        EXPECT_EQ(callInt("isPLRlyr", "(Ljava/lang/String;)I", path), c.expected);

        // The characters it obtains are released on every outcome.
        RecordingEnv recording(env);
        // The first call went through Java and the JVM's binding; this one goes straight to the
        // function so that its JNI calls can be counted.
        EXPECT_EQ(Java_com_Norwil_Open3d_IsPLRlyr(recording.env(), open3d, path), c.expected);
        auto got = recording.calls("GetStringUTFChars");
        auto released = recording.calls("ReleaseStringUTFChars");
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0].arg, static_cast<const void*>(path));
        env->DeleteLocalRef(path);
    }
}

TEST_F(Boundary, IsPLRlyrOfNullIsZero)
{
    EXPECT_EQ(callInt("isPLRlyr", "(Ljava/lang/String;)I", static_cast<jstring>(nullptr)), 0);
    // This environment is built on a null one, and its empty record shows that a null path is
    // answered before the first JNI call.
    RecordingEnv silent(nullptr);
    EXPECT_EQ(Java_com_Norwil_Open3d_IsPLRlyr(silent.env(), nullptr, nullptr), 0);
    EXPECT_TRUE(silent.calls().empty());
}

// Unlike init and InItHtc, the probe works with the environment it is passed and leaves m_env
// alone.
TEST_F(Boundary, IsPLRlyrDoesNotTouchTheRecordedEnvironment)
{
    // Eight digits fill offsets 0 to 7, which puts the tag at offset 8.
    ASSERT_TRUE(hostdevice::writeFile("/sdcard/t.plr", "01234567PLR "));
    m_env = nullptr;
    EXPECT_EQ(callInt("isPLRlyr", "(Ljava/lang/String;)I", string("/sdcard/t.plr")), 1);
    EXPECT_EQ(m_env, nullptr);
    m_env = env;
}

} // namespace
} // namespace bridgetest
