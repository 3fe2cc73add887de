#ifndef SLYR_EMULATOR_APPRUNTIME_H
#define SLYR_EMULATOR_APPRUNTIME_H

// The emulated device's application runtime: a real JVM in this process,
// started the way the platform starts an app process, with the device's own
// framework classes on the class path and their natives registered here.

#include <hostjvm/Scoped.h>

#include <jni.h>

#include <cstdint>
#include <string>

namespace slyremu {

// What the framework's android.view.Surface natives do on the device side.
class SurfaceHost {
public:
    virtual ~SurfaceHost() {}
    virtual int64_t createSurface(int width, int height) = 0;
    virtual void setZavType(int64_t surface, int32_t on, int32_t type, int32_t swap) = 0;
    virtual void releaseSurface(int64_t surface) = 0;
};

class AppRuntime {
public:
    AppRuntime() = default;
    ~AppRuntime() = default;
    AppRuntime(const AppRuntime&) = delete;
    AppRuntime& operator=(const AppRuntime&) = delete;

    // classPath: the framework and application jars; libraryPath: where
    // System.loadLibrary finds the application's native libraries.
    bool start(const std::string& classPath, const std::string& libraryPath, SurfaceHost* host,
               std::string* error);

    // Where the surface natives go from now on (one device per scenario).
    static void setHost(SurfaceHost* host);

    bool started() const { return mEnv != nullptr; }

    // The sample application: constructs it (again for each scenario), then
    // forwards to its methods.
    bool launch(int width, int height, std::string* error);
    int detect();
    int stereo(bool on, bool keepSingle);
    // The application asks its surface itself for stereo with the views exchanged.
    void swapViews();
    void exit();

private:
    bool failed(const char* what, std::string* error);
    // Calls an int method of the application; -1 when it throws.
    int callInt(const char* name, const char* signature, jboolean a = JNI_FALSE,
                jboolean b = JNI_FALSE);
    void callVoid(const char* name);

    // The platform layer's JVM: it lives as long as the process.
    JNIEnv* mEnv = nullptr;
    hostjvm::GlobalRef<jclass> mAppClass;
    hostjvm::GlobalRef<jobject> mApp;
};

} // namespace slyremu

#endif
