#include "AppRuntime.h"

#include <vector>

namespace slyremu {

namespace {

SurfaceHost* gHost = nullptr;

jlong nativeCreate(JNIEnv*, jclass, jint width, jint height)
{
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

const JNINativeMethod kSurfaceMethods[] = {
    {const_cast<char*>("nativeCreate"), const_cast<char*>("(II)J"),
     reinterpret_cast<void*>(nativeCreate)},
    {const_cast<char*>("nativeSetZavType"), const_cast<char*>("(JIII)V"),
     reinterpret_cast<void*>(nativeSetZavType)},
    {const_cast<char*>("nativeRelease"), const_cast<char*>("(J)V"),
     reinterpret_cast<void*>(nativeRelease)},
};

} // namespace

AppRuntime::~AppRuntime()
{
    if (mEnv != nullptr) {
        if (mApp != nullptr)
            mEnv->DeleteGlobalRef(mApp);
        if (mAppClass != nullptr)
            mEnv->DeleteGlobalRef(mAppClass);
    }
    if (mVm != nullptr)
        mVm->DestroyJavaVM();
    gHost = nullptr;
}

void AppRuntime::setHost(SurfaceHost* host)
{
    gHost = host;
}

bool AppRuntime::failed(const char* what, std::string* error)
{
    *error = what;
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
    std::string cp = "-Djava.class.path=" + classPath;
    std::string lp = "-Djava.library.path=" + libraryPath;
    std::vector<JavaVMOption> options = {
        {const_cast<char*>(cp.c_str()), nullptr},
        {const_cast<char*>(lp.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
    };
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = jint(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&mVm, &env, &args) != JNI_OK) {
        mVm = nullptr;
        *error = "the Java VM did not start";
        return false;
    }
    mEnv = static_cast<JNIEnv*>(env);

    jclass surface = mEnv->FindClass("android/view/Surface");
    if (surface == nullptr)
        return failed("framework class android.view.Surface not found", error);
    const jint registered = mEnv->RegisterNatives(
        surface, kSurfaceMethods, jint(sizeof kSurfaceMethods / sizeof kSurfaceMethods[0]));
    mEnv->DeleteLocalRef(surface);
    if (registered != JNI_OK)
        return failed("android.view.Surface natives could not be registered", error);
    return true;
}

bool AppRuntime::launch(int width, int height, std::string* error)
{
    if (mApp != nullptr) {
        mEnv->DeleteGlobalRef(mApp);
        mApp = nullptr;
    }
    if (mAppClass != nullptr) {
        mEnv->DeleteGlobalRef(mAppClass);
        mAppClass = nullptr;
    }
    jclass cls = mEnv->FindClass("com/Norwil/sample/StereoCard");
    if (cls == nullptr)
        return failed("application class com.Norwil.sample.StereoCard not found", error);
    mAppClass = static_cast<jclass>(mEnv->NewGlobalRef(cls));
    mEnv->DeleteLocalRef(cls);
    jmethodID ctor = mEnv->GetMethodID(mAppClass, "<init>", "(II)V");
    if (ctor == nullptr)
        return failed("application has no (int, int) constructor", error);
    jobject app = mEnv->NewObject(mAppClass, ctor, jint(width), jint(height));
    if (app == nullptr)
        return failed("application did not start", error);
    mApp = mEnv->NewGlobalRef(app);
    mEnv->DeleteLocalRef(app);
    return true;
}

int AppRuntime::detect()
{
    jmethodID m = mEnv->GetMethodID(mAppClass, "detect", "()I");
    const jint brand = m != nullptr ? mEnv->CallIntMethod(mApp, m) : -1;
    if (mEnv->ExceptionCheck()) {
        mEnv->ExceptionDescribe();
        mEnv->ExceptionClear();
        return -1;
    }
    return brand;
}

int AppRuntime::stereo(bool on, bool keepSingle)
{
    jmethodID m = mEnv->GetMethodID(mAppClass, "stereo", "(ZZ)I");
    const jint result = m != nullptr
        ? mEnv->CallIntMethod(mApp, m, jboolean(on), jboolean(keepSingle)) : -1;
    if (mEnv->ExceptionCheck()) {
        mEnv->ExceptionDescribe();
        mEnv->ExceptionClear();
        return -1;
    }
    return result;
}

void AppRuntime::exit()
{
    jmethodID m = mEnv->GetMethodID(mAppClass, "exit", "()V");
    if (m != nullptr)
        mEnv->CallVoidMethod(mApp, m);
    if (mEnv->ExceptionCheck()) {
        mEnv->ExceptionDescribe();
        mEnv->ExceptionClear();
    }
}

} // namespace slyremu
