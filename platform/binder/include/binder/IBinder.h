// Host stand-in for android-4.2.2_r1 frameworks/native include/binder/IBinder.h.
#ifndef ANDROID_IBINDER_H
#define ANDROID_IBINDER_H

#include <stdint.h>

#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

namespace android {

class BBinder;
class Parcel;

// A binder object. On the host every binder lives in this process, so a
// transaction is a direct call of the object's transact().
class IBinder : public virtual RefBase {
public:
    enum {
        FIRST_CALL_TRANSACTION = 0x00000001,
        LAST_CALL_TRANSACTION = 0x00ffffff,
        PING_TRANSACTION = ('_' << 24) | ('P' << 16) | ('N' << 8) | 'G',
        INTERFACE_TRANSACTION = ('_' << 24) | ('N' << 16) | ('T' << 8) | 'F',
        FLAG_ONEWAY = 0x00000001,
    };

    class DeathRecipient : public virtual RefBase {
    public:
        virtual void binderDied(const wp<IBinder>& who) = 0;
    };

    IBinder();

    virtual const String16& getInterfaceDescriptor() const = 0;
    virtual status_t transact(uint32_t code, const Parcel& data, Parcel* reply,
                              uint32_t flags = 0) = 0;
    virtual BBinder* localBinder();

protected:
    virtual ~IBinder();

private:
    IBinder(const IBinder&);
    IBinder& operator=(const IBinder&);
};

} // namespace android

#endif // ANDROID_IBINDER_H
