#ifndef BRIDGETEST_RECORDING_ENV_H
#define BRIDGETEST_RECORDING_ENV_H

// A JNIEnv to hand to the code under test in place of the real one: it
// records every JNI function called through it and, when it wraps a real
// environment, forwards the call. Without one it answers every call with
// 0/null, so a test can show that no JNI call was made at all.
//
// Only the functions the bridge uses are covered; any other one aborts with
// a message, so a new one shows up at once.

#include <jni.h>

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

    // Implementation detail of the forwarders.
    static RecordingEnv* of(JNIEnv* env);
    JNIEnv* real() const { return mReal; }
    void note(const char* function, const void* arg, const void* result)
    {
        mCalls.push_back(JniCall{function, arg, result});
    }

private:
    struct Wrapper {
        JNIEnv env;
        RecordingEnv* self;
    };
    Wrapper mWrapper;
    JNINativeInterface_ mTable;
    JNIEnv* mReal;
    std::vector<JniCall> mCalls;
};

} // namespace bridgetest

#endif // BRIDGETEST_RECORDING_ENV_H
