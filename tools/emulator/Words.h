#ifndef SLYR_EMULATOR_WORDS_H
#define SLYR_EMULATOR_WORDS_H

// A step's verdict in words: what each eye sees, why, and, when that is
// wrong for the panel, what to change.

#include "ConfigCheck.h"
#include "Panel.h"
#include "Verdict.h"

#include <cstdint>
#include <string>
#include <vector>

namespace slyremu {

struct Situation {
    PanelModel panel;
    int held = 0;                  // degrees
    bool devicePresent = true;     // /dev/panel3d
    int driverInterleave = -1;     // what the driver accepted: 1 on, 0 off, -1 nothing yet
    bool interleaveOnSent = false; // the compositor sent 0x4800 in this run
    bool hasLayer = false;
    uint32_t on = 0, type = 0, swap = 0;
    bool covered = false;
    bool removed = false; // by the window manager, the application still holding it
    ConfigReading config;
};

struct StepVerdict {
    std::string eyes;               // what each eye sees, and why
    bool wrong = false;             // not what the panel can show
    std::vector<std::string> fixes; // settings to change
    std::string note;               // what else is at fault
};

StepVerdict judgeStep(Sight left, Sight right, const Situation& situation);

// Whether the barrier parts the eyes with the phone held at degrees.
bool barrierParts(const PanelModel& panel, int degrees);

} // namespace slyremu

#endif
