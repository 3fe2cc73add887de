#ifndef SLYR_EMULATOR_EMULATOR_H
#define SLYR_EMULATOR_EMULATOR_H

#include "Options.h"

#include <string>

namespace slyremu {

// Where the emulator finds the application side; set by the build.
struct Installation {
    std::string classPath;   // framework, bridge and application jars
    std::string libraryPath; // folder of liblyrOpen3d.so
};

// Runs the whole road of one request on an emulated device and writes the
// pictures; returns the process's exit status.
int runEmulator(const Options& options, const Installation& installation);

} // namespace slyremu

#endif
