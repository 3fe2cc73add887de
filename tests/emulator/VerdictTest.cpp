// What each eye sees of real stereo content, told from the pixels: stereo
// pairs drawn here (textured scenes, text, gradients, shifted by 1 to 30
// pixels, with hard and anti-aliased edges, on plain and textured
// backgrounds, a pair that differs only in a small patch), shown by the
// compositor on the emulated phone at the default and at odd sizes, and
// judged as the emulator judges each step. A pair whose views can be told
// apart must be named at every step; where the table allows "cannot tell",
// the verdict is that or the right one, never another.

#include "ConfigCheck.h"
#include "Device.h"
#include "Panel.h"
#include "Verdict.h"

#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace slyremu {
namespace {

// ---- drawing the views ----

double lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return double(h & 0xffff) / 65535.0;
}

// Blocks of cell pixels, each one flat value: hard edges.
double blocks(double x, double y, double cell, uint32_t seed)
{
    return lattice(int(std::floor(x / cell)), int(std::floor(y / cell)), seed);
}

// Values on a lattice of cell pixels, blended between: no edges at all.
double smooth(double x, double y, double cell, uint32_t seed)
{
    const double gx = x / cell, gy = y / cell;
    const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    const double top = lattice(ix, iy, seed) * (1 - fx) + lattice(ix + 1, iy, seed) * fx;
    const double bottom = lattice(ix, iy + 1, seed) * (1 - fx) + lattice(ix + 1, iy + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

struct Rgb {
    double r, g, b; // 0 to 255
};

Rgb grey(double v)
{
    return {v, v, v};
}

Rgb textured(double x, double y, double cell, bool hard, double low = 0, double high = 255)
{
    auto f = [&](uint32_t seed) {
        const double v = hard ? blocks(x, y, cell, seed) : smooth(x, y, cell, seed);
        return low + (high - low) * v;
    };
    return {f(1), f(2), f(3)};
}

// Glyphs of 5 x 7 cells of 2 pixels, in lines, from a seed: text's strokes.
bool ink(double x, double y)
{
    const int cx = int(std::floor(x / 2)), cy = int(std::floor(y / 2));
    const int col = cx % 7, row = cy % 10; // a glyph and the space after it
    if (cx < 0 || cy < 0 || col >= 5 || row >= 7)
        return false;
    return lattice(cx / 7 * 5 + col, cy / 10 * 7 + row, 9) < 0.45;
}

// A view: its colour at (x, y) of the view, counted from its top-left, for
// a view w x h; eye 0 is the left view, 1 the right one.
using ViewFn = std::function<Rgb(double x, double y, double w, double h, int eye)>;

struct PairCase {
    const char* name;
    ViewFn view;
    bool antiAliased; // each pixel the mean of 4 x 4 samples
    bool mustName;    // the views can be told apart: every verdict names them
    const char* why;  // why "cannot tell" is allowed, when it is
    // Why "cannot tell" is allowed at an odd width only, when it is.
    const char* whyOdd = "";
};

// At an odd width the compositor's split falls inside a texel: it shows the
// right view half a texel over, and a shift of one pixel then parts the
// views on one kind of line only.
const char kHalfTexel[] =
        "at an odd width the right view is drawn half a texel over, and a "
        "one-pixel shift parts the views on one kind of line only";

// The object of a scene: a rectangle in the middle, shifted by d pixels in
// the right view.
bool inObject(double x, double y, double w, double h, double d, int eye)
{
    const double ox = x + (eye ? d : 0);
    return std::fabs(ox - w / 2) < w / 6 && std::fabs(y - h / 2) < h / 4;
}

std::vector<PairCase> pairs()
{
    auto scene = [](double cell, bool hard, double shift) {
        return [=](double x, double y, double, double, int eye) {
            return textured(x + (eye ? shift : 0), y, cell, hard);
        };
    };
    auto plainObject = [](double shift, bool texturedBackground) {
        return [=](double x, double y, double w, double h, int eye) {
            if (inObject(x, y, w, h, shift, eye))
                return Rgb{240, 200, 40};
            return texturedBackground ? textured(x + (eye ? 1 : 0), y, 4, true) : Rgb{30, 60, 140};
        };
    };
    auto text = [](double shift, bool texturedBackground) {
        return [=](double x, double y, double, double, int eye) {
            if (ink(x + (eye ? shift : 0), y))
                return grey(0);
            return texturedBackground ? textured(x, y, 6, false, 150, 255) : grey(255);
        };
    };
    return {
            {"BlocksShiftedBy1", scene(3, true, 1), false, true, "", kHalfTexel},
            {"BlocksShiftedBy2", scene(3, true, 2), false, true, ""},
            {"BlocksShiftedBy4", scene(3, true, 4), false, true, ""},
            {"BlocksShiftedBy30", scene(3, true, 30), false, true, ""},
            {"SmoothTextureShiftedBy1", scene(8, false, 1), false, false,
             "moved by one pixel, a texture without edges changes by less than twice the "
             "tolerance almost everywhere"},
            {"SmoothTextureShiftedBy4", scene(8, false, 4), false, true, ""},
            {"SmoothTextureShiftedBy8", scene(8, false, 8), false, true, ""},
            {"Photograph",
             // A textured background at 3 pixels of disparity, a textured
             // object before it at 6.
             [](double x, double y, double w, double h, int eye) {
                 if (inObject(x, y, w, h, 6, eye))
                     return textured(x + (eye ? 6 : 0), y, 5, false, 60, 255);
                 return textured(x + (eye ? 3 : 0), y, 7, false);
             },
             true, true, ""},
            {"PlainObjectShiftedBy1", plainObject(1, false), false, true, "", kHalfTexel},
            {"PlainObjectShiftedBy4", plainObject(4, false), false, true, ""},
            {"PlainObjectShiftedBy30", plainObject(30, false), false, true, ""},
            {"PlainObjectShiftedBy2AntiAliased", plainObject(2.5, false), true, true, ""},
            {"PlainObjectOnTexture", plainObject(5, true), false, true, ""},
            {"TextShiftedBy2", text(2, false), false, true, ""},
            {"TextShiftedBy1AntiAliased", text(1, false), true, true, ""},
            {"TextOnTextureShiftedBy4", text(4, true), true, true, ""},
            {"GradientShiftedBy4",
             [](double x, double, double w, double, int eye) {
                 return grey(255 * (x + (eye ? 4 : 0)) / (w + 4));
             },
             false, false,
             "a gradient of 255 levels over the view's width moves by a few levels, well within "
             "the tolerance"},
            {"SawtoothShiftedBy4",
             [](double x, double, double, double, int eye) {
                 return grey(std::fmod(x + (eye ? 4 : 0), 40) * 255 / 40);
             },
             false, true, ""},
            {"OnlyAPatchDiffers",
             [](double x, double y, double, double, int eye) {
                 if (eye && x >= 10 && x < 34 && y >= 10 && y < 34)
                     return Rgb{250, 30, 30};
                 return textured(x, y, 4, true);
             },
             false, true, ""},
            {"OnlyATinyPatchDiffers",
             [](double x, double y, double, double, int eye) {
                 if (eye && x >= 10 && x < 13 && y >= 10 && y < 13)
                     return Rgb{250, 30, 30};
                 return textured(x, y, 4, true);
             },
             false, false, "a patch of 3 x 3 pixels gives fewer telling pixels than the minimum"},
            {"SameViews", scene(3, true, 0), false, false, "nothing tells the two views apart"},
            {"LowContrastTextureShiftedBy4",
             [](double x, double y, double, double, int eye) {
                 return textured(x + (eye ? 4 : 0), y, 3, true, 110, 130);
             },
             false, false, "no two pixels of the views differ by more than twice the tolerance"},
    };
}

// The side-by-side picture, w x h, in GL rows: the left view in the left
// half, the right one in the right half, each counted from its own corner.
Picture drawPair(const PairCase& c, int w, int h)
{
    Picture p(w, h);
    const double half = w / 2.0;
    const int n = c.antiAliased ? 4 : 1;
    for (int top = 0; top < h; ++top)
        for (int x = 0; x < w; ++x) {
            const int eye = x < half ? 0 : 1;
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const double vx = x + (sx + 0.5) / n - (n == 1 ? 0.5 : 0) - eye * half;
                    const double vy = top + (sy + 0.5) / n - (n == 1 ? 0.5 : 0);
                    const Rgb c1 = c.view(vx, vy, half, h, eye);
                    sum = {sum.r + c1.r, sum.g + c1.g, sum.b + c1.b};
                }
            auto level = [&](double v) {
                const long l = std::lround(v / (n * n));
                return uint32_t(l < 0 ? 0 : l > 255 ? 255 : l);
            };
            p.at(x, h - 1 - top) = rgba(level(sum.r), level(sum.g), level(sum.b));
        }
    return p;
}

// ---- showing them on the phone ----

struct Size {
    int width, height; // the display, portrait
};

struct Judged {
    const char* step;
    Sight left, right;             // what each eye sees
    Sight expectLeft, expectRight; // what they should
};

std::string text(Sight s)
{
    return sightText(s);
}

class RealContent : public ::testing::TestWithParam<std::tuple<PairCase, Size>> {};

TEST_P(RealContent, EachEyeIsToldRightOrCannotTell)
{
    const PairCase& pair = std::get<0>(GetParam());
    const Size size = std::get<1>(GetParam());
    hostdevice::ScopedRoot root;
    hostdevice::resetPanel();
    ASSERT_TRUE(
            hostdevice::writeFile("/system/etc/slyr.cfg", "OrienT=90\nOrienB=270\nRowType=true\n"));
    // Drawn at the buffer's size held at 90 degrees, so that the shifts are
    // the buffer's pixels there.
    const Picture content = drawPair(pair, size.height, size.width);
    Device device(content);
    std::string error;
    ASSERT_TRUE(device.boot(size.width, size.height, 90, &error)) << error;
    const int64_t surface = device.createSurface(size.width, size.height);
    ASSERT_NE(surface, 0);
    const PanelModel panel{true, 90}, otherPanel{true, 270};

    std::vector<Judged> judged;
    auto judge = [&](const char* step, const EyePictures& eyes, Sight left, Sight right) {
        judged.push_back({step, eyeSees(eyes.left, device.appBuffer(), eyes.leftSource),
                          eyeSees(eyes.right, device.appBuffer(), eyes.rightSource), left, right});
    };
    device.setZavType(surface, 1, 3, 0);
    const Picture at90 = device.compose();
    ASSERT_EQ(device.stereoState().driverInterleave, 1);
    judge("interleaved at 90", eyePictures(at90, panel, 90, true), Sight::LeftView,
          Sight::RightView);
    // A panel whose left eye sees the other lines: each eye the other's view.
    judge("interleaved at 90, the other panel", eyePictures(at90, otherPanel, 90, true),
          Sight::RightView, Sight::LeftView);
    // No barrier: both eyes see every line.
    judge("interleaved at 90, no barrier", eyePictures(at90, panel, 90, false), Sight::Mixed,
          Sight::Mixed);
    device.turn(270);
    judge("interleaved at 270", eyePictures(device.compose(), panel, 270, true), Sight::LeftView,
          Sight::RightView);
    device.turn(0);
    judge("one view at 0", eyePictures(device.compose(), panel, 0, true), Sight::LeftView,
          Sight::LeftView);
    device.turn(90);
    device.setZavType(surface, 0, 0, 0);
    judge("stereo off at 90", eyePictures(device.compose(), panel, 90, false), Sight::WholeFrame,
          Sight::WholeFrame);
    device.shutdown();

    for (const Judged& j : judged) {
        for (int eye = 0; eye < 2; ++eye) {
            const Sight seen = eye ? j.right : j.left;
            const Sight expected = eye ? j.expectRight : j.expectLeft;
            const char* which = eye ? "right eye" : "left eye";
            const bool odd = size.height % 2 != 0 && *pair.whyOdd;
            if (pair.mustName && !odd)
                EXPECT_EQ(text(seen), text(expected)) << j.step << ", " << which;
            else
                EXPECT_TRUE(seen == expected || seen == Sight::CannotTell)
                        << j.step << ", " << which << ": " << text(seen) << " (expected "
                        << text(expected) << " or cannot tell: " << (odd ? pair.whyOdd : pair.why)
                        << ")";
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<RealContent::ParamType>& info)
{
    const Size s = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(s.width) + "x" +
           std::to_string(s.height);
}

#if SLYR_SMALL_DISPLAY_ONLY
const Size kSizes[] = {{97, 161}};
#else
const Size kSizes[] = {{480, 800}, {481, 799}, {97, 161}};
#endif

INSTANTIATE_TEST_SUITE_P(Pairs, RealContent,
                         ::testing::Combine(::testing::ValuesIn(pairs()),
                                            ::testing::ValuesIn(kSizes)),
                         caseName);

} // namespace
} // namespace slyremu
