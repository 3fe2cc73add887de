/*
 * Holds the table of scenarios the emulator can play and the lookups over it. Each row joins
 * static texts, a configuration, a panel, the angle the phone is held at and an ordered list of
 * steps; nothing here runs them. The table is built once, on the first call of scenarios(), and
 * the name lookup and the list of names both read that one copy, so a row added to the table shows
 * up in both. The description of a run is chosen apart, from the scenario and the rotation asked
 * for.
 */
#include "Scenarios.h"

#include <cstdio>

namespace slyremu {

namespace {

// The text stands in for a configuration file, so each setting ends with its own newline. It goes
// with the panel called rows below; a scenario that takes one of the pair should take the other,
// or RowType would disagree with the panel.
const char kRowsConfig[] = "OrienT=90\nOrienB=270\nRowType=true\n";
const char kColumnsConfig[] = "OrienT=0\nOrienB=180\nRowType=false\n";

// The rows are filled by position, so their values must follow the order of Scenario's fields. The
// last field, tv, may be left out and is then false; only the last scenario sets it. A null third
// value means the description holds at a fixed rotation too. Steps play in the order listed: in
// each row Boot comes first and On second, and the later steps build on the state those leave. A
// step with -1 keeps the angle the phone is held at: in "sticky" each step is at 90, while in
// "tour" the Turn steps name 0, 90, 180 and 270 themselves.
std::vector<Scenario> makeScenarios()
{
    const PanelModel rows{true, 90};
    const PanelModel columns{false, 0};
    return {
            {"tour",
             "The road of one request: stereo on, the display turned through 0, 90, 180 and 270 "
             "degrees, the views exchanged by the application (swap 1), single view, stereo off.",
             "The road of one request with the phone held at %d degrees: stereo on, the views "
             "exchanged by the application (swap 1), single view, stereo off.",
             kRowsConfig,
             rows,
             90,
             true,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"rot0", Action::Turn, 0},
              {"rot90", Action::Turn, 90},
              {"rot180", Action::Turn, 180},
              {"rot270", Action::Turn, 270},
              {"swap", Action::Swap, -1},
              {"single", Action::Single, -1},
              {"off", Action::Off, -1}}},
            {"sticky",
             "The framework marks the surface sticky (8889): the sticky control stays on after "
             "the application's later (0, 0, 0) and goes off only with the surface.",
             nullptr,
             kRowsConfig,
             rows,
             90,
             true,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"sticky", Action::Sticky, -1},
              {"off", Action::Off, -1},
              {"exit", Action::Exit, -1}}},
            {"killed",
             "The application is killed while in 3D, without switching off: at the next "
             "composition its layer goes, and its destructor sends interleave off.",
             nullptr,
             kRowsConfig,
             rows,
             90,
             true,
             {{"boot", Action::Boot, -1}, {"on", Action::On, -1}, {"killed", Action::Kill, -1}}},
            {"removed",
             "The window manager removes the stereo window while its application still holds "
             "the surface: the layer lives on, off every display, and at the next composition "
             "the panel goes 2D; each eye sees what lies beneath (here nothing). The application "
             "then releases its surface and exits.",
             nullptr,
             kRowsConfig,
             rows,
             90,
             true,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"removed", Action::Remove, -1},
              {"exit", Action::Exit, -1}}},
            {"late-panel",
             "/dev/panel3d is absent at boot and while stereo goes on: the frames are "
             "interleaved behind a barrier that is off. The compositor takes the panel for "
             "interleaving from the end of boot, a state it assumes and never sent; so when the "
             "device appears it sends nothing until its state changes: off, then on again.",
             nullptr,
             kRowsConfig,
             rows,
             90,
             false,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"panel-appears", Action::PanelAppears, -1},
              {"off", Action::Off, -1},
              {"on-again", Action::On, -1}}},
            {"covered",
             "A 2D system window covers the stereo surface: hidden, interleave goes off; "
             "uncovered, on again.",
             nullptr,
             kRowsConfig,
             rows,
             90,
             true,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"covered", Action::Cover, -1},
              {"uncovered", Action::Uncover, -1},
              {"off", Action::Off, -1}}},
            {"sleep",
             "The phone sleeps and wakes while in 3D, on a panel whose barrier controller is "
             "powered with the screen and comes back in 2D: at the first frame after the screen "
             "is on the compositor sends both controls again, so each eye sees its own view at "
             "once.",
             nullptr,
             kRowsConfig,
             rows,
             90,
             true,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"sleep", Action::Sleep, -1},
              {"off", Action::Off, -1}}},
            {"columns",
             "A column-type panel held upright, then upside down.",
             "A column-type panel held at %d degrees.",
             kColumnsConfig,
             columns,
             0,
             true,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"rot180", Action::Turn, 180},
              {"off", Action::Off, -1}}},
            {"tv",
             "A TV on HDMI beside the phone shows what the phone shows: it has no barrier, so "
             "the stereo surface is drawn there in one view while the phone's display is "
             "interleaved, and the panel switches as without the TV.",
             nullptr,
             kRowsConfig,
             rows,
             90,
             true,
             {{"boot", Action::Boot, -1},
              {"on", Action::On, -1},
              {"rot270", Action::Turn, 270},
              {"off", Action::Off, -1}},
             true},
    };
}

} // namespace

// The vector is const and lives until the program ends, so references and pointers into it stay
// valid between calls.
const std::vector<Scenario>& scenarios()
{
    // A local static is initialised on the first call, and since C++11 by one thread only, even if
    // several arrive together.
    static const std::vector<Scenario> all = makeScenarios();
    return all;
}

// The match is exact, case included; an unknown name gives null, which the caller must test for.
// The pointer belongs to the table and must not be deleted.
const Scenario* findScenario(const std::string& name)
{
    // The loop variable has to be a reference: the address of a copy would dangle after the
    // return.
    for (const Scenario& s : scenarios())
        if (name == s.name)
            return &s;
    return nullptr;
}

std::string scenarioAbout(const Scenario& scenario, int rotation)
{
    // Zero is a real orientation, so only a negative rotation means that none was fixed. For
    // "tour", -1 gives the text with all the turns, and 0 gives "held at 0 degrees".
    if (rotation < 0 || scenario.aboutHeld == nullptr)
        return scenario.about;
    char text[512];
    // The scenario's text is itself the format, so it must hold exactly one %d, and any literal
    // percent sign in it must be doubled. A result over 511 characters would be cut short, not
    // overflow.
    std::snprintf(text, sizeof text, scenario.aboutHeld, rotation);
    return text;
}

std::string scenarioNames()
{
    std::string names;
    // The separator goes before each name but the first: "tour", then "tour, sticky". Wrapping it
    // in std::string is needed because two plain C strings cannot be joined with +.
    for (const Scenario& s : scenarios())
        names += std::string(names.empty() ? "" : ", ") + s.name;
    return names;
}

} // namespace slyremu
