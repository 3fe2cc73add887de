#ifndef SLYR_EMULATOR_SCENARIOS_H
#define SLYR_EMULATOR_SCENARIOS_H

// The roads the emulator can show, each a table of steps. Every step does
// one thing on the device or in the application, then the device composes
// and the step's pictures and panel requests are recorded.

#include "Panel.h"

#include <string>
#include <vector>

namespace slyremu {

enum class Action {
    Boot,         // the compositor starts and the boot ends
    On,           // the application starts (once), finds the 3D switch, Open3D(on = 1)
    Turn,         // the phone is turned to the step's orientation
    Swap,         // the application's own SetZavType(1, 3, 1): views exchanged
    Single,       // Open3D(on = 0, flagB): single view, still registered
    Off,          // Open3D(on = 0)
    Sticky,       // the framework marks the surface sticky: 8889 with (1, 3, 0)
    Kill,         // the application is killed; its surfaces go, nothing switched off
    Remove,       // the window manager removes the window; the application still holds it
    PanelAppears, // /dev/panel3d comes up
    Cover,        // a 2D system window covers the application
    Uncover,      // ... and goes
    Exit,         // the application releases its surface and exits
    Sleep,        // the screen goes off and on again, the panel's controller with it
};

struct StepRow {
    const char* name;
    Action action;
    int degrees; // the step's orientation; -1: the orientation the phone is held at
};

struct Scenario {
    const char* name;
    const char* about;
    // Instead of about when --rotation keeps the phone at one orientation
    // ("%d": its degrees); null when about says nothing of turning.
    const char* aboutHeld;
    const char* config; // /system/etc/slyr.cfg unless --config is given
    PanelModel panel;   // unless --panel is given
    int held;           // degrees, unless --rotation is given
    bool panelAtBoot;
    std::vector<StepRow> steps;
    // A TV on HDMI beside the phone from boot, showing what the phone shows.
    bool tv = false;
};

const std::vector<Scenario>& scenarios();
// The scenario's description for this run (rotation -1: the scenario's own turns).
std::string scenarioAbout(const Scenario& scenario, int rotation);
const Scenario* findScenario(const std::string& name);
// "tour, sticky, ..." for messages.
std::string scenarioNames();

} // namespace slyremu

#endif
