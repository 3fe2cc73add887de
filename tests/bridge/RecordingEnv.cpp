#include "RecordingEnv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace bridgetest {
namespace {

// The JNI functions the bridge calls (the C++ wrappers reach the variadic
// calls through their V forms).
#define BRIDGETEST_JNI_FUNCTIONS(X) \
    X(FindClass)                    \
    X(GetObjectClass)               \
    X(GetMethodID)                  \
    X(GetStaticMethodID)            \
    X(NewStringUTF)                 \
    X(NewObjectV)                   \
    X(CallObjectMethodV)            \
    X(CallVoidMethodV)              \
    X(CallIntMethodV)               \
    X(CallBooleanMethodV)           \
    X(CallStaticObjectMethodV)      \
    X(CallStaticBooleanMethodV)     \
    X(CallStaticVoidMethodV)        \
    X(DeleteLocalRef)               \
    X(NewLocalRef)                  \
    X(ExceptionOccurred)            \
    X(ExceptionClear)               \
    X(ExceptionCheck)               \
    X(NewGlobalRef)                 \
    X(DeleteGlobalRef)              \
    X(IsSameObject)                 \
    X(GetStringUTFChars)            \
    X(ReleaseStringUTFChars)        \
    X(GetStringUTFLength)           \
    X(PushLocalFrame)               \
    X(PopLocalFrame)                \
    X(EnsureLocalCapacity)

template <typename T>
const void* asPointer(T value)
{
    if constexpr (std::is_pointer<T>::value)
        return reinterpret_cast<const void*>(value);
    else
        return nullptr;
}

template <typename Fn, Fn JNINativeInterface_::*Slot>
struct Forward;

template <typename R, typename... A, R (JNICALL* JNINativeInterface_::*Slot)(JNIEnv*, A...)>
struct Forward<R(JNICALL*)(JNIEnv*, A...), Slot> {
    static inline const char* name = nullptr;

    static R JNICALL call(JNIEnv* env, A... args)
    {
        RecordingEnv* self = RecordingEnv::of(env);
        const void* first = nullptr;
        if constexpr (sizeof...(A) > 0)
            first = firstPointer(args...);
        if (JNIEnv* real = self->real()) {
            if constexpr (std::is_void<R>::value) {
                (real->functions->*Slot)(real, args...);
                self->note(name, first, nullptr);
            } else {
                R result = (real->functions->*Slot)(real, args...);
                self->note(name, first, asPointer(result));
                return result;
            }
        } else {
            self->note(name, first, nullptr);
            if constexpr (!std::is_void<R>::value)
                return R{};
        }
    }

    template <typename First, typename... Rest>
    static const void* firstPointer(First first, Rest...)
    {
        return asPointer(first);
    }
};

[[noreturn]] void uncovered()
{
    std::fputs("RecordingEnv: the code under test called a JNI function it does not cover\n",
               stderr);
    std::abort();
}

} // namespace

RecordingEnv::RecordingEnv(JNIEnv* real)
    : mReal(real)
{
    // Every function slot aborts unless it is covered below.
    void* trap = reinterpret_cast<void*>(&uncovered);
    std::memset(&mTable, 0, sizeof mTable);
    void** slots = reinterpret_cast<void**>(&mTable);
    for (size_t i = 4; i < sizeof mTable / sizeof(void*); ++i)
        slots[i] = trap;
#define BRIDGETEST_COVER(fn)                                                            \
    {                                                                                   \
        using F = Forward<decltype(JNINativeInterface_::fn), &JNINativeInterface_::fn>; \
        F::name = #fn;                                                                  \
        mTable.fn = &F::call;                                                           \
    }
    BRIDGETEST_JNI_FUNCTIONS(BRIDGETEST_COVER)
#undef BRIDGETEST_COVER
    mWrapper.env.functions = &mTable;
    mWrapper.self = this;
}

RecordingEnv* RecordingEnv::of(JNIEnv* env)
{
    return reinterpret_cast<Wrapper*>(env)->self;
}

std::vector<JniCall> RecordingEnv::calls(const std::string& function) const
{
    std::vector<JniCall> out;
    for (const JniCall& c : mCalls)
        if (c.function == function)
            out.push_back(c);
    return out;
}

} // namespace bridgetest
