// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/Barrier.h.
#ifndef ANDROID_BARRIER_H
#define ANDROID_BARRIER_H

#include <utils/Condition.h>
#include <utils/Mutex.h>

namespace android {

// Closed until opened; wait() returns once it is open.
class Barrier {
public:
    Barrier()
        : mState(CLOSED)
    {
    }
    void open()
    {
        Mutex::Autolock _l(mLock);
        mState = OPENED;
        mCondition.broadcast();
    }
    void close()
    {
        Mutex::Autolock _l(mLock);
        mState = CLOSED;
    }
    void wait() const
    {
        Mutex::Autolock _l(mLock);
        while (mState == CLOSED)
            mCondition.wait(mLock);
    }

private:
    enum {
        OPENED,
        CLOSED
    };
    mutable Mutex mLock;
    mutable Condition mCondition;
    int mState GUARDED_BY(mLock);
};

} // namespace android

#endif // ANDROID_BARRIER_H
