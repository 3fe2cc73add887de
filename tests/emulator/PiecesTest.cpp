// The emulator's own pieces: argument checks, the eye views, the test card
// and PNG files. The end-to-end run is tested on the emulator binary.

#include "Options.h"
#include "Picture.h"
#include "TestCard.h"

#include <gtest/gtest.h>
#include <png.h>
#include <csetjmp>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>

namespace slyremu {
namespace {

struct BadArgs {
    std::vector<std::string> args;
    const char* expected; // a piece of the message
};

TEST(Options, RejectsBadInputWithAMessage)
{
    const BadArgs cases[] = {
            {{"--size", "480"}, "WxH"},
            {{"--size", "480x"}, "WxH"},
            {{"--size", "x800"}, "WxH"},
            {{"--size", "0x800"}, "WxH"},
            {{"--size", "-4x800"}, "WxH"},
            {{"--size", "99999x2"}, "WxH"},
            {{"--size", "48 0x800"}, "WxH"},
            {{"--rotation", "45"}, "0, 90, 180 or 270"},
            {{"--rotation", "-90"}, "0, 90, 180 or 270"},
            {{"--rotation", "090"}, "0, 90, 180 or 270"},
            {{"--rotation"}, "needs a value"},
            {{"--frobnicate"}, "unknown option"},
    };
    for (const BadArgs& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, &options, &error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(Options, TakesEveryOption)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parseOptions({"--config", "a.cfg", "--input", "b.png", "--size", "320x240",
                              "--rotation", "270", "--out", "pics", "--timings"},
                             &options, &error))
            << error;
    EXPECT_EQ(options.config, "a.cfg");
    EXPECT_EQ(options.input, "b.png");
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 240);
    EXPECT_EQ(options.rotation, 270);
    EXPECT_EQ(options.out, "pics");
    EXPECT_TRUE(options.timings);

    Options defaults;
    ASSERT_TRUE(parseOptions({}, &defaults, &error));
    EXPECT_EQ(defaults.width, 480);
    EXPECT_EQ(defaults.height, 800);
    EXPECT_EQ(defaults.rotation, -1);
    EXPECT_EQ(defaults.out, "out");
}

// A frame whose every pixel encodes its own coordinates.
Picture codedFrame(int w, int h)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = rgba(x, y, 0);
    return p;
}

TEST(EyeViews, LinesAndBetweenTakeAlternateRowsOrColumns)
{
    const Picture frame = codedFrame(6, 5); // odd height: last row has no partner
    const Picture rowLines = linesView(frame, true);
    const Picture rowBetween = betweenView(frame, true);
    const Picture colLines = linesView(frame, false);
    const Picture colBetween = betweenView(frame, false);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(rowLines.at(x, y), rgba(x, y & ~1, 0)) << x << "," << y;
            EXPECT_EQ(rowBetween.at(x, y), rgba(x, y == 4 ? 4 : (y | 1), 0)) << x << "," << y;
            EXPECT_EQ(colLines.at(x, y), rgba(x & ~1, y, 0)) << x << "," << y;
            EXPECT_EQ(colBetween.at(x, y), rgba(x | 1, y, 0)) << x << "," << y;
        }
    }
}

TEST(TestCard, EveryPixelTellsItsView)
{
    const Picture card = makeTestCard(480, 800);
    int letters[2] = {0, 0};
    for (int y = 0; y < card.height; ++y) {
        for (int x = 0; x < card.width; ++x) {
            const View expected = x < 240 ? View::First : View::Second;
            ASSERT_EQ(viewOf(card.at(x, y)), expected) << x << "," << y;
            const uint32_t c = card.at(x, y);
            if ((c & 0xff) < 100 && (c >> 16 & 0xff) < 100)
                ++letters[x < 240 ? 0 : 1];
        }
    }
    // Both glyphs are drawn, and "R" has more ink than "L".
    EXPECT_GT(letters[0], 1000);
    EXPECT_GT(letters[1], letters[0]);
}

TEST(Png, RoundTripKeepsPixelsAndOrientation)
{
    const auto dir =
            std::filesystem::temp_directory_path() / ("slyr-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Picture frame = codedFrame(7, 3);
    std::string error;
    ASSERT_TRUE(writePng((dir / "f.png").string(), frame, &error)) << error;
    Picture back;
    ASSERT_TRUE(readPng((dir / "f.png").string(), &back, &error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, frame.pixels);

    std::ofstream(dir / "bad.png") << "not a picture";
    EXPECT_FALSE(readPng((dir / "bad.png").string(), &back, &error));
    EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;
    EXPECT_FALSE(readPng((dir / "missing.png").string(), &back, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// A 16-bit picture without gAMA or sRGB keeps its colours: its samples are
// sRGB like every other picture's, not linear light.
TEST(Png, SixteenBitPictureKeepsItsColours)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("slyr-16bit-" + std::to_string(::getpid()) + ".png"))
                                     .string();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(0, setjmp(png_jmpbuf(png)));
    png_init_io(png, f);
    png_set_IHDR(png, info, 2, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // (200, 40, 40) and (40, 60, 200), each byte doubled to 16 bits, big-endian.
    png_byte row[12] = {200, 200, 40, 40, 40, 40, 40, 40, 60, 60, 200, 200};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);

    Picture p;
    std::string error;
    ASSERT_TRUE(readPng(path, &p, &error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.at(0, 0), rgba(200, 40, 40));
    EXPECT_EQ(p.at(1, 0), rgba(40, 60, 200));
}

} // namespace
} // namespace slyremu
