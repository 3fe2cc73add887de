// Host stand-in for android-4.2.2_r1 frameworks/native include/ui/Region.h.
#ifndef ANDROID_UI_REGION_H
#define ANDROID_UI_REGION_H

#include <stddef.h>

#include <vector>

#include <ui/Rect.h>

namespace android {

// A set of pixels, kept as disjoint non-empty rectangles.
class Region {
public:
    Region() {}
    explicit Region(const Rect& r) { set(r); }

    void clear() { mRects.clear(); }
    void set(const Rect& r);
    bool isEmpty() const { return mRects.empty(); }
    // The smallest rectangle holding every pixel; empty for an empty region.
    Rect getBounds() const;

    Region& orSelf(const Rect& r);
    Region& orSelf(const Region& r);
    Region& andSelf(const Rect& r);
    Region& andSelf(const Region& r);
    Region& subtractSelf(const Rect& r);
    Region& subtractSelf(const Region& r);

    Region intersect(const Region& r) const;
    Region subtract(const Region& r) const;

    size_t rectCount() const { return mRects.size(); }
    const Rect& rectAt(size_t i) const { return mRects[i]; }

private:
    std::vector<Rect> mRects;
};

} // namespace android

#endif // ANDROID_UI_REGION_H
