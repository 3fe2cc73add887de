#ifndef ANDROID_SLYR_PANEL_REQUESTS_H
#define ANDROID_SLYR_PANEL_REQUESTS_H

namespace android {

// Requests of the 3D panel's driver behind /dev/panel3d, in two on/off
// pairs. None carries data: each is sent with a third argument of 0.
enum {
    PANEL3D_STICKY_ON = 0x3020,
    PANEL3D_STICKY_OFF = 0x3088,
    PANEL3D_INTERLEAVE_ON = 0x4800,
    PANEL3D_INTERLEAVE_OFF = 0x4801
};

// How often a request the driver answers with EINTR is sent again before
// it counts as refused. Requests go out under the stereo lock: a driver
// interrupted without end must not hold it, and every composition, for as
// long as it goes on.
enum {
    PANEL3D_EINTR_RETRIES = 8
};

// The request's name above, or null for any other number; for tools that
// print what was sent.
inline const char* panelRequestName(unsigned long request)
{
    switch (request) {
    case PANEL3D_STICKY_ON:
        return "PANEL3D_STICKY_ON";
    case PANEL3D_STICKY_OFF:
        return "PANEL3D_STICKY_OFF";
    case PANEL3D_INTERLEAVE_ON:
        return "PANEL3D_INTERLEAVE_ON";
    case PANEL3D_INTERLEAVE_OFF:
        return "PANEL3D_INTERLEAVE_OFF";
    default:
        return 0;
    }
}

} // namespace android

#endif // ANDROID_SLYR_PANEL_REQUESTS_H
