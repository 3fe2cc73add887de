#ifndef SLYR_EMULATOR_PANEL_H
#define SLYR_EMULATOR_PANEL_H

// The emulated panel: a barrier along its rows or its columns, which shows
// each eye every second line when the phone is held so that the lines run
// upright for the viewer. Which eye gets the mask's lines is a property of
// the panel, not of the compositor's configuration.

#include "Picture.h"

#include <string>

namespace slyremu {

struct PanelModel {
    bool rows = true;     // barrier along the panel's rows (else its columns)
    int leftOnLines = 90; // held at this orientation the left eye sees the mask's lines
};

// "rows:90", "columns:0"...: rows with 90 or 270, columns with 0 or 180.
bool parsePanel(const std::string& text, PanelModel* panel, std::string* error);
std::string panelText(const PanelModel& panel);

// A picture in the panel's frame turned to the viewer's, for a phone held
// at degrees (0, 90, 180, 270): at 90 and 270 the result is landscape and
// what the display's rotation turned reads upright again.
Picture toViewer(const Picture& panelFrame, int degrees);

struct EyePictures {
    bool separated = false;   // the barrier is on and parts the eyes at this orientation
    bool leftOnLines = false; // the left eye sees the mask's lines
    Picture left, right;      // in the viewer's frame, stretched to the full picture
    // For each pixel of an eye's picture, the pixel of the frame in the
    // viewer's frame (y * width + x) that the barrier shows there, or
    // kSeenByBoth where it shows the last row or column of an odd number:
    // the mask's lines leave it without a partner, whichever way they run,
    // and both eyes see it.
    std::vector<uint32_t> leftSource, rightSource;
};

const uint32_t kSeenByBoth = 0xffffffffu;

// What each eye sees of a composed frame when the phone is held at degrees.
// The barrier stands only while the panel interleaves (barrierOn); without
// it, or held so that its lines run across the viewer's eyes, both eyes see
// the whole frame.
EyePictures eyePictures(const Picture& panelFrame, const PanelModel& panel, int degrees,
                        bool barrierOn);

// The mask's lines as the top-down pictures count them, from 1 at the top
// (rows) or the left (columns), for a panel frame of this size.
std::string maskLinesText(bool rowType, int frameWidth, int frameHeight);

} // namespace slyremu

#endif
