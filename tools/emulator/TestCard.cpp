/*
 * Paints a side-by-side stereo picture and tells from one pixel's colour which half it came from.
 * makeTestCard has drawHalf fill each half in its own palette; viewOf weighs only red against
 * blue. The palettes and viewOf's threshold of 40 depend on each other: the smallest gap in use is
 * the glyphs' 90 against 0.
 */
#include "TestCard.h"

#include <algorithm>

namespace slyremu {

namespace {

struct Palette {
    uint32_t ground, grid, glyph;
};

const Palette kFirst = {rgba(200, 40, 40), rgba(255, 160, 140), rgba(90, 0, 0)};
const Palette kSecond = {rgba(40, 60, 200), rgba(140, 170, 255), rgba(0, 0, 90)};

// 5 x 7 glyphs, top row first.
const char* const kGlyphL[7] = {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"};
const char* const kGlyphR[7] = {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"};

void drawHalf(Picture* card, int x0, int w, const Palette& p, const char* const* glyph)
{
    const int h = card->height;
    const int cell = std::max(4, std::min(w, h) / 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Lines two pixels wide, so they survive interleaving.
            const bool onGrid = (x % cell) < 2 || (y % cell) < 2;
            card->at(x0 + x, y) = onGrid ? p.grid : p.ground;
        }
    }
    // A half 640 wide and 720 high gives min(80, 60) = 60, so a centred glyph of 300 by 420.
    const int scale = std::max(1, std::min(w / 8, h / 12));
    const int gx = x0 + (w - 5 * scale) / 2;
    const int gy = (h - 7 * scale) / 2;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (glyph[row][col] != 'X')
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    // Picture rows count from the bottom; glyph rows from the top.
                    const int y = gy + (6 - row) * scale + dy;
                    const int x = gx + col * scale + dx;
                    // The scale is at least 1, so a half smaller than 5 by 7 cannot hold the
                    // glyph; this test keeps it out of the other half and inside the picture.
                    if (x >= x0 && x < x0 + w && y >= 0 && y < h)
                        card->at(x, y) = p.glyph;
                }
        }
    }
}

} // namespace

Picture makeTestCard(int width, int height)
{
    Picture card(width, height);
    // An odd width gives the spare column to the second half: 5 splits into 2 and 3.
    const int half = width / 2;
    drawHalf(&card, 0, half, kFirst, kGlyphL);
    drawHalf(&card, half, width - half, kSecond, kGlyphR);
    return card;
}

View viewOf(uint32_t pixel)
{
    const int r = pixel & 0xff;
    const int b = pixel >> 16 & 0xff;
    if (r > b + 40)
        return View::First;
    if (b > r + 40)
        return View::Second;
    return View::Unknown;
}

} // namespace slyremu
