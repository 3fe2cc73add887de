// Host stand-in for android-4.2.2_r1 frameworks/native include/utils/Looper.h:
// the message and its handler only. The host has no Looper; the compositor's
// own queue (services/surfaceflinger MessageQueue.h) delivers its messages.
#ifndef ANDROID_UTILS_LOOPER_H
#define ANDROID_UTILS_LOOPER_H

#include <utils/RefBase.h>

namespace android {

// A message that can be posted to a looper.
struct Message {
    Message()
        : what(0)
    {
    }
    Message(int what)
        : what(what)
    {
    }

    // The message type, left to the handler to interpret.
    int what;
};

// Receives messages; whoever delivers one holds a strong reference to the
// handler until it has been handled.
class MessageHandler : public virtual RefBase {
protected:
    virtual ~MessageHandler() {}

public:
    virtual void handleMessage(const Message& message) = 0;
};

} // namespace android

#endif // ANDROID_UTILS_LOOPER_H
