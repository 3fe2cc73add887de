#ifndef SLYR_EMULATOR_OPTIONS_H
#define SLYR_EMULATOR_OPTIONS_H

#include "Panel.h"

#include <string>
#include <vector>

namespace slyremu {

struct Options {
    std::string config; // empty: the built-in device configuration
    std::string input;  // empty: the generated test card
    int width = 480;
    int height = 800;
    int rotation = -1; // -1: the tour through 0, 90, 180 and 270
    std::string out = "out";
    std::string testCard;          // non-empty: only write the test card there
    std::string scenario = "tour"; // a scenario's name or "all"
    PanelModel panel;
    bool panelGiven = false;
    bool configGiven = false;
    bool inputGiven = false;
    std::string interleave;     // ro.slyr.interleave; empty: not set (the stencil)
    bool timings = false;       // print where the run's time went
    bool suggestConfig = false; // the advisor instead of a scenario
    bool help = false;
};

// Largest display side: what the platform's buffers can hold.
const int kMaxDisplaySide = 4096;

// The device configuration used when --config is not given.
extern const char kDefaultConfig[];

const char* usage();

// Returns false with a message for the user on bad arguments.
bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

} // namespace slyremu

#endif
