// Proof that the JVM tests would notice a JNI fault: this test makes a JNI
// call with an exception pending, and CTest expects the JVM's warning.

#include <hostjvm/Jvm.h>

#include <gtest/gtest.h>

TEST(JniChecker, WarnsOfACallWithAnExceptionPending)
{
    std::string error;
    JNIEnv* env = hostjvm::start({"none", {}, ""}, &error);
    ASSERT_NE(env, nullptr) << error;
    jclass state = env->FindClass("java/lang/IllegalStateException");
    ASSERT_NE(state, nullptr);
    env->ThrowNew(state, "left pending on purpose");
    jclass again = env->FindClass("java/lang/Object"); // the fault
    env->ExceptionClear();
    env->DeleteLocalRef(again);
    env->DeleteLocalRef(state);
}
