// Whole frames with one full-screen stereo layer on 480 x 800 and
// 1080 x 1920 displays, single view against interleaved, and the pieces of
// an interleaved frame measured alone in the same run:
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
// of percent from run to run. The wall times stay in the console output.

#include <SLyrLayer.h>
#include <SLyrMask.h>
#include <SLyrSurfaceFlinger.h>

#include <Client.h>
#include <DisplayDevice.h>
#include <LayerBase.h>
#include <Transform.h>

#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>
#include <hostgl/Surface.h>
#include <slyrbench/Table.h>
#include <slyrtest/Allocations.h>
#include <slyrtest/GlCalls.h>
#include <slyrtest/StereoBuffer.h>

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace android;

namespace {

enum FrameMode {
    kSingle = 0,
    kInterleaved = 1,
    kHidden = 2
};

void BM_Frame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const FrameMode mode = FrameMode(state.range(2));

    hostdevice::ScopedRoot root;
    hostdevice::writeFile("/system/etc/slyr.cfg", "OrienT=90\nOrienB=270\nRowType=true\n");
    sp<SLyrSurfaceFlinger> flinger = new SLyrSurfaceFlinger();
    sp<DisplayDevice> hw = flinger->addDisplay(uint32_t(w), uint32_t(h));
    sp<Client> client = flinger->createConnection();
    // Laid out at the turned size, as a full-screen window is at 90 degrees.
    sp<LayerBaseClient> surface =
            client->createSurface(uint32_t(h), uint32_t(w), PIXEL_FORMAT_OPAQUE, 0);
    SLyrLayer* layer = SLyrLayer::asStereoLayer(surface.get());
    if (layer == nullptr) {
        state.SkipWithError("no stereo surface");
        return;
    }
    layer->postBuffer(slyrtest::codedBuffer(h, w), uint32_t(h), uint32_t(w));
    layer->setLyrConfig(1, mode == kInterleaved ? 3 : 0, 0);
    layer->setHidden(mode == kHidden);
    hw->setOrientation(Transform::ROT_90);
    // The first frames take over the buffer, build the mask and warm Mesa up.
    flinger->composeNow();
    flinger->composeNow();

    const slyrtest::AllocationScope allocations;
    const slyrtest::GlCallScope gl;
    for (auto _ : state)
        flinger->composeNow();
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(allocations.count()) / frames;
    state.counters["builds/frame"] = double(gl.calls().data) / frames;
    state.counters["uploads/frame"] = double(gl.calls().textureUploads) / frames;

    client->destroySurface(surface->getSurfaceBinder().promote());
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

std::string pieceName(int w, int h, Piece piece)
{
    return "BM_Piece/w:" + std::to_string(w) + "/h:" + std::to_string(h) +
           "/piece:" + std::to_string(int(piece));
}

void printRows(const slyrbench::MedianReporter& r, int w, int h)
{
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const double single = r.cpuSeconds(frameName(w, h, kSingle));
    const double inter = r.cpuSeconds(frameName(w, h, kInterleaved));
    const double fixed = r.cpuSeconds(frameName(w, h, kHidden));
    const double nothing = r.cpuSeconds(pieceName(w, h, kNothing));
    const double clear = r.cpuSeconds(pieceName(w, h, kStencilClear)) - nothing;
    const double maskPass = r.cpuSeconds(pieceName(w, h, kMaskPass)) - nothing;
    const double lines = maskPass - clear;
    const double views = r.cpuSeconds(pieceName(w, h, kTwoViews)) - nothing;
    if (single <= 0 || inter <= 0 || fixed <= 0 || nothing <= 0) {
        slyrbench::rowMissing("frame " + size + ": interleaved / sum of its parts",
                              "a frame failed", true);
        return;
    }
    slyrbench::row("frame " + size + ": interleaved / single view [llvmpipe]", inter / single);
    slyrbench::row("  parts in single-view frames: fixed platform cost [llvmpipe]", fixed / single);
    slyrbench::row("  parts in single-view frames: lines [llvmpipe]", lines / single);
    slyrbench::row("  parts in single-view frames: two stencil-tested views [llvmpipe]",
                   views / single);
    slyrbench::row("  parts in single-view frames: stencil clear [llvmpipe]", clear / single);
    slyrbench::rowAtMost("frame " + size + ": interleaved / sum of its parts",
                         inter / (fixed + clear + lines + views), 1.10);
    slyrbench::rowEquals("frame " + size + ": mask rebuilds per interleaved frame",
                         r.counter(frameName(w, h, kInterleaved), "builds/frame"), 0);
    slyrbench::row("frame " + size + ": texture uploads per unchanged frame",
                   r.counter(frameName(w, h, kInterleaved), "uploads/frame"));
}

struct Display {
    int w, h;
};
const Display kDisplays[] = {{480, 800}, {1080, 1920}};

} // namespace

// --display WxH runs the benchmarks of one display size and prints its rows
// alone: under an emulated CPU a 1080 x 1920 frame takes seconds.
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

    slyrbench::MedianReporter reporter;
    if (!slyrbench::runAll(&count, args.data(), &reporter))
        return 1;
    for (const Display& d : displays)
        printRows(reporter, d.w, d.h);
    return 0;
}
