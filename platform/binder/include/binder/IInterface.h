// Host stand-in for android-4.2.2_r1 frameworks/native include/binder/IInterface.h.
#ifndef ANDROID_IINTERFACE_H
#define ANDROID_IINTERFACE_H

#include <binder/Binder.h>

namespace android {

class IInterface : public virtual RefBase {
public:
    IInterface();
    static sp<IBinder> asBinder(const IInterface* iface);

protected:
    virtual ~IInterface();
    virtual IBinder* onAsBinder() = 0;
};

// The serving side of INTERFACE: its binder answers with INTERFACE's descriptor.
template <typename INTERFACE>
class BnInterface : public INTERFACE, public BBinder {
public:
    virtual const String16& getInterfaceDescriptor() const { return INTERFACE::descriptor; }

protected:
    virtual IBinder* onAsBinder() { return this; }
};

} // namespace android

#endif // ANDROID_IINTERFACE_H
