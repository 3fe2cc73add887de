/*
 * Runs one Java VM inside the process and talks to the framework's Java classes through JNI. start
 * turns a phone description and the caller's Config into VM options, creates the VM, binds the
 * native method and only then records VM, config and phone under sLock. vm, installArchives and
 * later start calls read that record, so start has to succeed before they are of use. The
 * functions that call into Java look up class and method afresh on each call, and clear a failed
 * call's exception with takeException, so their callers go on with none pending.
 */
#include <hostjvm/Jvm.h>
#include <hostjvm/Scoped.h>

#include <hostdevice/Device.h>

#include <jvmti.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

namespace hostjvm {
namespace {

// What one .phone file says; every field stays empty when the Config names no phone.
struct Phone {
    std::string name;
    std::vector<std::string> classPath; // seen by FindClass
    std::vector<std::string> loader;    // seen through the phone's class loader
    std::vector<std::pair<std::string, std::string>> archives; // device path, host jar
};

// Guards the three variables below. start sets them together as its last step, so a non-null sVm
// means that sConfig and sPhone describe the running VM.
std::mutex sLock;
JavaVM* sVm = nullptr;
Config sConfig;
Phone sPhone;

// Empty parts are dropped because the JVM takes an empty class path entry for the current
// directory: "a.jar", "", "b.jar" give "a.jar:b.jar", not "a.jar::b.jar".
std::string join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty())
            continue;
        if (!out.empty())
            out += ':';
        out += p;
    }
    return out;
}

// Fills phone from key=value lines. Repeated keys add up in file order, while unknown keys and
// lines without '=' are skipped. Only a file that cannot be opened is an error.
bool readPhone(const std::string& name, Phone* phone, std::string* error)
{
    // No phone: the framework's platform classes only (the emulator brings
    // its own device classes).
    if (name.empty())
        return true;
    std::string file = std::string(SLYR_PHONES_DIR) + "/" + name + ".phone";
    std::ifstream in(file);
    if (!in) {
        *error = "no phone \"" + name + "\" (" + file + ")";
        return false;
    }
    phone->name = name;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=' only, so the value may hold another.
        // "archive=/system/x.jar=/host/x.jar" gives the value "/system/x.jar=/host/x.jar", which
        // the archive branch splits again into device path and host jar. Nothing is trimmed, so a
        // space next to '=' becomes part of the key or value.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "classpath") {
            phone->classPath.push_back(value);
        } else if (key == "loader") {
            phone->loader.push_back(value);
        } else if (key == "archive") {
            size_t at = value.find('=');
            if (at == std::string::npos)
                continue;
            phone->archives.emplace_back(value.substr(0, at), value.substr(at + 1));
        }
    }
    return true;
}

// slyr.host.Device.hostPath(String): the device root belongs to this process.
jstring JNICALL hostPathNative(JNIEnv* env, jclass, jstring devicePath)
{
    // Null gets the same answer as a path that is not mapped: an empty string.
    if (devicePath == nullptr)
        return env->NewStringUTF("");
    std::string host;
    {
        ScopedUtfChars chars(env, devicePath);
        if (chars.c_str() == nullptr)
            return nullptr; // OutOfMemoryError pending
        host = hostdevice::hostPath(chars.c_str());
    }
    return env->NewStringUTF(host.c_str());
}

// Binds the function by hand, since one in an unnamed namespace has no exported symbol for the JVM
// to find. Name and signature must match a native method declared in the Java class, or
// RegisterNatives fails.
bool registerNatives(JNIEnv* env, std::string* error)
{
    ScopedLocal<jclass> device(env, env->FindClass("slyr/host/Device"));
    if (!device) {
        *error = "framework class slyr.host.Device: " + takeException(env);
        return false;
    }
    JNINativeMethod methods[] = {
            {const_cast<char*>("hostPath"),
             const_cast<char*>("(Ljava/lang/String;)Ljava/lang/String;"),
             reinterpret_cast<void*>(hostPathNative)},
    };
    jint status = env->RegisterNatives(device.get(), methods, 1);
    if (status != JNI_OK) {
        *error = "slyr.host.Device natives: " + takeException(env);
        return false;
    }
    return true;
}

// Decides whether a running VM can serve another start call. A Config field that shapes the VM has
// to be compared here too, or a caller could be handed a VM with other settings. The order of the
// class path counts.
bool sameConfig(const Config& a, const Config& b)
{
    return a.phone == b.phone && a.classPath == b.classPath && a.libraryPath == b.libraryPath &&
           a.checkJni == b.checkJni;
}

ScopedLocal<jclass> callsClass(JNIEnv* env)
{
    ScopedLocal<jclass> calls(env, env->FindClass("slyr/host/Calls"));
    if (!calls)
        takeException(env);
    return calls;
}

// A static method of the call record; null with nothing pending when it
// cannot be had.
jmethodID callsMethod(JNIEnv* env, jclass calls, const char* name, const char* signature)
{
    jmethodID m = env->GetStaticMethodID(calls, name, signature);
    if (m == nullptr)
        takeException(env);
    return m;
}

} // namespace

// The first successful call creates the VM; later ones with an equal config reuse it. The lock is
// held throughout, so two threads cannot both try to create one. A null result comes with a
// message in error, which must not be null.
JNIEnv* start(const Config& config, std::string* error)
{
    std::lock_guard<std::mutex> _l(sLock);
    if (sVm != nullptr) {
        if (!sameConfig(config, sConfig)) {
            *error = "this process's JVM runs phone \"" + sConfig.phone + "\"; a test on phone \"" +
                     config.phone + "\" needs a process of its own (run it alone, as CTest does)";
            return nullptr;
        }
        // A JNIEnv is valid on its own thread only, so it is asked for here and not kept beside
        // sVm.
        void* env = nullptr;
        if (sVm->GetEnv(&env, JNI_VERSION_1_8) != JNI_OK) {
            *error = "the calling thread is not attached to the JVM";
            return nullptr;
        }
        return static_cast<JNIEnv*>(env);
    }

    Phone phone;
    if (!readPhone(config.phone, &phone, error))
        return nullptr;

    // When a class is in several entries the first one wins: the framework's before the phone's,
    // and the phone's before the caller's.
    std::vector<std::string> classPath{SLYR_FRAMEWORK_JAR};
    classPath.insert(classPath.end(), phone.classPath.begin(), phone.classPath.end());
    classPath.insert(classPath.end(), config.classPath.begin(), config.classPath.end());
    std::vector<std::string> texts = {
            "-Djava.class.path=" + join(classPath),
            "-Djava.library.path=" + config.libraryPath,
            "-Dslyr.phone.name=" + phone.name,
            "-Dslyr.phone.loader=" + join(phone.loader),
            // The test process keeps its own signal handling.
            "-Xrs",
            // Fewer JVM threads; explicit collections are full ones.
            "-XX:+UseSerialGC",
            "-Xmx256m",
    };
    if (config.checkJni)
        texts.push_back("-Xcheck:jni");
    // Each option points into the characters of a string in texts. Add further options above this
    // line: growing texts afterwards could move the strings and leave the pointers dangling.
    std::vector<JavaVMOption> options;
    for (std::string& t : texts)
        options.push_back(JavaVMOption{&t[0], nullptr});

    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the JVM does not know makes creation fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&vm, &env, &args) != JNI_OK) {
        *error = "JNI_CreateJavaVM failed";
        return nullptr;
    }
    JNIEnv* jni = static_cast<JNIEnv*>(env);
    if (!registerNatives(jni, error))
        return nullptr;
    sVm = vm;
    sConfig = config;
    sPhone = phone;
    return jni;
}

JavaVM* vm()
{
    std::lock_guard<std::mutex> _l(sLock);
    return sVm;
}

// Gives the caller a local reference to own, or null with nothing pending when the class, the
// method or the call fails. release keeps the reference from being deleted with the ScopedLocal.
jobject phoneLoader(JNIEnv* env)
{
    ScopedLocal<jclass> framework(env, env->FindClass("slyr/host/Framework"));
    if (!framework) {
        takeException(env);
        return nullptr;
    }
    jmethodID get =
            env->GetStaticMethodID(framework.get(), "phoneLoader", "()Ljava/lang/ClassLoader;");
    if (get == nullptr) {
        takeException(env);
        return nullptr;
    }
    ScopedLocal<jobject> loader(env, env->CallStaticObjectMethod(framework.get(), get));
    if (env->ExceptionCheck()) {
        takeException(env);
        return nullptr;
    }
    return loader.release();
}

// Holds the whole file in memory. Binary mode keeps the bytes of a jar unchanged.
bool installFile(const std::string& devicePath, const std::string& hostFile)
{
    std::ifstream in(hostFile, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return hostdevice::writeFile(devicePath, bytes.str());
}

// Writes into the device root current at the time of the call, so a test that sets a new root has
// to call this after doing so. It stops at the first failure and leaves the archives before it
// installed. With no archives it succeeds.
bool installArchives(std::string* error)
{
    std::lock_guard<std::mutex> _l(sLock);
    for (const auto& archive : sPhone.archives) {
        if (!installFile(archive.first, archive.second)) {
            *error = "cannot install " + archive.second + " as " + archive.first;
            return false;
        }
    }
    return true;
}

// Returns an empty list when the record cannot be fetched, and the entries read so far when an
// element fails part way. An empty list therefore does not prove that no calls were made.
std::vector<std::string> takeCalls(JNIEnv* env)
{
    std::vector<std::string> out;
    ScopedLocal<jclass> calls = callsClass(env);
    if (!calls)
        return out;
    jmethodID take = callsMethod(env, calls.get(), "take", "()[Ljava/lang/String;");
    if (take == nullptr)
        return out;
    ScopedLocal<jobjectArray> array(
            env, static_cast<jobjectArray>(env->CallStaticObjectMethod(calls.get(), take)));
    if (env->ExceptionCheck() || !array) {
        takeException(env);
        return out;
    }
    const jsize n = env->GetArrayLength(array.get());
    for (jsize i = 0; i < n; ++i) {
        // Scoped to one turn of the loop, so a long record does not pile up local references.
        ScopedLocal<jstring> s(env,
                               static_cast<jstring>(env->GetObjectArrayElement(array.get(), i)));
        if (env->ExceptionCheck())
            break;
        ScopedUtfChars chars(env, s.get());
        if (chars.c_str() != nullptr)
            out.push_back(chars.c_str());
        else if (env->ExceptionCheck())
            break;
    }
    // Clears what a break above left pending; otherwise it has nothing to do.
    takeException(env);
    return out;
}

// Gives no sign of failure: if the class, method or string cannot be had, nothing is armed and the
// exception is dropped.
void throwOn(JNIEnv* env, const std::string& method)
{
    ScopedLocal<jclass> calls = callsClass(env);
    if (!calls)
        return;
    jmethodID m = callsMethod(env, calls.get(), "throwOn", "(Ljava/lang/String;)V");
    if (m == nullptr)
        return;
    ScopedLocal<jstring> name(env, env->NewStringUTF(method.c_str()));
    if (!name) {
        takeException(env);
        return;
    }
    env->CallStaticVoidMethod(calls.get(), m, name.get());
    takeException(env);
}

void resetCalls(JNIEnv* env)
{
    ScopedLocal<jclass> calls = callsClass(env);
    if (!calls)
        return;
    jmethodID m = callsMethod(env, calls.get(), "reset", "()V");
    if (m == nullptr)
        return;
    env->CallStaticVoidMethod(calls.get(), m);
    takeException(env);
}

// Returns "" when nothing is pending. Otherwise it clears the exception and returns its toString
// text, or plain "exception" when that cannot be had.
std::string takeException(JNIEnv* env)
{
    ScopedLocal<jthrowable> e(env, env->ExceptionOccurred());
    if (!e)
        return "";
    // Has to come before the lookups: FindClass and most other JNI functions must not be called
    // with an exception pending. The reference in e keeps the object usable.
    env->ExceptionClear();
    std::string text = "exception";
    ScopedLocal<jclass> throwable(env, env->FindClass("java/lang/Throwable"));
    jmethodID toString =
            throwable ? env->GetMethodID(throwable.get(), "toString", "()Ljava/lang/String;")
                      : nullptr;
    if (toString == nullptr) {
        // A failed lookup leaves an exception of its own. It is cleared directly, as calling
        // takeException from here could recurse without end.
        env->ExceptionClear();
        return text;
    }
    ScopedLocal<jstring> s(env, static_cast<jstring>(env->CallObjectMethod(e.get(), toString)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return text;
    }
    ScopedUtfChars chars(env, s.get());
    if (chars.c_str() != nullptr)
        text = chars.c_str();
    else
        env->ExceptionClear();
    return text;
}

// Gives the name as Class.getName does, with dots: "java.lang.String", or "[I" for an int array.
// The result is "" for null or on failure.
std::string className(JNIEnv* env, jclass cls)
{
    if (cls == nullptr)
        return "";
    ScopedLocal<jclass> classClass(env, env->FindClass("java/lang/Class"));
    jmethodID getName =
            classClass ? env->GetMethodID(classClass.get(), "getName", "()Ljava/lang/String;")
                       : nullptr;
    if (getName == nullptr) {
        takeException(env);
        return "";
    }
    ScopedLocal<jstring> s(env, static_cast<jstring>(env->CallObjectMethod(cls, getName)));
    if (env->ExceptionCheck()) {
        takeException(env);
        return "";
    }
    std::string name;
    ScopedUtfChars chars(env, s.get());
    if (chars.c_str() != nullptr)
        name = chars.c_str();
    takeException(env);
    return name;
}

// Counts the JNI global references to instances of exactly these classes; subclasses do not count.
// With two references to A objects and one to a B, {A, B} gives 3, and {A, A} gives 4 because each
// entry is walked anew. Any failure, a null class included, gives -1 and never a partial sum.
long globalRefCount(const std::vector<jclass>& classes)
{
    JavaVM* jvm = vm();
    jvmtiEnv* jvmti = nullptr;
    if (jvm == nullptr ||
        jvm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK)
        return -1;
    // FollowReferences requires this capability, even though no object is tagged here.
    jvmtiCapabilities caps{};
    caps.can_tag_objects = 1;
    long count = -1;
    if (jvmti->AddCapabilities(&caps) == JVMTI_ERROR_NONE) {
        jvmtiHeapCallbacks callbacks{};
        // Roots only: returning 0 visits no object behind them.
        callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind,
                                               const jvmtiHeapReferenceInfo*, jlong, jlong, jlong,
                                               jlong*, jlong*, jint, void* user) -> jint {
            if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL)
                ++*static_cast<long*>(user);
            return 0;
        };
        count = 0;
        for (jclass cls : classes) {
            long roots = 0;
            if (cls == nullptr ||
                jvmti->FollowReferences(0, cls, nullptr, &callbacks, &roots) != JVMTI_ERROR_NONE) {
                count = -1;
                break;
            }
            count += roots;
        }
    }
    // GetEnv made a new JVMTI environment for this call, so it is disposed of on success and
    // failure alike.
    jvmti->DisposeEnvironment();
    return count;
}

// Local references made during the object's life go when it ends. If the push fails, its exception
// is cleared and the code runs on in the caller's frame.
LocalFrame::LocalFrame(JNIEnv* env, int capacity)
    : mEnv(env)
    , mPushed(env != nullptr && env->PushLocalFrame(capacity) == JNI_OK)
{
    if (env != nullptr && !mPushed)
        takeException(env);
}

LocalFrame::~LocalFrame()
{
    // Popping without a successful push would remove a frame that belongs to someone else. The
    // null argument means that no reference is carried over to the outer frame.
    if (mPushed)
        mEnv->PopLocalFrame(nullptr);
}

} // namespace hostjvm
