// Whole frames with one full-screen stereo layer on 480 x 800 and
// 1080 x 1920 displays, single view against interleaved, the first
// interleaved frame of a new compositor (its mask built, its texture
// uploaded), and the pieces of an interleaved frame measured alone in the
// same run:
//   fixed  a frame with the layer hidden: make current, colour clear, the
//          compositor's own per-frame work, glFinish;
//   clear  the stencil clear;
//   lines  the mask's lines (the mask pass less its clear);
//   views  the two stencil-tested views of the layer.
// Each piece runs on a GL surface of the display's size between a make
// current and a glFinish, which are measured alone too and taken off.
// The rows: interleaved / single, the pieces in single-view frames, the
// interleaved frame against the sum of its pieces, and mask rebuilds per
// frame once the frame is steady. They are ratios of the process's CPU
// time, which counts the work of all of Mesa's drawing threads but not the
// time they wait for a core: on a shared machine wall time moves by tens
// of percent from run to run. The frames' wall times are rows of their own.
// Beside them, what a stereo layer's onPreComposition, called for every
// layer at the start of every refresh, costs an unchanged frame in
// allocations and panel device calls.
// The compositor is driven as its callers drive it: surfaces through its
// client, the stereo values through its binder (slyrtest::Harness).

#include <SLyrLayer.h>
#include <SLyrMask.h>

#include <Transform.h>

#include <hostdevice/Device.h>
#include <hostgl/Surface.h>
#include <slyrbench/Table.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/GlCalls.h>
#include <slyrtest/Harness.h>
#include <slyrtest/StereoBuffer.h>
#include <slyrtest/Testable.h>

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

enum FrameMode {
    kSingle = 0,
    kInterleaved = 1,
    kHidden = 2
};

// A compositor with a w x h display turned by 90 degrees and one
// full-screen stereo surface, laid out at the turned size as a full-screen
// window is at 90 degrees.
struct FrameScene {
    FrameScene(int w, int h, FrameMode mode)
        : harness("OrienT=90\nOrienB=270\nRowType=true\n")
    {
        harness.addDisplay(uint32_t(w), uint32_t(h));
        surface = harness.createSurface(uint32_t(h), uint32_t(w), PIXEL_FORMAT_OPAQUE);
        ready = surface &&
                Harness::fill(surface, slyrtest::codedBuffer(h, w), uint32_t(h), uint32_t(w)) &&
                harness.sendStereoConfig(surface, 1, mode == kInterleaved ? 3 : 0, 0) == NO_ERROR &&
                harness.setOrientation(Transform::ROT_90);
        Harness::show(surface, mode != kHidden);
    }

    Harness harness;
    TestSurface surface;
    bool ready = false;
};

void BM_Frame(benchmark::State& state)
{
    FrameScene scene(int(state.range(0)), int(state.range(1)), FrameMode(state.range(2)));
    if (!scene.ready) {
        state.SkipWithError("no stereo surface");
        return;
    }
    // The first frames take over the buffer, build the mask and warm Mesa up.
    scene.harness.compose();
    scene.harness.compose();

    const size_t deviceBefore = hostdevice::panelEvents().size();
    const slyrtest::AllocationScope allocations;
    const slyrtest::GlCallScope gl;
    for (auto _ : state)
        scene.harness.compose();
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(allocations.count()) / frames;
    state.counters["device/frame"] =
            double(hostdevice::panelEvents().size() - deviceBefore) / frames;
    state.counters["builds/frame"] = double(gl.calls().data) / frames;
    state.counters["uploads/frame"] = double(gl.calls().textureUploads) / frames;
}
BENCHMARK(BM_Frame)
        ->ArgNames({"w", "h", "mode"})
        ->Args({480, 800, kSingle})
        ->Args({480, 800, kInterleaved})
        ->Args({480, 800, kHidden})
        ->Args({1080, 1920, kSingle})
        ->Args({1080, 1920, kInterleaved})
        ->Args({1080, 1920, kHidden})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();

// The platform calls every layer's onPreComposition at the start of each
// refresh. An unchanged frame's must take nothing from the heap or the
// panel device, for a stereo layer on the primary display's layer stack
// and for one off it, whose empty bounds went out at the first frame.
void BM_PreComposition(benchmark::State& state)
{
    FrameScene scene(int(state.range(0)), int(state.range(1)), kInterleaved);
    if (!scene.ready) {
        state.SkipWithError("no stereo surface");
        return;
    }
    const bool onPrimary = state.range(2) == 0;
    scene.surface.layer->setLayerStack(uint32_t(state.range(2)));
    scene.harness.compose();
    scene.harness.compose();
    if (SLyrLayer::isVisibleBounds(TestableSLyrSurfaceFlinger::visibleBounds(
                *scene.harness.flinger(), *scene.surface.stereo())) != onPrimary) {
        state.SkipWithError(onPrimary ? "the layer is not visible" : "the layer is visible");
        return;
    }

    LayerBase* const layer = scene.surface.layer.get();
    const size_t deviceBefore = hostdevice::panelEvents().size();
    const slyrtest::AllocationScope allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(layer->onPreComposition());
    const double calls = double(state.iterations());
    state.counters["allocs/call"] = double(allocations.count()) / calls;
    state.counters["device/call"] = double(hostdevice::panelEvents().size() - deviceBefore) / calls;
}
BENCHMARK(BM_PreComposition)
        ->ArgNames({"w", "h", "stack"})
        ->Args({480, 800, 0})
        ->Args({480, 800, 5})
        ->Args({1080, 1920, 0})
        ->Args({1080, 1920, 5});

// The first interleaved frame of a compositor that has just been made: the
// buffer taken over, the mask's lines built and Mesa's first draws. Making
// and ending the compositor is left out of the time.
void BM_FirstInterleavedFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    uint64_t builds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<FrameScene> scene(new FrameScene(w, h, kInterleaved));
        if (!scene->ready) {
            state.SkipWithError("no stereo surface");
            break;
        }
        const slyrtest::GlCallScope gl;
        state.ResumeTiming();
        scene->harness.compose();
        state.PauseTiming();
        builds += gl.calls().data;
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["builds/frame"] = double(builds) / double(state.iterations());
}
BENCHMARK(BM_FirstInterleavedFrame)
        ->ArgNames({"w", "h"})
        ->Args({480, 800})
        ->Args({1080, 1920})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();

enum Piece {
    kNothing = 0,
    kStencilClear = 1,
    kMaskPass = 2,
    kTwoViews = 3
};

// A full-screen quad with the layer's texture, as the compositor draws a
// view: texture replace, nearest filtering, no blending.
void drawView(int w, int h)
{
    const GLfloat vertices[4][2] = {
            {0, 0}, {0, GLfloat(h)}, {GLfloat(w), GLfloat(h)}, {GLfloat(w), 0}};
    const GLfloat texCoords[4][2] = {{0, 1}, {0, 0}, {0.5f, 0}, {0.5f, 1}};
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void BM_Piece(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const Piece piece = Piece(state.range(2));

    hostgl::Surface surface(w, h);
    surface.makeCurrent();
    glEnableClientState(GL_VERTEX_ARRAY);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<uint32_t> pixels = slyrtest::codedBuffer(w, h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixels[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    SLyrMask mask;
    // The display is turned by 90 degrees, as in the interleaved frame.
    mask.setupCoords(h, w, true);
    // The pattern the views are tested against; the first draws also
    // compile Mesa's pipelines.
    mask.drawStencil();
    glEnable(GL_TEXTURE_2D);
    drawView(w, h);
    glDisable(GL_TEXTURE_2D);
    glFinish();
    surface.releaseCurrent();

    for (auto _ : state) {
        surface.makeCurrent();
        switch (piece) {
        case kNothing:
            break;
        case kStencilClear:
            glStencilMask(1);
            glClear(GL_STENCIL_BUFFER_BIT);
            glStencilMask(0);
            break;
        case kMaskPass:
            mask.drawStencil();
            break;
        case kTwoViews:
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_STENCIL_TEST);
            mask.configStencilOp(true);
            drawView(w, h);
            mask.configStencilOp(false);
            drawView(w, h);
            glDisable(GL_STENCIL_TEST);
            glDisable(GL_TEXTURE_2D);
            break;
        }
        glFinish();
        surface.releaseCurrent();
    }
    surface.makeCurrent();
    glDeleteTextures(1, &texture);
    surface.releaseCurrent();
}
BENCHMARK(BM_Piece)
        ->ArgNames({"w", "h", "piece"})
        ->Args({480, 800, kNothing})
        ->Args({480, 800, kStencilClear})
        ->Args({480, 800, kMaskPass})
        ->Args({480, 800, kTwoViews})
        ->Args({1080, 1920, kNothing})
        ->Args({1080, 1920, kStencilClear})
        ->Args({1080, 1920, kMaskPass})
        ->Args({1080, 1920, kTwoViews})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();

std::string frameName(int w, int h, FrameMode mode)
{
    return "BM_Frame/w:" + std::to_string(w) + "/h:" + std::to_string(h) +
           "/mode:" + std::to_string(int(mode));
}

std::string preCompositionName(int w, int h, uint32_t layerStack)
{
    return "BM_PreComposition/w:" + std::to_string(w) + "/h:" + std::to_string(h) +
           "/stack:" + std::to_string(layerStack);
}

std::string pieceName(int w, int h, Piece piece)
{
    return "BM_Piece/w:" + std::to_string(w) + "/h:" + std::to_string(h) +
           "/piece:" + std::to_string(int(piece));
}

std::string sizeText(int w, int h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}

std::string sumLabel(int w, int h)
{
    return "frame " + sizeText(w, h) + ": interleaved / sum of its parts";
}

std::string rebuildsLabel(int w, int h)
{
    return "frame " + sizeText(w, h) + ": mask rebuilds per interleaved frame";
}

std::string allocationsLabel(int w, int h)
{
    return "frame " + sizeText(w, h) +
           ": allocations (operator new) interleaving adds to an unchanged frame";
}

std::string deviceLabel(int w, int h)
{
    return "frame " + sizeText(w, h) + ": panel device calls per unchanged frame";
}

std::string preCompositionLabel(int w, int h)
{
    return "frame " + sizeText(w, h) +
           ": allocations and panel device calls of a stereo layer's onPreComposition, on the "
           "primary's layer stack or off it";
}

void declareGoals(slyrbench::Table* table, int w, int h)
{
    table->atMost(sumLabel(w, h), 1.10);
    table->equals(rebuildsLabel(w, h), 0);
    table->equals(allocationsLabel(w, h), 0);
    table->equals(deviceLabel(w, h), 0);
    table->equals(preCompositionLabel(w, h), 0);
}

void printRows(const slyrbench::MedianReporter& r, slyrbench::Table* table, int w, int h)
{
    using slyrbench::Figure;
    const std::string size = sizeText(w, h);
    const std::string failed = "a frame failed";
    // The CPU times, in this order, and what each piece is made of.
    enum {
        kSingleFrame,
        kInterleavedFrame,
        kFixed,
        kNothingPiece,
        kClear,
        kMask,
        kViews
    };
    const std::vector<const std::vector<double>*> cpu = {
            r.cpuSeconds(frameName(w, h, kSingle)),
            r.cpuSeconds(frameName(w, h, kInterleaved)),
            r.cpuSeconds(frameName(w, h, kHidden)),
            r.cpuSeconds(pieceName(w, h, kNothing)),
            r.cpuSeconds(pieceName(w, h, kStencilClear)),
            r.cpuSeconds(pieceName(w, h, kMaskPass)),
            r.cpuSeconds(pieceName(w, h, kTwoViews))};
    typedef std::vector<double> V;
    const auto clear = [](const V& v) { return v[kClear] - v[kNothingPiece]; };
    const auto lines = [](const V& v) { return v[kMask] - v[kClear]; };
    const auto views = [](const V& v) { return v[kViews] - v[kNothingPiece]; };
    const auto perSingle = [&](double (*part)(const V&)) {
        return Figure::combine(
                cpu, [part](const V& v) { return part(v) / v[kSingleFrame]; }, failed);
    };

    table->value("frame " + size + ": single view, ms per frame, wall [llvmpipe]",
                 Figure::of(r.seconds(frameName(w, h, kSingle)), failed).scaled(1e3));
    table->value("frame " + size + ": interleaved, ms per frame, wall [llvmpipe]",
                 Figure::of(r.seconds(frameName(w, h, kInterleaved)), failed).scaled(1e3));
    table->value("frame " + size + ": interleaved / single view [llvmpipe]",
                 Figure::combine(
                         cpu, [](const V& v) { return v[kInterleavedFrame] / v[kSingleFrame]; },
                         failed));
    table->value("  parts in single-view frames: fixed platform cost [llvmpipe]",
                 perSingle([](const V& v) { return v[kFixed]; }));
    table->value("  parts in single-view frames: lines [llvmpipe]", perSingle(lines));
    table->value("  parts in single-view frames: two stencil-tested views [llvmpipe]",
                 perSingle(views));
    table->value("  parts in single-view frames: stencil clear [llvmpipe]", perSingle(clear));
    const auto sumOfParts = [&](const V& v) {
        return v[kInterleavedFrame] / (v[kFixed] + clear(v) + lines(v) + views(v));
    };
    table->goal(sumLabel(w, h), Figure::combine(cpu, sumOfParts, failed));
    table->goal(rebuildsLabel(w, h),
                Figure::of(r.counter(frameName(w, h, kInterleaved), "builds/frame"),
                           "no builds/frame counter", false));
    // The host platform's own composition allocates (its regions and
    // lists); what the interleaved drawing adds to a single-view frame is
    // the compositor's.
    Figure allocations = Figure::combine(
            {r.counter(frameName(w, h, kInterleaved), "allocs/frame"),
             r.counter(frameName(w, h, kSingle), "allocs/frame")},
            [](const V& v) { return v[0] - v[1]; }, "no allocs/frame counter");
    // The most of any kind of frame.
    Figure device = Figure::combine(
            {r.counter(frameName(w, h, kSingle), "device/frame"),
             r.counter(frameName(w, h, kInterleaved), "device/frame"),
             r.counter(frameName(w, h, kHidden), "device/frame")},
            [](const V& v) { return std::max(v[0], std::max(v[1], v[2])); },
            "no device/frame counter");
    allocations.hasSpread = device.hasSpread = false;
    table->goal(allocationsLabel(w, h), allocations);
    table->goal(deviceLabel(w, h), device);
    // The most of either counter on either layer stack.
    Figure preComposition = Figure::combine(
            {r.counter(preCompositionName(w, h, 0), "allocs/call"),
             r.counter(preCompositionName(w, h, 0), "device/call"),
             r.counter(preCompositionName(w, h, 5), "allocs/call"),
             r.counter(preCompositionName(w, h, 5), "device/call")},
            [](const V& v) { return *std::max_element(v.begin(), v.end()); },
            "no onPreComposition counters");
    preComposition.hasSpread = false;
    table->goal(preCompositionLabel(w, h), preComposition);
    table->value("frame " + size + ": texture uploads per unchanged frame",
                 Figure::of(r.counter(frameName(w, h, kInterleaved), "uploads/frame"),
                            "no uploads/frame counter", false));
    const std::string first =
            "BM_FirstInterleavedFrame/w:" + std::to_string(w) + "/h:" + std::to_string(h);
    table->value(
            "frame " + size + ": first interleaved frame of a new compositor, ms, wall [llvmpipe]",
            Figure::of(r.seconds(first), failed).scaled(1e3));
    table->value("  first interleaved frame / a later one [llvmpipe]",
                 Figure::ratio(r.cpuSeconds(first), cpu[kInterleavedFrame], failed));
    table->value("  mask builds in the first interleaved frame",
                 Figure::of(r.counter(first, "builds/frame"), "no builds/frame counter", false));
}

struct Display {
    int w, h;
};
const Display kDisplays[] = {{480, 800}, {1080, 1920}};

} // namespace

// --display WxH runs the benchmarks of one display size and declares and
// prints its rows alone: under an emulated CPU a 1080 x 1920 frame takes
// seconds.
int main(int argc, char** argv)
{
    std::vector<Display> displays(std::begin(kDisplays), std::end(kDisplays));
    std::vector<char*> args;
    std::string filter;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--display") != 0) {
            args.push_back(argv[i]);
            continue;
        }
        Display d{};
        char end = 0;
        if (!filter.empty()) {
            std::fprintf(stderr, "layer_bench: --display is given once\n");
            return 2;
        }
        if (i + 1 == argc || std::sscanf(argv[i + 1], "%dx%d%c", &d.w, &d.h, &end) != 2) {
            std::fprintf(stderr, "layer_bench: --display wants WxH\n");
            return 2;
        }
        ++i;
        displays.clear();
        for (const Display& known : kDisplays)
            if (known.w == d.w && known.h == d.h)
                displays.push_back(known);
        if (displays.empty()) {
            std::fprintf(stderr, "layer_bench: no benchmark has a %dx%d display\n", d.w, d.h);
            return 2;
        }
        filter = "--benchmark_filter=/w:" + std::to_string(d.w) + "/h:" + std::to_string(d.h) + "/";
        args.push_back(&filter[0]);
    }
    args.push_back(nullptr);
    int count = int(args.size()) - 1;

    slyrbench::Table table;
    for (const Display& d : displays)
        declareGoals(&table, d.w, d.h);
    if (table.listGoals(count, args.data()))
        return 0;
    slyrbench::MedianReporter reporter;
    if (!slyrbench::runAll(&count, args.data(), &reporter))
        return 1;
    for (const Display& d : displays)
        printRows(reporter, &table, d.w, d.h);
    return table.finish();
}
