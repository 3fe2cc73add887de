// The bridge on the own platform, in a real JVM: Get3DBrand, one Open3D
// switch next to the same switch made from Java by reflection (both called
// from Java, both looking the method up every time), and the decoders.
// After the run it prints how the switch through the bridge compares with
// the reflective one.

#include <lyrOpen3d.h>

#include <hostjvm/Jvm.h>
#include <hostlog/LogCapture.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

JNIEnv* sEnv = nullptr;
jclass sDriver = nullptr;
jobject sLoader = nullptr;
jobject sSurface = nullptr;
jmethodID sDetect = nullptr, sOpen3D = nullptr, sReflect = nullptr;

bool startJvm() {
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
    sDetect = sEnv->GetStaticMethodID(driver, "get3DBrand", "(Ljava/lang/Object;)I");
    sOpen3D = sEnv->GetStaticMethodID(driver, "open3D", "(ILjava/lang/Object;Ljava/lang/Object;)I");
    sReflect = sEnv->GetStaticMethodID(driver, "reflect", "(ILjava/lang/Object;)I");
    if (sDetect == nullptr || sOpen3D == nullptr || sReflect == nullptr) {
        std::fprintf(stderr, "bridge_bench: %s\n", hostjvm::takeException(sEnv).c_str());
        return false;
    }
    // Every switch needs the brand detected first.
    if (sEnv->CallStaticIntMethod(driver, sDetect, loader) != BRAND3D_LYR || sEnv->ExceptionCheck()) {
        std::fprintf(stderr, "bridge_bench: the phone is not detected as the own platform\n");
        return false;
    }
    sDriver = static_cast<jclass>(sEnv->NewGlobalRef(driver));
    sSurface = sEnv->NewGlobalRef(surface);
    sLoader = sEnv->NewGlobalRef(loader);
    return true;
}

// The log keeps every line; empty it now and then outside the measurement's
// concern (it costs the same for every benchmark that logs).
void forgetLogNowAndThen(int64_t i) {
    if ((i & 4095) == 4095) hostlog::clear();
}

void BM_Get3DBrand(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        jint brand = sEnv->CallStaticIntMethod(sDriver, sDetect, sLoader);
        if (sEnv->ExceptionCheck()) state.SkipWithError("detection threw");
        benchmark::DoNotOptimize(brand);
        forgetLogNowAndThen(i++);
    }
    if (m_Brand3D != BRAND3D_LYR) state.SkipWithError("not detected as the own platform");
}
BENCHMARK(BM_Get3DBrand);

void BM_Open3DThroughTheBridge(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        jint ok = sEnv->CallStaticIntMethod(sDriver, sOpen3D, static_cast<jint>(i & 1), sSurface, sLoader);
        if (ok != 1 || sEnv->ExceptionCheck()) state.SkipWithError("the switch failed");
        forgetLogNowAndThen(i++);
    }
}
BENCHMARK(BM_Open3DThroughTheBridge);

void BM_Open3DByJavaReflection(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        jint ok = sEnv->CallStaticIntMethod(sDriver, sReflect, static_cast<jint>(i & 1), sSurface);
        if (ok != 1 || sEnv->ExceptionCheck()) state.SkipWithError("the reflective switch failed");
        forgetLogNowAndThen(i++);
    }
}
BENCHMARK(BM_Open3DByJavaReflection);

// One decode of a stored string of the given plain length (the longest the
// bridge stores is 80 bytes).
void BM_Decode(benchmark::State& state) {
    std::string plain(static_cast<size_t>(state.range(0)), 'x');
    for (size_t k = 0; k < plain.size(); ++k) plain[k] = "Ljava/lang/String;"[k % 18];
    std::string scrambled = ecode(plain.c_str());
    for (auto _ : state) {
        char* text = decode(scrambled.c_str());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Decode)->Arg(10)->Arg(40)->Arg(80);

// Console output as usual, plus the times kept for the comparison.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!startJvm()) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto bridge = reporter.times.find("BM_Open3DThroughTheBridge");
    auto reflection = reporter.times.find("BM_Open3DByJavaReflection");
    if (bridge != reporter.times.end() && reflection != reporter.times.end() && reflection->second > 0) {
        std::printf("Open3D through the bridge takes %.2f times as long as the switch by Java reflection\n",
                    bridge->second / reflection->second);
    }
    benchmark::Shutdown();
    return 0;
}
