/*
 * Connects the emulated device to the sample application running in a Java VM. start() brings up
 * the VM and registers the Surface natives, launch() builds the application object, and the
 * remaining methods call into it by name. Calls travel back from Java through the natives to the
 * current SurfaceHost, which is shared by the whole process. A Java exception is printed and
 * cleared at this border and reaches the C++ caller as false or -1, or not at all from the void
 * calls.
 */
#include "AppRuntime.h"

#include <hostjvm/Jvm.h>

namespace slyremu {

namespace {

// The natives are plain functions with no object of their own, so the host has to be reachable
// globally. It is not owned here: whoever sets it must replace it or set null before destroying
// it.
SurfaceHost* gHost = nullptr;

jlong nativeCreate(JNIEnv*, jclass, jint width, jint height)
{
    // Without a host the application gets 0, the same value the device side uses for a refused
    // surface.
    return gHost != nullptr ? gHost->createSurface(width, height) : 0;
}

void nativeSetZavType(JNIEnv*, jclass, jlong surface, jint on, jint type, jint swap)
{
    if (gHost != nullptr)
        gHost->setZavType(surface, on, type, swap);
}

void nativeRelease(JNIEnv*, jclass, jlong surface)
{
    if (gHost != nullptr)
        gHost->releaseSurface(surface);
}

// The signatures must match the Java declarations exactly, or registration fails: (II)J takes two
// ints and returns a long, the surface handle.
const JNINativeMethod kSurfaceMethods[] = {
        {const_cast<char*>("nativeCreate"), const_cast<char*>("(II)J"),
         reinterpret_cast<void*>(nativeCreate)},
        {const_cast<char*>("nativeSetZavType"), const_cast<char*>("(JIII)V"),
         reinterpret_cast<void*>(nativeSetZavType)},
        {const_cast<char*>("nativeRelease"), const_cast<char*>("(J)V"),
         reinterpret_cast<void*>(nativeRelease)},
};

} // namespace

void AppRuntime::setHost(SurfaceHost* host)
{
    gHost = host;
}

bool AppRuntime::failed(const char* what, std::string* error)
{
    *error = what;
    // A pending exception must be cleared before most further JNI calls are allowed. The result is
    // constantly false, so that callers can report and return in one statement.
    if (mEnv != nullptr && mEnv->ExceptionCheck()) {
        mEnv->ExceptionDescribe();
        mEnv->ExceptionClear();
    }
    return false;
}

bool AppRuntime::start(const std::string& classPath, const std::string& libraryPath,
                       SurfaceHost* host, std::string* error)
{
    gHost = host;
    hostjvm::Config config;
    config.phone = ""; // the device's own classes come with the application's jars
    config.classPath = {classPath};
    config.libraryPath = libraryPath;
    std::string why;
    JNIEnv* env = hostjvm::start(config, &why);
    if (env == nullptr) {
        *error = "the Java VM did not start: " + why;
        return false;
    }
    // Set before the class lookup, because failed() needs it to print an exception raised there.
    mEnv = env;

    hostjvm::ScopedLocal<jclass> surface(mEnv, mEnv->FindClass("android/view/Surface"));
    if (!surface)
        return failed("framework class android.view.Surface not found", error);
    if (mEnv->RegisterNatives(surface.get(), kSurfaceMethods,
                              jint(sizeof kSurfaceMethods / sizeof kSurfaceMethods[0])) != JNI_OK)
        return failed("android.view.Surface natives could not be registered", error);
    return true;
}

bool AppRuntime::launch(int width, int height, std::string* error)
{
    // The previous application is dropped first, so after a failed launch callInt() gives -1 and
    // callVoid() does nothing, and no call reaches the old scenario's object.
    mApp.reset(mEnv, nullptr);
    hostjvm::ScopedLocal<jclass> cls(mEnv, mEnv->FindClass("com/Norwil/sample/StereoCard"));
    if (!cls)
        return failed("application class com.Norwil.sample.StereoCard not found", error);
    mAppClass.reset(mEnv, cls.get());
    jmethodID ctor = mEnv->GetMethodID(cls.get(), "<init>", "(II)V");
    if (ctor == nullptr)
        return failed("application has no (int, int) constructor", error);
    hostjvm::ScopedLocal<jobject> app(mEnv,
                                      mEnv->NewObject(cls.get(), ctor, jint(width), jint(height)));
    if (!app || mEnv->ExceptionCheck())
        return failed("application did not start", error);
    mApp.reset(mEnv, app.get());
    return true;
}

// Both flags are passed whatever the signature says; for "()I" the VM reads no arguments and they
// have no effect.
int AppRuntime::callInt(const char* name, const char* signature, jboolean a, jboolean b)
{
    if (!mApp)
        return -1;
    // An unknown name gives null and leaves an exception pending, which the check below prints and
    // clears.
    jmethodID m = mEnv->GetMethodID(mAppClass.get(), name, signature);
    const jint result = m != nullptr ? mEnv->CallIntMethod(mApp.get(), m, a, b) : -1;
    if (mEnv->ExceptionCheck()) {
        mEnv->ExceptionDescribe();
        mEnv->ExceptionClear();
        return -1;
    }
    return result;
}

int AppRuntime::detect()
{
    return callInt("detect", "()I");
}

int AppRuntime::stereo(bool on, bool keepSingle)
{
    return callInt("stereo", "(ZZ)I", jboolean(on), jboolean(keepSingle));
}

void AppRuntime::swapViews()
{
    callVoid("swapViews");
}

void AppRuntime::exit()
{
    // The application object stays referenced after this, until the next launch() replaces it.
    callVoid("exit");
}

void AppRuntime::callVoid(const char* name)
{
    if (!mApp)
        return;
    jmethodID m = mEnv->GetMethodID(mAppClass.get(), name, "()V");
    if (m != nullptr)
        mEnv->CallVoidMethod(mApp.get(), m);
    // The exception stops here and the caller is not told, as there is no result to carry it.
    if (mEnv->ExceptionCheck()) {
        mEnv->ExceptionDescribe();
        mEnv->ExceptionClear();
    }
}

} // namespace slyremu
