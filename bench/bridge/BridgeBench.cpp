// The bridge on the own platform, in a real JVM: Get3DBrand, one Open3D
// switch next to the same switch made from Java by reflection (both called
// from Java, both looking the method up every time, both writing Open3D's
// four log lines through the same log), and the decoders. The two switches
// alternate in random order over the repetitions; the row is the median
// of their per-repetition ratios in the calling thread's CPU time.

#include <lyrOpen3d.h>

#include <android/log.h>
#include <hostjvm/Jvm.h>
#include <slyrbench/Table.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

JNIEnv* sEnv = nullptr;
jclass sDriver = nullptr;
jobject sLoader = nullptr;
jobject sSurface = nullptr;
jmethodID sDetect = nullptr, sOpen3D = nullptr, sReflect = nullptr;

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
    };
    sDetect = sEnv->GetStaticMethodID(driver, "get3DBrand", "(Ljava/lang/Object;)I");
    sOpen3D = sEnv->GetStaticMethodID(driver, "open3D", "(ILjava/lang/Object;Ljava/lang/Object;)I");
    sReflect = sEnv->GetStaticMethodID(driver, "reflect", "(ILjava/lang/Object;)I");
    if (sDetect == nullptr || sOpen3D == nullptr || sReflect == nullptr ||
        sEnv->RegisterNatives(driver, natives, 1) != JNI_OK) {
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
    }
    if (sEnv->ExceptionCheck()) {
        std::fprintf(stderr, "bridge_bench: %s\n", hostjvm::takeException(sEnv).c_str());
        return false;
    }
    return true;
}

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
    int64_t i = 0;
    for (auto _ : state) {
        jint ok = sEnv->CallStaticIntMethod(sDriver, sOpen3D, static_cast<jint>(i++ & 1), sSurface,
                                            sLoader);
        if (ok != 1 || sEnv->ExceptionCheck())
            state.SkipWithError("the switch failed");
    }
}
BENCHMARK(BM_Open3DThroughTheBridge);

void BM_Open3DByJavaReflection(benchmark::State& state)
{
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

const char* const kSwitchLabel = "Open3D / (Java reflection with lookup + the same four log lines)";

} // namespace

int main(int argc, char** argv)
{
    slyrbench::Table table;
    table.atMost(kSwitchLabel, 1.5);
    if (table.listGoals(argc, argv))
        return 0;
    // --warmup=N: calls of each switch before measuring (the smoke run
    // takes a few).
    long warmup = -1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--warmup=", 9) == 0)
            warmup = std::atol(argv[i] + 9);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (!startJvm(warmup))
        return 1;
    slyrbench::MedianReporter reporter;
    if (!slyrbench::runAll(&argc, argv, &reporter))
        return 1;
    // The calling thread's CPU time: the JVM's compiler and collector
    // threads are not the switch's cost.
    table.goal(kSwitchLabel,
               slyrbench::Figure::ratio(reporter.cpuSeconds("BM_Open3DThroughTheBridge"),
                                        reporter.cpuSeconds("BM_Open3DByJavaReflection"),
                                        "a switch failed"));
    return table.finish();
}
