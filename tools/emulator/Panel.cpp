#include "Panel.h"

namespace slyremu {

bool parsePanel(const std::string& text, PanelModel* panel, std::string* error)
{
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string degrees = colon == std::string::npos ? "" : text.substr(colon + 1);
    PanelModel p;
    bool ok = true;
    if (kind == "rows") {
        p.rows = true;
        if (degrees.empty() || degrees == "90")
            p.leftOnLines = 90;
        else if (degrees == "270")
            p.leftOnLines = 270;
        else
            ok = false;
    } else if (kind == "columns") {
        p.rows = false;
        if (degrees.empty() || degrees == "0")
            p.leftOnLines = 0;
        else if (degrees == "180")
            p.leftOnLines = 180;
        else
            ok = false;
    } else {
        ok = false;
    }
    if (!ok) {
        *error = "--panel wants rows[:90|:270] or columns[:0|:180] (the orientation at which "
                 "the left eye sees the mask's lines); got '" +
                 text + "'";
        return false;
    }
    *panel = p;
    return true;
}

std::string panelText(const PanelModel& panel)
{
    return std::string(panel.rows ? "rows" : "columns") + ":" + std::to_string(panel.leftOnLines);
}

Picture toViewer(const Picture& in, int degrees)
{
    const bool quarter = degrees == 90 || degrees == 270;
    const int w = in.width, h = in.height;
    Picture out(quarter ? h : w, quarter ? w : h);
    // (vx, vy) and (px, py) count from the top-left; pictures keep GL rows.
    for (int vy = 0; vy < out.height; ++vy) {
        for (int vx = 0; vx < out.width; ++vx) {
            int px = vx, py = vy;
            switch (degrees) {
            case 90:
                px = w - 1 - vy;
                py = vx;
                break;
            case 180:
                px = w - 1 - vx;
                py = h - 1 - vy;
                break;
            case 270:
                px = vy;
                py = h - 1 - vx;
                break;
            default:
                break;
            }
            out.at(vx, out.height - 1 - vy) = in.at(px, h - 1 - py);
        }
    }
    return out;
}

EyePictures eyePictures(const Picture& frame, const PanelModel& panel, int degrees)
{
    EyePictures eyes;
    const int opposite = (panel.leftOnLines + 180) % 360;
    eyes.separated = degrees == panel.leftOnLines || degrees == opposite;
    if (!eyes.separated) {
        eyes.left = toViewer(frame, degrees);
        eyes.right = eyes.left;
        return eyes;
    }
    eyes.leftOnLines = degrees == panel.leftOnLines;
    const Picture lines = toViewer(linesView(frame, panel.rows), degrees);
    const Picture between = toViewer(betweenView(frame, panel.rows), degrees);
    eyes.left = eyes.leftOnLines ? lines : between;
    eyes.right = eyes.leftOnLines ? between : lines;
    return eyes;
}

namespace {

Picture half(const Picture& buffer, bool right)
{
    const int w = buffer.width / 2;
    Picture out(w, buffer.height);
    const int x0 = right ? buffer.width - w : 0;
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < w; ++x)
            out.at(x, y) = buffer.at(x0 + x, y);
    return out;
}

bool near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int(a >> shift & 0xff) - int(b >> shift & 0xff);
        if (d > 24 || d < -24)
            return false;
    }
    return true;
}

double agreement(const Picture& eye, const Picture& view)
{
    const Picture ref = resized(view, eye.width, eye.height);
    size_t same = 0;
    for (size_t i = 0; i < eye.pixels.size(); ++i)
        same += near(eye.pixels[i], ref.pixels[i]) ? 1 : 0;
    return double(same) / double(eye.pixels.size());
}

} // namespace

int viewShown(const Picture& eye, const Picture& buffer)
{
    if (eye.empty() || buffer.width < 2 || buffer.height < 1)
        return -1;
    const double left = agreement(eye, half(buffer, false));
    const double right = agreement(eye, half(buffer, true));
    if (left > 0.75 && left > right + 0.2)
        return 0;
    if (right > 0.75 && right > left + 0.2)
        return 1;
    return -1;
}

std::string maskLinesText(bool rowType, int frameHeight)
{
    // The lines are the even GL rows, counted from the panel's bottom edge.
    if (!rowType)
        return "columns 1, 3, 5, ... counted from 1 at the left";
    return frameHeight % 2 == 0 ? "rows 2, 4, 6, ... counted from 1 at the top"
                                : "rows 1, 3, 5, ... counted from 1 at the top";
}

} // namespace slyremu
