// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/MessageQueue.h.
#ifndef ANDROID_MESSAGE_QUEUE_H
#define ANDROID_MESSAGE_QUEUE_H

#include <stdint.h>

#include <deque>

#include <utils/Errors.h>
#include <utils/Looper.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>

#include "Barrier.h"

namespace android {

// Work for the compositor's main (composition) thread: subclass it, post it
// with SurfaceFlinger::postMessageAsync or postMessageSync, and handler()
// runs there, once.
class MessageBase : public MessageHandler {
public:
    MessageBase();

    // The work; its result is not looked at.
    virtual bool handler() = 0;

    // Returns once the handler has run.
    void wait() const { barrier.wait(); }

protected:
    virtual ~MessageBase();

private:
    virtual void handleMessage(const Message& message);

    mutable Barrier barrier;
};

// Host: the main thread's queue of posted messages, in the order of their
// due times (of posting, for equal ones), as the platform's looper keeps
// them. It only holds them; SurfaceFlinger decides on which thread and under
// which lock they are handled.
class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();

    // Any thread. Due reltime nanoseconds from now (0 or less: now).
    status_t postMessage(const sp<MessageBase>& message, nsecs_t reltime = 0);
    // The first message due by now, taken off the queue; null when none is.
    sp<MessageBase> takeDue();
    // Nanoseconds until the first message is due: 0 when one is due now, -1
    // when the queue is empty.
    nsecs_t timeToNext() const;

private:
    struct Pending {
        nsecs_t when;
        sp<MessageBase> message;
    };

    static nsecs_t now();

    MessageQueue(const MessageQueue&);
    MessageQueue& operator=(const MessageQueue&);

    mutable Mutex mLock;
    std::deque<Pending> mPending GUARDED_BY(mLock);
};

} // namespace android

#endif // ANDROID_MESSAGE_QUEUE_H
