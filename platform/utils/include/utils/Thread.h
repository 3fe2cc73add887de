// Host stand-in for android-4.2.2_r1 system/core include/utils/Thread.h.
#ifndef ANDROID_UTILS_THREAD_H
#define ANDROID_UTILS_THREAD_H

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

// A thread that calls threadLoop() until it returns false or an exit is
// requested. While it runs it holds a strong reference to itself only for
// the duration of each loop, so the object can go away between loops.
class Thread : virtual public RefBase {
public:
    explicit Thread(bool canCallJava = true);
    virtual ~Thread();

    virtual status_t run(const char* name = 0, int32_t priority = 0, size_t stack = 0);
    // Asks the loop to stop after the current threadLoop(); does not wait.
    virtual void requestExit();
    virtual status_t readyToRun();
    // requestExit() and wait for the thread to end, its thread-exit work
    // included. WOULD_BLOCK when called from the thread itself.
    status_t requestExitAndWait();
    // The same without asking the loop to stop.
    status_t join();
    bool isRunning() const;

protected:
    bool exitPending() const;

private:
    virtual bool threadLoop() = 0;
    static void* _threadLoop(void* user);
    status_t waitForEnd(bool requestExit);

    Thread(const Thread&);
    Thread& operator=(const Thread&);

    mutable Mutex mLock;
    Condition mThreadExitedCondition;
    status_t mStatus GUARDED_BY(mLock);
    volatile bool mExitPending GUARDED_BY(mLock);
    volatile bool mRunning GUARDED_BY(mLock);
    sp<Thread> mHoldSelf GUARDED_BY(mLock);
    pthread_t mThread GUARDED_BY(mLock);
    bool mJoinable GUARDED_BY(mLock);
};

} // namespace android

#endif // ANDROID_UTILS_THREAD_H
