// Host stand-in for android-4.2.2_r1 frameworks/native include/binder/Binder.h.
#ifndef ANDROID_BINDER_H
#define ANDROID_BINDER_H

#include <binder/IBinder.h>

namespace android {

// The serving side of a binder: transact() hands the call to onTransact().
class BBinder : public IBinder {
public:
    BBinder();

    virtual const String16& getInterfaceDescriptor() const;
    // Rewinds data, calls onTransact, rewinds reply.
    virtual status_t transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0);
    virtual BBinder* localBinder();

protected:
    virtual ~BBinder();

    // Answers PING_TRANSACTION and INTERFACE_TRANSACTION; any other code
    // gives UNKNOWN_TRANSACTION.
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                uint32_t flags = 0);
};

} // namespace android

#endif // ANDROID_BINDER_H
