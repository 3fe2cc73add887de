#ifndef LYROPEN3D_JNI_SUPPORT_H
#define LYROPEN3D_JNI_SUPPORT_H

#include <android/log.h>
#include <jni.h>
#include <stdint.h>

#define LYR_LOG(...) __android_log_print(ANDROID_LOG_ERROR, "com_Norwil_Open3d", __VA_ARGS__)

// The library's own helpers: not part of what it exports.
#pragma GCC visibility push(hidden)

namespace lyr {

// The one exception rule of the bridge: after a call that may throw, a
// pending exception is cleared on the spot and the caller gives up.
inline bool threw(JNIEnv* env)
{
    jthrowable e = env->ExceptionOccurred();
    if (e == NULL)
        return false;
    env->ExceptionClear();
    env->DeleteLocalRef(e);
    return true;
}

// A reference for "%08x": its low 32 bits, so the value is well defined on
// 32- and 64-bit builds alike; 00000000 for null.
inline unsigned refBits(const void* ref)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(ref) & 0xFFFFFFFFu);
}

// Replaces a kept reference with a global reference to value (null clears).
// The new reference is made before the old one goes, so value may be the
// kept reference itself.
template <typename T>
void keep(JNIEnv* env, T& slot, jobject value)
{
    T old = slot;
    slot = value != NULL ? static_cast<T>(env->NewGlobalRef(value)) : NULL;
    if (old != NULL)
        env->DeleteGlobalRef(old);
}

// Local reference released when it goes out of scope; a routine hands the
// reference on with release().
class ScopedLocalRef {
public:
    ScopedLocalRef(JNIEnv* env, jobject ref)
        : mEnv(env)
        , mRef(ref)
    {
    }
    ~ScopedLocalRef() { reset(NULL); }
    jobject get() const { return mRef; }
    void reset(jobject ref)
    {
        if (mRef != NULL && mRef != ref)
            mEnv->DeleteLocalRef(mRef);
        mRef = ref;
    }
    jobject release()
    {
        jobject ref = mRef;
        mRef = NULL;
        return ref;
    }

private:
    ScopedLocalRef(const ScopedLocalRef&);
    ScopedLocalRef& operator=(const ScopedLocalRef&);
    JNIEnv* mEnv;
    jobject mRef;
};

// A Java string for a JNI call. Null when it could not be made; the
// OutOfMemoryError is then cleared like any other exception, so the caller
// gives up without a JNI call made with an exception pending.
inline jstring newString(JNIEnv* env, const char* text)
{
    jstring s = env->NewStringUTF(text);
    if (s == NULL)
        threw(env);
    return s;
}

// The modified-UTF-8 characters of a string, released when out of scope.
class ScopedUtfChars {
public:
    ScopedUtfChars(JNIEnv* env, jstring s)
        : mEnv(env)
        , mString(s)
        , mChars(s != NULL ? env->GetStringUTFChars(s, NULL) : NULL)
    {
    }
    ~ScopedUtfChars()
    {
        if (mChars != NULL)
            mEnv->ReleaseStringUTFChars(mString, mChars);
    }
    const char* c_str() const { return mChars; }

private:
    ScopedUtfChars(const ScopedUtfChars&);
    ScopedUtfChars& operator=(const ScopedUtfChars&);
    JNIEnv* mEnv;
    jstring mString;
    const char* mChars;
};

} // namespace lyr

#pragma GCC visibility pop

#endif // LYROPEN3D_JNI_SUPPORT_H
