// The switches through kept framework objects: HTC's display service, the
// LG and Sharp controller object, GetShartObject and delobj; which
// exceptions reach the Java caller of Open3D; and the global references
// the bridge keeps, counted in the JVM.

#include "BridgeTest.h"
#include "RecordingEnv.h"

#include <lyrOpen3d.h>
#include <com_Norwil_Open3d.h>

#include <string>
#include <vector>

namespace bridgetest {
namespace {

using Lines = std::vector<std::string>;

// How open3DOutcome begins when an exception armed with throwOn reaches the Java caller; the tests
// append the name of the method that threw.
const std::string kThrew = "threw java.lang.IllegalStateException: ";

// Adds reference counting to a detected phone: kinds lists the Java classes whose instances are
// counted, and refsAfterDetection is the level that later counts are compared with. Whenever kinds
// grows, the level has to be taken again.
class Controller : public DetectedPhoneTest {
protected:
    Controller(const char* phone, int brand)
        : DetectedPhoneTest(phone, brand)
    {
    }

    void SetUp() override
    {
        DetectedPhoneTest::SetUp();
        if (HasFatalFailure())
            return;
        // The classes the bridge keeps are themselves objects of java.lang.Class, so counting this
        // kind notices a class reference that is replaced without being released.
        kinds.push_back(env->FindClass("java/lang/Class"));
        refsAfterDetection = hostjvm::globalRefCount(kinds);
        // A negative count means that the JVM gives no figure, and the differences taken later
        // would mean nothing.
        ASSERT_GE(refsAfterDetection, 0) << "the JVM does not count its global references";
    }

    // Counts the global references to objects of the class of this one too.
    void countKeptLike(jobject object)
    {
        kinds.push_back(env->GetObjectClass(object));
        // The level is taken anew because global references to the added kind may exist already;
        // they would otherwise count as kept by the bridge.
        refsAfterDetection = hostjvm::globalRefCount(kinds);
    }

    void delobj() { callVoid("delobj", "()V"); }

    jobject getShartObject(jobject argument)
    {
        return callObject("getShartObject", "(Ljava/lang/Object;)Ljava/lang/Object;", argument);
    }

    bool same(jobject a, jobject b) { return env->IsSameObject(a, b); }

    // The global references to classes and to the kinds of objects the
    // bridge keeps, over what there were after detection.
    long keptSinceDetection() { return hostjvm::globalRefCount(kinds) - refsAfterDetection; }

    std::vector<jclass> kinds;
    long refsAfterDetection = 0;
};

class Htc : public Controller {
protected:
    Htc()
        : Controller("htc", BRAND3D_HTC)
    {
    }
    void SetUp() override
    {
        Controller::SetUp();
        if (HasFatalFailure())
            return;
        preloadHtcDisplayService();
        surface = make("android.view.Surface");
        ASSERT_NE(surface, nullptr);
        // This service is never handed to the bridge. It is made only so that its class can join
        // the counted kinds.
        jobject service = make("com.htc.view.DisplayService");
        ASSERT_NE(service, nullptr);
        countKeptLike(service);
    }

    // Calls the C entry point directly because jboolean arguments such as 2 or 5 cannot come from
    // a Java boolean. An exception is left pending here, whereas open3DOutcome reports it as text.
    jint request(jint on, jboolean flagA = true, jboolean flagB = false)
    {
        return Java_com_Norwil_Open3d_Open3D(env, open3d, on, nullptr, nullptr, surface, flagA,
                                             flagB, phoneLoader());
    }

    // Sets what setStereoscopic3DFormat answers. The field is static, so the value stays until it
    // is set again and a test that changes it must restore it. The function returns void because
    // ASSERT needs that, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void setFormatAnswer(bool answer)
    {
        jclass setting = env->FindClass("com/htc/view/DisplaySetting");
        ASSERT_NE(setting, nullptr);
        jfieldID field = env->GetStaticFieldID(setting, "sAnswer", "Z");
        ASSERT_NE(field, nullptr);
        env->SetStaticBooleanField(setting, field, answer);
    }

    jobject surface = nullptr;
};

// What a brand-1 request that obtains a service asks of the phone.
Lines htcChain(int format)
{
    return {"PhoneClassLoader.loadClass(android.os.ServiceManager)",
            "ServiceManager.getService(display3d)",
            "PhoneClassLoader.loadClass(com.htc.view.IDisplayService$Stub)",
            "IDisplayService.Stub.asInterface(DisplayService)",
            "DisplaySetting.setStereoscopic3DFormat(Surface, " + std::to_string(format) + ")"};
}

// The log of a brand-1 request that obtains a service. If an earlier service was kept, its release
// adds two lines, giving 720, 724, 727, 728 instead of 720, 728. The argument n is the mode number
// printed in the InitHTC OK line.
Lines htcLog(bool replaced, int n)
{
    Lines log = {"Open3D(), m_Brand3D=1", "InitHTC", "720"};
    if (replaced)
        log.insert(log.end(), {"724", "727"});
    log.insert(log.end(), {"728", "737", "748", "750", "752",
                           "InitHTC OK, n=" + std::to_string(n) + ", InitHtcOpen3DMode() = OK",
                           "643", "652", "793"});
    return log;
}

TEST_F(Htc, OnAndOffSetTheSurfaceFormatThroughANewService)
{
    EXPECT_EQ(open3D(1, nullptr, nullptr, surface, true, false, phoneLoader()), 1);
    EXPECT_EQ(hostjvm::takeCalls(env), htcChain(1));
    EXPECT_EQ(takeLog(), htcLog(false, 4));
    ASSERT_NE(m_displayservice, nullptr);
    EXPECT_EQ(env->GetObjectRefType(m_displayservice), JNIGlobalRefType);
    EXPECT_EQ(hostjvm::className(env, m_SurfaceController), "com.htc.view.DisplayService");
    // The local reference keeps the first service alive after the bridge drops its global one, so
    // the comparison below is between two living objects.
    jobject first = env->NewLocalRef(m_displayservice);

    // The next request drops the kept service for the one it obtains.
    EXPECT_EQ(open3D(0, nullptr, nullptr, surface, true, false, phoneLoader()), 1);
    EXPECT_EQ(hostjvm::takeCalls(env), htcChain(0));
    EXPECT_EQ(takeLog(), htcLog(true, 0));
    EXPECT_FALSE(same(first, m_displayservice));
    // Two services were obtained but only one is still held: the second request released the
    // first.
    EXPECT_EQ(keptSinceDetection(), 1);
}

// FlagA counts as set only when it is exactly 1, while flagB counts as set when it is not 0. With
// on set, flagA 1 gives 4, or 3 if flagB is set too, and another flagA gives 0. With on 0, flagA 1
// and flagB 0 give 0, and the remaining combinations give 2. So on 1 with flags 1 and 5 gives 3,
// and on 1 with flags 2 and 1 gives 0.
TEST_F(Htc, ModeNumberFollowsOnAndTheFlags)
{
    struct Row {
        jint on;
        jboolean flagA, flagB;
        int n;
    };
    const Row rows[] = {
            {1, 1, 0, 4}, {1, 1, 1, 3}, {1, 1, 5, 3}, {1, 0, 0, 0}, {1, 0, 1, 0},
            {1, 2, 0, 0}, {1, 2, 1, 0}, {0, 1, 0, 0}, {0, 1, 1, 2}, {0, 0, 0, 2},
            {0, 0, 1, 2}, {0, 2, 0, 2}, {0, 2, 1, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "on " << r.on << ", flagA " << int(r.flagA) << ", flagB " << int(r.flagB));
        EXPECT_EQ(request(r.on, r.flagA, r.flagB), 1);
        Lines log = takeLog();
        // Guards the unsigned subtraction below, which would wrap around on a shorter log.
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[log.size() - 4],
                  "InitHTC OK, n=" + std::to_string(r.n) + ", InitHtcOpen3DMode() = OK");
        // The format is on or off whatever the mode number.
        EXPECT_EQ(hostjvm::takeCalls(env).back(),
                  "DisplaySetting.setStereoscopic3DFormat(Surface, " + std::to_string(r.on != 0) +
                          ")");
    }
    // A negative on is not 0 and therefore switches on: the format sent is 1, not -3.
    EXPECT_EQ(request(-3), 1);
    EXPECT_EQ(hostjvm::takeCalls(env).back(), "DisplaySetting.setStereoscopic3DFormat(Surface, 1)");
}

// The boolean that the format call returns does not decide the result; the request answers 1 when
// the call was made without an exception.
TEST_F(Htc, FalseAnswerOfTheFormatCallStillSucceeds)
{
    ASSERT_NO_FATAL_FAILURE(setFormatAnswer(false));
    EXPECT_EQ(open3D(1, nullptr, nullptr, surface, true, false, phoneLoader()), 1);
    EXPECT_EQ(hostjvm::takeCalls(env).back(), "DisplaySetting.setStereoscopic3DFormat(Surface, 1)");
    ASSERT_NO_FATAL_FAILURE(setFormatAnswer(true));
}

TEST_F(Htc, DelobjDropsTheServiceAndTheNextRequestObtainsANewOne)
{
    EXPECT_EQ(request(1), 1);
    // Held locally so that the service obtained after delobj can be told from this one.
    jobject first = env->NewLocalRef(m_displayservice);
    takeLog();
    hostjvm::takeCalls(env);

    delobj();
    EXPECT_EQ(takeLog(), (Lines{"1058", "1061"}));
    EXPECT_EQ(m_displayservice, nullptr);
    EXPECT_EQ(keptSinceDetection(), 0);
    EXPECT_EQ(hostjvm::takeCalls(env), Lines{});

    EXPECT_EQ(request(1), 1);
    // The log has no replacement lines this time, because delobj left no earlier service to
    // release.
    EXPECT_EQ(takeLog(), htcLog(false, 4));
    EXPECT_EQ(hostjvm::takeCalls(env), htcChain(1));
    ASSERT_NE(m_displayservice, nullptr);
    EXPECT_FALSE(same(first, m_displayservice));
}

TEST_F(Htc, KeptServiceStillSwitchesWhenTheLoaderCannotLoadClassA)
{
    EXPECT_EQ(request(1), 1);
    // The raw reference, not a new one: the check after the request shows that the bridge still
    // holds the same global reference and did not remake it.
    jobject kept = m_displayservice;
    takeLog();
    hostjvm::takeCalls(env);

    // With the argument in the name only this one class fails to load. The throw stays armed for
    // the second half of the test too, since taking the calls does not end it.
    hostjvm::throwOn(env, "PhoneClassLoader.loadClass(android.os.ServiceManager)");
    // On 0 with both flags set gives mode 2. InitHTC fails, yet the request returns 1 because the
    // service of the earlier request carries out the switch.
    EXPECT_EQ(open3DOutcome(0, nullptr, nullptr, surface, true, true, phoneLoader()), "returned 1");
    EXPECT_EQ(takeLog(),
              (Lines{"Open3D(), m_Brand3D=1", "InitHTC",
                     "InitHTC OK, n=2, InitHtcOpen3DMode() = FAIL", "643", "652", "793"}));
    EXPECT_EQ(hostjvm::takeCalls(env),
              (Lines{"PhoneClassLoader.loadClass(android.os.ServiceManager)",
                     "DisplaySetting.setStereoscopic3DFormat(Surface, 0)"}));
    EXPECT_EQ(m_displayservice, kept);

    // Without a kept service nothing switches.
    delobj();
    // Drops the lines that delobj logged, so that only the request's own log is compared.
    takeLog();
    EXPECT_EQ(open3DOutcome(1, nullptr, nullptr, surface, true, false, phoneLoader()),
              "returned 0");
    EXPECT_EQ(takeLog(), (Lines{"Open3D(), m_Brand3D=1", "InitHTC",
                                "InitHTC OK, n=4, InitHtcOpen3DMode() = FAIL", "643"}));
    EXPECT_EQ(hostjvm::takeCalls(env),
              Lines{"PhoneClassLoader.loadClass(android.os.ServiceManager)"});
}

TEST_F(Htc, OnlyTheConversionCallLetsItsExceptionReachTheCaller)
{
    struct Row {
        const char* throwing;
        bool kept; // a service from an earlier request
        std::string outcome;
        Lines log; // after "InitHTC"
    };
    // A throwing getService leaves a kept service in place, so the switch still succeeds. By the
    // time asInterface throws, the old service has been released (724, 727), so nothing is left to
    // switch with even if one was kept. An exception from the format call is cleared and gives 0,
    // although the log runs to its end as after a success.
    const Row rows[] = {
            {"ServiceManager.getService",
             false,
             "returned 0",
             {"InitHTC OK, n=4, InitHtcOpen3DMode() = FAIL", "643"}},
            {"ServiceManager.getService",
             true,
             "returned 1",
             {"InitHTC OK, n=4, InitHtcOpen3DMode() = FAIL", "643", "652", "793"}},
            {"DisplaySetting.setStereoscopic3DFormat",
             false,
             "returned 0",
             {"720", "728", "737", "748", "750", "752", "InitHTC OK, n=4, InitHtcOpen3DMode() = OK",
              "643", "652", "793"}},
            {"IDisplayService.Stub.asInterface",
             false,
             kThrew + "IDisplayService.Stub.asInterface was told to throw",
             {"720", "728", "InitHTC OK, n=4, InitHtcOpen3DMode() = FAIL", "643"}},
            {"IDisplayService.Stub.asInterface",
             true,
             kThrew + "IDisplayService.Stub.asInterface was told to throw",
             {"720", "724", "727", "728", "InitHTC OK, n=4, InitHtcOpen3DMode() = FAIL", "643"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.throwing) + (r.kept ? ", service kept" : ""));
        // Also has to lift the throw armed by the row before: with getService still throwing, the
        // request that prepares the second row could not obtain a service.
        hostjvm::resetCalls(env);
        delobj();
        if (r.kept) {
            EXPECT_EQ(request(1), 1);
        }
        takeLog();
        // Armed only after the preparing request, which must succeed for the row to start with a
        // kept service.
        hostjvm::throwOn(env, r.throwing);
        EXPECT_EQ(open3DOutcome(1, nullptr, nullptr, surface, true, false, phoneLoader()),
                  r.outcome);
        Lines log = {"Open3D(), m_Brand3D=1", "InitHTC"};
        log.insert(log.end(), r.log.begin(), r.log.end());
        EXPECT_EQ(takeLog(), log);
    }
}

class Lg : public Controller {
protected:
    Lg()
        : Controller("lg", BRAND3D_LG)
    {
    }
    void SetUp() override
    {
        Controller::SetUp();
        if (HasFatalFailure())
            return;
        lgTarget = make("com.lge.real3d.Real3DController");
        otherTarget = make("com.lge.real3d.Real3DController");
        ASSERT_NE(lgTarget, nullptr);
        ASSERT_NE(otherTarget, nullptr);
        // Both controllers are of one class, so counting like the first covers the second as well.
        countKeptLike(lgTarget);
    }

    // The unused target is a string, so a switch that took its controller from the wrong argument
    // would not find one and would return 0.
    std::string request(jint on, jobject target)
    {
        return open3DOutcome(on, string("not for LG"), target, nullptr, true, true, phoneLoader());
    }

    jobject lgTarget = nullptr;
    jobject otherTarget = nullptr;
};

// Only whether on is 0 matters: 1 and -2 both send 129, and 0 sends 0.
TEST_F(Lg, OnSends129AndOffSends0ToTheKeptController)
{
    EXPECT_EQ(request(1, lgTarget), "returned 1");
    EXPECT_EQ(request(0, lgTarget), "returned 1");
    EXPECT_EQ(request(-2, lgTarget), "returned 1");
    EXPECT_EQ(hostjvm::takeCalls(env),
              (Lines{"Real3DController.setStereoLayout(129)", "Real3DController.setStereoLayout(0)",
                     "Real3DController.setStereoLayout(129)"}));
    EXPECT_EQ(takeLog(),
              (Lines{"Open3D(), m_Brand3D=2", "Open3D(), m_Brand3D=2", "Open3D(), m_Brand3D=2"}));
    EXPECT_TRUE(same(m_SurfaceControllerobj, lgTarget));
    EXPECT_EQ(env->GetObjectRefType(m_SurfaceControllerobj), JNIGlobalRefType);
    // Three requests leave one global reference, because the controller is obtained by the first
    // and used again by the others.
    EXPECT_EQ(keptSinceDetection(), 1);
}

TEST_F(Lg, ControllerIsObtainedAgainOnlyAfterDelobj)
{
    EXPECT_EQ(request(1, lgTarget), "returned 1");
    // The other controller is ignored and the switch still goes to the first one, so a caller with
    // a new controller must call delobj before its request.
    EXPECT_EQ(request(1, otherTarget), "returned 1");
    EXPECT_TRUE(same(m_SurfaceControllerobj, lgTarget))
            << "a later argument replaced the kept controller";

    delobj();
    EXPECT_EQ(m_SurfaceControllerobj, nullptr);
    EXPECT_EQ(keptSinceDetection(), 0);
    takeLog();
    EXPECT_EQ(request(0, otherTarget), "returned 1");
    EXPECT_TRUE(same(m_SurfaceControllerobj, otherTarget));
    EXPECT_EQ(keptSinceDetection(), 1);
    EXPECT_EQ(takeLog(),
              Lines{"Open3D(), m_Brand3D=2"}); // delobj logged nothing: no service was kept
}

TEST_F(Lg, ControllerThatCannotBeObtainedGivesZero)
{
    // The casts give both list elements the type jobject, from which the list's type is deduced.
    for (jobject target :
         {static_cast<jobject>(string("not a controller")), static_cast<jobject>(nullptr)}) {
        SCOPED_TRACE(target ? "not a controller" : "null");
        EXPECT_EQ(request(1, target), "returned 0");
        EXPECT_EQ(m_SurfaceControllerobj, nullptr);
    }
    EXPECT_EQ(hostjvm::takeCalls(env), Lines{});
    EXPECT_EQ(keptSinceDetection(), 0);

    // No controller class: 0 before any JNI call.
    jclass controller = m_SurfaceController;
    // The class is taken away only for this check and put back afterwards; the bridge would
    // otherwise lose its only way to the global reference it holds.
    m_SurfaceController = nullptr;
    RecordingEnv silent(nullptr);
    m_env = silent.env();
    // Called directly, not through the Open3D entry point, so that the switch works on the silent
    // environment in m_env and the check can tell that it returned before any JNI call.
    EXPECT_EQ(Open3DLG(1, lgTarget), 0);
    m_env = env;
    m_SurfaceController = controller;
    EXPECT_TRUE(silent.calls().empty());
}

TEST_F(Lg, ExceptionOfTheSwitchReachesTheJavaCaller)
{
    hostjvm::throwOn(env, "Real3DController.setStereoLayout");
    EXPECT_EQ(request(1, lgTarget), kThrew + "Real3DController.setStereoLayout was told to throw");
    // The exception does not cost the bridge its controller: it stays kept for the next request.
    EXPECT_TRUE(same(m_SurfaceControllerobj, lgTarget));

    // Straight from C: the switch reports 1 and leaves the exception.
    m_env = env;
    // A result of 1 does not mean that the layout changed: the throw is still armed and the
    // exception is pending on return. A C caller has to check for it before making further JNI
    // calls.
    EXPECT_EQ(Open3DLG(0, lgTarget), 1);
    EXPECT_EQ(
            takeException(),
            "java.lang.IllegalStateException: Real3DController.setStereoLayout was told to throw");
}

class Sharp : public Controller {
protected:
    Sharp()
        : Controller("sharp", BRAND3D_SHARP)
    {
    }
    void SetUp() override
    {
        Controller::SetUp();
        if (HasFatalFailure())
            return;
        // The targets are real controllers built with the one-object constructor. Their
        // construction is dropped from the record, so a constructor call seen in a test was made
        // by the bridge.
        target = makeWith(kController, string("target view"));
        otherTarget = makeWith(kController, string("other view"));
        ASSERT_NE(target, nullptr);
        ASSERT_NE(otherTarget, nullptr);
        countKeptLike(target);
    }

    // The string stands in the LG position and the real controller in the first one, the reverse
    // of the request for LG phones.
    std::string request(jint on, jobject t)
    {
        return open3DOutcome(on, t, string("not for Sharp"), nullptr, true, true, phoneLoader());
    }

    static constexpr const char* kController = "jp.co.sharp.android.stereo3dlcd.SurfaceController";
    jobject target = nullptr;
    jobject otherTarget = nullptr;
};

// Unlike the LG switch, which maps on to 129 or 0, this one hands the number over as it is, so 2
// arrives as 2. The second request names another target but still goes to the kept one.
TEST_F(Sharp, SwitchPassesOnUnchangedToTheKeptController)
{
    EXPECT_EQ(request(1, target), "returned 1");
    EXPECT_EQ(request(0, otherTarget), "returned 1");
    EXPECT_EQ(request(2, target), "returned 1");
    EXPECT_EQ(hostjvm::takeCalls(env),
              (Lines{"SurfaceController.setStereoView(1)", "SurfaceController.setStereoView(0)",
                     "SurfaceController.setStereoView(2)"}));
    EXPECT_EQ(takeLog(), (Lines{"Open3D(), m_Brand3D=3", "Open3DSharp2", "Open3D(), m_Brand3D=3",
                                "Open3DSharp2", "Open3D(), m_Brand3D=3", "Open3DSharp2"}));
    EXPECT_TRUE(same(m_SurfaceControllerobj, target));

    delobj();
    EXPECT_EQ(request(1, otherTarget), "returned 1");
    EXPECT_TRUE(same(m_SurfaceControllerobj, otherTarget));
    EXPECT_EQ(keptSinceDetection(), 1);
}

TEST_F(Sharp, GetShartObjectConstructsOnceAndSharesTheObject)
{
    m_env = env;
    jobject first = getShartObject(string("first view"));
    // The second argument has no effect: the object built around the first view is returned again,
    // and the record below holds a single constructor call.
    jobject second = getShartObject(string("second view"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(same(first, second));
    EXPECT_TRUE(same(first, m_SurfaceControllerobj));
    EXPECT_EQ(hostjvm::takeCalls(env), Lines{"SurfaceController.<init>(first view)"});
    EXPECT_EQ(takeLog(), Lines{});

    // The switch uses it whatever target it is given.
    EXPECT_EQ(request(1, target), "returned 1");
    EXPECT_TRUE(same(m_SurfaceControllerobj, first));
    EXPECT_EQ(keptSinceDetection(), 1);

    delobj();
    EXPECT_EQ(keptSinceDetection(), 0);
    jobject third = getShartObject(string("third view"));
    // After delobj the next call constructs a new object. The local reference in first keeps the
    // old one alive, so the two can be compared.
    EXPECT_FALSE(same(first, third));
    // Covers the calls since the last take: the request switched the shared object without
    // constructing one, and only the call after delobj built another.
    EXPECT_EQ(hostjvm::takeCalls(env), (Lines{"SurfaceController.setStereoView(1)",
                                              "SurfaceController.<init>(third view)"}));
}

TEST_F(Sharp, GetShartObjectWithoutControllerClassIsNullWithoutAJniCall)
{
    jclass controller = m_SurfaceController;
    m_SurfaceController = nullptr;
    RecordingEnv silent(nullptr);
    // Only calls through m_env are recorded here; the entry point itself is handed the real
    // environment. As in the LG test, the controller class has to be restored before the test
    // ends.
    m_env = silent.env();
    EXPECT_EQ(Java_com_Norwil_Open3d_GetShartObject(env, open3d, target), nullptr);
    m_env = env;
    m_SurfaceController = controller;
    EXPECT_TRUE(silent.calls().empty());
}

TEST_F(Sharp, ConstructorVariantLeavesTheSwitchExceptionToTheCaller)
{
    m_env = env;
    jstring view = string("view");
    EXPECT_EQ(Open3DSharp(1, view), 1);
    EXPECT_EQ(takeException(), ""); // the caller's to check, as Java does on return
    EXPECT_EQ(hostjvm::takeCalls(env),
              (Lines{"SurfaceController.<init>(view)", "SurfaceController.setStereoView(1)"}));
    EXPECT_EQ(takeLog(), Lines{"Open3DSharp"});

    hostjvm::throwOn(env, "SurfaceController.setStereoView");
    // Returns 1 although setStereoView threw, so the result says that the call was made, not that
    // the view changed. The exception must be taken before the next JNI call.
    EXPECT_EQ(Open3DSharp(0, view), 1);
    EXPECT_EQ(takeException(),
              "java.lang.IllegalStateException: SurfaceController.setStereoView was told to throw");

    // Open3DSharp2 clears the same exception and reports 0.
    EXPECT_EQ(request(1, target), "returned 0");
    EXPECT_EQ(Open3DHTC(), 1);
}

// Both ways of constructing a controller clear the constructor's exception, and a target of the
// wrong class is refused. None of the three may leave an object or a global reference behind, or a
// later request would find a controller that was never properly made.
TEST_F(Sharp, ControllerThatCannotBeMadeGivesZeroOrNull)
{
    m_env = env;
    hostjvm::throwOn(env, "SurfaceController.<init>");
    EXPECT_EQ(getShartObject(string("view")), nullptr);
    EXPECT_EQ(Open3DSharp(1, string("view")), 0);
    EXPECT_EQ(takeException(), "");
    EXPECT_EQ(request(1, string("not a controller")), "returned 0");
    EXPECT_EQ(m_SurfaceControllerobj, nullptr);
    EXPECT_EQ(keptSinceDetection(), 0);
}

class NothingKept : public Controller {
protected:
    NothingKept()
        : Controller("none", BRAND3D_NONE)
    {
    }
};

TEST_F(NothingKept, DelobjWithNothingKeptDoesNothing)
{
    // Remembered because delobj must not record the environment it is given. The silent one lives
    // on this test's stack, and m_env would point to a dead object once the test returned.
    JNIEnv* recorded = m_env;
    RecordingEnv silent(nullptr);
    Java_com_Norwil_Open3d_delobj(silent.env(), open3d);
    EXPECT_TRUE(silent.calls().empty());
    EXPECT_EQ(takeLog(), Lines{});
    EXPECT_EQ(m_env, recorded);
    EXPECT_EQ(m_SurfaceController, nullptr);
    EXPECT_EQ(getShartObject(string("view")), nullptr);
}

// Many requests keep exactly what one keeps.
TEST_F(Htc, RepeatedRequestsKeepOneService)
{
    // Alternates off and on, starting with off. Each request obtains a service of its own, so a
    // single missed release per request would leave about 200 references instead of one.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(request(i % 2), 1);
    EXPECT_EQ(keptSinceDetection(), 1);
    delobj();
    EXPECT_EQ(keptSinceDetection(), 0);
    // Detecting again replaces the kept class, and the unchanged count shows that the earlier
    // class reference was released.
    EXPECT_EQ(detect(phoneLoader()), BRAND3D_HTC);
    EXPECT_EQ(keptSinceDetection(), 0);
}

} // namespace
} // namespace bridgetest
