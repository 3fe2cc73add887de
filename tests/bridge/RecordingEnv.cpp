/*
 * Fills a JNI function table in which covered slots lead to templated forwarders and the remaining
 * function slots abort. A forwarder recovers its RecordingEnv from the JNIEnv pointer, checks for
 * a pending exception, asks whether this call was told to fail, makes the real call and passes the
 * outcome to note. Calls made here on mReal bypass the table, so the recorder's own JNI work stays
 * out of its records.
 */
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

// Integers and booleans become null. The pointer serves as an identity only: a name passed to
// FindClass is kept by address, not by its text.
template <typename T>
const void* asPointer(T value)
{
    if constexpr (std::is_pointer<T>::value)
        return reinterpret_cast<const void*>(value);
    else
        return nullptr;
}

// Only arguments of exactly this type can be matched by failOn. GetMethodID contributes both name
// and signature, so either one can select the call.
template <typename T>
void addText(std::vector<const char*>* texts, T value)
{
    if constexpr (std::is_same<T, const char*>::value)
        texts->push_back(value);
}

// Slot is a parameter beside the function type because functions such as NewLocalRef and
// NewGlobalRef share one signature; each slot thus gets its own call and its own name.
template <typename Fn, Fn JNINativeInterface_::*Slot>
struct Forward;

template <typename R, typename... A, R (JNICALL* JNINativeInterface_::*Slot)(JNIEnv*, A...)>
struct Forward<R(JNICALL*)(JNIEnv*, A...), Slot> {
    // Shared by all RecordingEnv objects, whose constructors store the same literal again. It must
    // be set before call runs, since note builds a std::string from it.
    static inline const char* name = nullptr;

    static R JNICALL call(JNIEnv* env, A... args)
    {
        RecordingEnv* self = RecordingEnv::of(env);
        const void* first = nullptr;
        // ExceptionCheck, for one, takes nothing after the env, so null is recorded as its
        // argument.
        if constexpr (sizeof...(A) > 0)
            first = firstPointer(args...);
        if (JNIEnv* real = self->real()) {
            // Must come before the real call, which may raise an exception itself and would then
            // be reported for its own error.
            self->checkPending(name);
            std::vector<const char*> texts;
            (addText(&texts, args), ...);
            // A call told to fail never reaches its real function; fails leaves the error pending
            // and the caller gets a zero or null result.
            if (self->fails(name, texts)) {
                self->note(name, first, nullptr);
                if constexpr (!std::is_void<R>::value)
                    return R{};
                else
                    return;
            }
            if constexpr (std::is_void<R>::value) {
                (real->functions->*Slot)(real, args...);
                self->note(name, first, nullptr);
            } else {
                R result = (real->functions->*Slot)(real, args...);
                // Recorded after the call because the result is part of the entry; note also
                // counts it if it is a new local reference.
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
    // Treats the table as a flat array of pointers. JNI reserves slots 0 to 3, which stay null
    // from the memset, so the trap starts at 4.
    for (size_t i = 4; i < sizeof mTable / sizeof(void*); ++i)
        slots[i] = trap;
// Has to run after the trap loop, which would otherwise overwrite the forwarders.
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

// The functions whose result is a new local reference, and those that JNI
// allows while an exception is pending.
bool makesLocalRef(const std::string& f)
{
    static const char* const kMakers[] = {
            "FindClass",         "GetObjectClass",          "NewStringUTF", "NewObjectV",
            "CallObjectMethodV", "CallStaticObjectMethodV", "NewLocalRef",  "ExceptionOccurred"};
    for (const char* m : kMakers)
        if (f == m)
            return true;
    return false;
}

bool allowedWhilePending(const std::string& f)
{
    static const char* const kAllowed[] = {
            "ExceptionOccurred", "ExceptionClear", "ExceptionCheck",       "DeleteLocalRef",
            "DeleteGlobalRef",   "PopLocalFrame",  "ReleaseStringUTFChars"};
    for (const char* a : kAllowed)
        if (f == a)
            return true;
    return false;
}

void RecordingEnv::note(const char* function, const void* arg, const void* result)
{
    mCalls.push_back(JniCall{function, arg, result});
    // Without a JVM there are no references to account for, so only the call list grows.
    if (mReal == nullptr)
        return;
    const std::string f = function;
    if (makesLocalRef(f) && result != nullptr) {
        // A count rather than a flag, as the JVM may reuse a handle value after its deletion. If
        // FindClass returns p, its count is 1; DeleteLocalRef(p) makes it 0, and another delete of
        // p is filed as foreign.
        ++mLocalRefs[result];
    } else if (f == "DeleteLocalRef" && arg != nullptr) {
        auto it = mLocalRefs.find(arg);
        if (it == mLocalRefs.end() || it->second == 0)
            mForeignDeletes.push_back(f);
        else
            --it->second;
    }
}

// Deleted references keep their map entry with a count of 0, so the counts are summed instead of
// taking the map's size.
int RecordingEnv::liveLocalRefs() const
{
    int live = 0;
    for (const auto& ref : mLocalRefs)
        live += ref.second;
    return live;
}

void RecordingEnv::checkPending(const char* function)
{
    if (!allowedWhilePending(function) && mReal->ExceptionCheck())
        mPendingCalls.push_back(function);
}

// Rules add up and stay for the object's lifetime. They have an effect only over a real
// environment, since the forwarders do not consult them otherwise.
void RecordingEnv::failOn(const std::string& function, const std::string& text)
{
    mFailing.emplace_back(function, text);
}

// Finds the first rule that fits and raises its error. With the rule ("GetMethodID", "size"), a
// lookup of "size" with "()I" matches on the name and leaves NoSuchMethodError pending, while a
// lookup of "get" goes on to the JVM.
bool RecordingEnv::fails(const char* function, const std::vector<const char*>& texts)
{
    for (const auto& failing : mFailing) {
        if (failing.first != function)
            continue;
        bool matches = failing.second.empty();
        // The null test comes first because comparing a std::string with a null pointer is
        // undefined.
        for (const char* t : texts)
            matches = matches || (t != nullptr && failing.second == t);
        if (!matches)
            continue;
        const std::string f = function;
        const char* error = f == "FindClass" ? "java/lang/NoClassDefFoundError"
                            : f.find("MethodID") != std::string::npos
                                    ? "java/lang/NoSuchMethodError"
                                    : "java/lang/OutOfMemoryError";
        jclass errorClass = mReal->FindClass(error);
        // If the error class itself can't be found, FindClass has left its own exception pending,
        // so the call still fails with one.
        if (errorClass != nullptr) {
            mReal->ThrowNew(errorClass, ("told to fail: " + f + " " + failing.second).c_str());
            mReal->DeleteLocalRef(errorClass);
        }
        return true;
    }
    return false;
}

RecordingEnv* RecordingEnv::of(JNIEnv* env)
{
    // Works because env is the first member of Wrapper, so both have the same address. Passing a
    // JNIEnv that no RecordingEnv made would read unrelated memory.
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
