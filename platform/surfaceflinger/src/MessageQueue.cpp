/*
 * Keeps posted messages in order of their due time under mLock. It has no thread and wakes nobody:
 * the flinger sleeps for timeToNext, takes messages one by one with takeDue and runs them outside
 * the lock, so a handler may post again.
 */
#include "MessageQueue.h"

#include <time.h>

namespace android {

MessageBase::MessageBase() {}

MessageBase::~MessageBase() {}

void MessageBase::handleMessage(const Message& /*message*/)
{
    handler();
    // Opened last, so that a waiting poster finds the handler's result in place.
    barrier.open();
}

MessageQueue::MessageQueue() {}

MessageQueue::~MessageQueue() {}

nsecs_t MessageQueue::now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return nsecs_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

status_t MessageQueue::postMessage(const sp<MessageBase>& message, nsecs_t reltime)
{
    Pending pending;
    pending.when = now() + (reltime > 0 ? reltime : 0);
    pending.message = message;
    Mutex::Autolock _l(mLock);
    // After every message due at the same time or earlier.
    std::deque<Pending>::iterator it = mPending.end();
    // With messages due at 100, 200 and 200, one due at 150 goes second and one due at 200 goes
    // last.
    while (it != mPending.begin() && (it - 1)->when > pending.when)
        --it;
    mPending.insert(it, pending);
    return NO_ERROR;
}

sp<MessageBase> MessageQueue::takeDue()
{
    sp<MessageBase> message;
    Mutex::Autolock _l(mLock);
    if (mPending.empty() || mPending.front().when > now())
        return message;
    message = mPending.front().message;
    mPending.pop_front();
    return message;
}

// Gives -1 for an empty queue and 0 for a message already due, so the caller can tell waiting
// without limit from not waiting.
nsecs_t MessageQueue::timeToNext() const
{
    Mutex::Autolock _l(mLock);
    if (mPending.empty())
        return -1;
    const nsecs_t wait = mPending.front().when - now();
    return wait > 0 ? wait : 0;
}

} // namespace android
