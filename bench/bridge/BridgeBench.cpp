// The bridge on the own platform, in a real JVM: Get3DBrand, one Open3D
// switch next to its floor (floorOpen3D below) and next to the same switch
// made from Java by reflection, and the decoders. All three switches are
// called from Java and write Open3D's four log lines through the same log.
// The figure of record is the calling thread's instructions
// (--instructions: counted under callgrind in a second run of this
// program); the wall time of the native run, its repetitions in random
// order, stands beside it. The JVM's compiler decides when a path gets
// compiled, which moves the counts, so no test checks them.

#include <lyrOpen3d.h>

#include <android/log.h>
#include <hostjvm/Jvm.h>
#include <hostlog/LogCapture.h>
#include <slyrbench/Instructions.h>
#include <slyrbench/Table.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

JNIEnv* sEnv = nullptr;
jclass sDriver = nullptr;
jobject sLoader = nullptr;
jobject sSurface = nullptr;
jmethodID sDetect = nullptr, sOpen3D = nullptr, sReflect = nullptr, sFloor = nullptr;

// What Open3D must do for one switch on the own platform, and nothing more,
// with JNI's and the log's calls only: the dispatcher's line and its note
// of the JNIEnv, Open3DLyr's entry line, the surface's class, the method's
// name and signature decoded from scrambled strings of the same lengths
// right before the lookup (each into a buffer of its own, as the scrambler
// decodes: one pass over the letters), the lookup, the exception check, the
// values' line, the call, the exception check, the last line. Nothing is
// cached.
namespace floor {

const char kTag[] = "com_Norwil_Open3d";
const char kKey[] = "k3y9x2m7q1z";
std::string sScrambledName, sScrambledSignature;
char sName[200], sSignature[200];
JNIEnv* sCallerEnv = nullptr;

// Two letters a byte, last byte first, as the scrambler's format is.
std::string scramble(const std::string& plain)
{
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        const unsigned b = static_cast<unsigned char>(plain[plain.size() - 1 - i]) ^
                           static_cast<unsigned char>(kKey[i % 11]);
        out += static_cast<char>('z' - b % 26);
        out += static_cast<char>('z' - b / 26);
    }
    return out;
}

const char* unscramble(const char* scrambled, char* out)
{
    const size_t n = std::strlen(scrambled) / 2;
    int k = n == 0 ? 0 : static_cast<int>((n - 1) % 11);
    for (size_t j = 0; j < n; ++j) {
        const char* pair = scrambled + 2 * (n - 1 - j);
        const int r = 'z' - pair[0];
        const int q = 'z' - pair[1];
        out[j] = static_cast<char>((26 * q + r) ^ kKey[k]);
        k = k == 0 ? 10 : k - 1;
    }
    out[n] = '\0';
    return out;
}

jint JNICALL open3D(JNIEnv* env, jclass, jint on, jobject surface)
{
    __android_log_print(ANDROID_LOG_ERROR, kTag, "Open3D(), m_Brand3D=%d", m_Brand3D);
    sCallerEnv = env;
    const unsigned bits = static_cast<unsigned>(reinterpret_cast<uintptr_t>(surface) & 0xFFFFFFFFu);
    __android_log_print(ANDROID_LOG_ERROR, kTag, "Open3D Lyr(%d,%08x,%08x,%d)", on, bits, 0u, 0);
    if (surface == nullptr)
        return 0;
    jclass cls = env->GetObjectClass(surface);
    jmethodID m = env->GetMethodID(cls, unscramble(sScrambledName.c_str(), sName),
                                   unscramble(sScrambledSignature.c_str(), sSignature));
    if (env->ExceptionOccurred() != nullptr) {
        env->ExceptionClear();
        return 0;
    }
    if (m == nullptr)
        return 0;
    __android_log_print(ANDROID_LOG_ERROR, kTag, on ? "1,3,0" : "0,0,0");
    env->CallVoidMethod(surface, m, on ? 1 : 0, on ? 3 : 0, 0);
    if (env->ExceptionOccurred() != nullptr) {
        env->ExceptionClear();
        return 0;
    }
    __android_log_print(ANDROID_LOG_ERROR, kTag, "Open3D Lyr() returns true");
    return 1;
}

} // namespace floor

// The lines Open3D writes for the own platform, with the same tag, priority
// and arguments.
void JNICALL logAsOpen3D(JNIEnv*, jclass, jint on, jobject surface)
{
    const char* const tag = "com_Norwil_Open3d";
    const unsigned bits = static_cast<unsigned>(reinterpret_cast<uintptr_t>(surface) & 0xFFFFFFFFu);
    __android_log_print(ANDROID_LOG_ERROR, tag, "Open3D(), m_Brand3D=%d", m_Brand3D);
    __android_log_print(ANDROID_LOG_ERROR, tag, "Open3D Lyr(%d,%08x,%08x,%d)", on, bits, 0u, 0);
    __android_log_print(ANDROID_LOG_ERROR, tag, on ? "1,3,0" : "0,0,0");
    __android_log_print(ANDROID_LOG_ERROR, tag, "Open3D Lyr() returns true");
}

// "interpreted mode" in java.vm.info: a JVM without a compiler (Zero, -Xint).
bool interpretsOnly()
{
    jclass system = sEnv->FindClass("java/lang/System");
    jmethodID get = system ? sEnv->GetStaticMethodID(system, "getProperty",
                                                     "(Ljava/lang/String;)Ljava/lang/String;")
                           : nullptr;
    jstring key = sEnv->NewStringUTF("java.vm.info");
    jstring info =
            get ? static_cast<jstring>(sEnv->CallStaticObjectMethod(system, get, key)) : nullptr;
    bool interpreted = false;
    if (info != nullptr) {
        const char* chars = sEnv->GetStringUTFChars(info, nullptr);
        interpreted = chars != nullptr && std::strstr(chars, "interpreted mode") != nullptr;
        if (chars != nullptr)
            sEnv->ReleaseStringUTFChars(info, chars);
        sEnv->DeleteLocalRef(info);
    }
    sEnv->ExceptionClear();
    sEnv->DeleteLocalRef(key);
    if (system != nullptr)
        sEnv->DeleteLocalRef(system);
    return interpreted;
}

// warmup: calls of each switch before measuring; below 0, as many as the
// JVM needs.
bool startJvm(long warmup)
{
    std::string error;
    hostjvm::Config config{"lyr", {BRIDGE_JAR, BENCH_DRIVER_JAR}, BRIDGE_LIBRARY_DIR};
    config.checkJni = false; // the checker's own cost would swamp what is measured
    sEnv = hostjvm::start(config, &error);
    if (sEnv == nullptr) {
        std::fprintf(stderr, "bridge_bench: %s\n", error.c_str());
        return false;
    }
    jclass driver = sEnv->FindClass("slyr/bench/SwitchDriver");
    jclass surfaceClass = sEnv->FindClass("android/view/Surface");
    jmethodID ctor = surfaceClass ? sEnv->GetMethodID(surfaceClass, "<init>", "()V") : nullptr;
    jobject surface = ctor ? sEnv->NewObject(surfaceClass, ctor) : nullptr;
    jobject loader = hostjvm::phoneLoader(sEnv);
    std::string thrown = hostjvm::takeException(sEnv);
    if (driver == nullptr || surface == nullptr || loader == nullptr) {
        std::fprintf(stderr, "bridge_bench: cannot set up the phone: %s\n", thrown.c_str());
        return false;
    }
    const JNINativeMethod natives[] = {
            {const_cast<char*>("logAsOpen3D"), const_cast<char*>("(ILjava/lang/Object;)V"),
             reinterpret_cast<void*>(logAsOpen3D)},
            {const_cast<char*>("floorOpen3D"), const_cast<char*>("(ILjava/lang/Object;)I"),
             reinterpret_cast<void*>(floor::open3D)},
    };
    // The framework method Open3DLyr looks up, scrambled as long as the
    // bridge stores it.
    floor::sScrambledName = floor::scramble("SetZavType");
    floor::sScrambledSignature = floor::scramble("(III)V");
    sDetect = sEnv->GetStaticMethodID(driver, "get3DBrand", "(Ljava/lang/Object;)I");
    sOpen3D = sEnv->GetStaticMethodID(driver, "open3D", "(ILjava/lang/Object;Ljava/lang/Object;)I");
    sReflect = sEnv->GetStaticMethodID(driver, "reflect", "(ILjava/lang/Object;)I");
    sFloor = sEnv->GetStaticMethodID(driver, "floor", "(ILjava/lang/Object;)I");
    if (sDetect == nullptr || sOpen3D == nullptr || sReflect == nullptr || sFloor == nullptr ||
        sEnv->RegisterNatives(driver, natives, 2) != JNI_OK) {
        std::fprintf(stderr, "bridge_bench: %s\n", hostjvm::takeException(sEnv).c_str());
        return false;
    }
    // Every switch needs the brand detected first.
    if (sEnv->CallStaticIntMethod(driver, sDetect, loader) != BRAND3D_LYR ||
        sEnv->ExceptionCheck()) {
        std::fprintf(stderr, "bridge_bench: the phone is not detected as the own platform\n");
        return false;
    }
    sDriver = static_cast<jclass>(sEnv->NewGlobalRef(driver));
    sSurface = sEnv->NewGlobalRef(surface);
    sLoader = sEnv->NewGlobalRef(loader);
    // The JVM compiles both paths before anything is measured: without
    // this the reflective switch keeps getting faster through the run and
    // the ratio depends on where the repetitions fall. A JVM that only
    // interprets (the ARM sysroot's) has nothing to compile.
    if (warmup < 0)
        warmup = interpretsOnly() ? 0 : 200000;
    for (long i = 0; i < warmup && !sEnv->ExceptionCheck(); ++i) {
        const jint on = static_cast<jint>(i & 1);
        sEnv->CallStaticIntMethod(sDriver, sOpen3D, on, sSurface, sLoader);
        if (!sEnv->ExceptionCheck())
            sEnv->CallStaticIntMethod(sDriver, sReflect, on, sSurface);
        if (!sEnv->ExceptionCheck())
            sEnv->CallStaticIntMethod(sDriver, sFloor, on, sSurface);
    }
    if (sEnv->ExceptionCheck()) {
        std::fprintf(stderr, "bridge_bench: %s\n", hostjvm::takeException(sEnv).c_str());
        return false;
    }
    return true;
}

// One switch of each kind: 1 when it answered 1 and left no exception.
jint switchOnce(jmethodID how, jint on)
{
    const jint ok = how == sOpen3D ? sEnv->CallStaticIntMethod(sDriver, how, on, sSurface, sLoader)
                                   : sEnv->CallStaticIntMethod(sDriver, how, on, sSurface);
    return ok == 1 && !sEnv->ExceptionCheck() ? 1 : 0;
}

// What reached the phone since the last look, one call a line.
std::string takeCalls()
{
    std::string text;
    for (const std::string& call : hostjvm::takeCalls(sEnv))
        text += (text.empty() ? "" : "\n") + call;
    return text;
}

// Empty when every switch measured reaches the surface's framework method
// with the values of the request and writes Open3D's four lines.
std::string checkSwitches()
{
    const struct {
        jmethodID how;
        const char* name;
    } kinds[] = {{sOpen3D, "Open3D"}, {sFloor, "its floor"}, {sReflect, "the reflective switch"}};
    for (const auto& kind : kinds) {
        for (jint on = 1; on >= 0; --on) {
            takeCalls();
            hostlog::clear();
            const bool ok = switchOnce(kind.how, on) == 1;
            const std::string calls = takeCalls();
            const size_t lines = hostlog::entries("com_Norwil_Open3d").size();
            const std::string wanted =
                    on ? "Surface.SetZavType(1, 3, 0)" : "Surface.SetZavType(0, 0, 0)";
            if (!ok || calls != wanted || lines != 4)
                return std::string(kind.name) + " with on=" + std::to_string(on) +
                       " did not reach the surface (" + (calls.empty() ? "no call" : calls) + ", " +
                       std::to_string(lines) + " log lines)";
        }
    }
    return std::string();
}
std::string sSceneWrong;

// The log is a ring of fixed size: nothing to empty in the loops.
void BM_Get3DBrand(benchmark::State& state)
{
    for (auto _ : state) {
        jint brand = sEnv->CallStaticIntMethod(sDriver, sDetect, sLoader);
        if (sEnv->ExceptionCheck())
            state.SkipWithError("detection threw");
        benchmark::DoNotOptimize(brand);
    }
    if (m_Brand3D != BRAND3D_LYR)
        state.SkipWithError("not detected as the own platform");
}
BENCHMARK(BM_Get3DBrand);

void BM_Open3DThroughTheBridge(benchmark::State& state)
{
    if (!sSceneWrong.empty()) {
        state.SkipWithError(sSceneWrong.c_str());
        return;
    }
    int64_t i = 0;
    for (auto _ : state) {
        jint ok = sEnv->CallStaticIntMethod(sDriver, sOpen3D, static_cast<jint>(i++ & 1), sSurface,
                                            sLoader);
        if (ok != 1 || sEnv->ExceptionCheck())
            state.SkipWithError("the switch failed");
    }
}
BENCHMARK(BM_Open3DThroughTheBridge);

void BM_Open3DFloor(benchmark::State& state)
{
    if (!sSceneWrong.empty()) {
        state.SkipWithError(sSceneWrong.c_str());
        return;
    }
    int64_t i = 0;
    for (auto _ : state) {
        jint ok = sEnv->CallStaticIntMethod(sDriver, sFloor, static_cast<jint>(i++ & 1), sSurface);
        if (ok != 1 || sEnv->ExceptionCheck())
            state.SkipWithError("the floor's switch failed");
    }
}
BENCHMARK(BM_Open3DFloor);

void BM_Open3DByJavaReflection(benchmark::State& state)
{
    if (!sSceneWrong.empty()) {
        state.SkipWithError(sSceneWrong.c_str());
        return;
    }
    int64_t i = 0;
    for (auto _ : state) {
        jint ok =
                sEnv->CallStaticIntMethod(sDriver, sReflect, static_cast<jint>(i++ & 1), sSurface);
        if (ok != 1 || sEnv->ExceptionCheck())
            state.SkipWithError("the reflective switch failed");
    }
}
BENCHMARK(BM_Open3DByJavaReflection);

// One decode of a stored string of the given plain length (the longest the
// bridge stores is 80 bytes).
void BM_Decode(benchmark::State& state)
{
    std::string plain(static_cast<size_t>(state.range(0)), 'x');
    for (size_t k = 0; k < plain.size(); ++k)
        plain[k] = "Ljava/lang/String;"[k % 18];
    std::string scrambled = ecode(plain.c_str());
    for (auto _ : state) {
        char* text = decode(scrambled.c_str());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Decode)->Arg(10)->Arg(40)->Arg(80);

const char* const kFloorLabel = "Open3D / its floor";
const char* const kReflectionLabel =
        "  Open3D / Java reflection with lookup and the same four log lines";
const char* const kBridge = "BM_Open3DThroughTheBridge";
const char* const kFloor = "BM_Open3DFloor";
const char* const kReflection = "BM_Open3DByJavaReflection";

// The child's counts, switches alternating on and off as in the native run.
void countInstructions(slyrbench::InstructionCounter* counter)
{
    const struct {
        const char* name;
        jmethodID how;
    } kinds[] = {{kBridge, sOpen3D}, {kFloor, sFloor}, {kReflection, sReflect}};
    for (const auto& kind : kinds) {
        if (!sSceneWrong.empty()) {
            counter->fail(kind.name, sSceneWrong);
            continue;
        }
        jint on = 0;
        bool failed = false;
        counter->count(
                kind.name, [&] { failed |= switchOnce(kind.how, on ^= 1) != 1; }, 1024);
        if (failed)
            counter->fail(kind.name, "a switch failed");
    }
}

} // namespace

// --instructions: the calling thread's instructions beside the wall times
// (a second run of this program under callgrind); --instructions-only:
// those alone.
int main(int argc, char** argv)
{
    slyrbench::Table table;
    table.atMost(kFloorLabel, 1.15, "%.2f", slyrbench::kInstructions);
    if (table.listGoals(argc, argv))
        return 0;
    slyrbench::InstructionCounter counter(&argc, argv);
    const bool instructionsOnly = slyrbench::takeFlag(&argc, argv, "--instructions-only");
    const bool instructions =
            slyrbench::takeFlag(&argc, argv, "--instructions") || instructionsOnly;
    // --warmup=N: calls of each switch before measuring (the smoke run
    // takes a few); under callgrind, where each call is tens of times
    // slower, a quarter of the native run's.
    long warmup = counter.active() ? 50000 : -1;
    std::vector<std::string> childArgs;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--warmup=", 9) == 0) {
            warmup = std::atol(argv[i] + 9);
            childArgs.push_back(argv[i]);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Under callgrind the compiler's threads run when valgrind lets them,
    // so a method could get compiled between the two loop lengths and move
    // the count: there each compilation is waited for, and the warm-up
    // leaves every path compiled.
    if (counter.active())
        setenv("JAVA_TOOL_OPTIONS", "-Xbatch", 0);
    if (!startJvm(warmup))
        return 1;
    sSceneWrong = checkSwitches();
    if (counter.active()) {
        countInstructions(&counter);
        return 0;
    }
    slyrbench::MedianReporter reporter;
    if (!instructionsOnly && !slyrbench::runAll(&argc, argv, &reporter))
        return 1;
    const slyrbench::InstructionCounts counts =
            instructions ? slyrbench::InstructionCounts::countInChild(argv[0], childArgs)
                         : slyrbench::InstructionCounts::notCounted();
    using slyrbench::Figure;
    const auto native = [&](const Figure& f) { return instructionsOnly ? Figure::notAsked() : f; };
    const auto wallRatio = [&](const char* a, const char* b) {
        return native(Figure::ratio(reporter.seconds(a), reporter.seconds(b),
                                    reporter.failure(a, reporter.failure(b, "did not run"))));
    };
    table.goal(kFloorLabel, counts.ratio(kBridge, kFloor), wallRatio(kBridge, kFloor));
    table.value(kReflectionLabel, counts.ratio(kBridge, kReflection),
                wallRatio(kBridge, kReflection));
    const struct {
        const char* label;
        const char* name;
    } perCall[] = {{"  Open3D per call: instructions; ns wall", kBridge},
                   {"  its floor per call: instructions; ns wall", kFloor},
                   {"  Java reflection per call: instructions; ns wall", kReflection}};
    for (const auto& row : perCall)
        table.value(row.label, counts.of(row.name),
                    native(Figure::of(reporter.seconds(row.name),
                                      reporter.failure(row.name, "did not run"))
                                   .scaled(1e9)),
                    "%.0f");
    return table.finish();
}
