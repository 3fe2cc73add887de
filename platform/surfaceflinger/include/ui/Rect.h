// Host stand-in for android-4.2.2_r1 frameworks/native include/ui/Rect.h.
#ifndef ANDROID_UI_RECT_H
#define ANDROID_UI_RECT_H

#include <stdint.h>

namespace android {

// A rectangle in pixels: left and top inclusive, right and bottom exclusive.
class Rect {
public:
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    Rect()
        : left(0)
        , top(0)
        , right(0)
        , bottom(0)
    {
    }
    Rect(int32_t w, int32_t h)
        : left(0)
        , top(0)
        , right(w)
        , bottom(h)
    {
    }
    Rect(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }

    int32_t width() const { return int32_t(int64_t(right) - int64_t(left)); }
    int32_t height() const { return int32_t(int64_t(bottom) - int64_t(top)); }
    int32_t getWidth() const { return width(); }
    int32_t getHeight() const { return height(); }

    // No pixel inside: width or height not positive.
    bool isEmpty() const
    {
        return int64_t(right) <= int64_t(left) || int64_t(bottom) <= int64_t(top);
    }
    bool isValid() const { return !isEmpty(); }

    // The common part of both; true when it is not empty. result may be this.
    bool intersect(const Rect& with, Rect* result) const;
    Rect offsetBy(int32_t x, int32_t y) const;
    bool contains(const Rect& r) const
    {
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }

    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !operator==(o); }
};

} // namespace android

#endif // ANDROID_UI_RECT_H
