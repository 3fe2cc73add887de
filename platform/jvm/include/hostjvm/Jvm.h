#ifndef HOSTJVM_JVM_H
#define HOSTJVM_JVM_H

// The application's JVM inside a test executable: a real JVM started with
// JNI_CreateJavaVM and -Xcheck:jni (a benchmark may turn it off), for one
// phone of platform/framework.
//
// A process can start only one JVM, and a phone's classes cannot be taken
// off the class path again, so a process runs on one phone. CTest runs each
// test case in its own process; a test names its phone and gets the JVM for
// it, and a second phone in the same process is reported as a failure.

#include <jni.h>

#include <string>
#include <vector>

namespace hostjvm {

struct Config {
    std::string phone;                  // a phone of platform/framework ("none", "lg", ...)
    std::vector<std::string> classPath; // the application's jars, after the framework's
    std::string libraryPath;            // java.library.path, for System.loadLibrary
    bool checkJni = true;               // -Xcheck:jni; off only to measure speed
};

// The calling thread's environment in the process's JVM, started for config
// on the first call; null (and why in error) when it cannot be had.
JNIEnv* start(const Config& config, std::string* error);
JavaVM* vm();

// The phone's class loader (a new local reference; null on failure).
jobject phoneLoader(JNIEnv* env);
// Copies the phone's archive files into the current device root.
bool installArchives(std::string* error);
// Copies a host file to a device path of the current device root.
bool installFile(const std::string& devicePath, const std::string& hostFile);

// The framework's call record (slyr.host.Calls).
std::vector<std::string> takeCalls(JNIEnv* env);
void throwOn(JNIEnv* env, const std::string& method);
void resetCalls(JNIEnv* env);

// The pending exception as "class: message", cleared; "" when none.
std::string takeException(JNIEnv* env);
// Class.getName() of a class reference ("" for null).
std::string className(JNIEnv* env, jclass cls);

// The JNI global references the JVM holds right now to instances of exactly
// these classes, as its tool interface reports them among the heap roots;
// -1 when it cannot tell. The JVM keeps global references of its own too
// (the compiler's to class loaders, while methods wait to be compiled), so
// a count that must stay flat names the classes it is about.
long globalRefCount(const std::vector<jclass>& classes);

// Local references made in a scope are freed at its end; tests run on the
// thread that started the JVM, which never returns to Java.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env, int capacity = 64);
    ~LocalFrame();
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* mEnv;
    bool mPushed;
};

} // namespace hostjvm

#endif // HOSTJVM_JVM_H
