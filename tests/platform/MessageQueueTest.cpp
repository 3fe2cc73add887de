// The compositor's message queue with the tests' synchronous start: no
// composition thread, so messages wait for the next composeNow() or are
// handled by postMessageSync on its caller's thread.
#include <MessageQueue.h>
#include <SurfaceFlinger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace android;

namespace {

// Records, on handling, its name and how many frames had been composed.
class Note : public MessageBase {
public:
    Note(SurfaceFlinger* flinger, std::vector<std::string>* log, const char* name)
        : mFlinger(flinger)
        , mLog(log)
        , mName(name)
    {
    }
    bool handler() override
    {
        mLog->push_back(mName + "@" + std::to_string(mFlinger->framesComposed()));
        return true;
    }

private:
    SurfaceFlinger* mFlinger;
    std::vector<std::string>* mLog;
    std::string mName;
};

class MessageQueueTest : public ::testing::Test {
protected:
    sp<MessageBase> note(const char* name) { return new Note(flinger.get(), &log, name); }

    sp<SurfaceFlinger> flinger = new SurfaceFlinger;
    std::vector<std::string> log;
};

TEST_F(MessageQueueTest, AsyncMessagesWaitForTheNextFrameAndRunBeforeItInOrder)
{
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(note("a")));
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(note("b")));
    EXPECT_TRUE(log.empty());
    flinger->composeNow();
    EXPECT_EQ((std::vector<std::string>{"a@0", "b@0"}), log);
    flinger->composeNow();
    EXPECT_EQ(2u, log.size()) << "a message runs once";
}

TEST_F(MessageQueueTest, SyncMessageRunsTheQueueUpToItselfOnTheCallersThread)
{
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(note("early")));
    flinger->composeNow();
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(note("a")));
    ASSERT_EQ(NO_ERROR, flinger->postMessageSync(note("sync")));
    EXPECT_EQ((std::vector<std::string>{"early@0", "a@1", "sync@1"}), log);
    EXPECT_EQ(1u, flinger->framesComposed()) << "handling messages composes nothing";
}

TEST_F(MessageQueueTest, DelayedMessagesFallDueInTheOrderOfTheirTimes)
{
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(note("later"), 20000000)); // 20 ms
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(note("hour"), 3600000000000LL));
    ASSERT_EQ(NO_ERROR, flinger->postMessageAsync(note("now")));
    flinger->composeNow();
    EXPECT_EQ((std::vector<std::string>{"now@0"}), log);
    // A synchronous message waits out its own delay, and the earlier one's.
    ASSERT_EQ(NO_ERROR, flinger->postMessageSync(note("sync"), 30000000));
    EXPECT_EQ((std::vector<std::string>{"now@0", "later@1", "sync@1"}), log);
}

} // namespace
