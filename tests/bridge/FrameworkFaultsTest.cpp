// The controller families' framework misbehaving after detection: methods
// that answer null or an object of another kind than asked for, classes
// that are gone, and the three calls whose exception is left for the Java
// caller, after which the bridge makes no JNI call. (The families that
// switch an object the application hands in call one void method; their
// faults, a throw or an object without the method, are in Open3DTest.)

#include "BridgeTest.h"
#include "RecordingEnv.h"

#include <com_Norwil_Open3d.h>
#include <lyrOpen3d.h>

#include <string>
#include <vector>

namespace bridgetest {
namespace {

using Lines = std::vector<std::string>;

class FrameworkFaults : public DetectedPhoneTest {
protected:
    FrameworkFaults(const char* phone, int brand)
        : DetectedPhoneTest(phone, brand)
    {
    }

    void TearDown() override
    {
        m_env = env;
        BridgeTest::TearDown();
    }

    // "NULL" or "OTHER": the framework method answers so; "THROW": it throws.
    void misbehave(const char* call, const char* how)
    {
        if (std::string(how) == "THROW")
            hostjvm::throwOn(env, call);
        else
            callVoid("answerOn", "(Ljava/lang/String;Ljava/lang/String;)V", string(call),
                     string(how));
    }
};

class HtcFaults : public FrameworkFaults {
protected:
    HtcFaults()
        : FrameworkFaults("htc", BRAND3D_HTC)
    {
    }
    void SetUp() override
    {
        FrameworkFaults::SetUp();
        if (HasFatalFailure())
            return;
        preloadHtcDisplayService();
        surface = make("android.view.Surface");
        ASSERT_NE(surface, nullptr);
    }

    std::string request()
    {
        return open3DOutcome(1, nullptr, nullptr, surface, true, false, phoneLoader());
    }

    jobject surface = nullptr;
};

// A chain that breaks before the kept service is dropped leaves it to
// switch; one that breaks after has dropped it.
TEST_F(HtcFaults, ChainThatBreaksFailsAndKeepsTheServiceOnlyBeforeItIsReplaced)
{
    const std::string fail = "InitHTC OK, n=4, InitHtcOpen3DMode() = FAIL";
    const Lines keptSwitches = {fail, "643", "652", "793"};
    struct Row {
        const char* call;
        const char* how;
        bool kept; // a service from an earlier request
        std::string outcome;
        Lines log; // after "InitHTC"
        bool keptAfter;
    };
    const Row rows[] = {
            {"PhoneClassLoader.loadClass(android.os.ServiceManager)",
             "NULL",
             false,
             "returned 0",
             {fail, "643"},
             false},
            {"PhoneClassLoader.loadClass(android.os.ServiceManager)", "NULL", true, "returned 1",
             keptSwitches, true},
            {"PhoneClassLoader.loadClass(android.os.ServiceManager)",
             "OTHER",
             false,
             "returned 0",
             {fail, "643"},
             false},
            {"ServiceManager.getService", "NULL", false, "returned 0", {fail, "643"}, false},
            {"ServiceManager.getService", "NULL", true, "returned 1", keptSwitches, true},
            {"ServiceManager.getService",
             "OTHER",
             false,
             "returned 0",
             {"720", "728", fail, "643"},
             false},
            {"ServiceManager.getService",
             "OTHER",
             true,
             "returned 0",
             {"720", "724", "727", "728", fail, "643"},
             false},
            {"IDisplayService.Stub.asInterface",
             "NULL",
             true,
             "returned 0",
             {"720", "724", "727", "728", fail, "643"},
             false},
            {"PhoneClassLoader.loadClass(com.htc.view.IDisplayService$Stub)",
             "THROW",
             false,
             "returned 0",
             {fail, "643"},
             false},
            {"PhoneClassLoader.loadClass(com.htc.view.IDisplayService$Stub)", "NULL", true,
             "returned 1", keptSwitches, true},
            {"PhoneClassLoader.loadClass(com.htc.view.IDisplayService$Stub)",
             "OTHER",
             false,
             "returned 0",
             {fail, "643"},
             false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.call) + " " + r.how + (r.kept ? ", service kept" : ""));
        hostjvm::resetCalls(env);
        callVoid("delobj", "()V");
        if (r.kept) {
            ASSERT_EQ(request(), "returned 1");
        }
        takeLog();
        hostjvm::takeCalls(env);
        misbehave(r.call, r.how);
        EXPECT_EQ(request(), r.outcome);
        Lines log = {"Open3D(), m_Brand3D=1", "InitHTC"};
        log.insert(log.end(), r.log.begin(), r.log.end());
        EXPECT_EQ(takeLog(), log);
        EXPECT_EQ(m_displayservice != nullptr, r.keptAfter);
        Lines calls = hostjvm::takeCalls(env);
        EXPECT_EQ(!calls.empty() && calls.back().rfind("DisplaySetting.", 0) == 0,
                  r.outcome == "returned 1");
    }
}

// The format class that FindClass cannot find: the service is obtained,
// the switch is not made.
TEST_F(HtcFaults, FormatClassGoneGivesZero)
{
    RecordingEnv rec(env);
    rec.failOn("FindClass", "com/htc/view/DisplaySetting");
    EXPECT_EQ(Java_com_Norwil_Open3d_Open3D(rec.env(), open3d, 1, nullptr, nullptr, surface, true,
                                            false, phoneLoader()),
              0);
    EXPECT_EQ(takeException(), "");
    EXPECT_EQ(rec.callsWithExceptionPending(), Lines{});
    EXPECT_NE(m_displayservice, nullptr);
    Lines log = takeLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(Lines(log.end() - 3, log.end()),
              (Lines{"InitHTC OK, n=4, InitHtcOpen3DMode() = OK", "643", "652"}));
}

// The three calls whose exception reaches the Java caller: after each, the
// bridge makes no JNI call but the release of its local references.
TEST_F(HtcFaults, ConversionThatThrowsEndsTheJniWork)
{
    misbehave("IDisplayService.Stub.asInterface", "THROW");
    RecordingEnv rec(env);
    EXPECT_EQ(Java_com_Norwil_Open3d_Open3D(rec.env(), open3d, 1, nullptr, nullptr, surface, true,
                                            false, phoneLoader()),
              0);
    EXPECT_EQ(rec.callsWithExceptionPending(), Lines{});
    EXPECT_EQ(rec.liveLocalRefs(), 0);
    EXPECT_EQ(takeException(),
              "java.lang.IllegalStateException: IDisplayService.Stub.asInterface was told to "
              "throw");
}

class LgFaults : public FrameworkFaults {
protected:
    LgFaults()
        : FrameworkFaults("lg", BRAND3D_LG)
    {
    }
};

TEST_F(LgFaults, SwitchThatThrowsEndsTheJniWork)
{
    jobject lgTarget = make("com.lge.real3d.Real3DController");
    ASSERT_NE(lgTarget, nullptr);
    misbehave("Real3DController.setStereoLayout", "THROW");
    RecordingEnv rec(env);
    EXPECT_EQ(Java_com_Norwil_Open3d_Open3D(rec.env(), open3d, 1, nullptr, lgTarget, nullptr, false,
                                            false, phoneLoader()),
              1);
    EXPECT_EQ(rec.callsWithExceptionPending(), Lines{});
    EXPECT_EQ(rec.liveLocalRefs(), 0);
    EXPECT_EQ(
            takeException(),
            "java.lang.IllegalStateException: Real3DController.setStereoLayout was told to throw");
}

// GetLGPlay hands on whatever the loader gives, a class of another kind
// included; a loader that gives none or throws gives null.
TEST_F(LgFaults, PlayerClassFromALoaderThatAnswersAmiss)
{
    struct Row {
        const char* how;
        std::string className; // "" for null
    };
    for (const Row& r : {Row{"NULL", ""}, Row{"OTHER", "java.lang.Object"}, Row{"THROW", ""}}) {
        SCOPED_TRACE(r.how);
        hostjvm::resetCalls(env);
        misbehave("PhoneClassLoader.loadClass(com.lge.real3d.Real3DPlayer)", r.how);
        jobject player = callObject("getLGPlayAlone", "(Ljava/lang/Object;)Ljava/lang/Object;",
                                    phoneLoader());
        EXPECT_EQ(hostjvm::className(env, static_cast<jclass>(player)), r.className);
    }
}

class SharpFaults : public FrameworkFaults {
protected:
    SharpFaults()
        : FrameworkFaults("sharp", BRAND3D_SHARP)
    {
    }
};

TEST_F(SharpFaults, ConstructorVariantsSwitchThatThrowsEndsTheJniWork)
{
    misbehave("SurfaceController.setStereoView", "THROW");
    RecordingEnv rec(env);
    m_env = rec.env();
    EXPECT_EQ(Open3DSharp(1, string("view")), 1);
    EXPECT_EQ(rec.callsWithExceptionPending(), Lines{});
    EXPECT_EQ(rec.liveLocalRefs(), 0);
    EXPECT_EQ(takeException(),
              "java.lang.IllegalStateException: SurfaceController.setStereoView was told to throw");
}

TEST_F(SharpFaults, NullTargetOrAConstructorThatIsGoneGivesZeroOrNull)
{
    EXPECT_EQ(open3DOutcome(1, nullptr, nullptr, nullptr, false, false, phoneLoader()),
              "returned 0");
    EXPECT_EQ(m_SurfaceControllerobj, nullptr);

    RecordingEnv rec(env);
    rec.failOn("GetMethodID", "<init>");
    EXPECT_EQ(Java_com_Norwil_Open3d_GetShartObject(rec.env(), open3d, string("view")), nullptr);
    EXPECT_EQ(takeException(), "");
    EXPECT_EQ(rec.callsWithExceptionPending(), Lines{});
    EXPECT_EQ(m_SurfaceControllerobj, nullptr);
    EXPECT_EQ(hostjvm::takeCalls(env), Lines{});
}

} // namespace
} // namespace bridgetest
