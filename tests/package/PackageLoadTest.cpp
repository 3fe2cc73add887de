// The unpacked package in a JVM, as an application uses it: its classes.jar
// on the class path, its jni/armeabi-v7a as the library path. This program
// does not link the bridge; the JVM loads the packaged file when the class
// is first used, and the native methods bind to it.

#include <hostjvm/Jvm.h>
#include <hostjvm/Scoped.h>
#include <hostlog/LogCapture.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kUnpacked = PACKAGE_UNPACKED_DIR;
const std::string kLibrary = kUnpacked + "/jni/armeabi-v7a/liblyrOpen3d.so";

class PackageInJvm : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        env = hostjvm::start({"lyr", {kUnpacked + "/classes.jar"}, kUnpacked + "/jni/armeabi-v7a"},
                             &error);
        ASSERT_NE(env, nullptr) << error;
        mFrame.reset(new hostjvm::LocalFrame(env));
        open3d = env->FindClass("com/Norwil/Open3d");
        ASSERT_NE(open3d, nullptr) << hostjvm::takeException(env);
        hostjvm::resetCalls(env);
        hostlog::clear();
    }

    void TearDown() override
    {
        if (env != nullptr) {
            EXPECT_EQ(hostjvm::takeException(env), "");
        }
        mFrame.reset();
    }

    jint staticInt(jclass cls, const char* method, const char* signature, ...)
    {
        jmethodID m = env->GetStaticMethodID(cls, method, signature);
        EXPECT_NE(m, nullptr) << method << ": " << hostjvm::takeException(env);
        if (m == nullptr)
            return -100;
        va_list args;
        va_start(args, signature);
        jint result = env->CallStaticIntMethodV(cls, m, args);
        va_end(args);
        EXPECT_EQ(hostjvm::takeException(env), "") << method;
        return result;
    }

    jint constant(const char* name)
    {
        jfieldID f = env->GetStaticFieldID(open3d, name, "I");
        EXPECT_NE(f, nullptr) << name << ": " << hostjvm::takeException(env);
        return f != nullptr ? env->GetStaticIntField(open3d, f) : -100;
    }

    JNIEnv* env = nullptr;
    jclass open3d = nullptr;

private:
    std::unique_ptr<hostjvm::LocalFrame> mFrame;
};

TEST_F(PackageInJvm, ClassesBindToThePackagedLibrary)
{
    // Loading the class loaded the library: the packaged file, as nothing
    // else named liblyrOpen3d.so is on the library path or in this program.
    void* loaded = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr) << "the JVM did not load " << kLibrary;
    dlclose(loaded);

    EXPECT_EQ(staticInt(open3d, "init", "()I"), 0);
    jclass classList = env->FindClass("com/Caldoran/GetClassList/GetClasslist");
    ASSERT_NE(classList, nullptr) << hostjvm::takeException(env);
    EXPECT_EQ(staticInt(classList, "InItHtc", "()I"), -1);
    hostjvm::ScopedLocal<jstring> missing(env, env->NewStringUTF("/nonexistent/file.plr"));
    EXPECT_EQ(staticInt(open3d, "IsPLRlyr", "(Ljava/lang/String;)I", missing.get()), 0);
}

// The classes' brand constants are the library's answers, and a switch
// reaches the phone's framework through the packaged library.
TEST_F(PackageInJvm, DetectsThePhoneAndSwitchesItsSurface)
{
    const char* names[] = {"BRAND3D_NONE", "BRAND3D_HTC", "BRAND3D_LG",   "BRAND3D_SHARP",
                           "BRAND3D_LYR",  "BRAND3D_ZP",  "BRAND3D_6577", "BRAND3D_ZP600"};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(constant(names[code]), code) << names[code];

    hostjvm::ScopedLocal<jobject> loader(env, hostjvm::phoneLoader(env));
    ASSERT_NE(loader.get(), nullptr);
    EXPECT_EQ(staticInt(open3d, "Get3DBrand", "(Ljava/lang/Object;)I", loader.get()),
              constant("BRAND3D_LYR"));

    hostjvm::ScopedLocal<jclass> surfaceClass(env, env->FindClass("android/view/Surface"));
    ASSERT_NE(surfaceClass.get(), nullptr) << hostjvm::takeException(env);
    jmethodID ctor = env->GetMethodID(surfaceClass.get(), "<init>", "()V");
    ASSERT_NE(ctor, nullptr);
    hostjvm::ScopedLocal<jobject> surface(env, env->NewObject(surfaceClass.get(), ctor));
    ASSERT_NE(surface.get(), nullptr);
    hostjvm::takeCalls(env);
    hostlog::clear();

    const char* open3D =
            "(ILjava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;ZZLjava/lang/"
            "Object;)I";
    EXPECT_EQ(staticInt(open3d, "Open3D", open3D, 1, nullptr, nullptr, surface.get(), JNI_FALSE,
                        JNI_FALSE, loader.get()),
              1);
    EXPECT_EQ(staticInt(open3d, "Open3D", open3D, 0, nullptr, nullptr, surface.get(), JNI_FALSE,
                        JNI_FALSE, loader.get()),
              1);
    EXPECT_EQ(hostjvm::takeCalls(env), (std::vector<std::string>{"Surface.SetZavType(1, 3, 0)",
                                                                 "Surface.SetZavType(0, 0, 0)"}));
    // The library's log reaches the log library under its tag.
    std::vector<std::string> lines;
    for (const hostlog::Entry& e : hostlog::entries("com_Norwil_Open3d"))
        lines.push_back(e.text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Open3D Lyr() returns true"), lines.end());
}

} // namespace
