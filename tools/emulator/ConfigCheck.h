#ifndef SLYR_EMULATOR_CONFIGCHECK_H
#define SLYR_EMULATOR_CONFIGCHECK_H

// slyr.cfg as the compositor reads it, with what an integrator should be
// told about it: keys missing or misspelt, values it reads as something
// else. The compositor's own reading is the reference; this only explains.

#include "Panel.h"

#include <string>
#include <vector>

namespace slyremu {

struct ConfigReading {
    int orienT = 0, orienB = 0; // the numbers as read
    bool rowType = false;
    // The orientations the compositor compares with the display's: OrienT
    // other than 90, 180 or 270 acts as 0, OrienB other than 0, 90 or 270
    // as 180.
    int topDegrees = 0, bottomDegrees = 0;
    std::vector<std::string> warnings;
};

ConfigReading readConfig(const std::string& text);

// The configuration that gives each eye its own view on this panel.
std::string idealConfig(const PanelModel& panel);

// What to change so that the configuration suits the panel; empty when it does.
std::vector<std::string> configFixes(const ConfigReading& config, const PanelModel& panel);

} // namespace slyremu

#endif
