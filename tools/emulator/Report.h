#ifndef SLYR_EMULATOR_REPORT_H
#define SLYR_EMULATOR_REPORT_H

#include "Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace slyremu {

// One step of the run, as the index shows it.
struct Step {
    int number = 0;
    std::string name;
    int rotation = 0;            // degrees
    uint32_t on = 0, type = 0, swap = 0;
    bool registered = false;
    int stickyState = -1;        // panel's last-sent values; -1 nothing sent yet
    int interleaveState = -1;
    std::vector<std::string> requests;   // panel requests of this step
    std::string frameFile, linesFile, betweenFile;
};

// Writes NN-NAME-{frame,lines,between}.png into dir and fills the step's
// file names.
bool writeStepPictures(const std::string& dir, const Picture& frame, bool rowType,
                       Step* step, std::string* error);

bool writeIndex(const std::string& dir, const std::vector<Step>& steps, bool rowType,
                std::string* error);

} // namespace slyremu

#endif
