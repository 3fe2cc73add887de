/*
 * Writes the token, surface, on, type and swap at the parcel's current position; readers must take
 * them in that order.
 */
#include <gui/StereoConfig.h>

namespace android {

void writeStereoConfig(Parcel* data, const sp<IBinder>& surface, int32_t on, int32_t type,
                       int32_t swap, const String16& descriptor)
{
    data->writeInterfaceToken(descriptor);
    data->writeStrongBinder(surface);
    data->writeInt32(on);
    data->writeInt32(type);
    data->writeInt32(swap);
}

} // namespace android
