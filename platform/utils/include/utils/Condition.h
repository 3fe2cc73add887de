// Host stand-in for android-4.2.2_r1 system/core include/utils/Condition.h.
#ifndef ANDROID_UTILS_CONDITION_H
#define ANDROID_UTILS_CONDITION_H

#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <utils/Errors.h>
#include <utils/Mutex.h>

namespace android {

typedef int64_t nsecs_t;

// Condition variable used with Mutex; waits may wake spuriously, so callers
// loop on their predicate.
class Condition {
public:
    Condition()
    {
        pthread_condattr_t attr;
        pthread_condattr_init(&attr);
        pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
        pthread_cond_init(&mCond, &attr);
        pthread_condattr_destroy(&attr);
    }
    ~Condition() { pthread_cond_destroy(&mCond); }

    status_t wait(Mutex& mutex) REQUIRES(mutex)
    {
        return -pthread_cond_wait(&mCond, &mutex.mMutex);
    }

    // TIMED_OUT when reltime passed without a signal.
    status_t waitRelative(Mutex& mutex, nsecs_t reltime) REQUIRES(mutex)
    {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const int64_t total = int64_t(ts.tv_nsec) + (reltime > 0 ? reltime : 0);
        ts.tv_sec += time_t(total / 1000000000LL);
        ts.tv_nsec = long(total % 1000000000LL);
        int err = pthread_cond_timedwait(&mCond, &mutex.mMutex, &ts);
        return err == ETIMEDOUT ? TIMED_OUT : -err;
    }

    void signal() { pthread_cond_signal(&mCond); }
    void broadcast() { pthread_cond_broadcast(&mCond); }

private:
    Condition(const Condition&);
    Condition& operator=(const Condition&);

    pthread_cond_t mCond;
};

} // namespace android

#endif // ANDROID_UTILS_CONDITION_H
