#ifndef SLYR_EMULATOR_REPORT_H
#define SLYR_EMULATOR_REPORT_H

// A run's record: its steps as the index shows them, and the pictures each
// step writes.

#include "Panel.h"
#include "Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace slyremu {

struct Step {
    int number = 0;
    std::string name;
    int rotation = 0; // degrees
    bool hasLayer = false;
    uint32_t on = 0, type = 0, swap = 0;
    bool registered = false;
    int stickyState = -1; // what the compositor believes it sent last
    int interleaveState = -1;
    bool devicePresent = true; // what the panel's driver accepted
    int driverSticky = -1;
    int driverInterleave = -1;
    int sentSticky = -1; // what the compositor last sent in the run (-1: nothing)
    int sentInterleave = -1;
    std::vector<std::string> requests; // panel requests of this step
    std::string eyesText;              // what each eye sees, in words
    std::vector<std::string> fixes;    // when wrong for the panel: what to change
    std::string note;                  // ... or what else is at fault
    std::string frameFile, linesFile, betweenFile, leftEyeFile, rightEyeFile;
    bool tv = false;    // a TV shows the phone's screen
    std::string tvText; // what the TV shows, in words
    std::string tvFile;
};

// Fills the step's file names, NN-NAME-{frame,lines,between}.png (the
// panel's frame), NN-NAME-{left,right}-eye.png (the viewer's frame) and,
// with a TV, NN-NAME-tv.png, and returns them.
std::vector<std::string> nameStepPictures(Step* step);
// Writes them into dir.
bool writeStepPictures(const std::string& dir, const Picture& frame, const EyePictures& eyes,
                       bool rowType, const Step* step, std::string* error);

struct RunInfo {
    std::string title;
    std::string about;
    std::string config; // as shown: printable
    PanelModel panel;
    bool panelAssumed = false; // the scenario's, for a configuration given without --panel
    bool rowType = true;
    int frameWidth = 0, frameHeight = 0;
    std::vector<std::string> configWarnings;
    std::vector<std::string> configFixes;
};

// The panel's state in words: what its driver accepted and, when it
// differs, what the compositor takes it for and whether it sent that.
std::string driverText(const Step& step);
std::string beliefText(const Step& step); // empty when driver and compositor agree

bool writeIndex(const std::string& dir, const RunInfo& run, const std::vector<Step>& steps,
                std::string* error);

// An index of several runs, each in its own folder.
bool writeRunsIndex(const std::string& dir, const std::vector<RunInfo>& runs,
                    const std::vector<std::string>& folders, std::string* error);

std::string htmlEscaped(const std::string& text);

} // namespace slyremu

#endif
