// Hostile input from Java to every native method, with the JNI checker on:
// strings of any UTF-16 content (lone surrogates and U+0000 included, so
// modified UTF-8 with its two-byte NUL) and of lengths past the decoders'
// buffers, null and wrong-typed objects for every object argument. Nothing
// may crash, warn or leave an exception pending; the answers are the
// failure answers of each method.

#include "BridgeTest.h"

#include <lyrOpen3d.h>

#include <hostdevice/Device.h>

#include <random>
#include <string>
#include <vector>

namespace bridgetest {
namespace {

// Objects of every kind but the expected one.
struct Stranger {
    const char* what;
    jobject object;
};

class HostileInput : public BridgeTest {
protected:
    explicit HostileInput(const char* phone)
        : BridgeTest(phone)
    {
    }

    void TearDown() override
    {
        m_env = env;
        BridgeTest::TearDown();
    }

    std::vector<Stranger> strangers()
    {
        jclass integer = env->FindClass("java/lang/Integer");
        jmethodID valueOf = env->GetStaticMethodID(integer, "valueOf", "(I)Ljava/lang/Integer;");
        jobject boxed = env->CallStaticObjectMethod(integer, valueOf, 3);
        EXPECT_EQ(takeException(), "");
        std::vector<Stranger> out = {
                {"null", nullptr},
                {"string", string("android.view.Surface")},
                {"boxed int", boxed},
                {"int array", env->NewIntArray(4)},
                {"class object", env->FindClass("java/lang/Thread")},
                {"object array",
                 env->NewObjectArray(2, env->FindClass("java/lang/Object"), nullptr)},
        };
        EXPECT_EQ(takeException(), "");
        return out;
    }

    // A string of n UTF-16 units drawn from everything Java strings hold.
    jstring randomString(std::mt19937& rng, size_t n)
    {
        static const jchar kSpecial[] = {0x0000, 0xD800, 0xDFFF, 0xFFFF, '/', '.', 0x00E9, 0x20AC};
        std::vector<jchar> units(n);
        for (jchar& u : units) {
            const unsigned pick = rng() % 4;
            u = pick == 0   ? kSpecial[rng() % (sizeof kSpecial / sizeof kSpecial[0])]
                : pick == 1 ? jchar(rng() & 0xFFFF)
                            : jchar('a' + rng() % 26);
        }
        jstring s = env->NewString(units.data(), jsize(units.size()));
        EXPECT_NE(s, nullptr);
        return s;
    }

    jobject callStatic(const char* method, const char* signature, jobject argument)
    {
        jmethodID m = env->GetStaticMethodID(open3d, method, signature);
        EXPECT_NE(m, nullptr) << method;
        if (m == nullptr)
            return nullptr;
        jobject result = env->CallStaticObjectMethod(open3d, m, argument);
        EXPECT_EQ(takeException(), "") << method;
        return result;
    }

    jint callStaticInt(const char* method, const char* signature, jobject argument)
    {
        jmethodID m = env->GetStaticMethodID(open3d, method, signature);
        EXPECT_NE(m, nullptr) << method;
        if (m == nullptr)
            return -1;
        jint result = env->CallStaticIntMethod(open3d, m, argument);
        EXPECT_EQ(takeException(), "") << method;
        return result;
    }
};

class NoPhone : public HostileInput {
protected:
    NoPhone()
        : HostileInput("none")
    {
    }
};

TEST_F(NoPhone, IsPLRlyrOfAnyStringIsZero)
{
    std::mt19937 rng(15);
    ASSERT_TRUE(hostdevice::writeFile("/sdcard/t.plr", "01234567PLR "));
    const size_t kLengths[] = {0,   1,   2,   11,  100,  255,  256,  257,
                               399, 400, 401, 600, 4095, 4096, 5000, 70000};
    for (size_t n : kLengths) {
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(n);
            jstring s = randomString(rng, n);
            EXPECT_EQ(callStaticInt("IsPLRlyr", "(Ljava/lang/String;)I", s), 0);
            env->DeleteLocalRef(s);
        }
    }
    // A tagged file behind a long and odd path still answers 1.
    std::string dir = "/sdcard/" + std::string(200, 'd') + "/\xc3\xa9t\xc3\xa9";
    ASSERT_TRUE(hostdevice::writeFile(dir + "/clip.plr", "01234567PLR "));
    EXPECT_EQ(
            callStaticInt("IsPLRlyr", "(Ljava/lang/String;)I", string((dir + "/clip.plr").c_str())),
            1);
    EXPECT_EQ(callStaticInt("IsPLRlyr", "(Ljava/lang/String;)I", string("/sdcard/t.plr")), 1);
}

// Every object argument of every method, null and wrong-typed, before and
// after detection found nothing.
TEST_F(NoPhone, StrangeObjectsGiveTheFailureAnswers)
{
    for (const Stranger& s : strangers()) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(callStaticInt("Get3DBrand", "(Ljava/lang/Object;)I", s.object), BRAND3D_NONE);
        EXPECT_EQ(callStatic("GetLGPlay", "(Ljava/lang/Object;)Ljava/lang/Object;", s.object),
                  nullptr);
        EXPECT_EQ(callStatic("GetShartObject", "(Ljava/lang/Object;)Ljava/lang/Object;", s.object),
                  nullptr);
        for (const Stranger& t : strangers())
            EXPECT_EQ(open3DOutcome(1, t.object, s.object, t.object, true, false, s.object),
                      "returned 0");
    }
    callVoid("delobj", "()V");
}

struct PhoneCase {
    const char* phone;
    int brand;
};

class EachPhone : public HostileInput, public ::testing::WithParamInterface<PhoneCase> {
protected:
    EachPhone()
        : HostileInput(GetParam().phone)
    {
    }
};

// On each phone, once detected: wrong objects in every place of Open3D,
// GetLGPlay and GetShartObject. What a switch gives up on is 0; what a
// framework method throws on a wrong argument may reach the caller as the
// exception (Open3D's outcome says which); nothing crashes or warns.
TEST_P(EachPhone, StrangeObjectsAfterDetection)
{
    const PhoneCase c = GetParam();
    ASSERT_EQ(detect(phoneLoader()), c.brand);
    for (const Stranger& s : strangers()) {
        SCOPED_TRACE(s.what);
        for (int on = 0; on < 2; ++on) {
            const std::string outcome = open3DOutcome(on, s.object, s.object, s.object, on == 1,
                                                      on == 0, phoneLoader());
            EXPECT_TRUE(outcome == "returned 0" || outcome == "returned 1" ||
                        outcome.rfind("threw ", 0) == 0)
                    << outcome;
            // The class loader argument alone wrong.
            const std::string loaderOutcome =
                    open3DOutcome(on, nullptr, nullptr, nullptr, false, false, s.object);
            EXPECT_TRUE(loaderOutcome == "returned 0" || loaderOutcome == "returned 1" ||
                        loaderOutcome.rfind("threw ", 0) == 0)
                    << loaderOutcome;
        }
        EXPECT_EQ(callStatic("GetLGPlay", "(Ljava/lang/Object;)Ljava/lang/Object;", s.object),
                  nullptr);
        jobject kept =
                callStatic("GetShartObject", "(Ljava/lang/Object;)Ljava/lang/Object;", s.object);
        if (kept != nullptr) {
            EXPECT_TRUE(env->IsSameObject(kept, m_SurfaceControllerobj));
        }
        callVoid("delobj", "()V");
        hostjvm::takeCalls(env);
        takeLog();
    }
}

INSTANTIATE_TEST_SUITE_P(
        Phones, EachPhone,
        ::testing::Values(PhoneCase{"htc", BRAND3D_HTC}, PhoneCase{"lg", BRAND3D_LG},
                          PhoneCase{"sharp", BRAND3D_SHARP}, PhoneCase{"lyr", BRAND3D_LYR},
                          PhoneCase{"zp", BRAND3D_ZP}, PhoneCase{"6577", BRAND3D_6577},
                          PhoneCase{"zp600", BRAND3D_ZP600}),
        [](const ::testing::TestParamInfo<PhoneCase>& info) {
            std::string n = info.param.phone;
            return "phone_" + n;
        });

} // namespace
} // namespace bridgetest
