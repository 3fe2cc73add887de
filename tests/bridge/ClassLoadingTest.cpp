// Loading framework classes by name through the application's class loader
// and from the framework archive, and GetLGPlay, in a real JVM.

#include "BridgeTest.h"
#include "RecordingEnv.h"

#include <com_Norwil_Open3d.h>
#include <lyrOpen3d.h>

#include <hostdevice/Device.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bridgetest {
namespace {

using Calls = std::vector<std::string>;

const char kPlayer[] = "com.lge.real3d.Real3DPlayer";
const char kArchive[] = "/system/framework/stereo3dlcd.jar";
const char kDisplay[] = "jp.co.sharp.android.stereo3dlcd.StereoDisplay";

// A name as a caller of the class loaders holds it: in the buffer of one of
// the decoders that are theirs to use, or in memory of its own.
struct CallerName {
    const char* how;
    // Null means the name stays in the caller's own memory; otherwise hold() runs this decoder on
    // the encoded name.
    char* (*decoder)(const char*);
};
const CallerName kCallerNames[] = {
        {"own memory", nullptr}, {"from decode", decode}, {"from decode2", decode2}};

// Gives back plain in the memory that c describes. Without a decoder the result points into
// *storage, so storage must outlive the name and must not be changed while it is in use. With one,
// *storage holds only the encoded form, and the decoder turns it back into the same text in its
// own buffer.
const char* hold(const CallerName& c, const char* plain, std::string* storage)
{
    if (c.decoder == nullptr) {
        *storage = plain;
        return storage->c_str();
    }
    *storage = ecode(plain);
    return c.decoder(storage->c_str());
}

class LoaderTest : public BridgeTest {
protected:
    using BridgeTest::BridgeTest;
    // An ASSERT in the base SetUp returns from that function only, so HasFatalFailure has to stop
    // this one as well. The call to init goes through Java and comes last: the class loaders work
    // on the environment of the last entry point, and this makes sure one is recorded before a
    // test calls them directly.
    void SetUp() override
    {
        BridgeTest::SetUp();
        if (HasFatalFailure())
            return;
        loader = hostjvm::phoneLoader(env);
        ASSERT_NE(loader, nullptr);
        ASSERT_EQ(callInt("init", "()I"), 0);
    }
    void TearDown() override
    {
        // Tests point m_env at a RecordingEnv on their own stack or set it to null. The JVM's
        // environment is put back before the base class tears down, also when an ASSERT left the
        // test early.
        m_env = env;
        BridgeTest::TearDown();
    }

    jobject loader = nullptr;
};

class LgPhone : public LoaderTest {
protected:
    LgPhone()
        : LoaderTest("lg")
    {
    }
};

class SharpPhone : public LoaderTest {
protected:
    SharpPhone()
        : LoaderTest("sharp")
    {
    }
};

class PlainPhone : public LoaderTest {
protected:
    PlainPhone()
        : LoaderTest("none")
    {
    }
};

// The name is looked up once for each way of holding it. If GetClassLoader decoded a string of its
// own into the buffer that holds the name, the loader would be asked for the wrong class; the text
// compared after the call and the recorded loadClass argument both show that.
TEST_F(LgPhone, GetClassLoaderGivesTheClassOfTheName)
{
    for (const CallerName& c : kCallerNames) {
        SCOPED_TRACE(c.how);
        std::string storage;
        const char* name = hold(c, kPlayer, &storage);
        jclass cls = GetClassLoader(name, loader);
        EXPECT_EQ(hostjvm::className(env, cls), kPlayer);
        EXPECT_STREQ(name, kPlayer) << "the caller's name was overwritten";
        EXPECT_EQ(hostjvm::takeCalls(env),
                  Calls{"PhoneClassLoader.loadClass(com.lge.real3d.Real3DPlayer)"});
        env->DeleteLocalRef(cls);
    }
}

TEST_F(LgPhone, GetClassLoaderWithoutLoaderMakesNoJniCall)
{
    // Made with null instead of a real environment, it answers lookups with null and records them,
    // so a JNI call made through m_env shows up in calls().
    RecordingEnv silent(nullptr);
    m_env = silent.env();
    EXPECT_EQ(GetClassLoader(kPlayer, nullptr), nullptr);
    m_env = env;
    // The streamed message is evaluated only when the check fails, that is when calls() has an
    // element 0 to name.
    EXPECT_TRUE(silent.calls().empty())
            << silent.calls().size() << " JNI calls, first " << silent.calls()[0].function;
}

TEST_F(LgPhone, GetClassLoaderFailuresGiveNullWithNothingPending)
{
    struct Case {
        const char* what;
        const char* name;
        // Passes a Java string in place of the loader. A string has no loadClass method, so the
        // lookup fails before the phone's loader could record anything and the expected calls are
        // empty.
        bool notALoader;
        const char* throwing;
        Calls calls;
    };
    // The slashed name reaches loadClass exactly as given: GetClassLoader does not turn slashes
    // into dots, so callers must pass the dotted form.
    const Case cases[] = {
            {"class the loader does not know",
             "com.lge.real3d.Real3DRecorder",
             false,
             nullptr,
             {"PhoneClassLoader.loadClass(com.lge.real3d.Real3DRecorder)"}},
            {"name in FindClass form",
             "com/lge/real3d/Real3DPlayer",
             false,
             nullptr,
             {"PhoneClassLoader.loadClass(com/lge/real3d/Real3DPlayer)"}},
            {"loader throws",
             kPlayer,
             false,
             "PhoneClassLoader.loadClass",
             {"PhoneClassLoader.loadClass(com.lge.real3d.Real3DPlayer)"}},
            {"object without the lookup method", kPlayer, true, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the record before the throw is armed, so that each case starts from its own state
        // only.
        hostjvm::resetCalls(env);
        if (c.throwing)
            hostjvm::throwOn(env, c.throwing);
        jobject from = c.notALoader ? string("not a loader") : loader;
        EXPECT_EQ(GetClassLoader(c.name, from), nullptr);
        // GetClassLoader has to clear the failed lookup's exception itself; with one still
        // pending, the caller's next JNI calls would not be allowed.
        EXPECT_EQ(takeException(), "");
        EXPECT_EQ(hostjvm::takeCalls(env), c.calls);
    }
}

TEST_F(LgPhone, GetLGPlayGivesThePlayerClassToJava)
{
    jobject cls = callObject("getLGPlay", "(Ljava/lang/Object;)Ljava/lang/Object;", loader);
    EXPECT_EQ(hostjvm::className(env, static_cast<jclass>(cls)), kPlayer);

    // A loader that throws: Java sees null, not the exception.
    hostjvm::throwOn(env, "PhoneClassLoader.loadClass");
    // The null alone would not tell a cleared exception from one that reached Java, but callObject
    // also fails the test when an exception arrives.
    EXPECT_EQ(callObject("getLGPlay", "(Ljava/lang/Object;)Ljava/lang/Object;", loader), nullptr);
    EXPECT_EQ(callObject("getLGPlay", "(Ljava/lang/Object;)Ljava/lang/Object;",
                         static_cast<jobject>(nullptr)),
              nullptr);
}

// The class loaders use the environment of the last entry point; called
// before any, they must not crash the application. GetLGPlay works on the
// environment it is given, so it needs none recorded.
TEST_F(LgPhone, ClassLoadingBeforeAnyEntryPointFindsNothing)
{
    // With no environment recorded, GetLGPlay still finds the class through the one it is passed.
    // It must also leave m_env null, or the two loader calls further down would no longer run in
    // the state this test is about.
    m_env = nullptr;
    jobject cls = Java_com_Norwil_Open3d_GetLGPlay(env, open3d, loader);
    EXPECT_EQ(hostjvm::className(env, static_cast<jclass>(cls)), kPlayer);
    EXPECT_EQ(m_env, nullptr);
    env->DeleteLocalRef(cls);
    // Drops the loadClass call that GetLGPlay made, so the empty record expected below speaks for
    // the two class loaders alone.
    hostjvm::takeCalls(env);
    EXPECT_EQ(GetClassLoader(kPlayer, loader), nullptr);
    EXPECT_EQ(LoadPackegedClass("/system/framework/stereo3dlcd.jar", kPlayer, loader), nullptr);
    EXPECT_EQ(hostjvm::takeCalls(env), Calls{});
    EXPECT_EQ(takeException(), "");
}

// The loader is asked once for the player class, does not know it, and Java gets null instead of
// an exception.
TEST_F(PlainPhone, GetLGPlayWithoutTheLgFrameworkIsNull)
{
    EXPECT_EQ(callObject("getLGPlay", "(Ljava/lang/Object;)Ljava/lang/Object;", loader), nullptr);
    EXPECT_EQ(hostjvm::takeCalls(env),
              Calls{"PhoneClassLoader.loadClass(com.lge.real3d.Real3DPlayer)"});
}

// The archive loader L that LoadPackegedClass made, released again.
void expectLoaderReleased(const RecordingEnv& recording)
{
    // The C++ form of NewObject in jni.h forwards to NewObjectV, so the construction is recorded
    // under that name. Exactly one is expected, even when the constructor throws and the result is
    // null.
    auto made = recording.calls("NewObjectV");
    ASSERT_EQ(made.size(), 1u);
    if (made[0].result == nullptr)
        return; // no loader to release
    bool released = false;
    // References are compared as raw values: the DeleteLocalRef must name the very reference that
    // NewObjectV returned, not another one to the same object.
    for (const JniCall& c : recording.calls("DeleteLocalRef"))
        released |= c.arg == made[0].result;
    EXPECT_TRUE(released) << "the archive loader was not released";
}

TEST_F(SharpPhone, LoadPackegedClassLoadsTheArchivesClass)
{
    // Path and class name in the buffers their callers use (two different
    // ones, as brand detection does), or in memory of the caller's own.
    const CallerName pairs[][2] = {{kCallerNames[0], kCallerNames[0]},
                                   {kCallerNames[2], kCallerNames[1]},
                                   {kCallerNames[1], kCallerNames[2]}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string("path ") + pair[0].how + ", name " + pair[1].how);
        std::string pathStorage, nameStorage;
        const char* path = hold(pair[0], kArchive, &pathStorage);
        const char* name = hold(pair[1], kDisplay, &nameStorage);
        // Wraps the real environment, so the calls are carried out in the JVM and recorded as
        // well; expectLoaderReleased reads that record.
        RecordingEnv recording(env);
        m_env = recording.env();
        jclass cls = LoadPackegedClass(path, name, loader);
        m_env = env;
        EXPECT_EQ(hostjvm::className(env, cls), kDisplay);
        EXPECT_STREQ(path, kArchive);
        EXPECT_STREQ(name, kDisplay);
        // The loader passed in becomes the parent of the new DexClassLoader, which prints as
        // PhoneClassLoader[sharp]. The class is then asked of the archive loader, not of the
        // parent directly.
        EXPECT_EQ(
                hostjvm::takeCalls(env),
                (Calls{"DexClassLoader.<init>(/system/framework/stereo3dlcd.jar, /sdcard, null, "
                       "PhoneClassLoader[sharp])",
                       "DexClassLoader.loadClass(jp.co.sharp.android.stereo3dlcd.StereoDisplay)"}));
        // A fatal failure in a helper ends only the helper; this wrapper makes it end the test
        // too.
        ASSERT_NO_FATAL_FAILURE(expectLoaderReleased(recording));
        env->DeleteLocalRef(cls);
    }
}

TEST_F(SharpPhone, LoadPackegedClassFailuresGiveNullReleasingTheLoader)
{
    enum Archive {
        INSTALLED,
        MISSING,
        NOT_A_JAR,
        OTHER_JAR
    };
    struct Case {
        const char* what;
        Archive archive;
        const char* name;
        const char* throwing;
        // Counts the recorded framework calls: 2 is the constructor and loadClass, 1 is a
        // constructor that threw, after which loadClass must not be tried. A missing or broken
        // archive still gives 2, because the constructor succeeds and only the class lookup fails.
        size_t calls;
    };
    const Case cases[] = {
            {"archive missing", MISSING, kDisplay, nullptr, 2},
            {"archive not a jar", NOT_A_JAR, kDisplay, nullptr, 2},
            {"archive lacking the class", OTHER_JAR, kDisplay, nullptr, 2},
            {"class the archive does not have", INSTALLED,
             "jp.co.sharp.android.stereo3dlcd.StereoCamera", nullptr, 2},
            {"archive loader throws", INSTALLED, kDisplay, "DexClassLoader.loadClass", 2},
            {"archive loader cannot be made", INSTALLED, kDisplay, "DexClassLoader.<init>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // Puts the phone's archives back at the start of each round, since the cases below delete
        // or overwrite the file. Without it the cases marked INSTALLED would run on what an
        // earlier one left.
        ASSERT_TRUE(hostjvm::installArchives(&error)) << error;
        switch (c.archive) {
        case INSTALLED:
            break;
        case MISSING:
            std::remove(hostdevice::hostPath(kArchive).c_str());
            break;
        case NOT_A_JAR:
            ASSERT_TRUE(hostdevice::writeFile(kArchive, "PK but no jar"));
            break;
        case OTHER_JAR:
            // A readable jar that lacks the display class, as opposed to the unreadable file of
            // the case above.
            ASSERT_TRUE(hostjvm::installFile(kArchive, BRIDGE_JAR));
            break;
        }
        hostjvm::resetCalls(env);
        if (c.throwing)
            hostjvm::throwOn(env, c.throwing);

        RecordingEnv recording(env);
        m_env = recording.env();
        jclass cls = LoadPackegedClass(kArchive, c.name, loader);
        m_env = env;
        EXPECT_EQ(cls, nullptr);
        EXPECT_EQ(takeException(), "");
        EXPECT_EQ(hostjvm::takeCalls(env).size(), c.calls);
        // The release is checked on the failing paths too. When the constructor threw there is no
        // loader, and the helper returns after counting the one construction.
        ASSERT_NO_FATAL_FAILURE(expectLoaderReleased(recording));
    }
}

} // namespace
} // namespace bridgetest
