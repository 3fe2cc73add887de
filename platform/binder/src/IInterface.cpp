/*
 * Turns an interface pointer into its binder through the virtual onAsBinder; null gives null.
 */
#include <binder/IInterface.h>

namespace android {

IInterface::IInterface() {}

IInterface::~IInterface() {}

sp<IBinder> IInterface::asBinder(const IInterface* iface)
{
    if (iface == NULL)
        return NULL;
    return const_cast<IInterface*>(iface)->onAsBinder();
}

} // namespace android
