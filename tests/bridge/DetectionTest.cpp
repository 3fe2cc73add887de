// Brand detection on every phone: the code, the controller class it keeps,
// the probes it ran (its log) and the classes it asked the loader for.

#include "BridgeTest.h"
#include "RecordingEnv.h"

#include <lyrOpen3d.h>
#include <com_Norwil_Open3d.h>

#include <hostdevice/Device.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bridgetest {
namespace {

using Lines = std::vector<std::string>;

// Takes the left list by value, so the shared constants stay unchanged, and appends the right one
// in order. Lines is only an alias of std::vector, so lookup by argument type would search std;
// this must stay declared ahead of its uses.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Probe lines of a phone whose surface class has no SetZavType and which
// has no surface view class.
const Lines kFindClassMisses = {"IsLyr2 1", "IsLyr2 2", "IsLyr2 3", "Is6577 1", "IsZP600 1"};
// Left open on purpose: a class name and ")" complete it, both for expected calls and for the
// throwOn keys in the last test. It must stay above the constants built from it, which are
// initialised in order of definition.
const std::string kLoad = "PhoneClassLoader.loadClass(";
const Lines kPanel3dLoad = {kLoad + "android.view.Panel3d)"};
const Lines kSurfaceLoad = {kLoad + "android.view.Surface)"};
const Lines kHtcLoad = {kLoad + "com.htc.view.DisplaySetting)"};
const Lines kLgLoad = {kLoad + "com.lge.real3d.Real3DController)"};
const Lines kSharpLoad = {kLoad + "jp.co.sharp.android.stereo3dlcd.SurfaceController)"};
const Lines kArchiveLoad = {
        "DexClassLoader.<init>(/system/framework/stereo3dlcd.jar, /sdcard, null, "
        "PhoneClassLoader[PHONE])",
        "DexClassLoader.loadClass(jp.co.sharp.android.stereo3dlcd.StereoDisplay)"};

// The reference lines carry values that differ from run to run; they are
// checked for being null or not and otherwise compared by shape.
std::string shape(const std::string& line)
{
    // After the prefix exactly nine characters must follow, eight for the reference and the
    // closing parenthesis. "IsZP(00000000)" has 5 + 9 = 14 characters and becomes "IsZP(null)";
    // with other digits it becomes "IsZP(ref)". "IsZP600 1" lacks the parenthesis and passes
    // through unchanged.
    for (const char* prefix : {"IsZP(", "Sharp("}) {
        std::string p = prefix;
        if (line.compare(0, p.size(), p) == 0 && line.size() == p.size() + 9)
            return p + (line.compare(p.size(), 8, "00000000") == 0 ? "null)" : "ref)");
    }
    return line;
}

// Gives one line out for each line in, in the same order, so comparing the result with an expected
// log also checks the number and sequence of probes.
Lines shapes(const Lines& lines)
{
    Lines out;
    for (const std::string& l : lines)
        out.push_back(shape(l));
    return out;
}

// Log and calls are compared as whole lists, so a probe or lookup too many fails a test just as a
// missing one does.
struct Expected {
    int brand;
    const char* controller; // class name; "" for null, nullptr for "left as it was"
    Lines log;              // in shape form
    Lines calls;            // framework calls, PHONE standing for the phone's name
};

class Detection : public BridgeTest {
protected:
    using BridgeTest::BridgeTest;

    // Detects twice (the second call repeats the whole detection and gives
    // the same answer) from a known controller class, to see whether it
    // stays or is replaced.
    void expectDetection(const Expected& e, jobject loader)
    {
        // An interface that none of the expected controllers names, so a controller left alone can
        // be told from one that detection set.
        jclass earlier = env->FindClass("java/lang/Runnable");
        ASSERT_NE(earlier, nullptr);
        Lines calls;
        for (const std::string& c : e.calls) {
            std::string phone = c;
            // The search is case-sensitive and replaces the first match only: on the sharp phone
            // "PhoneClassLoader[PHONE]" becomes "PhoneClassLoader[sharp]", with the class name in
            // front untouched.
            size_t at = phone.find("PHONE");
            if (at != std::string::npos)
                phone.replace(at, 5, phoneName());
            calls.push_back(phone);
        }
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first detection" : "second detection");
            // Each round needs a new global reference, because the end of the round before deleted
            // whatever the field held.
            m_SurfaceController = static_cast<jclass>(env->NewGlobalRef(earlier));
            // The handle itself is remembered, so even a new reference to the same class would
            // count as a replacement.
            jclass kept = m_SurfaceController;
            EXPECT_EQ(detect(loader), e.brand);
            EXPECT_EQ(m_Brand3D, e.brand);
            EXPECT_EQ(m_env, env);
            // Taking the log and the calls also empties them, so the second round is compared with
            // its own output alone.
            EXPECT_EQ(shapes(takeLog()), e.log);
            EXPECT_EQ(hostjvm::takeCalls(env), calls);
            // The null pointer has to be handled first, since the next branch reads the first
            // character of the name.
            if (e.controller == nullptr) {
                EXPECT_EQ(m_SurfaceController, kept) << "the controller class was replaced";
            } else if (*e.controller == '\0') {
                EXPECT_EQ(m_SurfaceController, nullptr);
            } else {
                EXPECT_EQ(hostjvm::className(env, m_SurfaceController), e.controller);
                // The class is kept beyond the native call that found it, and a local reference
                // would end when that call returns to Java.
                EXPECT_EQ(env->GetObjectRefType(m_SurfaceController), JNIGlobalRefType);
            }
            if (m_SurfaceController != nullptr)
                env->DeleteGlobalRef(m_SurfaceController);
            m_SurfaceController = nullptr;
        }
    }

    // Supplies the text that replaces PHONE in the expected calls, so it must be the name the
    // fixture was constructed with.
    virtual std::string phoneName() const = 0;
};

// One argument feeds both the constructor and phoneName(), so the two cannot differ. The closing
// semicolon is left to the place of use.
#define BRIDGETEST_PHONE(Fixture, phone)                         \
    class Fixture : public Detection {                           \
    protected:                                                   \
        Fixture()                                                \
            : Detection(phone)                                   \
        {                                                        \
        }                                                        \
        std::string phoneName() const override { return phone; } \
    }

BRIDGETEST_PHONE(LyrPhone, "lyr");
BRIDGETEST_PHONE(EverythingPhone, "everything");
BRIDGETEST_PHONE(Panel3dPhone, "panel3d");
BRIDGETEST_PHONE(Mt6577Phone, "6577");
BRIDGETEST_PHONE(Zp600Phone, "zp600");
BRIDGETEST_PHONE(BothSurfaceViewPhone, "6577_zp600");
BRIDGETEST_PHONE(ZpPhone, "zp");
BRIDGETEST_PHONE(HtcPhone, "htc");
BRIDGETEST_PHONE(LgDetection, "lg");
BRIDGETEST_PHONE(SharpDetection, "sharp");
BRIDGETEST_PHONE(SharpWithoutArchivePhone, "sharp_noarchive");
BRIDGETEST_PHONE(NoThreeDPhone, "none");
BRIDGETEST_PHONE(LoaderFamiliesPhone, "loaders");

// The fourth line tells a hit from a miss: a surface class without the method stops at "IsLyr2 3".
const Lines kIsLyr2Found = {"IsLyr2 1", "IsLyr2 2", "IsLyr2 3", "IsLyr2 4"};

TEST_F(LyrPhone, OwnSurfaceClassGivesFourBeforeAnyOtherProbe)
{
    // A fatal assertion inside the helper only leaves the helper; this wrapper makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(
            expectDetection({BRAND3D_LYR, nullptr, kIsLyr2Found, {}}, phoneLoader()));
}

// The empty call list is the point here: the class loader must not be asked once the surface class
// has answered.
TEST_F(EverythingPhone, OwnSurfaceClassWinsOverEveryOtherFamily)
{
    ASSERT_NO_FATAL_FAILURE(
            expectDetection({BRAND3D_LYR, nullptr, kIsLyr2Found, {}}, phoneLoader()));
}

// Same brand as the surface class gives, but reached through the loader after all three FindClass
// probes have missed, and this time the controller is replaced.
TEST_F(Panel3dPhone, PanelViewClassGivesFourAndIsKept)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_LYR, "android.view.Panel3d", kFindClassMisses, kPanel3dLoad}, phoneLoader()));
}

const Lines kIsLyr2Miss = {"IsLyr2 1", "IsLyr2 2", "IsLyr2 3"};

TEST_F(Mt6577Phone, SurfaceViewWithLayoutGivesSix)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_6577, nullptr, kIsLyr2Miss + Lines{"Is6577 1", "Is6577 2", "Is6577 3"}, {}},
            phoneLoader()));
}

// The three Is6577 lines are the same as on a phone where that probe succeeds; only the returned
// brand and the IsZP600 lines that follow show that it failed.
TEST_F(Zp600Phone, SurfaceViewWithExtendedFlagsGivesSeven)
{
    ASSERT_NO_FATAL_FAILURE(
            expectDetection({BRAND3D_ZP600,
                             nullptr,
                             kIsLyr2Miss + Lines{"Is6577 1", "Is6577 2", "Is6577 3", "IsZP600 1",
                                                 "IsZP600 2", "IsZP600 3", "IsZP600 4"},
                             {}},
                            phoneLoader()));
}

TEST_F(BothSurfaceViewPhone, LayoutComesBeforeExtendedFlags)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_6577, nullptr, kIsLyr2Miss + Lines{"Is6577 1", "Is6577 2", "Is6577 3"}, {}},
            phoneLoader()));
}

// IsZP is run on the class the loader just returned, so its line appears only after the Panel3d
// lookup has failed.
TEST_F(ZpPhone, SurfaceWithLayerTypeGivesFiveAndIsKept)
{
    ASSERT_NO_FATAL_FAILURE(
            expectDetection({BRAND3D_ZP, "android.view.Surface",
                             kFindClassMisses + Lines{"IsZP(ref)"}, kPanel3dLoad + kSurfaceLoad},
                            phoneLoader()));
}

TEST_F(HtcPhone, SurfaceWithoutLayerTypeGoesOnToHtc)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_HTC, "com.htc.view.DisplaySetting", kFindClassMisses + Lines{"IsZP(ref)"},
             kPanel3dLoad + kSurfaceLoad + kHtcLoad},
            phoneLoader()));
}

TEST_F(HtcPhone, IsZPPrintsTheSurfaceClassItWasGiven)
{
    // The line names the reference to the surface class that detection
    // kept at that point, before the HTC class replaced it.
    RecordingEnv recording(env);
    EXPECT_EQ(Java_com_Norwil_Open3d_Get3DBrand(recording.env(), nullptr, phoneLoader()),
              BRAND3D_HTC);
    // Detection left the recording environment in m_env, and the probes called directly below take
    // their environment from there.
    m_env = env;
    std::string printed;
    for (const std::string& line : takeLog())
        if (line.compare(0, 5, "IsZP(") == 0)
            printed = line;
    // Detection may make several global references, so a match with any one will do. If no IsZP
    // line was printed, the empty string matches none and the test fails.
    bool found = false;
    for (const JniCall& c : recording.calls("NewGlobalRef"))
        found |= printed == "IsZP(" + hexRef(c.result) + ")";
    EXPECT_TRUE(found) << printed << " is none of the kept references";

    // And IsZP on its own prints its argument, null included.
    jclass surface = env->FindClass("android/view/Surface");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(IsZP(surface), 0);
    EXPECT_EQ(IsZP(nullptr), 0);
    EXPECT_EQ(takeLog(), (Lines{"IsZP(" + hexRef(surface) + ")", "IsZP(00000000)"}));
}

TEST_F(LgDetection, ControllerClassGivesTwo)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_LG, "com.lge.real3d.Real3DController", kFindClassMisses + Lines{"IsZP(ref)"},
             kPanel3dLoad + kSurfaceLoad + kHtcLoad + kLgLoad},
            phoneLoader()));
}

// Both halves are needed: the controller class from the phone's loader, then StereoDisplay from
// the archive through a loader of its own.
TEST_F(SharpDetection, ControllerClassAndArchiveGiveThree)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_SHARP, "jp.co.sharp.android.stereo3dlcd.SurfaceController",
             kFindClassMisses + Lines{"IsZP(ref)", "Sharp(ref)"},
             kPanel3dLoad + kSurfaceLoad + kHtcLoad + kLgLoad + kSharpLoad + kArchiveLoad},
            phoneLoader()));
}

TEST_F(SharpDetection, MissingArchiveGivesZeroAndNoController)
{
    // Has to come before detection. The expected calls still include both archive steps, so the
    // missing file shows only in the outcome: the controller already found is given up and the
    // answer is 0.
    std::remove(hostdevice::hostPath("/system/framework/stereo3dlcd.jar").c_str());
    Expected e{BRAND3D_NONE, "", kFindClassMisses + Lines{"IsZP(ref)", "Sharp(ref)"},
               kPanel3dLoad + kSurfaceLoad + kHtcLoad + kLgLoad + kSharpLoad + kArchiveLoad};
    ASSERT_NO_FATAL_FAILURE(expectDetection(e, phoneLoader()));
}

TEST_F(SharpWithoutArchivePhone, ControllerClassAloneGivesZero)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_NONE, "", kFindClassMisses + Lines{"IsZP(ref)", "Sharp(ref)"},
             kPanel3dLoad + kSurfaceLoad + kHtcLoad + kLgLoad + kSharpLoad + kArchiveLoad},
            phoneLoader()));
}

// "Sharp(null)" goes with a call list that ends at the Sharp lookup: without the controller class
// the archive is not opened.
TEST_F(NoThreeDPhone, NothingFoundGivesZero)
{
    ASSERT_NO_FATAL_FAILURE(
            expectDetection({BRAND3D_NONE, "", kFindClassMisses + Lines{"IsZP(ref)", "Sharp(null)"},
                             kPanel3dLoad + kSurfaceLoad + kHtcLoad + kLgLoad + kSharpLoad},
                            phoneLoader()));
}

// The FindClass probes do not depend on the loader and still run, while the list of framework
// calls stays empty.
TEST_F(NoThreeDPhone, NullClassLoaderGivesZeroAndPrintsNullReferences)
{
    ASSERT_NO_FATAL_FAILURE(expectDetection(
            {BRAND3D_NONE, "", kFindClassMisses + Lines{"IsZP(null)", "Sharp(null)"}, {}},
            nullptr));
}

TEST_F(NoThreeDPhone, FailedProbesLeaveNoExceptionPending)
{
    // Class present, method missing (IsLyr2); class missing (Is6577, IsZP600).
    m_env = env;
    EXPECT_EQ(IsLyr2(), 0);
    EXPECT_EQ(Is6577(), 0);
    EXPECT_EQ(IsZP600(), 0);
    jclass surface = env->FindClass("android/view/Surface");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(IsLyr(surface), 0);
    EXPECT_EQ(takeException(), "");
    // IsLyr writes no line of its own, so the log holds just the five lines of the three probes
    // before it.
    EXPECT_EQ(takeLog(), kFindClassMisses);
}

TEST_F(LyrPhone, IsLyrFindsTheSwitchOfTheClassItIsGiven)
{
    m_env = env;
    jclass surface = env->FindClass("android/view/Surface");
    jclass object = env->FindClass("java/lang/Object");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(IsLyr(surface), 1);
    EXPECT_EQ(IsLyr(object), 0);
    EXPECT_EQ(IsZP(surface), 0);
    EXPECT_EQ(takeException(), "");
    // This environment would record every call made through it, so the empty list below proves
    // that a null class is answered without touching JNI.
    RecordingEnv silent(nullptr);
    m_env = silent.env();
    EXPECT_EQ(IsLyr(nullptr), 0);
    // Restored before the test ends, as the recording environment is a local object and m_env
    // would otherwise outlive it.
    m_env = env;
    EXPECT_TRUE(silent.calls().empty());
    EXPECT_EQ(takeLog(), Lines{"IsZP(" + hexRef(surface) + ")"});
}

// The families that the class loader finds, one after the other: each row
// hides one more class from the loader, so the next family in the order
// decides.
TEST_F(LoaderFamiliesPhone, LoaderLookupsGoInTheirOrder)
{
    struct Row {
        const char* hide;
        int brand;
        const char* controller;
    };
    // Each row hides the controller of the row above, so the rows must follow the order of
    // detection.
    const Row rows[] = {
            {nullptr, BRAND3D_LYR, "android.view.Panel3d"},
            {"android.view.Panel3d", BRAND3D_ZP, "android.view.Surface"},
            {"android.view.Surface", BRAND3D_HTC, "com.htc.view.DisplaySetting"},
            {"com.htc.view.DisplaySetting", BRAND3D_LG, "com.lge.real3d.Real3DController"},
            {"com.lge.real3d.Real3DController", BRAND3D_SHARP,
             "jp.co.sharp.android.stereo3dlcd.SurfaceController"},
            {"jp.co.sharp.android.stereo3dlcd.SurfaceController", BRAND3D_NONE, ""},
    };
    std::vector<std::string> hidden;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hide ? std::string("hiding ") + row.hide : "nothing hidden");
        if (row.hide)
            hidden.push_back(row.hide);
        // The whole hidden list is set up again after each reset. In the third row, for example,
        // both Panel3d and Surface throw, and HTC decides.
        hostjvm::resetCalls(env);
        for (const std::string& h : hidden)
            hostjvm::throwOn(env, kLoad + h + ")");
        EXPECT_EQ(detect(phoneLoader()), row.brand);
        if (*row.controller == '\0')
            EXPECT_EQ(m_SurfaceController, nullptr);
        else
            EXPECT_EQ(hostjvm::className(env, m_SurfaceController), row.controller);
        // The loader was asked for every hidden class, in order, and then
        // for the one that decided.
        Lines calls = hostjvm::takeCalls(env);
        // Guards the indexing below. Equality is allowed because in the last row all five classes
        // are hidden and no further lookup follows.
        ASSERT_GE(calls.size(), hidden.size());
        for (size_t i = 0; i < hidden.size(); ++i)
            EXPECT_EQ(calls[i], kLoad + hidden[i] + ")");
        // The log is not checked here, only emptied so that lines do not pile up from row to row.
        takeLog();
    }
}

} // namespace
} // namespace bridgetest
