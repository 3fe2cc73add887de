#include "EntryLock.h"

namespace {

// Made recursive on first use: the static recursive initialiser differs
// between C libraries, while a zeroed mutex and a zeroed once-control mean
// the same in all of them, and no code runs at load.
pthread_once_t sOnce = PTHREAD_ONCE_INIT;
pthread_mutex_t sLock;

void makeLock()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&sLock, &attr);
    pthread_mutexattr_destroy(&attr);
}

} // namespace

namespace lyr {

EntryLock::EntryLock()
{
    pthread_once(&sOnce, makeLock);
    pthread_mutex_lock(&sLock);
}

EntryLock::~EntryLock()
{
    pthread_mutex_unlock(&sLock);
}

} // namespace lyr
