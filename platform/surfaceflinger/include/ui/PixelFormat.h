// Host stand-in for android-4.2.2_r1 frameworks/native include/ui/PixelFormat.h.
#ifndef ANDROID_UI_PIXEL_FORMAT_H
#define ANDROID_UI_PIXEL_FORMAT_H

#include <stdint.h>

namespace android {

typedef int32_t PixelFormat;

enum {
    PIXEL_FORMAT_UNKNOWN = 0,
    PIXEL_FORMAT_NONE = 0,
    // Requests that the compositor maps to a concrete format.
    PIXEL_FORMAT_CUSTOM = -4,
    PIXEL_FORMAT_TRANSLUCENT = -3,
    PIXEL_FORMAT_TRANSPARENT = -2,
    PIXEL_FORMAT_OPAQUE = -1,
    PIXEL_FORMAT_RGBA_8888 = 1,
    PIXEL_FORMAT_RGBX_8888 = 2,
    PIXEL_FORMAT_RGB_888 = 3,
    PIXEL_FORMAT_RGB_565 = 4,
    PIXEL_FORMAT_BGRA_8888 = 5,
};

} // namespace android

#endif // ANDROID_UI_PIXEL_FORMAT_H
