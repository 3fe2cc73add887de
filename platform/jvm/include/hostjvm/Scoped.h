#ifndef HOSTJVM_SCOPED_H
#define HOSTJVM_SCOPED_H

// RAII for JNI references and strings on the host side (tests, tools), as
// the bridge has its own: a local reference deleted at the end of its scope,
// UTF characters released, a global reference owned by an object.

#include <jni.h>

#include <string>
#include <utility>

namespace hostjvm {

template <typename T = jobject>
class ScopedLocal {
public:
    ScopedLocal(JNIEnv* env, T ref)
        : mEnv(env)
        , mRef(ref)
    {
    }
    ScopedLocal(ScopedLocal&& other) noexcept
        : mEnv(other.mEnv)
        , mRef(other.release())
    {
    }
    ScopedLocal& operator=(ScopedLocal&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
            mEnv = other.mEnv;
        }
        return *this;
    }
    ~ScopedLocal() { reset(); }
    ScopedLocal(const ScopedLocal&) = delete;
    ScopedLocal& operator=(const ScopedLocal&) = delete;

    T get() const { return mRef; }
    explicit operator bool() const { return mRef != nullptr; }
    void reset(T ref = nullptr)
    {
        if (mRef != nullptr && mRef != ref)
            mEnv->DeleteLocalRef(mRef);
        mRef = ref;
    }
    T release()
    {
        T ref = mRef;
        mRef = nullptr;
        return ref;
    }

private:
    JNIEnv* mEnv;
    T mRef;
};

class ScopedUtfChars {
public:
    ScopedUtfChars(JNIEnv* env, jstring s)
        : mEnv(env)
        , mString(s)
        , mChars(s != nullptr ? env->GetStringUTFChars(s, nullptr) : nullptr)
    {
    }
    ~ScopedUtfChars()
    {
        if (mChars != nullptr)
            mEnv->ReleaseStringUTFChars(mString, mChars);
    }
    ScopedUtfChars(const ScopedUtfChars&) = delete;
    ScopedUtfChars& operator=(const ScopedUtfChars&) = delete;

    // Null for a null string or when the JVM is out of memory (an
    // OutOfMemoryError is then pending).
    const char* c_str() const { return mChars; }

private:
    JNIEnv* mEnv;
    jstring mString;
    const char* mChars;
};

// A global reference kept across calls, deleted when replaced or when its
// owner goes; the environment is the one of the thread that drops it.
template <typename T = jobject>
class GlobalRef {
public:
    GlobalRef() = default;
    ~GlobalRef() { reset(nullptr, nullptr); }
    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;

    // Keeps a new global reference to ref (null keeps nothing).
    void reset(JNIEnv* env, T ref)
    {
        if (mRef != nullptr) {
            JNIEnv* current = env != nullptr ? env : currentEnv();
            if (current != nullptr)
                current->DeleteGlobalRef(mRef);
        }
        mRef = ref != nullptr && env != nullptr ? static_cast<T>(env->NewGlobalRef(ref)) : nullptr;
        if (mRef != nullptr)
            env->GetJavaVM(&mVm);
    }
    T get() const { return mRef; }
    explicit operator bool() const { return mRef != nullptr; }

private:
    JNIEnv* currentEnv() const
    {
        void* env = nullptr;
        return mVm != nullptr && mVm->GetEnv(&env, JNI_VERSION_1_8) == JNI_OK
                       ? static_cast<JNIEnv*>(env)
                       : nullptr;
    }

    JavaVM* mVm = nullptr;
    T mRef = nullptr;
};

} // namespace hostjvm

#endif // HOSTJVM_SCOPED_H
