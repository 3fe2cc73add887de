/*
 * Turns the command line into an Options value and builds the help text. parseOptions walks the
 * arguments from left to right and writes accepted values straight into the caller's Options, so
 * an option that is not given keeps the default it had there. The first bad argument ends the walk
 * with false and a message for the user. Panels are checked by parsePanel and scenario names by
 * findScenario, while the help text takes its list of panels from the scenario table itself.
 */
#include "Options.h"

#include "Scenarios.h"

#include <cerrno>
#include <cstdlib>

namespace slyremu {

// One KEY=VALUE pair to a line, with the last line ended too. usage() repeats these values by
// hand, so a change here needs the same change in the help text. The extern declaration in
// Options.h gives this const array external linkage; without it the array would be local to its
// translation unit.
const char kDefaultConfig[] = "OrienT=90\nOrienB=270\nRowType=true\n";

// The text is put together on the first call and kept in a function-local static. The returned
// pointer therefore stays valid after the call, and the caller must not free it.
const char* usage()
{
    static const std::string text = [] {
        std::string panels;
        // The separator is left out while panels is still empty. Two scenarios a and b with panels
        // rows:90 and columns:0 would give "a rows:90, b columns:0".
        for (const Scenario& sc : scenarios())
            panels += std::string(panels.empty() ? "" : ", ") + sc.name + " " + panelText(sc.panel);
        // The adjacent literals join into one before panels is inserted. The scenario names and
        // the limit of 4096 are written out by hand here, unlike the panels, so a new scenario or
        // a changed kMaxDisplaySide has to be carried into this text as well.
        return "usage: slyr-emulator [options]\n"
               "Runs the stereo compositor and a 3D application on an emulated device and\n"
               "writes what the panel shows at each step as PNG pictures with an index.html.\n"
               "\n"
               "  --config FILE     device configuration (becomes /system/etc/slyr.cfg);\n"
               "                    default: the scenario's own, OrienT=90, OrienB=270,\n"
               "                    RowType=true (columns: OrienT=0, OrienB=180, RowType=false)\n"
               "  --input FILE.png  side-by-side picture to show instead of the test card\n"
               "  --test-card FILE.png  write the test card at --size (the application's\n"
               "                    window, e.g. 800x480 for a 480x800 phone held sideways)\n"
               "                    and stop: to show on a phone and photograph\n"
               "  --size WxH        display size in pixels, 1 to 4096 a side (default 480x800)\n"
               "  --rotation DEG    one orientation (0, 90, 180 or 270) instead of the turns\n"
               "  --out DIR         where the pictures go (default out/). A run first removes\n"
               "                    what an earlier run wrote there (listed in "
               "DIR/.slyr-emulator),\n"
               "                    except the --config and --input files, and refuses a folder\n"
               "                    holding anything else, removing nothing\n"
               "  --panel KIND[:DEG] the emulated panel: barrier along rows or columns and the\n"
               "                    orientation at which the left eye sees the mask's lines;\n"
               "                    default: the scenario's panel (" +
               panels +
               ")\n"
               "  --scenario NAME   tour (default), sticky, killed, removed, late-panel,\n"
               "                    covered, sleep, columns, tv, or all (each in DIR/NAME\n"
               "                    with its own index)\n"
               "  --suggest-config  run the panel (--panel, --size) through every orientation\n"
               "                    and print the slyr.cfg that gives each eye its own view,\n"
               "                    with the reasons; also written to DIR/slyr.cfg; with\n"
               "                    --config, what to change in that file\n"
               "  --interleave HOW  stencil or one-pass: the phone's ro.slyr.interleave, the\n"
               "                    method an interleaved layer is drawn with (default: not\n"
               "                    set, the stencil); the run says what the display drew\n"
               "  --timings         after the run, print \"timing PART SECONDS\" for steps (the\n"
               "                    device's turns and the rest of each step), setup (reading\n"
               "                    the files, the output folder), jvm-start, gl-setup (booting\n"
               "                    the compositor), app (the application's calls), drawing,\n"
               "                    verdicts (what each eye sees), png-writing and shutdown,\n"
               "                    then total, their sum\n"
               "  --help            this text\n"
               "\n"
               "Exit status: 0 done, each eye as the panel needs; 1 the run failed; 2 bad\n"
               "arguments, files or output folder; 3 --suggest-config found no configuration\n"
               "for the panel; 4 the configuration does not match the panel (the run prints\n"
               "fix: lines; the pictures and index are written all the same).\n";
    }();
    return text.c_str();
}

namespace {

// Takes plain decimal digits without sign, space or suffix. "480" gives 480 and "00480" gives 480
// too, while "0", "4097" and "+480" are refused. A number out of range has already been stored in
// *value when false comes back, so the caller must go by the result.
bool parseDimension(const std::string& text, int* value)
{
    // Five characters at most keep the number at 99999 or below, so atoi cannot overflow an int.
    // The range check at the end then decides.
    if (text.empty() || text.size() > 5)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *value = std::atoi(text.c_str());
    return *value >= 1 && *value <= kMaxDisplaySide;
}

// Splits at the first lower-case x: "480x800" gives 480 and 800. In "480x800x2" the second part is
// "800x2", which fails on its x, and "x800" fails on its empty width.
bool parseSize(const std::string& text, int* w, int* h)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    // The width is parsed first, and the height only if the width was good. With "480x0" *w and *h
    // are already overwritten when false is returned.
    return parseDimension(text.substr(0, x), w) && parseDimension(text.substr(x + 1), h);
}

} // namespace

// A repeated option overrides its earlier value. After a false return, options still holds
// whatever was accepted before the bad argument, so it should not be used for a run.
bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error)
{
    // The index also moves inside the body, where an option takes the argument after it as its
    // value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Parsing goes on after --help, so a bad argument further along still makes the whole call
        // fail.
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            continue;
        }
        if (arg == "--timings") {
            options->timings = true;
            continue;
        }
        if (arg == "--suggest-config") {
            options->suggestConfig = true;
            continue;
        }
        // Each name in this list needs its own branch below. A name added here alone would have
        // its value consumed and dropped without a message.
        const bool takesValue = arg == "--config" || arg == "--input" || arg == "--size" ||
                                arg == "--rotation" || arg == "--out" || arg == "--panel" ||
                                arg == "--scenario" || arg == "--test-card" ||
                                arg == "--interleave";
        // Tested before the check for a missing value, so that a misspelt option at the end of the
        // line is reported as unknown and not as lacking a value.
        if (!takesValue) {
            *error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = "option " + arg + " needs a value (see --help)";
            return false;
        }
        // The increment consumes the value, so the next turn of the loop starts at the argument
        // after it.
        const std::string& value = args[++i];
        // "--config --out X" is a forgotten file name, not a file named "--out".
        const bool option = value.compare(0, 2, "--") == 0;
        // The test for a leading "--" is used for file and folder names, which have no syntax of
        // their own to check. The other options compare or parse their value and refuse such text
        // that way.
        if (arg == "--config" || arg == "--input" || arg == "--test-card") {
            if (value.empty() || option) {
                *error = arg + " needs a file name" +
                         (option ? "; got the option " + value +
                                           " (a file whose name begins "
                                           "with -- is ./" +
                                           value + ")"
                                 : "");
                return false;
            }
            // No flag goes with testCard: a non-empty name is itself the request. config and input
            // set a flag as well.
            if (arg == "--test-card") {
                options->testCard = value;
            } else {
                (arg == "--config" ? options->config : options->input) = value;
                (arg == "--config" ? options->configGiven : options->inputGiven) = true;
            }
        } else if (arg == "--panel") {
            // parsePanel fills *error itself and leaves options->panel alone when it fails.
            if (!parsePanel(value, &options->panel, error))
                return false;
            // Tells a panel the user named from the default one, which has the same values as
            // rows:90.
            options->panelGiven = true;
        } else if (arg == "--scenario") {
            // "all" is tested by itself because it stands for the whole set and is accepted
            // without a lookup.
            if (value != "all" && findScenario(value) == nullptr) {
                *error = "--scenario wants " + scenarioNames() + " or all; got '" + value + "'";
                return false;
            }
            options->scenario = value;
        } else if (arg == "--interleave") {
            if (value != "stencil" && value != "one-pass") {
                *error = "--interleave wants stencil or one-pass; got '" + value + "'";
                return false;
            }
            options->interleave = value;
        } else if (arg == "--out") {
            if (value.empty() || option) {
                *error = "--out needs a folder name" +
                         (option ? "; got the option " + value : std::string());
                return false;
            }
            options->out = value;
        } else if (arg == "--size") {
            if (!parseSize(value, &options->width, &options->height)) {
                *error = "--size wants WxH with W and H from 1 to 4096 (the largest surface the "
                         "platform shows), e.g. 480x800; got '" +
                         value + "'";
                return false;
            }
        } else if (arg == "--rotation") {
            // Comparing the text lets through exactly four spellings, so "090" and "-1" are
            // refused. The value -1 in rotation thus keeps its meaning of no single orientation
            // given.
            if (value == "0" || value == "90" || value == "180" || value == "270") {
                options->rotation = std::atoi(value.c_str());
            } else {
                *error = "--rotation wants 0, 90, 180 or 270; got '" + value + "'";
                return false;
            }
        }
    }
    // An empty argument list also ends here, with the defaults untouched. Whether the options fit
    // together is not checked in this function.
    return true;
}

} // namespace slyremu
