// Open3D's dispatch and the switches that call a method of an object the
// application hands in (own platform, ZP, 6577, ZP600): what reached the
// phone, the result and the log, per brand.

#include "BridgeTest.h"
#include "RecordingEnv.h"

#include <lyrOpen3d.h>
#include <com_Norwil_Open3d.h>

#include <string>
#include <vector>

namespace bridgetest {
namespace {

using Lines = std::vector<std::string>;

// One request: which objects go in and what the phone must have received.
struct Request {
    // Shown only in the failure trace, so it has no effect on the request.
    const char* what;
    // Goes to the bridge unchanged, so a row can show that any nonzero value switches on, as -5
    // does for OwnPlatform.
    jint on;
    // True passes the fixture's own object and false passes null; the surface field works the same
    // way.
    bool target;
    bool surface;
    // A jboolean instead of a bool, so that a row can pass a value such as 2 and see it count as
    // set.
    jboolean flagA;
    jboolean flagB;
    int result;
    // The complete list in order. An empty list says that no phone method was reached, so a stray
    // second switch fails the row too.
    Lines calls;
};

// Gives each test a phone already detected as the expected brand, one object of each handed-in
// kind and an empty log. The subclasses only name the phone, the brand and the two classes.
class Switching : public BridgeTest {
protected:
    // The class names are kept as pointers and first read in SetUp, so they must outlive the
    // constructor call; the subclasses pass literals.
    Switching(const char* phone, int brand, const char* surfaceClass, const char* targetClass)
        : BridgeTest(phone)
        , mBrand(brand)
        , mSurfaceClass(surfaceClass)
        , mTargetClass(targetClass)
    {
    }

    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function only, hence the check
        // before going on without a working JVM.
        BridgeTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(detect(phoneLoader()), mBrand);
        surface = make(mSurfaceClass);
        ASSERT_NE(surface, nullptr);
        target = make(mTargetClass);
        ASSERT_NE(target, nullptr);
        // Drops what the setup logged. Otherwise the first line of the next takeLog would not be
        // the request's entry line.
        takeLog();
    }

    // The environment is a parameter so that the same request can run on the real JVM or on a
    // RecordingEnv. The result and calls fields of the row are not read here; comparing them is
    // left to the caller.
    jint request(JNIEnv* through, const Request& r)
    {
        return Java_com_Norwil_Open3d_Open3D(through, open3d, r.on, r.target ? target : nullptr,
                                             nullptr, r.surface ? surface : nullptr, r.flagA,
                                             r.flagB, phoneLoader());
    }

    // Each request straight through the C entry point, so the log shows the
    // very references the test passed; every request leaves nothing pending.
    void expectRequests(const std::vector<Request>& requests)
    {
        // Calls and log are drained in every round, so each row is compared with its own traffic
        // only. The fatal assertion leaves just this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        for (const Request& r : requests) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(request(env, r), r.result);
            EXPECT_EQ(takeException(), "");
            EXPECT_EQ(hostjvm::takeCalls(env), r.calls);
            EXPECT_EQ(m_env, env);
            Lines log = takeLog();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log[0], "Open3D(), m_Brand3D=" + std::to_string(mBrand));
        }
    }

    // A request that fails before any JNI call.
    void expectNoJniCall(const Request& r)
    {
        // The recorder has no real environment behind it, and the expected result is 0 whatever
        // the row's result field says. The request's log lines stay in place for the caller to
        // take.
        SCOPED_TRACE(r.what);
        RecordingEnv silent(nullptr);
        EXPECT_EQ(request(silent.env(), r), 0);
        // The request stored the recorder's environment in m_env, and the recorder dies with this
        // function. Without the reset, later code would use a dangling pointer.
        m_env = env;
        // The streamed part is evaluated only on failure, when the list has an entry, so indexing
        // element 0 is fine.
        EXPECT_TRUE(silent.calls().empty())
                << silent.calls().size() << " JNI calls, first " << silent.calls()[0].function;
    }

    jobject surface = nullptr;
    jobject target = nullptr;

private:
    int mBrand;
    const char* mSurfaceClass;
    const char* mTargetClass;
};

// The switch works on the surface alone. The target is a plain Object that shows up in the log
// and, swapped in, serves as a surface without the method.
class OwnPlatform : public Switching {
protected:
    OwnPlatform()
        : Switching("lyr", BRAND3D_LYR, "android.view.Surface", "java.lang.Object")
    {
    }
};

// The two classes have different switch methods, so the recorded call tells which object was
// chosen.
class Zp : public Switching {
protected:
    Zp()
        : Switching("zp", BRAND3D_ZP, "android.view.Surface", "com.zp.view.StereoView")
    {
    }
};

// Only the target is switched; the surface is passed along to show that it is left alone.
class Mt6577 : public Switching {
protected:
    Mt6577()
        : Switching("6577", BRAND3D_6577, "android.view.Surface", "android.view.SurfaceView")
    {
    }
};

class Zp600 : public Switching {
protected:
    Zp600()
        : Switching("zp600", BRAND3D_ZP600, "android.view.Surface", "android.view.SurfaceView")
    {
    }
};

// On sends 1, 3, 0 whatever flagB is; off sends 1, 0, 0 with flagB and 0, 0, 0 without. The rows
// also vary flagA and leave out the target, and neither changes the values.
TEST_F(OwnPlatform, SendsTheStereoValuesThatFlagBChooses)
{
    ASSERT_NO_FATAL_FAILURE(expectRequests({
            {"on", 1, true, true, false, false, 1, {"Surface.SetZavType(1, 3, 0)"}},
            {"on with flagB", 1, true, true, false, true, 1, {"Surface.SetZavType(1, 3, 0)"}},
            {"on as any nonzero value",
             -5,
             false,
             true,
             true,
             false,
             1,
             {"Surface.SetZavType(1, 3, 0)"}},
            {"off with flagB: single view",
             0,
             true,
             true,
             false,
             true,
             1,
             {"Surface.SetZavType(1, 0, 0)"}},
            {"off", 0, true, true, true, false, 1, {"Surface.SetZavType(0, 0, 0)"}},
    }));
}

TEST_F(OwnPlatform, LogsTheRequestTheValuesAndTheOutcome)
{
    struct Row {
        jint on;
        jboolean flagB;
        const char* values;
    };
    // A successful request logs four lines: entry, arguments, values, outcome. Calling the C entry
    // point directly keeps the references equal to those hexRef prints.
    for (const Row& row : {Row{1, false, "1,3,0"}, Row{0, true, "1,0,0"}, Row{0, false, "0,0,0"}}) {
        SCOPED_TRACE(row.values);
        EXPECT_EQ(request(env, {"", row.on, true, true, false, row.flagB, 1, {}}), 1);
        EXPECT_EQ(takeLog(),
                  (Lines{"Open3D(), m_Brand3D=4",
                         "Open3D Lyr(" + std::to_string(row.on) + "," + hexRef(surface) + "," +
                                 hexRef(target) + "," + std::to_string(row.flagB) + ")",
                         row.values, "Open3D Lyr() returns true"}));
    }
    // Discards the three SetZavType calls of the loop, which was only about the log.
    hostjvm::takeCalls(env);

    // A null surface: the entry line, then 0 without a JNI call.
    expectNoJniCall({"no surface", 1, true, false, false, false, 0, {}});
    EXPECT_EQ(takeLog(),
              (Lines{"Open3D(), m_Brand3D=4", "Open3D Lyr(1,00000000," + hexRef(target) + ",0)"}));
}

TEST_F(OwnPlatform, FailuresGiveZeroWithNothingPending)
{
    // A surface of another class: its lookup throws and is cleared.
    std::swap(surface, target);
    ASSERT_NO_FATAL_FAILURE(
            expectRequests({{"surface without the switch", 1, false, true, false, false, 0, {}}}));
    std::swap(surface, target);

    // The call is recorded even though it throws, so it is expected in the list. The log ends at
    // the values line, with no outcome line after it.
    hostjvm::throwOn(env, "Surface.SetZavType");
    EXPECT_EQ(request(env, {"", 1, false, true, false, false, 0, {}}), 0);
    EXPECT_EQ(takeException(), "");
    EXPECT_EQ(hostjvm::takeCalls(env), Lines{"Surface.SetZavType(1, 3, 0)"});
    EXPECT_EQ(takeLog(), (Lines{"Open3D(), m_Brand3D=4",
                                "Open3D Lyr(1," + hexRef(surface) + ",00000000,0)", "1,3,0"}));

    // From Java too: 0, and no exception reaches the caller.
    EXPECT_EQ(open3DOutcome(1, nullptr, nullptr, surface, false, false, phoneLoader()),
              "returned 0");
}

TEST_F(OwnPlatform, WorksFromJavaAndLeavesTheDetectionState)
{
    // Copies taken before the requests, to compare with afterwards: switching on and off must
    // leave what detection stored untouched.
    jobject obj = m_obj;
    jclass controller = m_SurfaceController;
    EXPECT_EQ(open3D(1, nullptr, nullptr, surface, false, false, phoneLoader()), 1);
    EXPECT_EQ(open3D(0, nullptr, nullptr, surface, false, true, phoneLoader()), 1);
    EXPECT_EQ(hostjvm::takeCalls(env),
              (Lines{"Surface.SetZavType(1, 3, 0)", "Surface.SetZavType(1, 0, 0)"}));
    EXPECT_EQ(m_obj, obj);
    EXPECT_EQ(m_SurfaceController, controller);
    EXPECT_EQ(m_Brand3D, BRAND3D_LYR);
}

TEST_F(OwnPlatform, BrandsWithoutASwitchGiveZero)
{
    // The brand is overwritten by hand after a normal detection, and both objects are supplied, so
    // the 0 can only come from the brand.
    for (int brand : {static_cast<int>(BRAND3D_NONE), 8, -1}) {
        SCOPED_TRACE(brand);
        m_Brand3D = brand;
        expectNoJniCall({"no switch", 1, true, true, true, true, 0, {}});
        EXPECT_EQ(takeLog(), Lines{"Open3D(), m_Brand3D=" + std::to_string(brand)});
        EXPECT_EQ(m_env, env);
    }
    // Recorded before anything else, even when nothing switches.
    m_Brand3D = BRAND3D_NONE;
    RecordingEnv silent(nullptr);
    // Cleared first, so that the comparison below proves this request wrote it.
    m_env = nullptr;
    request(silent.env(), {"", 1, true, true, false, false, 0, {}});
    EXPECT_EQ(m_env, silent.env());
    m_env = env;
}

// Whichever object is chosen, on sends 32 as the last argument and off sends 1. The row "target,
// off" sets flagB and still gets 1, so flagB plays no part.
TEST_F(Zp, FlagAChoosesSurfaceOrTarget)
{
    ASSERT_NO_FATAL_FAILURE(expectRequests({
            {"surface, on", 1, true, true, true, false, 1, {"Surface.setLayerType(65280, 32)"}},
            {"surface, off", 0, true, true, true, false, 1, {"Surface.setLayerType(65280, 1)"}},
            {"flagA 2 counts as set",
             1,
             true,
             true,
             2,
             false,
             1,
             {"Surface.setLayerType(65280, 32)"}},
            {"target, on", 1, true, true, false, false, 1, {"StereoView.set3DLayout(32)"}},
            {"target, off", 0, true, true, false, true, 1, {"StereoView.set3DLayout(1)"}},
            {"target without a surface",
             1,
             true,
             false,
             false,
             false,
             1,
             {"StereoView.set3DLayout(32)"}},
    }));
    // The chosen object missing: 0, even with the other one at hand.
    expectNoJniCall({"surface chosen, none given", 1, true, false, true, false, 0, {}});
    expectNoJniCall({"target chosen, none given", 1, false, true, false, false, 0, {}});
}

TEST_F(Zp, FailuresGiveZeroWithNothingPending)
{
    // Both throws are armed at once. Each row still expects a single call, which shows that a
    // failure on the chosen object is not followed by a try on the other.
    hostjvm::throwOn(env, "Surface.setLayerType");
    hostjvm::throwOn(env, "StereoView.set3DLayout");
    ASSERT_NO_FATAL_FAILURE(expectRequests({
            {"surface throws", 1, true, true, true, false, 0, {"Surface.setLayerType(65280, 32)"}},
            {"target throws", 1, true, true, false, false, 0, {"StereoView.set3DLayout(32)"}},
    }));
    std::swap(surface, target); // each lacks the other's method
    // The throws are still armed but not reached: the method lookup fails first, so the call lists
    // are empty.
    ASSERT_NO_FATAL_FAILURE(expectRequests({
            {"surface without the method", 1, true, true, true, false, 0, {}},
            {"target without the method", 1, true, true, false, false, 0, {}},
    }));
}

TEST_F(Mt6577, SendsTheLayoutToTheTargetWithoutFallback)
{
    // The second row sets both flags and still gets plain 1, so only the on value decides.
    ASSERT_NO_FATAL_FAILURE(expectRequests({
            {"on", 1, true, true, false, false, 1, {"SurfaceView.set3DLayout(32)"}},
            {"off", 0, true, true, true, true, 1, {"SurfaceView.set3DLayout(1)"}},
    }));
    // No target: 0 at once, and no other switch is tried.
    expectNoJniCall({"no target", 1, false, true, true, true, 0, {}});
    EXPECT_EQ(takeLog(), Lines{"Open3D(), m_Brand3D=6"});

    hostjvm::throwOn(env, "SurfaceView.set3DLayout");
    ASSERT_NO_FATAL_FAILURE(expectRequests(
            {{"layout throws", 1, true, true, false, false, 0, {"SurfaceView.set3DLayout(32)"}}}));
    // Now the target is a Surface, which has no set3DLayout. The request ends at the lookup and
    // the armed throw does not matter.
    std::swap(surface, target);
    ASSERT_NO_FATAL_FAILURE(
            expectRequests({{"target without the method", 1, true, true, false, false, 0, {}}}));
}

// In hexadecimal, on sends 0x280000 with or without flagB, off with flagB sends 0x200000, and off
// alone sends 0. The second argument is 0xFF0000 in every case and covers all the bits of the
// first.
TEST_F(Zp600, SendsTheFlagsThatOnAndFlagBChoose)
{
    ASSERT_NO_FATAL_FAILURE(expectRequests({
            {"on", 1, true, true, false, false, 1, {"SurfaceView.setFlagsEx(2621440, 16711680)"}},
            {"on with flagB",
             1,
             true,
             true,
             false,
             true,
             1,
             {"SurfaceView.setFlagsEx(2621440, 16711680)"}},
            {"off", 0, true, true, false, false, 1, {"SurfaceView.setFlagsEx(0, 16711680)"}},
            {"off with flagB",
             0,
             true,
             true,
             true,
             true,
             1,
             {"SurfaceView.setFlagsEx(2097152, 16711680)"}},
    }));
    // A surface is at hand here, yet it is not used in place of the missing target.
    expectNoJniCall({"no target", 1, false, true, false, false, 0, {}});

    hostjvm::throwOn(env, "SurfaceView.setFlagsEx");
    // Uses off with flagB, so the recorded 2097152 shows that the values were chosen as usual
    // before the call threw.
    ASSERT_NO_FATAL_FAILURE(expectRequests({{"flags throw",
                                             0,
                                             true,
                                             true,
                                             false,
                                             true,
                                             0,
                                             {"SurfaceView.setFlagsEx(2097152, 16711680)"}}}));
}

} // namespace
} // namespace bridgetest
