/*
 * Keeps the process's pool flags and one IPCThreadState for each thread that asks, without
 * creating any pool threads. startThreadPool just sets the flags, and a thread in joinThreadPool
 * sleeps until closeProcess has dropped the services and marked the pool closed. A later
 * startThreadPool opens the pool again. ProcessState and the pool are created on first use and
 * never destroyed.
 */
#include <binder/IPCThreadState.h>
#include <binder/ProcessState.h>

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "ServiceRegistry.h"

namespace android {

namespace {

// The process's binder: whether it serves, and whether it has been closed,
// which lets the threads joined to the pool return.
struct Pool {
    std::mutex lock;
    std::condition_variable closedChanged;
    bool started = false;
    bool closed = false;
    size_t maxThreads = 15; // the driver's default in this release
};

Pool& pool()
{
    static Pool* const sPool = new Pool;
    return *sPool;
}

// Each thread's state, freed by destructor when the thread ends.
pthread_key_t threadKey(void (*destructor)(void*))
{
    // Created once per process, so only the destructor of the first call takes effect; the callers
    // here pass the same one.
    static const pthread_key_t sKey = [destructor] {
        pthread_key_t key;
        pthread_key_create(&key, destructor);
        return key;
    }();
    return sKey;
}

} // namespace

// ---- ProcessState ----

ProcessState::ProcessState() {}

ProcessState::~ProcessState() {}

sp<ProcessState> ProcessState::self()
{
    static ProcessState* const sSelf = [] {
        ProcessState* p = new ProcessState;
        // A permanent reference, so the singleton outlives every sp handed out by self.
        p->incStrong(p);
        return p;
    }();
    return sSelf;
}

void ProcessState::startThreadPool()
{
    std::lock_guard<std::mutex> lock(pool().lock);
    pool().started = true;
    // On the host a closed process may start again: the next phone.
    pool().closed = false;
}

status_t ProcessState::setThreadPoolMaxThreadCount(size_t maxThreads)
{
    std::lock_guard<std::mutex> lock(pool().lock);
    // Only recorded for threadPoolMaxThreadCount; no thread is started or limited by it.
    pool().maxThreads = maxThreads;
    return NO_ERROR;
}

bool ProcessState::isThreadPoolStarted() const
{
    std::lock_guard<std::mutex> lock(pool().lock);
    return pool().started;
}

size_t ProcessState::threadPoolMaxThreadCount() const
{
    std::lock_guard<std::mutex> lock(pool().lock);
    return pool().maxThreads;
}

// ---- IPCThreadState ----

IPCThreadState::IPCThreadState()
    : mProcess(ProcessState::self())
    , mCallingPid(getpid())
    , mCallingUid(getuid())
{
}

IPCThreadState::~IPCThreadState() {}

IPCThreadState* IPCThreadState::self()
{
    const pthread_key_t key = threadKey(threadDestructor);
    IPCThreadState* st = static_cast<IPCThreadState*>(pthread_getspecific(key));
    // A thread's first call creates its state, with the process's own pid and uid as the caller.
    if (st == NULL) {
        st = new IPCThreadState;
        pthread_setspecific(key, st);
    }
    return st;
}

sp<ProcessState> IPCThreadState::process()
{
    return mProcess;
}

void IPCThreadState::joinThreadPool(bool /*isMain*/)
{
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.lock);
    // The predicate returns at once if the pool is already closed and ignores spurious wake-ups.
    p.closedChanged.wait(lock, [&] { return p.closed; });
}

void IPCThreadState::stopProcess(bool /*immediate*/)
{
    closeProcess();
}

void IPCThreadState::closeProcess()
{
    // Done before the pool lock is taken, so service destructors can use the pool without
    // deadlock, and joined threads wake only after the registry has been emptied.
    hostbinder::forgetServices();
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> lock(p.lock);
        p.closed = true;
        p.started = false;
    }
    p.closedChanged.notify_all();
}

void IPCThreadState::shutdown()
{
    closeProcess();
    const pthread_key_t key = threadKey(threadDestructor);
    // Frees this thread's state now; if it never had one, deleting null does nothing.
    threadDestructor(pthread_getspecific(key));
    // Without this, thread exit would free the state a second time. A later self() creates a new
    // one.
    pthread_setspecific(key, NULL);
}

void IPCThreadState::threadDestructor(void* st)
{
    delete static_cast<IPCThreadState*>(st);
}

} // namespace android
