/*
 * Runs a transaction directly in the calling thread: transact rewinds the request, hands it to the
 * virtual onTransact and rewinds the reply, so each side starts reading at position 0. The base
 * onTransact answers only the ping and interface queries.
 */
#include <binder/Binder.h>
#include <binder/Parcel.h>

namespace android {

IBinder::IBinder() {}

IBinder::~IBinder() {}

BBinder* IBinder::localBinder()
{
    return NULL;
}

BBinder::BBinder() {}

BBinder::~BBinder() {}

const String16& BBinder::getInterfaceDescriptor() const
{
    // Allocated once and never freed, so the returned reference stays valid even during process
    // exit.
    static const String16* const sEmpty = new String16();
    return *sEmpty;
}

BBinder* BBinder::localBinder()
{
    return this;
}

status_t BBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags)
{
    data.setDataPosition(0);
    const status_t err = onTransact(code, data, reply, flags);
    if (reply != NULL)
        reply->setDataPosition(0);
    return err;
}

status_t BBinder::onTransact(uint32_t code, const Parcel& /*data*/, Parcel* reply,
                             uint32_t /*flags*/)
{
    switch (code) {
    case PING_TRANSACTION:
        return NO_ERROR;
    case INTERFACE_TRANSACTION:
        if (reply != NULL)
            reply->writeString16(getInterfaceDescriptor());
        return NO_ERROR;
    default:
        return UNKNOWN_TRANSACTION;
    }
}

} // namespace android
