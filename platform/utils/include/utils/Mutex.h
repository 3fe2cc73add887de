// Host stand-in for android-4.2.2_r1 system/core include/utils/Mutex.h.
#ifndef ANDROID_UTILS_MUTEX_H
#define ANDROID_UTILS_MUTEX_H

#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <utils/Errors.h>
#include <utils/ThreadAnnotations.h>

// This Mutex carries clang's capability attributes; the platform's own does
// not. Code built against both tests this to know whether annotating its
// locks means anything.
#define ANDROID_UTILS_MUTEX_ANNOTATED 1

namespace android {

class Condition;

// A plain, non-recursive mutex. Lock it through Autolock so that every exit
// path unlocks it; clang's -Wthread-safety checks the annotations below.
class CAPABILITY("mutex") Mutex {
public:
    enum {
        PRIVATE = 0,
        SHARED = 1
    };

    Mutex() { pthread_mutex_init(&mMutex, NULL); }
    explicit Mutex(const char* /*name*/) { pthread_mutex_init(&mMutex, NULL); }
    Mutex(int /*type*/, const char* /*name*/ = NULL) { pthread_mutex_init(&mMutex, NULL); }
    ~Mutex() { pthread_mutex_destroy(&mMutex); }

    status_t lock() ACQUIRE() { return -pthread_mutex_lock(&mMutex); }
    void unlock() RELEASE() { pthread_mutex_unlock(&mMutex); }
    status_t tryLock() TRY_ACQUIRE(0) { return -pthread_mutex_trylock(&mMutex); }

    class SCOPED_CAPABILITY Autolock {
    public:
        explicit Autolock(Mutex& mutex) ACQUIRE(mutex)
            : mLock(mutex)
        {
            mLock.lock();
        }
        explicit Autolock(Mutex* mutex) ACQUIRE(mutex)
            : mLock(*mutex)
        {
            mLock.lock();
        }
        ~Autolock() RELEASE() { mLock.unlock(); }

    private:
        Autolock(const Autolock&);
        Autolock& operator=(const Autolock&);
        Mutex& mLock;
    };

private:
    friend class Condition;
    Mutex(const Mutex&);
    Mutex& operator=(const Mutex&);

    pthread_mutex_t mMutex;
};

typedef Mutex::Autolock AutoMutex;

} // namespace android

#endif // ANDROID_UTILS_MUTEX_H
