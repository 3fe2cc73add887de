/*
 * Models what a panel with a barrier lets each eye see. parsePanel and panelText convert between a
 * PanelModel and its text form. eyePictures picks the mask's lines or the lines between them in
 * the panel's frame, turns the result to the viewer's frame with toViewer, and has sourceOf record
 * which frame pixel ended up at each place. The numbering in sourceOf relies on passing through
 * the same steps as the pictures.
 */
#include "Panel.h"

namespace slyremu {

bool parsePanel(const std::string& text, PanelModel* panel, std::string* error)
{
    const size_t colon = text.find(':');
    // Without a colon the end position is npos, and substr then returns the whole text.
    const std::string kind = text.substr(0, colon);
    const std::string degrees = colon == std::string::npos ? "" : text.substr(colon + 1);
    // Filled in a local copy, so that a refused text leaves the caller's panel as it was.
    PanelModel p;
    bool ok = true;
    if (kind == "rows") {
        p.rows = true;
        // "rows:" with nothing after the colon has empty degrees and means the same as "rows".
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

// Walks the result and fetches the source pixel for each place, so no place is left unfilled. At
// 90 a 480x800 frame becomes 800x480, and the viewer's top-left pixel comes from px = 479, py = 0,
// the panel's top-right corner.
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
            // Both rows are flipped here, because the turn is worked out from the top while
            // pictures store the bottom row first.
            out.at(vx, out.height - 1 - vy) = in.at(px, h - 1 - py);
        }
    }
    return out;
}

namespace {

// Which pixel of the viewer's frame each pixel of an eye's picture shows:
// a picture of pixel numbers, taken through the same lines and turns
// (separated), or only turned.
std::vector<uint32_t> sourceOf(const Picture& frame, bool rows, int degrees, bool separated,
                               bool line)
{
    Picture viewer = toViewer(frame, degrees);
    // Each pixel's value becomes its own index. A 4096x4096 picture ends at 16777215, well clear
    // of kSeenByBoth.
    for (size_t i = 0; i < viewer.pixels.size(); ++i)
        viewer.pixels[i] = uint32_t(i);
    // Turns the numbers back into the panel's frame, where the barrier's lines are defined: for 90
    // the inverse turn is 270, and 0 stays 0.
    Picture numbered = toViewer(viewer, (360 - degrees) % 360);
    // An odd number of lines leaves the last without a partner: both eyes see it.
    if (numbered.height % 2 != 0)
        for (int x = 0; x < numbered.width; ++x)
            numbered.at(x, numbered.height - 1) = kSeenByBoth;
    // Row and column are both marked whichever way the barrier runs, so the result does not depend
    // on rows.
    if (numbered.width % 2 != 0)
        for (int y = 0; y < numbered.height; ++y)
            numbered.at(numbered.width - 1, y) = kSeenByBoth;
    if (!separated)
        return toViewer(numbered, degrees).pixels;
    const Picture seen = line ? linesView(numbered, rows) : betweenView(numbered, rows);
    return toViewer(seen, degrees).pixels;
}

} // namespace

EyePictures eyePictures(const Picture& frame, const PanelModel& panel, int degrees, bool barrierOn)
{
    EyePictures eyes;
    const int opposite = (panel.leftOnLines + 180) % 360;
    // The eyes are parted at two orientations, half a turn from each other. For leftOnLines 270
    // the opposite is 450 % 360 = 90.
    eyes.separated = barrierOn && (degrees == panel.leftOnLines || degrees == opposite);
    if (!eyes.separated) {
        eyes.left = toViewer(frame, degrees);
        eyes.right = eyes.left;
        eyes.leftSource = sourceOf(frame, panel.rows, degrees, false, false);
        eyes.rightSource = eyes.leftSource;
        return eyes;
    }
    // Half a turn swaps the eyes: with rows:90 held at 270 the left eye gets the lines between.
    eyes.leftOnLines = degrees == panel.leftOnLines;
    // The lines are picked before the turn, since the mask is fixed to the panel and does not turn
    // with the viewer.
    const Picture lines = toViewer(linesView(frame, panel.rows), degrees);
    const Picture between = toViewer(betweenView(frame, panel.rows), degrees);
    eyes.left = eyes.leftOnLines ? lines : between;
    eyes.right = eyes.leftOnLines ? between : lines;
    eyes.leftSource = sourceOf(frame, panel.rows, degrees, true, eyes.leftOnLines);
    eyes.rightSource = sourceOf(frame, panel.rows, degrees, true, !eyes.leftOnLines);
    return eyes;
}

std::string maskLinesText(bool rowType, int frameWidth, int frameHeight)
{
    // The lines are the even GL rows (columns) below the last pair, counted
    // from the panel's bottom (left) edge.
    if (!rowType) {
        if (frameWidth < 2)
            return "no columns (a panel one column wide has no pair to part)";
        // GL column 0 is column 1 here, so even GL columns get odd numbers. A width of 5 names
        // columns up to 3 and leaves column 5 without a partner.
        return frameWidth % 2 == 0 ? "columns 1, 3, 5, ... counted from 1 at the left"
                                   : "columns 1, 3, 5, ... " + std::to_string(frameWidth - 2) +
                                             " counted from 1 at the left (the last column, " +
                                             std::to_string(frameWidth) + ", has no partner)";
    }
    if (frameHeight < 2)
        return "no rows (a panel one row high has no pair to part)";
    // GL row 0 is the bottom row. With 800 rows it is row 800 from the top, so the lines have even
    // numbers. With 5 rows the lines are rows 5 and 3, and row 1 is left over.
    return frameHeight % 2 == 0 ? "rows 2, 4, 6, ... counted from 1 at the top"
                                : "rows 3, 5, 7, ... counted from 1 at the top (row 1, the top "
                                  "one, has no partner)";
}

} // namespace slyremu
