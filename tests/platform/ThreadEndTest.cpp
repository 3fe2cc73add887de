// A Thread has ended once requestExitAndWait() or join() returns: its
// thread-exit work included, which may drop the last reference to what the
// caller is about to take apart (a compositor stopped before a process
// exits).

#include <utils/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace android;

namespace {

// Destroyed when its thread ends, slowly, so that a wait that returns
// before the thread is gone shows.
struct EndMarker {
    std::atomic<bool>* ended = nullptr;
    ~EndMarker()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ended)
            ended->store(true);
    }
};

class Looper : public Thread {
public:
    Looper(std::atomic<bool>* ended, bool loopOnce)
        : mEnded(ended)
        , mLoopOnce(loopOnce)
    {
    }

    // Starts the thread and returns once its loop has run.
    status_t start()
    {
        const int before = mLoops.load();
        const status_t err = run("looper");
        while (err == NO_ERROR && mLoops.load() == before)
            std::this_thread::yield();
        return err;
    }

private:
    bool threadLoop() override
    {
        static thread_local EndMarker marker;
        marker.ended = mEnded;
        mLoops.fetch_add(1);
        if (mLoopOnce)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    std::atomic<bool>* mEnded;
    const bool mLoopOnce;
    std::atomic<int> mLoops{0};
};

TEST(ThreadEndTest, WaitingReturnsOnceTheThreadHasEnded)
{
    const struct {
        const char* what;
        bool loopOnce;
        status_t (Thread::*wait)();
    } cases[] = {
            {"requestExitAndWait while it loops", false, &Thread::requestExitAndWait},
            {"join after its loop returned false", true, &Thread::join},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> ended{false};
        sp<Looper> thread = new Looper(&ended, c.loopOnce);
        ASSERT_EQ(NO_ERROR, thread->start());
        EXPECT_EQ(NO_ERROR, ((*thread).*c.wait)());
        EXPECT_TRUE(ended.load());
        EXPECT_FALSE(thread->isRunning());
        // The thread can be started again after it ended.
        ended.store(false);
        ASSERT_EQ(NO_ERROR, thread->start());
        EXPECT_EQ(NO_ERROR, thread->requestExitAndWait());
        EXPECT_TRUE(ended.load());
    }
}

} // namespace
