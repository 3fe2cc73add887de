// Host only: the framework's client side of the control transaction (no 4.2.2 header).
#ifndef ANDROID_GUI_STEREO_CONFIG_H
#define ANDROID_GUI_STEREO_CONFIG_H

#include <stdint.h>

#include <binder/IBinder.h>
#include <binder/Parcel.h>
#include <gui/ISurfaceComposer.h>
#include <utils/String16.h>

namespace android {

// The client side of the stereo compositor's control transaction, as the
// phone's framework sends it for a surface (android.view.Surface's
// SetZavType): the composer's interface token, the surface's binder and
// the three values on, type and swap. The transaction codes are the
// compositor's (SLyrTransactions.h). A test may pass another descriptor to
// send a wrong token.
void writeStereoConfig(Parcel* data, const sp<IBinder>& surface, int32_t on, int32_t type,
                       int32_t swap, const String16& descriptor = ISurfaceComposer::descriptor);

} // namespace android

#endif // ANDROID_GUI_STEREO_CONFIG_H
