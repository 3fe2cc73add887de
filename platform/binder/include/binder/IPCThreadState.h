#ifndef ANDROID_IPC_THREAD_STATE_H
#define ANDROID_IPC_THREAD_STATE_H

// Stands for frameworks/native include/binder/IPCThreadState.h (4.2.2).

#include <stdint.h>
#include <sys/types.h>

#include <binder/ProcessState.h>
#include <utils/Errors.h>

namespace android {

// A thread's side of the binder driver, one per thread.
class IPCThreadState {
public:
    static IPCThreadState* self();

    sp<ProcessState> process();

    // Who sent the transaction being served. On the host every transaction
    // runs on its sender's thread, so the caller is this process (getpid(),
    // getuid()) unless the thread has taken on another identity with
    // restoreCallingIdentity(), as a test does to play an application's
    // binder thread.
    int getCallingPid();
    int getCallingUid();
    // The token holds the uid in its upper 32 bits and the pid in its lower.
    int64_t clearCallingIdentity();
    void restoreCallingIdentity(int64_t token);

    // The platform's thread serves incoming transactions here until the
    // process's binder closes. On the host transactions need no serving
    // thread, so the caller only waits, until stopProcess() or shutdown()
    // (at once if the binder has been closed since startThreadPool).
    void joinThreadPool(bool isMain = true);

    // Closes the process's binder: joined threads return and, as when the
    // process dies, the service manager forgets the services this process
    // added (on the host: every service). On the host a later
    // startThreadPool opens it again.
    void stopProcess(bool immediate = true);
    // The same at the process's exit; frees the calling thread's state too.
    static void shutdown();

private:
    IPCThreadState();
    ~IPCThreadState();
    IPCThreadState(const IPCThreadState&);
    IPCThreadState& operator=(const IPCThreadState&);

    static void threadDestructor(void* st);
    static void closeProcess();

    const sp<ProcessState> mProcess;
    pid_t mCallingPid;
    uid_t mCallingUid;
};

} // namespace android

#endif // ANDROID_IPC_THREAD_STATE_H
