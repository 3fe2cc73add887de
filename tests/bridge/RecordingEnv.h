#ifndef BRIDGETEST_RECORDING_ENV_H
#define BRIDGETEST_RECORDING_ENV_H

// A JNIEnv to hand to the code under test in place of the real one: it
// records every JNI function called through it and, when it wraps a real
// environment, forwards the call. Without one it answers every call with
// 0/null, so a test can show that no JNI call was made at all.
//
// Only the functions the bridge uses are covered; any other one aborts with
// a message, so a new one shows up at once.
//
// Over a real environment it also keeps account of what the code under test
// must get right: the local references it is given and deletes, the calls
// it makes while a Java exception is pending, and lookups told to fail as
// they fail in a JVM (null, with the error pending).

#include <jni.h>

#include <map>
#include <string>
#include <vector>

namespace bridgetest {

struct JniCall {
    std::string function; // "FindClass", "NewObjectV", ...
    const void* arg;      // the first argument after the env, when a pointer
    const void* result;   // the result, when a pointer
};

class RecordingEnv {
public:
    // real null: record only.
    explicit RecordingEnv(JNIEnv* real);
    RecordingEnv(const RecordingEnv&) = delete;
    RecordingEnv& operator=(const RecordingEnv&) = delete;

    JNIEnv* env() { return &mWrapper.env; }
    const std::vector<JniCall>& calls() const { return mCalls; }
    std::vector<JniCall> calls(const std::string& function) const;

    // Local references that calls through this environment returned
    // (throwables from ExceptionOccurred included) and that were not
    // deleted through it since; deletions of references it never returned.
    int liveLocalRefs() const;
    const std::vector<std::string>& foreignDeletes() const { return mForeignDeletes; }

    // Calls other than the few JNI allows while an exception is pending
    // (ExceptionOccurred/Check/Clear, Delete*Ref, Release*), made while one was.
    const std::vector<std::string>& callsWithExceptionPending() const { return mPendingCalls; }

    // From now on a call of function fails as the JVM fails it: no result
    // and error pending (FindClass: NoClassDefFoundError; Get*MethodID:
    // NoSuchMethodError; anything else: OutOfMemoryError). With text, only
    // calls that pass exactly that string fail (a class or method name).
    void failOn(const std::string& function, const std::string& text = "");

    // Implementation detail of the forwarders.
    static RecordingEnv* of(JNIEnv* env);
    JNIEnv* real() const { return mReal; }
    void note(const char* function, const void* arg, const void* result);
    void checkPending(const char* function);
    bool fails(const char* function, const std::vector<const char*>& texts);

private:
    struct Wrapper {
        JNIEnv env;
        RecordingEnv* self;
    };
    Wrapper mWrapper;
    JNINativeInterface_ mTable;
    JNIEnv* mReal;
    std::vector<JniCall> mCalls;
    std::map<const void*, int> mLocalRefs;
    std::vector<std::string> mForeignDeletes;
    std::vector<std::string> mPendingCalls;
    std::vector<std::pair<std::string, std::string>> mFailing;
};

} // namespace bridgetest

#endif // BRIDGETEST_RECORDING_ENV_H
