/*
 * Derives a slyr.cfg from the panel model, tries it on an emulated device, and writes it out only
 * when each eye got its own view in the orientations where the barrier parts them. suggestConfig()
 * runs the steps in order and verify() does the trial. The integrator's own file, if given, is
 * only compared with the panel, never tried on the device. The exit status tells a failure to run
 * or write from a panel that no configuration suits and from an integrator's file that needs
 * changes.
 */
#include "Advisor.h"

#include "ConfigCheck.h"
#include "Device.h"
#include "Input.h"
#include "OutputFolder.h"
#include "Panel.h"
#include "Verdict.h"
#include "Words.h"

#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace slyremu {

namespace {

const int kTurns[4] = {0, 90, 180, 270};

std::string deg(int degrees)
{
    return std::to_string(degrees) + "\u00b0";
}

// Why each orientation needs what it needs, from the panel model alone.
std::string reason(const PanelModel& panel, int degrees)
{
    // Half a turn from leftOnLines the eyes trade places behind the barrier: 270 gives (270 + 180)
    // % 360 = 90.
    const int opposite = (panel.leftOnLines + 180) % 360;
    if (degrees == panel.leftOnLines)
        return "held at " + deg(degrees) +
               " the barrier parts the eyes and the left eye sees the mask's lines: OrienT=" +
               std::to_string(degrees) + " draws the left view on them";
    if (degrees == opposite)
        return "held at " + deg(degrees) +
               " the barrier parts the eyes and the right eye sees the mask's lines: OrienB=" +
               std::to_string(degrees) + " draws the right view on them";
    // Left over are the two orientations a quarter turn away: 0 and 180 when leftOnLines is 90 or
    // 270.
    return std::string("held at ") + deg(degrees) + " the barrier's " +
           (panel.rows ? "rows" : "columns") +
           " run across the eyes, so both see the same pixels: one view is drawn here, "
           "neither OrienT nor OrienB is " +
           std::to_string(degrees);
}

// The outcome of a trial. When ok is false, failure holds the reason if an eye saw the wrong view;
// if the trial could not be run it stays empty and the message is in verify()'s error argument.
// The caller therefore has to look at the error first.
struct Check {
    bool ok = true;
    std::string failure;
};

// The configuration on the compositor: every orientation, the test card.
Check verify(const Options& options, const PanelModel& panel, const std::string& config,
             const std::string& root, std::string* error)
{
    Check check;
    // The root comes first because the configuration is written by its path on the device, which
    // lands under this root.
    hostdevice::setRoot(root);
    hostdevice::resetPanel();
    if (!hostdevice::writeFile("/system/etc/slyr.cfg", config)) {
        *error = "cannot write the device's configuration under " + root;
        check.ok = false;
        return check;
    }
    Device device{Picture()};
    if (!device.boot(options.width, options.height, 0, error)) {
        check.ok = false;
        return check;
    }
    const int64_t surface = device.createSurface(options.width, options.height);
    // A surface handle of 0 means that none was created.
    if (surface == 0) {
        *error = "the platform refused a " + std::to_string(options.width) + "x" +
                 std::to_string(options.height) + " surface";
        check.ok = false;
        return check;
    }
    device.setZavType(surface, 1, 3, 0);
    const ConfigReading reading = readConfig(config);
    // One device and one surface serve all four turns, so the trial also covers turning from one
    // orientation to the next.
    for (int degrees : kTurns) {
        device.turn(degrees);
        const Picture frame = device.compose();
        const StereoState st = device.stereoState();
        const EyePictures eyes = eyePictures(frame, panel, degrees, st.driverInterleave == 1);
        const Sight left = eyeSees(eyes.left, device.appBuffer(), eyes.leftSource);
        const Sight right = eyeSees(eyes.right, device.appBuffer(), eyes.rightSource);
        // Where the barrier does not part the eyes both see the same pixels, so there is no left
        // or right view to judge. The frame has been composed all the same.
        if (!barrierParts(panel, degrees))
            continue;
        // Both eyes must be right: exchanged views fail just as a mixed picture does. The first
        // bad orientation ends the loop, with a break so that the device is still shut down.
        if (left != Sight::LeftView || right != Sight::RightView) {
            check.ok = false;
            check.failure = "held at " + deg(degrees) + ", " +
                            judgeStep(left, right, device.situation(panel, reading)).eyes;
            break;
        }
    }
    device.shutdown();
    return check;
}

} // namespace

int suggestConfig(const Options& options)
{
    const PanelModel panel = options.panel;
    const std::string config = idealConfig(panel);
    // The number of barrier lines counted across them: on a 1280x800 display, 800 for a panel of
    // rows and 1280 for one of columns.
    const int across = panel.rows ? options.height : options.width;
    const char* line = panel.rows ? "row" : "column";
    std::printf("panel %s on a %dx%d display\n", panelText(panel).c_str(), options.width,
                options.height);
    for (int degrees : kTurns)
        std::printf("  %s\n", reason(panel, degrees).c_str());
    std::printf("  RowType=%s: the barrier runs along the panel's %ss\n",
                panel.rows ? "true" : "false", line);

    std::string error;
    // The integrator's own file, read before the folder it may lie in is cleared.
    std::string mine;
    if (options.configGiven && !readRegularFile(options.config, kMaxConfigBytes, &mine, &error)) {
        std::fprintf(stderr, "slyr-emulator: cannot read the configuration: %s\n", error.c_str());
        return kExitFailed;
    }
    // An earlier run's slyr.cfg goes first: a failed suggestion leaves none.
    OutputFolder folder;
    const int opened = folder.open(options.out, {options.config}, &error);
    if (opened == kExitOk && !folder.wrote("device", &error))
        return kExitFailed;
    if (opened != kExitOk) {
        std::fprintf(stderr, "slyr-emulator: %s\n", error.c_str());
        return opened;
    }
    std::error_code ec;
    const std::string root = (std::filesystem::absolute(options.out) / "device").string();
    std::filesystem::create_directories(root, ec);
    Check check;
    // With a single line there is nothing to alternate between the eyes, so the answer is known
    // without starting a device.
    if (across < 2) {
        check.ok = false;
        check.failure = std::string("the panel is one ") + line + " " +
                        (panel.rows ? "high" : "wide") + ": the barrier has no second " + line +
                        " to show the other eye";
    } else {
        check = verify(options, panel, config, root, &error);
        // A message here means the trial itself broke down, which says nothing about the panel, so
        // it must not be reported as a missing configuration.
        if (!error.empty()) {
            std::fprintf(stderr, "slyr-emulator: %s\n", error.c_str());
            return kExitFailed;
        }
    }
    if (!check.ok) {
        std::printf("no configuration gives each eye its own view on this panel at %dx%d: %s",
                    options.width, options.height, check.failure.c_str());
        // A panel of one line is odd too, but its failure text already gives the reason. With 801
        // rows, 800 form pairs and the last one is left over.
        if (across >= 2 && across % 2 != 0)
            std::printf(
                    "; its %d %ss are odd in number, so the last %s has no partner and "
                    "shows the other eye's view, a share no setting of slyr.cfg changes",
                    across, line, line);
        std::printf("\n");
        return kExitNoConfig;
    }
    // An odd count alone does not rule the configuration out: if the trial passed, it only earns
    // this note.
    if (across % 2 != 0)
        std::printf(
                "  note: the panel's %d %ss are odd in number: the last %s (%s) has no "
                "partner, and the eye that sees the mask's lines gets the other view on it; "
                "no configuration changes that\n",
                across, line, line, panel.rows ? "the top one" : "the rightmost one");
    std::printf(
            "checked on the compositor at %dx%d: held at %d\u00b0 and %d\u00b0 each eye sees "
            "its own view\n",
            options.width, options.height, panel.leftOnLines, (panel.leftOnLines + 180) % 360);
    const std::string path = folder.absolute() + "/slyr.cfg";
    if (!folder.wrote("slyr.cfg", &error)) {
        std::fprintf(stderr, "slyr-emulator: %s\n", error.c_str());
        return kExitFailed;
    }
    std::ofstream file(path, std::ios::binary);
    file << config;
    file.close();
    // Tested after close(), because buffered bytes may reach the disk only then. A file that could
    // not be opened is caught here as well, since the stream stays in its failed state.
    if (!file) {
        std::fprintf(stderr, "slyr-emulator: cannot write %s\n", path.c_str());
        return kExitFailed;
    }
    bool mismatch = false;
    if (options.configGiven) {
        // The integrator's own file beside the suggestion: what to change in it.
        const ConfigReading reading = readConfig(mine);
        // Only fixes decide the exit status; warnings are printed but do not make a mismatch.
        const std::vector<std::string> fixes = configFixes(reading, panel);
        std::printf("%s: %s\n", options.config.c_str(),
                    fixes.empty() ? "gives each eye its own view on this panel"
                                  : "to change for this panel:");
        for (const std::string& w : reading.warnings)
            std::printf("  warning: %s\n", w.c_str());
        for (const std::string& f : fixes)
            std::printf("  fix: %s\n", f.c_str());
        mismatch = !fixes.empty();
    }
    std::printf("slyr.cfg:\n%s--- written to %s\n", config.c_str(), path.c_str());
    // A mismatch concerns the integrator's file alone: the suggested slyr.cfg has been written and
    // printed either way.
    return mismatch ? kExitMismatch : kExitOk;
}

} // namespace slyremu
