#ifndef ANDROID_TRANSFORM_H
#define ANDROID_TRANSFORM_H

#include <stdint.h>

#include <utils/Errors.h>

namespace android {

// A display's rotation, as orientation flags. On the host only the
// orientation is kept; it is reported, not applied to layer geometry.
class Transform {
public:
    enum orientation_flags {
        ROT_0 = 0x00000000,
        FLIP_H = 0x00000001,
        FLIP_V = 0x00000002,
        ROT_90 = 0x00000004,
        ROT_180 = FLIP_V | FLIP_H,   // 3
        ROT_270 = ROT_180 | ROT_90,  // 7
        ROT_INVALID = 0x00000080,
    };

    Transform() : mOrientation(ROT_0) {}
    explicit Transform(uint32_t orientation) : mOrientation(ROT_0) { set(orientation); }

    // Flags 0 to 7; BAD_VALUE (and no change) for anything else.
    status_t set(uint32_t orientation) {
        if (orientation > 7)
            return BAD_VALUE;
        mOrientation = orientation;
        return NO_ERROR;
    }
    uint32_t getOrientation() const { return mOrientation; }

private:
    uint32_t mOrientation;
};

} // namespace android

#endif // ANDROID_TRANSFORM_H
