// What every brand's switch must get right whatever the phone: the JNI work
// of a call on that call's own environment, jboolean flags of any value,
// local references that end with their use, and lookups that fail even for
// classes every JVM has.

#include "BridgeTest.h"
#include "RecordingEnv.h"

#include <com_Norwil_Open3d.h>
#include <lyrOpen3d.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace bridgetest {
namespace {

using Lines = std::vector<std::string>;

struct BrandCase {
    const char* phone;
    int brand;
    const char* surfaceClass;   // null: no surface
    const char* targetClass;    // null: no target
    const char* targetArgument; // made by the one-object constructor with it
    const char* lgTargetClass;  // null: no LG target
    const char* onCall;         // what the phone receives for on, and for off
    const char* offCall;
    const char* switchMethod; // the framework's switch method, "Class.method"
};

const BrandCase kBrands[] = {
        {"lyr", BRAND3D_LYR, "android.view.Surface", nullptr, nullptr, nullptr,
         "Surface.SetZavType(1, 3, 0)", "Surface.SetZavType(0, 0, 0)", "Surface.SetZavType"},
        {"zp", BRAND3D_ZP, "android.view.Surface", "com.zp.view.StereoView", nullptr, nullptr,
         "StereoView.set3DLayout(32)", "StereoView.set3DLayout(1)", "StereoView.set3DLayout"},
        {"6577", BRAND3D_6577, nullptr, "android.view.SurfaceView", nullptr, nullptr,
         "SurfaceView.set3DLayout(32)", "SurfaceView.set3DLayout(1)", "SurfaceView.set3DLayout"},
        {"zp600", BRAND3D_ZP600, nullptr, "android.view.SurfaceView", nullptr, nullptr,
         "SurfaceView.setFlagsEx(2621440, 16711680)", "SurfaceView.setFlagsEx(0, 16711680)",
         "SurfaceView.setFlagsEx"},
        {"htc", BRAND3D_HTC, "android.view.Surface", nullptr, nullptr, nullptr,
         "DisplaySetting.setStereoscopic3DFormat(Surface, 1)",
         "DisplaySetting.setStereoscopic3DFormat(Surface, 0)",
         "DisplaySetting.setStereoscopic3DFormat"},
        {"lg", BRAND3D_LG, nullptr, nullptr, nullptr, "com.lge.real3d.Real3DController",
         "Real3DController.setStereoLayout(129)", "Real3DController.setStereoLayout(0)",
         "Real3DController.setStereoLayout"},
        {"sharp", BRAND3D_SHARP, nullptr, "jp.co.sharp.android.stereo3dlcd.SurfaceController",
         "target view", nullptr, "SurfaceController.setStereoView(1)",
         "SurfaceController.setStereoView(0)", "SurfaceController.setStereoView"},
};

void PrintTo(const BrandCase& c, std::ostream* os)
{
    *os << c.phone;
}

class EveryBrand : public BridgeTest, public ::testing::WithParamInterface<BrandCase> {
protected:
    EveryBrand()
        : BridgeTest(GetParam().phone)
        , c(GetParam())
    {
    }

    void SetUp() override
    {
        BridgeTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(detect(phoneLoader()), c.brand);
        if (c.surfaceClass != nullptr)
            surface = make(c.surfaceClass);
        if (c.targetClass != nullptr)
            target = c.targetArgument != nullptr ? makeWith(c.targetClass, string(c.targetArgument))
                                                 : make(c.targetClass);
        if (c.lgTargetClass != nullptr)
            lgTarget = make(c.lgTargetClass);
        ASSERT_EQ(surface != nullptr, c.surfaceClass != nullptr);
        ASSERT_EQ(target != nullptr, c.targetClass != nullptr);
        ASSERT_EQ(lgTarget != nullptr, c.lgTargetClass != nullptr);
        takeLog();
    }

    void TearDown() override
    {
        m_env = env;
        BridgeTest::TearDown();
    }

    // Open3D straight through the C entry point, on the given environment.
    jint request(JNIEnv* through, jint on, jboolean flagA = 0, jboolean flagB = 0)
    {
        return Java_com_Norwil_Open3d_Open3D(through, open3d, on, target, lgTarget, surface, flagA,
                                             flagB, phoneLoader());
    }

    // The phone's last call since the last take, "" for none.
    std::string lastCall()
    {
        Lines calls = hostjvm::takeCalls(env);
        return calls.empty() ? "" : calls.back();
    }

    const BrandCase c;
    jobject surface = nullptr;
    jobject target = nullptr;
    jobject lgTarget = nullptr;
};

// Another thread's environment left in m_env (here one that would answer
// every call with null) must not be the one a call works on.
TEST_P(EveryBrand, EveryCallWorksOnItsOwnEnvironment)
{
    for (jint on : {1, 0}) {
        SCOPED_TRACE(on ? "on" : "off");
        RecordingEnv stale(nullptr);
        m_env = stale.env();
        EXPECT_EQ(open3DOutcome(on, target, lgTarget, surface, false, false, phoneLoader()),
                  "returned 1");
        EXPECT_EQ(lastCall(), on ? c.onCall : c.offCall);
        EXPECT_TRUE(stale.calls().empty())
                << stale.calls().size() << " calls, first " << stale.calls()[0].function;
        EXPECT_EQ(m_env, env); // recorded all the same
    }

    // Detection, and the native methods that record nothing.
    RecordingEnv stale(nullptr);
    m_env = stale.env();
    EXPECT_EQ(detect(phoneLoader()), c.brand);
    m_env = stale.env();
    jobject player =
            callObject("getLGPlayAlone", "(Ljava/lang/Object;)Ljava/lang/Object;", phoneLoader());
    EXPECT_EQ(player != nullptr, c.brand == BRAND3D_LG);
    callObject("getShartObject", "(Ljava/lang/Object;)Ljava/lang/Object;", string("view"));
    callVoid("delobj", "()V");
    EXPECT_TRUE(stale.calls().empty())
            << stale.calls().size() << " calls, first " << stale.calls()[0].function;
    EXPECT_EQ(m_env, stale.env());
}

// Java gives 0 or 1; native callers and other VMs may give any byte. Every
// flag a brand reads counts as set when nonzero (HTC's flagA only when 1).
TEST_P(EveryBrand, JbooleanFlagsOfAnyValue)
{
    struct Row {
        jint on;
        jboolean flagA, flagB;
        std::string call;
        std::string line; // a log line the request must write, "" for none
    };
    const std::string lyr = "Open3D Lyr(0," + hexRef(surface) + ",00000000,";
    std::vector<Row> rows;
    switch (c.brand) {
    case BRAND3D_LYR:
        rows = {{0, 0, 2, "Surface.SetZavType(1, 0, 0)", lyr + "1)"},
                {0, 0, 255, "Surface.SetZavType(1, 0, 0)", lyr + "1)"},
                {0, 255, 0, "Surface.SetZavType(0, 0, 0)", lyr + "0)"},
                {1, 0, 255, "Surface.SetZavType(1, 3, 0)", ""}};
        break;
    case BRAND3D_ZP:
        rows = {{1, 2, 0, "Surface.setLayerType(65280, 32)", ""},
                {0, 255, 0, "Surface.setLayerType(65280, 1)", ""},
                {1, 0, 255, "StereoView.set3DLayout(32)", ""}};
        break;
    case BRAND3D_ZP600:
        rows = {{0, 0, 2, "SurfaceView.setFlagsEx(2097152, 16711680)", ""},
                {0, 0, 255, "SurfaceView.setFlagsEx(2097152, 16711680)", ""},
                {0, 255, 0, "SurfaceView.setFlagsEx(0, 16711680)", ""},
                {1, 255, 255, "SurfaceView.setFlagsEx(2621440, 16711680)", ""}};
        break;
    case BRAND3D_HTC: {
        auto n = [](int mode) {
            return "InitHTC OK, n=" + std::to_string(mode) + ", InitHtcOpen3DMode() = OK";
        };
        const std::string on = "DisplaySetting.setStereoscopic3DFormat(Surface, 1)";
        const std::string off = "DisplaySetting.setStereoscopic3DFormat(Surface, 0)";
        rows = {{1, 2, 0, on, n(0)},   {1, 255, 0, on, n(0)},  {1, 1, 2, on, n(3)},
                {1, 1, 255, on, n(3)}, {0, 1, 255, off, n(2)}, {0, 255, 0, off, n(2)},
                {0, 2, 255, off, n(2)}};
        break;
    }
    default: // flags the brand does not read change nothing
        rows = {{1, 255, 255, c.onCall, ""}, {0, 2, 255, c.offCall, ""}};
        break;
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "on " << r.on << ", flagA " << int(r.flagA) << ", flagB " << int(r.flagB));
        EXPECT_EQ(request(env, r.on, r.flagA, r.flagB), 1);
        EXPECT_EQ(takeException(), "");
        EXPECT_EQ(lastCall(), r.call);
        Lines log = takeLog();
        if (!r.line.empty()) {
            EXPECT_NE(std::find(log.begin(), log.end(), r.line), log.end()) << r.line;
        }
    }
}

// Every local reference the bridge is given ends with its use, throwables
// included, and none it did not get is deleted: a native method called
// from a long-running native loop, which never returns to Java, must not
// fill its frame.
TEST_P(EveryBrand, LocalReferencesEndWithTheirUse)
{
    RecordingEnv rec(env);
    auto expectNoneLeft = [&](const char* what) {
        EXPECT_EQ(rec.liveLocalRefs(), 0) << what;
        EXPECT_TRUE(rec.foreignDeletes().empty()) << what;
    };
    for (int round = 0; round < 3; ++round) {
        for (jint on : {1, 0}) {
            EXPECT_EQ(request(rec.env(), on), 1);
            EXPECT_EQ(takeException(), ""); // as Java checks on return
            expectNoneLeft(on ? "on" : "off");
        }
    }
    EXPECT_FALSE(rec.calls("DeleteLocalRef").empty());

    hostjvm::throwOn(env, c.switchMethod);
    request(rec.env(), 1);
    takeException(); // LG's is left for the caller
    expectNoneLeft("the switch throws");
    EXPECT_FALSE(rec.calls("ExceptionOccurred").empty());
    hostjvm::resetCalls(env);

    EXPECT_EQ(Java_com_Norwil_Open3d_Get3DBrand(rec.env(), open3d, phoneLoader()), c.brand);
    expectNoneLeft("detection");

    // What a native method returns is the one reference left to its caller.
    RecordingEnv forPlayer(env);
    jobject player = Java_com_Norwil_Open3d_GetLGPlay(forPlayer.env(), open3d, phoneLoader());
    EXPECT_EQ(player != nullptr, c.brand == BRAND3D_LG);
    EXPECT_EQ(forPlayer.liveLocalRefs(), player != nullptr ? 1 : 0);
    EXPECT_TRUE(forPlayer.foreignDeletes().empty());
    RecordingEnv forObject(env);
    jobject kept = Java_com_Norwil_Open3d_GetShartObject(forObject.env(), open3d, string("view"));
    EXPECT_EQ(forObject.liveLocalRefs(), kept != nullptr ? 1 : 0);
    EXPECT_TRUE(forObject.foreignDeletes().empty());
    EXPECT_EQ(takeException(), "");
}

// Lookups that fail where nothing would make them fail on a phone either
// (java/lang/Class, the class of an object in hand, the class loader's
// class): the error is cleared, the answer is 0, and no JNI call is made
// while it is pending.
TEST_P(EveryBrand, LookupsThatFailGiveZeroWithNothingPending)
{
    struct Row {
        const char* function;
        const char* text;
        bool detection; // Get3DBrand instead of Open3D; its answer is then 0
    };
    std::vector<Row> rows;
    switch (c.brand) {
    case BRAND3D_LG:
    case BRAND3D_SHARP:
        rows = {{"FindClass", "java/lang/Class", false},
                {"GetMethodID", "cast", false},
                {"GetObjectClass", "", true}};
        if (c.brand == BRAND3D_SHARP)
            rows.push_back({"FindClass", "dalvik/system/DexClassLoader", true});
        break;
    case BRAND3D_HTC:
        rows = {{"GetObjectClass", "", false},
                {"FindClass", "com/htc/view/DisplaySetting", false},
                {"GetObjectClass", "", true}};
        break;
    default:
        rows = {{"GetObjectClass", "", false}};
        break;
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.function) + " " + r.text + (r.detection ? ", detection" : ""));
        callVoid("delobj", "()V"); // nothing kept: the request obtains it
        RecordingEnv rec(env);
        rec.failOn(r.function, r.text);
        if (r.detection) {
            EXPECT_EQ(Java_com_Norwil_Open3d_Get3DBrand(rec.env(), open3d, phoneLoader()),
                      BRAND3D_NONE);
        } else {
            EXPECT_EQ(request(rec.env(), 1), 0);
        }
        EXPECT_EQ(takeException(), "");
        EXPECT_EQ(rec.callsWithExceptionPending(), Lines{});
        EXPECT_EQ(rec.liveLocalRefs(), 0);
        EXPECT_NE(lastCall(), c.onCall);
        m_env = env;
        if (r.detection) {
            ASSERT_EQ(detect(phoneLoader()), c.brand);
        }
        takeLog();
    }
}

INSTANTIATE_TEST_SUITE_P(Brands, EveryBrand, ::testing::ValuesIn(kBrands),
                         [](const ::testing::TestParamInfo<BrandCase>& info) {
                             return std::string("phone_") + info.param.phone;
                         });

} // namespace
} // namespace bridgetest
