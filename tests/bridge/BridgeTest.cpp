/*
 * Runs the bridge tests inside one JVM per process: the first SetUp starts it, loads the library
 * through the Java driver class and notes the bridge's globals. Each SetUp then clears those
 * globals, opens a local reference frame and a fresh device root, and empties the call and log
 * records. Tests reach the bridge through static driver methods, which call() invokes while
 * turning a Java exception into a test failure. TearDown checks for a leftover exception before it
 * closes the frame and the root.
 */
#include "BridgeTest.h"

#include <hostlog/LogCapture.h>
#include <lyrOpen3d.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace bridgetest {
namespace {

// Written once, after the first successful load, and not changed by later tests.
LoadState sLoadState;
// A global reference, never deleted, because it serves all the tests of the process and their
// other threads.
jclass sDriver = nullptr;

// Starts the JVM and loads the library through the application's classes,
// noting the globals as loading left them.
JNIEnv* startJvm(const char* phone, std::string* error)
{
    // Has to be read before start(), after which vm() is no longer null.
    bool first = hostjvm::vm() == nullptr;
    JNIEnv* env =
            hostjvm::start({phone, {BRIDGE_JAR, BRIDGE_DRIVER_JAR}, BRIDGE_LIBRARY_DIR}, error);
    if (env == nullptr || !first)
        return env;
    jclass driver = env->FindClass("slyr/test/BridgeDriver");
    // A failed lookup leaves a Java exception pending and the load is skipped; takeException()
    // below then supplies the error text.
    jmethodID load = driver != nullptr ? env->GetStaticMethodID(driver, "load", "()V") : nullptr;
    if (load != nullptr)
        env->CallStaticVoidMethod(driver, load);
    std::string thrown = hostjvm::takeException(env);
    // sDriver stays null on this path. A later test finds the JVM running, skips the load and
    // stops at SetUp's check of driver.
    if (!thrown.empty() || driver == nullptr) {
        *error = "loading the bridge: " + thrown;
        return nullptr;
    }
    // Taken before any entry point is called and before forgetBridgeState() wipes the globals;
    // later it would no longer show what loading did.
    sLoadState = LoadState{
            m_env, m_obj, m_Brand3D, m_SurfaceController, m_SurfaceControllerobj, m_displayservice};
    sDriver = static_cast<jclass>(env->NewGlobalRef(driver));
    env->DeleteLocalRef(driver);
    return env;
}

// Back to the state of a freshly loaded library, so that no test depends on
// what an earlier one in the same process left kept.
void forgetBridgeState(JNIEnv* env)
{
    // These must hold global references or null. Each is set to null once deleted, so that the
    // bridge cannot delete the same reference again.
    for (jobject* kept : {&m_obj, reinterpret_cast<jobject*>(&m_SurfaceController),
                          &m_SurfaceControllerobj, &m_displayservice}) {
        if (*kept != nullptr)
            env->DeleteGlobalRef(*kept);
        *kept = nullptr;
    }
    m_Brand3D = BRAND3D_NONE;
    m_env = nullptr;
}

} // namespace

// Formats the low 32 bits as eight digits, so a 64-bit handle loses its upper half: 0x7f0012ab34cd
// gives "12ab34cd" and null gives "00000000".
std::string hexRef(const void* ref)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(ref) & 0xFFFFFFFFu));
    return text;
}

const LoadState& BridgeTest::loadState()
{
    return sLoadState;
}

// The frame is opened before the first local reference the test keeps, so that TearDown can drop
// them together. The call and log records are emptied last, which leaves out whatever the setup
// itself caused.
void BridgeTest::SetUp()
{
    std::string error;
    env = startJvm(mPhone, &error);
    ASSERT_NE(env, nullptr) << error;
    driver = sDriver;
    ASSERT_NE(driver, nullptr);
    forgetBridgeState(env);
    mFrame.reset(new hostjvm::LocalFrame(env));
    open3d = env->FindClass("com/Norwil/Open3d");
    ASSERT_NE(open3d, nullptr);
    root.reset(new hostdevice::ScopedRoot);
    ASSERT_TRUE(hostjvm::installArchives(&error)) << error;
    hostjvm::resetCalls(env);
    hostlog::clear();
}

// Starts the test with the brand already detected, and discards the log lines and calls that
// detection produced.
void DetectedPhoneTest::SetUp()
{
    BridgeTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // detection would run on a half-built fixture.
    if (HasFatalFailure())
        return;
    ASSERT_EQ(detect(phoneLoader()), mBrand);
    takeLog();
    hostjvm::takeCalls(env);
}

void BridgeTest::TearDown()
{
    // GoogleTest runs TearDown even after SetUp failed, and env is null when the JVM did not
    // start.
    if (env == nullptr)
        return;
    // The exception is taken first because most JNI calls are not allowed while one is pending.
    EXPECT_EQ(takeException(), "") << "a Java exception was left pending";
    hostjvm::resetCalls(env);
    mFrame.reset();
    mLoader = nullptr;
    root.reset();
}

// Calls a static driver method and fills the jvalue member that matches kind. An unknown method
// leaves an exception pending, so it is reported in the same way as one thrown by the call. In
// both cases the test fails but goes on with a zero or null result. The caller starts and ends
// args.
jvalue BridgeTest::call(Result kind, const char* method, const char* signature, va_list args)
{
    jvalue result{};
    jmethodID m = env->GetStaticMethodID(driver, method, signature);
    if (m != nullptr) {
        switch (kind) {
        case INT:
            result.i = env->CallStaticIntMethodV(driver, m, args);
            break;
        case OBJECT:
            result.l = env->CallStaticObjectMethodV(driver, m, args);
            break;
        case VOID:
            env->CallStaticVoidMethodV(driver, m, args);
            break;
        }
    }
    std::string thrown = takeException();
    EXPECT_EQ(thrown, "") << "BridgeDriver." << method;
    return thrown.empty() ? result : jvalue{};
}

// Nothing checks the variable arguments against signature; a wrong type or count is undefined
// behaviour.
jint BridgeTest::callInt(const char* method, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    jvalue result = call(INT, method, signature, args);
    va_end(args);
    return result.i;
}

jobject BridgeTest::callObject(const char* method, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    jvalue result = call(OBJECT, method, signature, args);
    va_end(args);
    return result.l;
}

void BridgeTest::callVoid(const char* method, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    call(VOID, method, signature, args);
    va_end(args);
}

jobject BridgeTest::phoneLoader()
{
    if (mLoader == nullptr)
        mLoader = hostjvm::phoneLoader(env);
    return mLoader;
}

// Loads classes ahead of the test and drops the calls recorded meanwhile, so that they do not
// count among those the test looks at.
void BridgeTest::preload(std::initializer_list<const char*> classes)
{
    for (const char* c : classes) {
        env->DeleteLocalRef(callObject("load",
                                       "(Ljava/lang/String;Ljava/lang/Object;)Ljava/lang/Object;",
                                       string(c), phoneLoader()));
    }
    hostjvm::takeCalls(env);
}

// The result is a local reference in the test's frame and ends with it. Calls recorded during
// construction are dropped.
jobject BridgeTest::make(const char* className)
{
    jobject made = callObject("make", "(Ljava/lang/String;Ljava/lang/Object;)Ljava/lang/Object;",
                              string(className), phoneLoader());
    hostjvm::takeCalls(env);
    return made;
}

jobject BridgeTest::makeWith(const char* className, jobject argument)
{
    jobject made =
            callObject("makeWith",
                       "(Ljava/lang/String;Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;",
                       string(className), phoneLoader(), argument);
    hostjvm::takeCalls(env);
    return made;
}

// The arguments follow the order of the signature, where Z is a jboolean, hence the casts of the
// two flags.
jint BridgeTest::open3D(jint on, jobject target, jobject lgTarget, jobject surface, bool flagA,
                        bool flagB, jobject classLoader)
{
    return callInt("open3D",
                   "(ILjava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;ZZLjava/lang/Object;)I",
                   on, target, lgTarget, surface, static_cast<jboolean>(flagA),
                   static_cast<jboolean>(flagB), classLoader);
}

std::string BridgeTest::open3DOutcome(jint on, jobject target, jobject lgTarget, jobject surface,
                                      bool flagA, bool flagB, jobject classLoader)
{
    jobject outcome = callObject("open3DOutcome",
                                 "(ILjava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;ZZLjava/"
                                 "lang/Object;)Ljava/lang/String;",
                                 on, target, lgTarget, surface, static_cast<jboolean>(flagA),
                                 static_cast<jboolean>(flagB), classLoader);
    std::string result = text(outcome);
    env->DeleteLocalRef(outcome);
    return result;
}

jint BridgeTest::detect(jobject classLoader)
{
    return callInt("get3DBrand", "(Ljava/lang/Object;)I", classLoader);
}

// Null gives an empty string, and a failed fetch gives the text of the exception. The cast is
// unchecked, so the object must be a java.lang.String.
std::string BridgeTest::text(jobject string)
{
    if (string == nullptr)
        return "";
    const char* chars = env->GetStringUTFChars(static_cast<jstring>(string), nullptr);
    if (chars == nullptr)
        return takeException();
    std::string out = chars;
    env->ReleaseStringUTFChars(static_cast<jstring>(string), chars);
    return out;
}

// Reading also empties the log, so the next call returns just what was logged in between.
std::vector<std::string> BridgeTest::takeLog()
{
    std::vector<std::string> lines;
    for (const hostlog::Entry& e : hostlog::entries("com_Norwil_Open3d")) {
        EXPECT_EQ(e.priority, 6) << e.text;
        lines.push_back(e.text);
    }
    hostlog::clear();
    return lines;
}

jstring BridgeTest::string(const char* text)
{
    return env->NewStringUTF(text);
}

} // namespace bridgetest
