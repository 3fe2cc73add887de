#ifndef BRIDGETEST_BRIDGE_TEST_H
#define BRIDGETEST_BRIDGE_TEST_H

// Fixture for bridge tests in a real JVM: the JVM runs the named phone with
// the bridge's Java classes and the test driver (slyr.test.BridgeDriver) on
// its class path, and has loaded liblyrOpen3d through them. Every test gets
// a fresh device root with the phone's archives installed, an empty log and
// call record, and a local frame; it must leave no exception pending.

#include <hostdevice/ScopedRoot.h>
#include <hostjvm/Jvm.h>

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <memory>
#include <string>

namespace bridgetest {

// The shared globals as the JVM found them once it had loaded the library,
// before any bridge code ran.
struct LoadState {
    JNIEnv* env;
    jobject obj;
    int brand;
    jclass surfaceController;
    jobject surfaceControllerObj;
    jobject displayService;
};

class BridgeTest : public ::testing::Test {
protected:
    explicit BridgeTest(const char* phone) : mPhone(phone) {}
    void SetUp() override;
    void TearDown() override;

    static const LoadState& loadState();

    // Static methods of slyr.test.BridgeDriver. A Java exception fails the
    // test and is cleared; the result is then 0/null.
    jint callInt(const char* method, const char* signature, ...);
    jobject callObject(const char* method, const char* signature, ...);

    jstring string(const char* text);
    std::string takeException() { return hostjvm::takeException(env); }

    JNIEnv* env = nullptr;
    jclass driver = nullptr;
    std::unique_ptr<hostdevice::ScopedRoot> root;

private:
    jvalue call(bool object, const char* method, const char* signature, va_list args);

    const char* mPhone;
    std::unique_ptr<hostjvm::LocalFrame> mFrame;
};

} // namespace bridgetest

#endif // BRIDGETEST_BRIDGE_TEST_H
