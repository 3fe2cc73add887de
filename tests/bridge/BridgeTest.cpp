#include "BridgeTest.h"

#include <hostlog/LogCapture.h>
#include <lyrOpen3d.h>

#include <cstdarg>

namespace bridgetest {
namespace {

LoadState sLoadState;
jclass sDriver = nullptr;

// Starts the JVM and loads the library through the application's classes,
// noting the globals as loading left them.
JNIEnv* startJvm(const char* phone, std::string* error) {
    bool first = hostjvm::vm() == nullptr;
    JNIEnv* env = hostjvm::start({phone, {BRIDGE_JAR, BRIDGE_DRIVER_JAR}, BRIDGE_LIBRARY_DIR}, error);
    if (env == nullptr || !first) return env;
    jclass driver = env->FindClass("slyr/test/BridgeDriver");
    jmethodID load = driver != nullptr ? env->GetStaticMethodID(driver, "load", "()V") : nullptr;
    if (load != nullptr) env->CallStaticVoidMethod(driver, load);
    std::string thrown = hostjvm::takeException(env);
    if (!thrown.empty() || driver == nullptr) {
        *error = "loading the bridge: " + thrown;
        return nullptr;
    }
    sLoadState = LoadState{m_env, m_obj, m_Brand3D, m_SurfaceController, m_SurfaceControllerobj,
                           m_displayservice};
    sDriver = static_cast<jclass>(env->NewGlobalRef(driver));
    env->DeleteLocalRef(driver);
    return env;
}

} // namespace

const LoadState& BridgeTest::loadState() {
    return sLoadState;
}

void BridgeTest::SetUp() {
    std::string error;
    env = startJvm(mPhone, &error);
    ASSERT_NE(env, nullptr) << error;
    driver = sDriver;
    ASSERT_NE(driver, nullptr);
    mFrame.reset(new hostjvm::LocalFrame(env));
    root.reset(new hostdevice::ScopedRoot);
    ASSERT_TRUE(hostjvm::installArchives(&error)) << error;
    hostjvm::resetCalls(env);
    hostlog::clear();
}

void BridgeTest::TearDown() {
    if (env == nullptr) return;
    EXPECT_EQ(takeException(), "") << "a Java exception was left pending";
    hostjvm::resetCalls(env);
    mFrame.reset();
    root.reset();
}

jvalue BridgeTest::call(bool object, const char* method, const char* signature, va_list args) {
    jvalue result{};
    jmethodID m = env->GetStaticMethodID(driver, method, signature);
    if (m != nullptr) {
        if (object) result.l = env->CallStaticObjectMethodV(driver, m, args);
        else result.i = env->CallStaticIntMethodV(driver, m, args);
    }
    std::string thrown = takeException();
    EXPECT_EQ(thrown, "") << "BridgeDriver." << method;
    return thrown.empty() ? result : jvalue{};
}

jint BridgeTest::callInt(const char* method, const char* signature, ...) {
    va_list args;
    va_start(args, signature);
    jvalue result = call(false, method, signature, args);
    va_end(args);
    return result.i;
}

jobject BridgeTest::callObject(const char* method, const char* signature, ...) {
    va_list args;
    va_start(args, signature);
    jvalue result = call(true, method, signature, args);
    va_end(args);
    return result.l;
}

jstring BridgeTest::string(const char* text) {
    return env->NewStringUTF(text);
}

} // namespace bridgetest
