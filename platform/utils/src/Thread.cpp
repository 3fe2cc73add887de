#include <utils/Thread.h>

#include <string.h>

namespace android {

Thread::Thread(bool /*canCallJava*/)
    : mStatus(NO_ERROR)
    , mExitPending(false)
    , mRunning(false)
    , mThread()
    , mJoinable(false)
{
}

Thread::~Thread()
{
    Mutex::Autolock _l(mLock);
    // The last strong reference may go on the thread itself, between loops.
    if (mJoinable && !pthread_equal(mThread, pthread_self()))
        pthread_join(mThread, NULL);
    else if (mJoinable)
        pthread_detach(mThread);
}

status_t Thread::readyToRun()
{
    return NO_ERROR;
}

status_t Thread::run(const char* name, int32_t /*priority*/, size_t /*stack*/)
{
    Mutex::Autolock _l(mLock);
    if (mRunning)
        return INVALID_OPERATION;
    if (mJoinable) {
        pthread_join(mThread, NULL); // a previous run has ended
        mJoinable = false;
    }
    mStatus = NO_ERROR;
    mExitPending = false;
    mHoldSelf = this;
    mRunning = true;
    const int err = pthread_create(&mThread, NULL, _threadLoop, this);
    if (err != 0) {
        mRunning = false;
        mHoldSelf.clear();
        return UNKNOWN_ERROR;
    }
    mJoinable = true;
    if (name != NULL) {
        char shortName[16];
        strncpy(shortName, name, sizeof shortName - 1);
        shortName[sizeof shortName - 1] = '\0';
        pthread_setname_np(mThread, shortName);
    }
    return NO_ERROR;
}

void* Thread::_threadLoop(void* user)
{
    Thread* const self = static_cast<Thread*>(user);
    sp<Thread> strong;
    {
        Mutex::Autolock _l(self->mLock);
        strong = self->mHoldSelf;
        self->mHoldSelf.clear();
    }
    wp<Thread> weak(strong);

    bool first = true;
    for (;;) {
        bool result;
        if (first) {
            first = false;
            const status_t status = self->readyToRun();
            {
                Mutex::Autolock _l(self->mLock);
                self->mStatus = status;
            }
            result = status == NO_ERROR && !self->exitPending();
            if (result)
                result = self->threadLoop();
        } else {
            result = self->threadLoop();
        }

        {
            Mutex::Autolock _l(self->mLock);
            if (!result || self->mExitPending) {
                self->mExitPending = true;
                self->mRunning = false;
                self->mThreadExitedCondition.broadcast();
                break;
            }
        }
        // Let the object go between loops if nobody else holds it.
        strong.clear();
        strong = weak.promote();
        if (strong == 0)
            return NULL;
    }
    return NULL;
}

void Thread::requestExit()
{
    Mutex::Autolock _l(mLock);
    mExitPending = true;
}

status_t Thread::requestExitAndWait()
{
    return waitForEnd(true);
}

status_t Thread::join()
{
    return waitForEnd(false);
}

status_t Thread::waitForEnd(bool requestExit)
{
    pthread_t thread;
    bool joinNow = false;
    status_t status;
    {
        Mutex::Autolock _l(mLock);
        if (mJoinable && pthread_equal(mThread, pthread_self()))
            return WOULD_BLOCK;
        if (requestExit)
            mExitPending = true;
        while (mRunning)
            mThreadExitedCondition.wait(mLock);
        if (requestExit)
            mExitPending = false;
        status = mStatus;
        // The loop is over, but the thread still lets go of its own strong
        // reference and runs its thread-exit work. Wait for that too: it may
        // hold the last reference, and what it destroys must be gone before
        // the caller takes the rest apart or the process exits.
        if (mJoinable) {
            thread = mThread;
            mJoinable = false;
            joinNow = true;
        }
    }
    if (joinNow)
        pthread_join(thread, NULL);
    return status;
}

bool Thread::isRunning() const
{
    Mutex::Autolock _l(mLock);
    return mRunning;
}

bool Thread::exitPending() const
{
    Mutex::Autolock _l(mLock);
    return mExitPending;
}

} // namespace android
