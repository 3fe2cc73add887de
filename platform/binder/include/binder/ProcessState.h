#ifndef ANDROID_PROCESS_STATE_H
#define ANDROID_PROCESS_STATE_H

// Stands for frameworks/native include/binder/ProcessState.h (4.2.2).

#include <stddef.h>

#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

class IPCThreadState;

// The process's side of the binder driver, one per process. The host has no
// driver: a transaction runs on the thread that sends it, so the thread pool
// has nothing to read and spawns no thread; startThreadPool only records
// that the process serves.
class ProcessState : public virtual RefBase {
public:
    static sp<ProcessState> self();

    // Once per process; later calls do nothing.
    void startThreadPool();
    status_t setThreadPoolMaxThreadCount(size_t maxThreads);

    // ---- host ----
    bool isThreadPoolStarted() const;
    size_t threadPoolMaxThreadCount() const;

private:
    friend class IPCThreadState;

    ProcessState();
    ~ProcessState();
    ProcessState(const ProcessState& o);
    ProcessState& operator=(const ProcessState& o);
};

} // namespace android

#endif // ANDROID_PROCESS_STATE_H
