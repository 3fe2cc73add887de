#ifndef ANDROID_SLYR_TRANSACTIONS_H
#define ANDROID_SLYR_TRANSACTIONS_H

namespace android {

// Codes of the stereo compositor's control transaction. The parcel holds
// the ISurfaceComposer interface token, the surface's binder and three
// int32 values: on (1: stereo), type (3: interleaved), swap (1: views
// swapped); every other value means off, single view, not swapped.
enum {
    SET_STEREO_CONFIG = 8888,
    // The same, and the surface stays sticky for the panel from then on.
    SET_STEREO_CONFIG_STICKY = 8889
};

} // namespace android

#endif // ANDROID_SLYR_TRANSACTIONS_H
