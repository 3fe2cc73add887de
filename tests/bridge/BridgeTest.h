#ifndef BRIDGETEST_BRIDGE_TEST_H
#define BRIDGETEST_BRIDGE_TEST_H

// Fixture for bridge tests in a real JVM: the JVM runs the named phone with
// the bridge's Java classes and the test driver (slyr.test.BridgeDriver) on
// its class path, and has loaded liblyrOpen3d through them. Every test gets
// a fresh device root with the phone's archives installed, an empty log and
// call record, and a local frame; it must leave no exception pending. The
// bridge starts every test as loading left it: no brand, nothing kept.

#include <hostdevice/ScopedRoot.h>
#include <hostjvm/Jvm.h>

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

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

// A reference as the bridge prints it: its low 32 bits, eight hex digits.
std::string hexRef(const void* ref);

class BridgeTest : public ::testing::Test {
protected:
    explicit BridgeTest(const char* phone)
        : mPhone(phone)
    {
    }
    void SetUp() override;
    void TearDown() override;

    static const LoadState& loadState();

    // Static methods of slyr.test.BridgeDriver. A Java exception fails the
    // test and is cleared; the result is then 0/null.
    jint callInt(const char* method, const char* signature, ...);
    jobject callObject(const char* method, const char* signature, ...);
    void callVoid(const char* method, const char* signature, ...);

    // A new object of a phone class, made through the phone's class loader
    // (or its class path) by the no-argument or the one-object constructor;
    // the calls that making it recorded are dropped.
    jobject make(const char* className);
    jobject makeWith(const char* className, jobject argument);
    jobject phoneLoader();
    // Loads framework classes through the phone's loader now, so that the
    // JVM's own requests for them, when it links the classes that use
    // them, do not appear in the middle of a recorded call.
    void preload(std::initializer_list<const char*> classes);
    // The classes of HTC's display service that its switch links.
    void preloadHtcDisplayService()
    {
        preload({"android.os.IBinder", "android.os.ServiceManager", "com.htc.view.IDisplayService",
                 "com.htc.view.IDisplayService$Stub", "com.htc.view.DisplayService"});
    }

    // Open3D called from Java, as the application calls it; the outcome
    // form tells "returned N" from "threw <exception>".
    jint open3D(jint on, jobject target, jobject lgTarget, jobject surface, bool flagA, bool flagB,
                jobject classLoader);
    std::string open3DOutcome(jint on, jobject target, jobject lgTarget, jobject surface,
                              bool flagA, bool flagB, jobject classLoader);
    // Get3DBrand called from Java.
    jint detect(jobject classLoader);
    std::string text(jobject string);

    // The bridge's log lines since the last take, oldest first.
    std::vector<std::string> takeLog();

    jstring string(const char* text);
    std::string takeException() { return hostjvm::takeException(env); }

    JNIEnv* env = nullptr;
    jclass driver = nullptr;
    jclass open3d = nullptr; // com.Norwil.Open3d, for the C entry points
    std::unique_ptr<hostdevice::ScopedRoot> root;

private:
    enum Result {
        INT,
        OBJECT,
        VOID
    };
    jvalue call(Result result, const char* method, const char* signature, va_list args);

    const char* mPhone;
    std::unique_ptr<hostjvm::LocalFrame> mFrame;
    jobject mLoader = nullptr;
};

// A test on a phone of one family that is detected before each case; the
// case starts with the bridge's log and the framework's recorded calls empty.
class DetectedPhoneTest : public BridgeTest {
protected:
    DetectedPhoneTest(const char* phone, int brand)
        : BridgeTest(phone)
        , mBrand(brand)
    {
    }
    void SetUp() override;

private:
    int mBrand;
};

} // namespace bridgetest

#endif // BRIDGETEST_BRIDGE_TEST_H
