// The native methods from many native threads at once, each with an
// environment of its own that records its calls and answers them all with
// null: every call must reach only its own thread's environment. Without a
// JVM, so that ThreadSanitizer sees every access to the shared state.

#include "RecordingEnv.h"

#include <com_Norwil_Open3d.h>
#include <lyrOpen3d.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace bridgetest {
namespace {

const int kThreads = 8;
const int kRounds = 300;

// Some object: with every lookup answering null the bridge never uses it.
jobject someObject(int n)
{
    static char objects[kThreads];
    return reinterpret_cast<jobject>(&objects[n]);
}

TEST(BridgeThreads, EachCallWorksOnItsOwnEnvironmentOnly)
{
    m_Brand3D = BRAND3D_LYR;
    std::vector<RecordingEnv*> envs;
    for (int t = 0; t < kThreads; ++t)
        envs.push_back(new RecordingEnv(nullptr));
    std::vector<int> answers(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            JNIEnv* env = envs[t]->env();
            for (int i = 0; i < kRounds; ++i) {
                // Switch a surface: its class is not found, so 0.
                answers[t] += Java_com_Norwil_Open3d_Open3D(env, nullptr, i & 1, nullptr, nullptr,
                                                            someObject(t), 0, 1, nullptr);
                answers[t] += Java_com_Norwil_Open3d_init(env, nullptr);
                answers[t] +=
                        Java_com_Norwil_Open3d_GetLGPlay(env, nullptr, someObject(t)) != nullptr;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    // The one run alone on a fresh environment: what each thread's share
    // of calls must look like.
    RecordingEnv alone(nullptr);
    for (int i = 0; i < kRounds; ++i) {
        Java_com_Norwil_Open3d_Open3D(alone.env(), nullptr, i & 1, nullptr, nullptr, someObject(0),
                                      0, 1, nullptr);
        Java_com_Norwil_Open3d_init(alone.env(), nullptr);
        Java_com_Norwil_Open3d_GetLGPlay(alone.env(), nullptr, someObject(0));
    }
    ASSERT_FALSE(alone.calls().empty());
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(answers[t], 0);
        ASSERT_EQ(envs[t]->calls().size(), alone.calls().size());
        for (size_t i = 0; i < alone.calls().size(); ++i)
            ASSERT_EQ(envs[t]->calls()[i].function, alone.calls()[i].function) << "call " << i;
        delete envs[t];
    }
    m_env = nullptr;
    m_Brand3D = BRAND3D_NONE;
}

} // namespace
} // namespace bridgetest
