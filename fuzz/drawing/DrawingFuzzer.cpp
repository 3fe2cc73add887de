// Fuzzes the stereo drawing: one or two small displays of fuzzed size and
// orientation, and up to three stereo layers of fuzzed buffer and layer
// size, position, crop, alpha and stereo values, composed with real GL and
// read back. Every pixel of every display is compared with a model of what
// must land there: the layer's whole buffer, one half of it stretched, or,
// on the primary display only, the two halves on and between the mask's
// lines, over the clear colour and the layers below.
//
// Input, as FuzzedDataProvider takes it (everything from the back): the
// configured values (OrienT, OrienB, RowType), the display group (one or
// two displays of given sizes), each display's orientation, the layer
// count, each layer's description, and the number of frames; each frame
// after the first changes one display's orientation or one layer's stereo
// values.

#include <SLyrLayer.h>
#include <SLyrMask.h>
#include <SLyrSurfaceFlinger.h>
#include <SurfaceFlinger.h>

#include <DisplayDevice.h>
#include <Transform.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>
#include <slyrtest/Testable.h>
#include <ui/Rect.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzDeviceRoot.h"

using namespace android;

namespace {

const size_t kMaxInput = 512;
const int kMaxDisplaySide = 40;
const int kMaxLayerSide = 32;
const int kMaxLayers = 3;
const int kMaxFrames = 3;

// The scene of the current input, printed with a failure.
std::string sScene;

void fail(const char* what, int display, int x, int y, uint32_t got, uint32_t want)
{
    std::fprintf(stderr,
                 "drawing fuzzer: %s at display %d pixel (%d, %d): 0x%08x, expected 0x%08x\n%s",
                 what, display, x, y, got, want, sScene.c_str());
    std::abort();
}

void check(bool ok, const char* what)
{
    fuzzsupport::check(ok, "drawing fuzzer", what);
}

// A texel that says where it comes from: column in R, row in G, the layer
// in B; opaque.
uint32_t texel(int layer, int x, int y)
{
    return uint32_t(x & 0xff) | uint32_t(y & 0xff) << 8 | uint32_t(0x40 + layer) << 16 |
           0xffu << 24;
}

// Configured degrees to orientation codes, each setting its own way.
uint32_t codeOfTop(int degrees)
{
    return degrees == 90 ? 4 : degrees == 180 ? 3 : degrees == 270 ? 7 : 0;
}

uint32_t codeOfBottom(int degrees)
{
    return degrees == 90 ? 4 : degrees == 270 ? 7 : degrees == 0 ? 0 : 3;
}

struct LayerDesc {
    int bufW, bufH; // the buffer
    int w, h;       // the layer's size
    int x, y;       // its position, display coordinates from the top-left
    bool cropped;
    int cl, ct, cr, cb; // crop in layer coordinates
    uint8_t alpha;
    bool hidden;
    uint32_t on, type, swap;
};

struct DisplayDesc {
    int w, h;
    uint32_t orientation;
};

struct Config {
    int orienT, orienB;
    bool rowType;
};

// The texel columns (or rows) a pixel centre may sample: the one it falls
// in, and its neighbour when the sample sits near a texel edge, where the
// rasteriser's precision may go either way. perPixel is how many texels
// one pixel step covers; the margin is a small part of a pixel.
void sampled(double u, int size, double perPixel, int* a, int* b)
{
    const double s = u * size;
    const int t = int(std::floor(s));
    *a = std::min(std::max(t, 0), size - 1);
    *b = *a;
    const double margin = std::min(0.45, 0.02 + 0.1 * std::fabs(perPixel));
    const double frac = s - std::floor(s);
    if (frac < margin)
        *b = std::min(std::max(t - 1, 0), size - 1);
    else if (frac > 1 - margin)
        *b = std::min(std::max(t + 1, 0), size - 1);
}

uint32_t blend(uint32_t src, uint32_t dst, uint8_t alpha)
{
    if (alpha == 0xff)
        return src;
    const double a = alpha / 255.0;
    uint32_t out = 0xffu << 24;
    for (int c = 0; c < 3; ++c) {
        const double s = (src >> (8 * c)) & 0xff, d = (dst >> (8 * c)) & 0xff;
        out |= uint32_t(std::lround(s * a + d * (1 - a))) << (8 * c);
    }
    return out;
}

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int c = 0; c < 4; ++c) {
        const int d = int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// What every pixel of one display may show, built layer by layer.
class Model {
public:
    Model(const Config& config, const DisplayDesc& display, bool primary)
        : mConfig(config)
        , mDisplay(display)
        , mPrimary(primary)
        , mPixels(size_t(display.w) * size_t(display.h), std::vector<uint32_t>{0xff000000u})
    {
    }

    void draw(int index, const LayerDesc& l)
    {
        if (l.hidden || l.alpha == 0 || l.w == 0 || l.h == 0)
            return;
        // The window of the layer that is drawn: the crop, within the layer.
        int wl = 0, wt = 0, wr = l.w, wb = l.h;
        if (l.cropped && l.cr > l.cl && l.cb > l.ct) {
            wl = std::max(wl, l.cl);
            wt = std::max(wt, l.ct);
            wr = std::min(wr, l.cr);
            wb = std::min(wb, l.cb);
            if (wr <= wl || wb <= wt)
                return;
        }
        // Each blend rounds to 8 bits on its own.
        if (l.alpha != 0xff)
            mTolerance += 2;
        const double left = double(wl) / l.w, right = double(wr) / l.w;
        const double top = double(wt) / l.h, bottom = double(wb) / l.h;
        const double split = right * 0.5;

        const uint32_t codeT = codeOfTop(mConfig.orienT);
        const uint32_t codeB = codeOfBottom(mConfig.orienB);
        const uint32_t o = mDisplay.orientation;
        const bool on = l.on == 1;
        // Only the panel's display has a barrier to interleave for.
        const bool interleaved = mPrimary && on && l.type == 3 && (o == codeT || o == codeB);
        const bool swapped = l.swap == 1;

        for (int dy = l.y + wt; dy < l.y + wb; ++dy) {
            for (int dx = l.x + wl; dx < l.x + wr; ++dx) {
                // The display as turned: its pixel (dx, dy) on the panel.
                const bool quarter = o == Transform::ROT_90 || o == Transform::ROT_270;
                const int pw = mDisplay.w, ph = mDisplay.h;
                if (dx < 0 || dy < 0 || dx >= (quarter ? ph : pw) || dy >= (quarter ? pw : ph))
                    continue;
                int gx = dx, gy = ph - 1 - dy; // GL pixel
                if (o == Transform::ROT_90) {
                    gx = pw - 1 - dy;
                    gy = ph - 1 - dx;
                } else if (o == Transform::ROT_180) {
                    gx = pw - 1 - dx;
                    gy = dy;
                } else if (o == Transform::ROT_270) {
                    gx = dy;
                    gy = dx;
                }
                const double fx = (dx + 0.5 - (l.x + wl)) / (wr - wl);
                const double fy = (dy + 0.5 - (l.y + wt)) / (wb - wt);
                const double v = top + fy * (bottom - top);
                // The views: first the left half unless swapped.
                auto view = [&](bool leftHalf) {
                    return leftHalf ? left + fx * (split - left) : split + fx * (right - split);
                };
                // Texture units per pixel, across and down.
                const double dv = (bottom - top) / (wb - wt);
                const double whole = (right - left) / (wr - wl);
                const double leftStep = (split - left) / (wr - wl),
                             rightStep = (right - split) / (wr - wl);
                std::vector<uint32_t>& at = mPixels[size_t(gy) * size_t(mDisplay.w) + size_t(gx)];
                const double firstStep = !swapped ? leftStep : rightStep;
                const double secondStep = swapped ? leftStep : rightStep;
                if (!on) {
                    paint(at, index, l, left + fx * (right - left), v, whole, dv);
                } else if (!interleaved) {
                    paint(at, index, l, view(!swapped), v, firstStep, dv);
                } else {
                    const bool onLine = lineAt(gx, gy);
                    // First view where the stencil is 1 at OrienT (0
                    // otherwise), then the second where it is 1 at OrienB.
                    if (onLine == (o == codeT))
                        paint(at, index, l, view(!swapped), v, firstStep, dv);
                    if (onLine == (o == codeB))
                        paint(at, index, l, view(swapped), v, secondStep, dv);
                }
            }
        }
    }

    // Every pixel of the read-back (GL rows, bottom first) against the model.
    void verify(int display, const std::vector<uint32_t>& pixels) const
    {
        check(pixels.size() == mPixels.size(), "read-back size");
        for (int gy = 0; gy < mDisplay.h; ++gy) {
            for (int gx = 0; gx < mDisplay.w; ++gx) {
                const size_t i = size_t(gy) * size_t(mDisplay.w) + size_t(gx);
                const uint32_t got = pixels[i];
                bool ok = false;
                for (uint32_t want : mPixels[i])
                    ok = ok || near(got, want, mTolerance);
                if (!ok)
                    fail("pixel differs from the model", display, gx, gy, got, mPixels[i][0]);
            }
        }
    }

private:
    // The mask's lines: n = height / 2 rows (width / 2 columns), at even
    // GL rows (columns) from 0.
    bool lineAt(int gx, int gy) const
    {
        if (mConfig.rowType)
            return gy % 2 == 0 && gy < 2 * (mDisplay.h / 2);
        return gx % 2 == 0 && gx < 2 * (mDisplay.w / 2);
    }

    void paint(std::vector<uint32_t>& at, int index, const LayerDesc& l, double u, double v,
               double du, double dv)
    {
        int c0, c1, r0, r1;
        sampled(u, l.bufW, du * l.bufW, &c0, &c1);
        sampled(v, l.bufH, dv * l.bufH, &r0, &r1);
        std::vector<uint32_t> next;
        for (uint32_t below : at) {
            for (int c : {c0, c1}) {
                for (int r : {r0, r1}) {
                    const uint32_t colour = blend(texel(index, c, r), below, l.alpha);
                    if (std::find(next.begin(), next.end(), colour) == next.end())
                        next.push_back(colour);
                }
            }
        }
        if (next.size() > 16)
            next.resize(16);
        at.swap(next);
    }

    Config mConfig;
    DisplayDesc mDisplay;
    bool mPrimary;
    std::vector<std::vector<uint32_t>> mPixels;
    int mTolerance = 0;
};

int degrees(FuzzedDataProvider& in)
{
    static const int kDegrees[] = {0, 90, 180, 270, 45, -90};
    return kDegrees[in.ConsumeIntegralInRange<uint8_t>(0, 5)];
}

uint32_t stereoValue(FuzzedDataProvider& in, uint32_t meaningful)
{
    switch (in.ConsumeIntegralInRange<uint8_t>(0, 3)) {
    case 0:
        return 0;
    case 1:
        return meaningful;
    case 2:
        return 2;
    default:
        return in.ConsumeIntegral<uint32_t>();
    }
}

uint32_t orientationCode(FuzzedDataProvider& in)
{
    static const uint32_t kCodes[] = {Transform::ROT_0, Transform::ROT_90, Transform::ROT_180,
                                      Transform::ROT_270};
    return kCodes[in.ConsumeIntegralInRange<uint8_t>(0, 3)];
}

LayerDesc layerDesc(FuzzedDataProvider& in)
{
    LayerDesc l;
    // The buffer is stretched, never shrunk: far from a texel's centre a
    // shrunk one samples wherever the rasteriser's precision takes it.
    l.w = in.ConsumeIntegralInRange<int>(1, kMaxLayerSide);
    l.h = in.ConsumeIntegralInRange<int>(1, kMaxLayerSide);
    if (in.ConsumeBool()) {
        l.bufW = l.w;
        l.bufH = l.h;
    } else {
        l.bufW = in.ConsumeIntegralInRange<int>(1, l.w);
        l.bufH = in.ConsumeIntegralInRange<int>(1, l.h);
    }
    l.x = in.ConsumeIntegralInRange<int>(-kMaxLayerSide / 2, kMaxDisplaySide);
    l.y = in.ConsumeIntegralInRange<int>(-kMaxLayerSide / 2, kMaxDisplaySide);
    l.cropped = in.ConsumeIntegralInRange<uint8_t>(0, 3) == 0;
    l.cl = in.ConsumeIntegralInRange<int>(-4, kMaxLayerSide);
    l.ct = in.ConsumeIntegralInRange<int>(-4, kMaxLayerSide);
    l.cr = in.ConsumeIntegralInRange<int>(-4, kMaxLayerSide + 4);
    l.cb = in.ConsumeIntegralInRange<int>(-4, kMaxLayerSide + 4);
    switch (in.ConsumeIntegralInRange<uint8_t>(0, 3)) {
    case 0:
        l.alpha = in.ConsumeIntegral<uint8_t>();
        break;
    default:
        l.alpha = 0xff;
        break;
    }
    l.hidden = in.ConsumeIntegralInRange<uint8_t>(0, 7) == 0;
    l.on = stereoValue(in, 1);
    l.type = stereoValue(in, 3);
    l.swap = stereoValue(in, 1);
    return l;
}

// Display groups of given sizes, each with a compositor of its own made at
// its first use and kept for the run (a compositor with its GL displays
// costs far more than a frame): its first display the primary, the
// second, in the groups of two, an external one showing the same layers.
// The configured values are set on it per input, as construction would
// have read them.
struct Group {
    std::vector<std::pair<int, int>> sizes;
    sp<SLyrSurfaceFlinger> flinger;
    sp<Client> client;
    std::vector<sp<DisplayDevice>> displays;
};

struct World {
    std::vector<Group> groups;
};

// Compositions checked in this process, told at exit for long runs.
uint64_t sCompositions = 0;

void tellCompositions()
{
    std::fprintf(stderr, "drawing fuzzer: %llu compositions checked\n",
                 (unsigned long long)sCompositions);
}

World& world()
{
    static World* w = nullptr;
    if (w != nullptr)
        return *w;
    std::atexit(tellCompositions);
    // Frames this small draw faster on the calling thread than handed to
    // the rasteriser's threads and waited for.
    setenv("LP_NUM_THREADS", "0", 0);
    w = new World;
    hostdevice::resetPanel();
    static const std::vector<std::vector<std::pair<int, int>>> kGroups = {
            {{1, 1}},
            {{2, 2}},
            {{3, 5}},
            {{5, 3}},
            {{7, 9}},
            {{8, 8}},
            {{16, 16}},
            {{17, 15}},
            {{31, 33}},
            {{40, 40}},
            {{40, 7}},
            {{6, 40}},
            {{2, 39}},
            {{39, 2}},
            {{24, 32}},
            {{33, 17}},
            {{8, 8}, {16, 16}},
            {{17, 15}, {40, 40}},
            {{3, 5}, {24, 32}},
            {{40, 40}, {7, 9}},
            {{31, 33}, {33, 31}},
            {{10, 40}, {40, 10}},
            {{1, 2}, {2, 1}},
            {{15, 15}, {16, 16}},
    };
    for (const auto& sizes : kGroups) {
        Group g;
        g.sizes = sizes;
        w->groups.push_back(g);
    }
    return *w;
}

Group& group(World& w, size_t index)
{
    Group& g = w.groups[index];
    if (g.flinger == 0) {
        g.flinger = new SLyrSurfaceFlinger();
        g.client = g.flinger->createConnection();
        for (const auto& size : g.sizes)
            g.displays.push_back(
                    g.flinger->addDisplay(uint32_t(size.first), uint32_t(size.second)));
    }
    return g;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    fuzzsupport::ensureDeviceRoot("drawing");
    World& w = world();
    FuzzedDataProvider in(data, size);
    Config config;
    config.orienT = degrees(in);
    config.orienB = degrees(in);
    config.rowType = in.ConsumeBool();
    Group& g = group(w, in.ConsumeIntegralInRange<size_t>(0, w.groups.size() - 1));
    TestableSLyrSurfaceFlinger::setSettings(*g.flinger, config.orienT, config.orienB,
                                            config.rowType);
    std::vector<DisplayDesc> displays(g.sizes.size());
    for (size_t d = 0; d < displays.size(); ++d) {
        displays[d].w = g.sizes[d].first;
        displays[d].h = g.sizes[d].second;
        displays[d].orientation = orientationCode(in);
    }
    std::vector<LayerDesc> layers(in.ConsumeIntegralInRange<size_t>(0, kMaxLayers));
    for (LayerDesc& l : layers)
        l = layerDesc(in);

    char line[256];
    std::snprintf(line, sizeof line, "OrienT=%d OrienB=%d RowType=%d\n", config.orienT,
                  config.orienB, int(config.rowType));
    sScene = line;
    for (const DisplayDesc& d : displays) {
        std::snprintf(line, sizeof line, "display %dx%d orientation %u\n", d.w, d.h, d.orientation);
        sScene += line;
    }
    for (const LayerDesc& l : layers) {
        std::snprintf(line, sizeof line,
                      "layer buffer %dx%d size %dx%d at (%d, %d) crop %d (%d, %d, %d, %d) alpha %d "
                      "hidden %d"
                      " stereo (%u, %u, %u)\n",
                      l.bufW, l.bufH, l.w, l.h, l.x, l.y, int(l.cropped), l.cl, l.ct, l.cr, l.cb,
                      l.alpha, int(l.hidden), l.on, l.type, l.swap);
        sScene += line;
    }

    std::vector<sp<LayerBaseClient>> made;
    std::vector<sp<IBinder>> handles;
    std::vector<SurfaceID> tokens;
    for (size_t i = 0; i < layers.size(); ++i) {
        const LayerDesc& l = layers[i];
        Client::surface_data_t params = {0, 0};
        handles.push_back(g.client->createSurface(&params, uint32_t(l.bufW), uint32_t(l.bufH),
                                                  PIXEL_FORMAT_RGBA_8888, 0));
        tokens.push_back(params.token);
        sp<LayerBaseClient> layer = g.client->getLayerUser(params.token);
        check(layer != 0, "surface not created");
        std::vector<uint32_t> pixels(size_t(l.bufW) * size_t(l.bufH));
        for (int y = 0; y < l.bufH; ++y)
            for (int x = 0; x < l.bufW; ++x)
                pixels[size_t(y) * size_t(l.bufW) + size_t(x)] = texel(int(i), x, y);
        check(static_cast<Layer*>(layer.get())
                              ->postBuffer(pixels, uint32_t(l.bufW), uint32_t(l.bufH)) == NO_ERROR,
              "buffer not posted");
        layer->setPosition(l.x, l.y);
        layer->setSize(uint32_t(l.w), uint32_t(l.h));
        layer->setCrop(l.cropped ? Rect(l.cl, l.ct, l.cr, l.cb) : Rect());
        layer->setAlpha(l.alpha);
        layer->setHidden(l.hidden);
        layer->setLayer(uint32_t(i));
        static_cast<SLyrLayer*>(layer.get())->setLyrConfig(l.on, l.type, l.swap);
        made.push_back(layer);
    }

    const int frames = in.ConsumeIntegralInRange<int>(1, kMaxFrames);
    for (int frame = 0; frame < frames; ++frame) {
        if (frame > 0) {
            if (layers.empty() || in.ConsumeBool()) {
                const size_t d = in.ConsumeIntegralInRange<size_t>(0, displays.size() - 1);
                displays[d].orientation = orientationCode(in);
            } else {
                const size_t i = in.ConsumeIntegralInRange<size_t>(0, layers.size() - 1);
                layers[i].on = stereoValue(in, 1);
                layers[i].type = stereoValue(in, 3);
                layers[i].swap = stereoValue(in, 1);
                static_cast<SLyrLayer*>(made[i].get())
                        ->setLyrConfig(layers[i].on, layers[i].type, layers[i].swap);
            }
        }
        for (size_t d = 0; d < displays.size(); ++d)
            check(g.displays[d]->setOrientation(displays[d].orientation) == NO_ERROR,
                  "orientation refused");
        g.flinger->composeNow();
        ++sCompositions;
        for (size_t d = 0; d < displays.size(); ++d) {
            Model model(config, displays[d], d == 0);
            for (size_t i = 0; i < layers.size(); ++i)
                model.draw(int(i), layers[i]);
            model.verify(int(d), g.displays[d]->readPixels());
        }
    }

    for (SurfaceID token : tokens)
        g.client->destroySurface(token);
    made.clear();
    handles.clear();
    // The drawing state lets the layers go at the next transaction.
    g.flinger->composeNow();
    hostdevice::clearPanelEvents();
    hostlog::clear();
    return 0;
}
