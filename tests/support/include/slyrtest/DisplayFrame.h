#ifndef SLYRTEST_DISPLAY_FRAME_H
#define SLYRTEST_DISPLAY_FRAME_H

// Where a pixel of a turned display lands on the panel. At 90 and 270
// degrees the display is laid out at the turned size (800 x 480 on a
// 480 x 800 panel); its pixels are (x, y) from the top-left of that layout,
// y down, as layer positions are. Panel pixels are GL window coordinates
// of the panel's native size, (0, 0) bottom-left, as the probes read them.
//
// Each orientation is written out here rather than taken from the
// platform's Transform, so that a test checks the platform's turning
// instead of repeating it.

#include <slyrtest/Probes.h>

#include <cstdint>

namespace slyrtest {

struct Point {
    int x, y;
};

class DisplayFrame {
public:
    // orientation: 0, 4, 3 or 7 (0, 90, 180, 270 degrees); any other code
    // is taken as 0.
    DisplayFrame(uint32_t orientation, int panelWidth, int panelHeight)
        : mOrientation(orientation)
        , mPanelWidth(panelWidth)
        , mPanelHeight(panelHeight)
    {
    }

    bool quarterTurned() const { return mOrientation == kRot90 || mOrientation == kRot270; }
    // The layout's size: the panel's, exchanged at 90 and 270 degrees.
    int width() const { return quarterTurned() ? mPanelHeight : mPanelWidth; }
    int height() const { return quarterTurned() ? mPanelWidth : mPanelHeight; }

    // The display's pixel (x, y) as a panel pixel. At 90 degrees the
    // layout's top-left lands at the panel's top-right, at 270 at its
    // bottom-left.
    Point toPanel(int x, int y) const
    {
        const int w = mPanelWidth, h = mPanelHeight;
        switch (mOrientation) {
        case kRot90:
            return Point{w - 1 - y, h - 1 - x};
        case kRot180:
            return Point{w - 1 - x, y};
        case kRot270:
            return Point{y, x};
        default:
            return Point{x, h - 1 - y};
        }
    }

    // A panel pixel as the display's pixel.
    Point toDisplay(int px, int py) const
    {
        const int w = mPanelWidth, h = mPanelHeight;
        switch (mOrientation) {
        case kRot90:
            return Point{h - 1 - py, w - 1 - px};
        case kRot180:
            return Point{w - 1 - px, py};
        case kRot270:
            return Point{py, px};
        default:
            return Point{px, h - 1 - py};
        }
    }

    // A rectangle of the display (top-left corner, width, height) as the
    // panel's rectangle (bottom-left corner in GL coordinates).
    Rect toPanel(const Rect& r) const
    {
        const Point a = toPanel(r.x, r.y);
        const Point b = toPanel(r.x + r.w - 1, r.y + r.h - 1);
        const int left = a.x < b.x ? a.x : b.x, bottom = a.y < b.y ? a.y : b.y;
        const int right = a.x < b.x ? b.x : a.x, top = a.y < b.y ? b.y : a.y;
        return Rect{left, bottom, right - left + 1, top - bottom + 1};
    }

private:
    static constexpr uint32_t kRot90 = 4, kRot180 = 3, kRot270 = 7;

    uint32_t mOrientation;
    int mPanelWidth;
    int mPanelHeight;
};

} // namespace slyrtest

#endif // SLYRTEST_DISPLAY_FRAME_H
