/*
 * Plays scenarios on an emulated phone, judges what each eye would see after every step, and
 * writes pictures and an index. runEmulator() wraps runAll(), which reads the inputs once, opens
 * the output folder and gives each chosen scenario a Tour with a Device of its own. The AppRuntime
 * is shared by the tours, while the host's panel, properties and log are process-wide and are set
 * up anew by each tour before its steps. A step acts, composes, reads the state, judges and then
 * writes, and later steps build on what earlier ones left in the device. A failure ends the run,
 * whereas a configuration that does not suit the panel only changes the exit status.
 */
#include "Emulator.h"

#include "AppRuntime.h"
#include "Device.h"
#include "Input.h"
#include "OutputFolder.h"
#include "Panel.h"
#include "Picture.h"
#include "Report.h"
#include "Scenarios.h"
#include "Timings.h"

#include "ConfigCheck.h"
#include "Verdict.h"
#include "Words.h"

#include <SLyrOnePass.h>
#include <SLyrPanelRequests.h>

#include <cutils/properties.h>
#include <hostcutils/Properties.h>

#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace slyremu {

namespace {

// Pads the code to at least four hex digits, so 0x1a reads 0x001a. The same text goes to the
// console and into the step's record, which keeps the two comparable.
std::string requestLine(unsigned long request)
{
    char line[96];
    const char* name = android::panelRequestName(request);
    std::snprintf(line, sizeof line, "panel: ioctl 0x%04lx %s", request,
                  name != nullptr ? name : "unknown request");
    return line;
}

// Panel requests are printed as they are made, in order with the log.
void printRequest(unsigned long request, void*)
{
    std::printf("%s\n", requestLine(request).c_str());
    std::fflush(stdout);
}

// Returns the status it is given, so a caller can report and leave in one statement.
int fail(const std::string& message, int status = kExitFailed)
{
    std::fprintf(stderr, "slyr-emulator: %s\n", message.c_str());
    return status;
}

// The panel a run judges by; assumed: a configuration given for no panel named.
std::string panelWords(const PanelModel& panel, bool assumed)
{
    return panelText(panel) +
           (assumed ? " (assumed: the scenario's own; --panel names yours)" : "");
}

// One scenario, from boot to the last step, on a device of its own.
class Tour {
public:
    // folder: the run's output folder when the tour writes into it directly,
    // null for a folder of its own under it.
    Tour(const Options& options, const Scenario& scenario, const std::string& config,
         const Picture& content, AppRuntime* app, Timings* timings, OutputFolder* folder)
        : mOptions(options)
        , mScenario(scenario)
        , mConfig(config)
        , mApp(app)
        , mTimings(timings)
        , mFolder(folder)
        , mDevice(content)
    {
        // What the command line gives wins over the scenario. A negative rotation means none was
        // given, so 0 is a real choice.
        mPanel = options.panelGiven ? options.panel : scenario.panel;
        mHeld = options.rotation >= 0 ? options.rotation : scenario.held;
        mReading = readConfig(mConfig);
    }

    // Returns the exit status: kExitOk also when the configuration does not
    // match the panel, which mismatch() tells.
    int run(const std::string& dir, const Installation& installation, RunInfo* info)
    {
        std::string error;
        const std::string root = (std::filesystem::absolute(dir) / "device").string();
        // The name is put to the output folder before anything is created under it, and a refusal
        // ends the tour there.
        if (!wrote("device", &error))
            return fail(error);
        // With an error_code the call reports failure through ec instead of throwing, and an
        // existing directory is no error.
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (ec)
            return fail("cannot create the device root " + root + ": " + ec.message());
        hostdevice::setRoot(root);
        // The emulated panel is shared by the whole process, so it is reset before this scenario
        // says whether the device is there at boot.
        hostdevice::resetPanel();
        hostdevice::setPanelPresent(mScenario.panelAtBoot);
        // Has to be in place before the Boot step, since the compositor reads its interleave
        // direction while booting.
        if (!hostdevice::writeFile("/system/etc/slyr.cfg", mConfig))
            return fail("cannot write the device's configuration under " + root);
        // The phone's properties, as its build gives them to init.
        hostcutils::clearProperties();
        // Without the option the property stays unset, as the clearing above left it.
        if (!mOptions.interleave.empty())
            property_set(android::SLyrOnePass::kProperty, mOptions.interleave.c_str());
        hostlog::clear();
        // Installed after the reset and taken away only after shutdown(), so requests made while
        // the device goes down are printed too.
        hostdevice::setPanelRequestListener(printRequest, nullptr);

        const std::string about = scenarioAbout(mScenario, mOptions.rotation);
        std::printf("=== scenario %s: %s\n", mScenario.name, about.c_str());
        // A configuration of the user's own is being judged against the scenario's panel, which
        // may not be the user's; the output says so.
        const bool assumed = mOptions.configGiven && !mOptions.panelGiven;
        const std::string panel = panelWords(mPanel, assumed);
        std::printf("device: %dx%d, panel %s, /system/etc/slyr.cfg:\n%s", mOptions.width,
                    mOptions.height, panel.c_str(), printableConfig(mConfig).c_str());
        // These fixes follow from the configuration's text and the panel alone. Steps may add
        // others from what the eyes see, and either kind sets mMismatch.
        const std::vector<std::string> fixes = configFixes(mReading, mPanel);
        mMismatch = !fixes.empty();
        for (const std::string& w : mReading.warnings)
            std::printf("config: warning: %s\n", w.c_str());
        for (const std::string& f : fixes)
            std::printf("config: for the panel %s: %s\n", panel.c_str(), f.c_str());
        int status = 0;
        // The host is this tour's own device and must be unset before that goes. The returns above
        // all happen before this line, and from here on the function runs through to
        // setHost(nullptr).
        AppRuntime::setHost(&mDevice);
        for (const StepRow& row : mScenario.steps) {
            // A rotation from the command line holds for the whole tour, so the scenario's turns
            // are left out; they get no step number either.
            if (row.action == Action::Turn && mOptions.rotation >= 0)
                continue;
            if (!step(row, installation, dir, &error)) {
                status = fail(error);
                break;
            }
        }
        // The runtime is shared with the next tour, so an application still running is ended here.
        // Kill and Exit steps have set mExited already, and after a failure the exit is skipped.
        if (status == 0 && mLaunched && !mExited) {
            std::printf("app: exits\n");
            Timings::Scope app(mTimings, Timings::App);
            mApp->exit();
            // Lets the compositor act on the surfaces the application has just released.
            mDevice.compose();
        }
        // Asked before shutdown(), after which the device has no compositor and would answer
        // INTERLEAVE_NONE.
        const android::SLyrSurfaceFlinger::InterleaveMethod drew = mDevice.primaryInterleave();
        if (drew != android::SLyrSurfaceFlinger::INTERLEAVE_NONE)
            std::printf("interleave: the primary display drew %s\n",
                        drew == android::SLyrSurfaceFlinger::INTERLEAVE_ONE_PASS
                                ? "in one pass"
                                : "through the stencil");
        Timings::Scope shutdown(mTimings, Timings::Shutdown);
        mDevice.shutdown();
        AppRuntime::setHost(nullptr);
        hostdevice::setPanelRequestListener(nullptr, nullptr);

        info->title = mScenario.name;
        info->about = about;
        info->config = printableConfig(mConfig);
        info->panel = mPanel;
        info->panelAssumed = assumed;
        info->rowType = mRowType;
        info->frameWidth = mOptions.width;
        info->frameHeight = mOptions.height;
        info->configWarnings = mReading.warnings;
        info->configFixes = fixes;
        // The index is written only when every step succeeded; pictures of the steps before a
        // failure stay without one.
        if (status == 0) {
            Timings::Scope writing(mTimings, Timings::PngWriting);
            if (!wrote("index.html", &error) || !writeIndex(dir, *info, mSteps, &error))
                status = fail(error);
        }
        // A problem noted during a step does not cut the tour short. The pictures and the index
        // are written first, so they can be looked at, and only then does the run fail.
        if (status == 0 && mProblem.size())
            status = fail(mProblem);
        if (status == 0)
            mDone = "--- pictures and index.html in " +
                    std::filesystem::weakly_canonical(std::filesystem::absolute(dir)).string();
        // In a run of several scenarios mFolder is null and each tour prints its own line here.
        // For a single one the caller prints it last, after the timings.
        if (status == 0 && mFolder == nullptr)
            std::printf("%s\n", mDone.c_str());
        return status;
    }

    // A fix: was named, at boot or at a step.
    bool mismatch() const { return mMismatch; }
    // Where the pictures are, for the run's last line.
    const std::string& done() const { return mDone; }

private:
    // Carries out one row and records it. The record joins mSteps only when everything has been
    // written, so the number is the count of finished steps plus one. False means the tour can't
    // go on, with the reason in error.
    bool step(const StepRow& row, const Installation& installation, const std::string& dir,
              std::string* error)
    {
        Step s;
        s.number = int(mSteps.size()) + 1;
        s.name = row.name;
        // A row without an angle goes back to mHeld, not to the angle of the step before: held at
        // 90, a row with 180 followed by one with -1 is shown at 180 and then at 90 again.
        s.rotation = row.degrees >= 0 ? row.degrees : mHeld;
        std::printf("--- %02d %s (display at %d degrees)\n", s.number, row.name, s.rotation);
        std::fflush(stdout);
        // There is no display to turn before the boot, so the Boot action passes the angle to
        // boot() instead.
        if (row.action != Action::Boot)
            mDevice.turn(s.rotation);
        {
            // The inner block ends this timing before drawing starts.
            Timings::Scope app(mTimings, Timings::App);
            if (!act(row.action, s.rotation, installation, error))
                return false;
        }

        Picture frame;
        {
            Timings::Scope drawing(mTimings, Timings::Drawing);
            frame = mDevice.compose();
        }
        const StereoState st = mDevice.stereoState();
        s.hasLayer = st.hasLayer;
        s.on = st.on;
        s.type = st.type;
        s.swap = st.swap;
        s.registered = st.registered;
        s.stickyState = st.stickyState;
        s.interleaveState = st.interleaveState;
        s.devicePresent = st.devicePresent;
        s.driverSticky = st.driverSticky;
        s.driverInterleave = st.driverInterleave;
        // Read after the composition, so requests that it caused count for this step. The list is
        // emptied below, which keeps each request in one step only.
        for (unsigned long request : hostdevice::panelRequests()) {
            s.requests.push_back(requestLine(request));
            if (request == android::PANEL3D_STICKY_ON || request == android::PANEL3D_STICKY_OFF)
                mSentSticky = request == android::PANEL3D_STICKY_ON;
            if (request == android::PANEL3D_INTERLEAVE_ON ||
                request == android::PANEL3D_INTERLEAVE_OFF)
                mSentInterleave = request == android::PANEL3D_INTERLEAVE_ON;
            // Once true it stays true. An on followed by an off leaves mSentInterleave at 0 but
            // this at true, so the verdict can tell "switched off again" from "never switched on".
            mInterleaveOnSent = mInterleaveOnSent || request == android::PANEL3D_INTERLEAVE_ON;
        }
        s.sentSticky = mSentSticky;
        s.sentInterleave = mSentInterleave;
        hostdevice::clearPanelEvents();
        const std::string belief = beliefText(s);
        if (!belief.empty())
            std::printf("panel: driver %s; %s\n", driverText(s).c_str(), belief.c_str());
        Timings::Scope judging(mTimings, Timings::Verdicts);
        // The panel is modelled by what its driver accepted, not by what the compositor believes
        // it sent. Anything but 1, including the -1 of a driver that has accepted nothing, counts
        // as not interleaving.
        const EyePictures eyes = eyePictures(frame, mPanel, s.rotation, st.driverInterleave == 1);

        Situation situation = mDevice.situation(mPanel, mReading);
        situation.held = s.rotation;
        situation.interleaveOnSent = mInterleaveOnSent;
        const Picture& buffer = mDevice.appBuffer();
        // Each eye's picture is compared with the application's buffer as last posted, which is
        // empty before the launch and after a kill.
        const StepVerdict verdict =
                judgeStep(eyeSees(eyes.left, buffer, eyes.leftSource),
                          eyeSees(eyes.right, buffer, eyes.rightSource), situation);
        // A later step without fixes does not take back an earlier mismatch.
        mMismatch = mMismatch || !verdict.fixes.empty();
        s.eyesText = verdict.eyes;
        s.fixes = verdict.fixes;
        s.note = verdict.note;
        std::printf("eyes: %s\n", s.eyesText.c_str());
        for (const std::string& f : s.fixes)
            std::printf("fix: %s\n", f.c_str());
        if (!s.note.empty())
            std::printf("why: %s\n", s.note.c_str());
        const Picture tv = mDevice.tvPicture();
        // An empty picture means that no TV is connected. The TV is seen without the panel's
        // optics, so its frame is compared directly and not split by eye.
        if (!tv.empty()) {
            s.tv = true;
            s.tvText = std::string("tv: ") + sightText(eyeSees(tv, buffer));
            std::printf("%s\n", s.tvText.c_str());
        }

        Timings::Scope writing(mTimings, Timings::PngWriting);
        // Every name is put to the folder before the first picture is written, so a refusal leaves
        // none of this step's pictures behind.
        for (const std::string& name : nameStepPictures(&s))
            if (!wrote(name, error))
                return false;
        if (!writeStepPictures(dir, frame, eyes, mRowType, &s, error))
            return false;
        if (s.tv && !writePng(dir + "/" + s.tvFile, tv, error))
            return false;
        mSteps.push_back(s);
        return true;
    }

    // Without a folder there is nothing to ask: runAll() has then already named this scenario's
    // whole subfolder.
    bool wrote(const std::string& name, std::string* error)
    {
        return mFolder == nullptr || mFolder->wrote(name, error);
    }

    // Brings the application up at most once per tour, and the JVM behind it at most once per run.
    // It then checks that a surface exists and that the 3D switch was found; without either, the
    // stereo steps would prove nothing.
    bool launch(const Installation& installation, std::string* error)
    {
        if (mLaunched)
            return true;
        if (!mApp->started()) {
            Timings::Scope jvm(mTimings, Timings::JvmStart);
            // Only the tour that starts the JVM hands its device over here. Later tours find it
            // started and are reached through the setHost() call in run().
            if (!mApp->start(installation.classPath, installation.libraryPath, &mDevice, error))
                return false;
        }
        if (!mApp->launch(mOptions.width, mOptions.height, error))
            return false;
        mLaunched = true;
        // Device::draw() fills this buffer only when the layer took the size, so an empty one
        // shows that no usable surface came about.
        if (mDevice.appBuffer().empty()) {
            *error = "the application's surface was not created (the platform refused a " +
                     std::to_string(mOptions.width) + "x" + std::to_string(mOptions.height) +
                     " surface)";
            return false;
        }
        const int brand = mApp->detect();
        std::printf("app: Get3DBrand answered %d\n", brand);
        if (brand != 4) {
            *error = "the application did not find the own platform's 3D switch";
            return false;
        }
        return true;
    }

    // Performs the action itself; step() has turned the display before and composes afterwards.
    // False is kept for failures that end the tour, so an unexpected answer to Single or Off is
    // printed and nothing more.
    bool act(Action action, int degrees, const Installation& installation, std::string* error)
    {
        switch (action) {
        case Action::Boot: {
            Timings::Scope boot(mTimings, Timings::GlSetup);
            if (!mDevice.boot(mOptions.width, mOptions.height, degrees, error))
                return false;
            // Known only once the compositor has read its configuration. It decides how the step
            // pictures are written and goes into the run's information.
            mRowType = mDevice.rowType();
            if (mScenario.tv) {
                mDevice.connectTv();
                std::printf("device: a TV (%dx%d) on HDMI shows the phone's screen\n",
                            std::max(mOptions.width, mOptions.height),
                            std::min(mOptions.width, mOptions.height));
            }
            return true;
        }
        case Action::On: {
            if (!launch(installation, error))
                return false;
            // Only the answer 1 counts as switched on.
            const int on = mApp->stereo(true, false);
            std::printf("app: Open3D(on = 1) answered %d\n", on);
            if (on != 1) {
                *error = "the application did not find the own platform's 3D switch";
                return false;
            }
            {
                Timings::Scope drawing(mTimings, Timings::Drawing);
                // An extra composition ahead of the step's own, because the check below looks for
                // the surface in the compositor's list of stereo layers.
                mDevice.compose();
            }
            // Noted rather than returned, so that the remaining steps still run and leave their
            // pictures; run() reports it at the end.
            if (!mDevice.stereoState().registered)
                mProblem = "the application's stereo request never reached the compositor";
            return true;
        }
        // Nothing is left to do, as step() has turned the display already.
        case Action::Turn:
            return true;
        case Action::Swap:
            // The bridge sends swap 0 on this family; only the application
            // itself can ask for the views exchanged.
            std::printf(
                    "app: calls its surface's SetZavType(1, 3, 1) itself (the bridge never "
                    "sends swap 1 on this family)\n");
            mApp->swapViews();
            return true;
        case Action::Single:
            std::printf("app: Open3D(on = 0, flagB) answered %d\n", mApp->stereo(false, true));
            return true;
        case Action::Off:
            std::printf("app: Open3D(on = 0) answered %d\n", mApp->stereo(false, false));
            return true;
        case Action::Sticky:
            std::printf("framework: sticky control transaction (1, 3, 0)\n");
            mDevice.markSticky(1, 3, 0);
            return true;
        case Action::Kill:
            std::printf("app: killed\n");
            mDevice.killApplication();
            // Keeps run() from asking a killed application to exit.
            mExited = true;
            return true;
        case Action::Remove:
            std::printf(
                    "window manager: removes the application's window; the application "
                    "still holds its surface\n");
            mDevice.removeWindow();
            return true;
        case Action::PanelAppears:
            std::printf("device: /dev/panel3d appears\n");
            hostdevice::setPanelPresent(true);
            return true;
        case Action::Sleep:
            std::printf("device: the screen goes off, the panel's barrier controller with it\n");
            // Set before the screen goes off, since it is the switching that it applies to. Off
            // and on fall within one step, so the step's frame shows only the state after waking.
            hostdevice::setPanelResetsWithScreen(true);
            mDevice.setScreenOn(false);
            std::printf("device: the screen comes on again\n");
            mDevice.setScreenOn(true);
            return true;
        case Action::Cover:
            std::printf("device: a 2D system window covers the application\n");
            mDevice.setCovered(true);
            return true;
        case Action::Uncover:
            std::printf("device: the 2D system window goes\n");
            mDevice.setCovered(false);
            return true;
        case Action::Exit:
            std::printf("app: exits\n");
            mApp->exit();
            mExited = true;
            return true;
        }
        return true;
    }

    // Options, scenario, runtime, timings and folder are borrowed from runAll() and must outlive
    // the tour. The configuration is a copy.
    const Options& mOptions;
    const Scenario& mScenario;
    std::string mConfig;
    AppRuntime* mApp;
    Timings* mTimings;
    OutputFolder* mFolder;
    Device mDevice;
    PanelModel mPanel;
    int mHeld = 90;
    bool mRowType = true;
    ConfigReading mReading;
    bool mLaunched = false;
    bool mExited = false;
    bool mMismatch = false;
    // -1 until a request of that control is seen, then 1 for on and 0 for off, carried from step
    // to step.
    int mSentSticky = -1, mSentInterleave = -1; // the last requests of each control
    bool mInterleaveOnSent = false;
    std::string mDone;
    std::string mProblem;
    std::vector<Step> mSteps;
};

// *last: the run's last line, printed after the timings.
int runAll(const Options& options, const Installation& installation, Timings* timings,
           std::string* last)
{
    std::string error;
    std::string config;
    Picture content;
    OutputFolder folder;
    {
        Timings::Scope setup(timings, Timings::Setup);
        // Read once and given to every tour in place of the scenario's own configuration.
        if (options.configGiven &&
            !readRegularFile(options.config, kMaxConfigBytes, &config, &error))
            return fail("cannot read the configuration: " + error);
        // Without --input the application draws the test card at its size.
        if (options.inputGiven && !readPng(options.input, &content, &error))
            return fail(error);
        // open() chooses the exit status for a refusal, and fail() passes it on instead of
        // kExitFailed.
        const int opened = folder.open(options.out, {options.config, options.input}, &error);
        if (opened != kExitOk)
            return fail(error, opened);
    }

    // A name other than "all" must be a known scenario by now, because the pointer is dereferenced
    // below as it comes.
    std::vector<const Scenario*> chosen;
    if (options.scenario == "all")
        for (const Scenario& s : scenarios())
            chosen.push_back(&s);
    else
        chosen.push_back(findScenario(options.scenario));
    const bool several = chosen.size() > 1;

    hostlog::setEcho(stdout);
    // Lives outside the loop so that all tours share one JVM.
    AppRuntime app;
    int status = 0;
    bool mismatch = false;
    std::vector<RunInfo> runs;
    std::vector<std::string> folders;
    for (const Scenario* scenario : chosen) {
        // Several scenarios each get a subfolder of their own name, and a single one writes
        // straight into the output folder.
        const std::string dir = several ? options.out + "/" + scenario->name : options.out;
        if (several) {
            if (!folder.wrote(scenario->name, &error)) {
                status = fail(error);
                break;
            }
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            if (ec) {
                status = fail("cannot create " + dir + ": " + ec.message());
                break;
            }
        }
        RunInfo info;
        // Made anew in each round, so a device and its surfaces do not reach the next scenario.
        // The folder is passed only to a single tour, which has to name its files itself.
        Tour tour(options, *scenario, options.configGiven ? config : scenario->config, content,
                  &app, timings, several ? nullptr : &folder);
        status = tour.run(dir, installation, &info);
        // The first failure ends the whole run. Folders of earlier scenarios stay, but the index
        // over all of them is not written.
        if (status != 0)
            break;
        mismatch = mismatch || tour.mismatch();
        *last = tour.done();
        // Both lists grow together, so an entry in runs and one in folders at the same position
        // belong to the same scenario.
        runs.push_back(info);
        folders.push_back(scenario->name);
    }
    hostlog::setEcho(nullptr);
    if (status == 0 && several) {
        Timings::Scope writing(timings, Timings::PngWriting);
        if (!folder.wrote("index.html", &error) ||
            !writeRunsIndex(options.out, runs, folders, &error))
            status = fail(error);
    }
    // A failure outranks a mismatch: kExitMismatch is returned only when everything ran and was
    // written.
    if (status != 0)
        return status;
    if (mismatch)
        std::printf(
                "--- the configuration does not match the panel: see the fix: lines "
                "(exit status %d)\n",
                kExitMismatch);
    // Replaces the last tour's own line, which that tour has printed already.
    if (several)
        *last = "--- every scenario's index: " + folder.absolute() + "/index.html";
    return mismatch ? kExitMismatch : kExitOk;
}

} // namespace

int runEmulator(const Options& options, const Installation& installation)
{
    Timings timings;
    std::string last;
    const int status = runAll(options, installation, &timings, &last);
    // The timings are printed after a failed run as well. The last line follows them and stays out
    // when no tour got far enough to set it.
    if (options.timings)
        timings.print(stdout);
    if (!last.empty())
        std::printf("%s\n", last.c_str());
    return status;
}

} // namespace slyremu
