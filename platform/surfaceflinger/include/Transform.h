// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/Transform.h.
#ifndef ANDROID_TRANSFORM_H
#define ANDROID_TRANSFORM_H

#include <stdint.h>

#include <utils/Errors.h>

#include <ui/Rect.h>
#include <ui/Region.h>

namespace android {

// A display's rotation, as orientation flags, and the panel's native size
// the rotation turns into. Points are display coordinates (origin top-left,
// y down): a point of the rotated display maps to the panel's own frame.
class Transform {
public:
    enum orientation_flags {
        ROT_0 = 0x00000000,
        FLIP_H = 0x00000001,
        FLIP_V = 0x00000002,
        ROT_90 = 0x00000004,
        ROT_180 = FLIP_V | FLIP_H,  // 3
        ROT_270 = ROT_180 | ROT_90, // 7
        ROT_INVALID = 0x00000080,
    };

    Transform()
        : mOrientation(ROT_0)
        , mWidth(0)
        , mHeight(0)
    {
    }
    explicit Transform(uint32_t orientation)
        : mOrientation(ROT_0)
        , mWidth(0)
        , mHeight(0)
    {
        set(orientation);
    }

    // Flags 0 to 7; BAD_VALUE (and no change) for anything else.
    status_t set(uint32_t orientation)
    {
        if (orientation > 7)
            return BAD_VALUE;
        mOrientation = orientation;
        return NO_ERROR;
    }
    // The same, turning into a panel of w x h.
    status_t set(uint32_t orientation, float w, float h)
    {
        if (orientation > 7)
            return BAD_VALUE;
        mOrientation = orientation;
        mWidth = int(w);
        mHeight = int(h);
        return NO_ERROR;
    }
    uint32_t getOrientation() const { return mOrientation; }

    // Turns a quarter first, then mirrors: ROT_180 mirrors both ways and
    // ROT_270 is ROT_90 turned half a turn further.
    void transform(float out[2], float x, float y) const
    {
        float px = x, py = y;
        if (mOrientation & ROT_90) {
            px = float(mWidth) - y;
            py = x;
        }
        if (mOrientation & FLIP_H)
            px = float(mWidth) - px;
        if (mOrientation & FLIP_V)
            py = float(mHeight) - py;
        out[0] = px;
        out[1] = py;
    }

    // A rectangle's bounding box turned, exact for quarter turns; an empty
    // rectangle stays empty.
    Rect transform(const Rect& r) const
    {
        if (r.isEmpty())
            return Rect();
        float a[2], b[2];
        transform(a, float(r.left), float(r.top));
        transform(b, float(r.right), float(r.bottom));
        return Rect(int32_t(a[0] < b[0] ? a[0] : b[0]), int32_t(a[1] < b[1] ? a[1] : b[1]),
                    int32_t(a[0] < b[0] ? b[0] : a[0]), int32_t(a[1] < b[1] ? b[1] : a[1]));
    }
    Region transform(const Region& reg) const
    {
        Region out;
        for (size_t i = 0; i < reg.rectCount(); ++i)
            out.orSelf(transform(reg.rectAt(i)));
        return out;
    }

private:
    uint32_t mOrientation;
    int mWidth;
    int mHeight;
};

} // namespace android

#endif // ANDROID_TRANSFORM_H
