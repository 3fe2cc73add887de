/*
 * Intersects and moves rectangles; intersect builds its answer in a local, so result may point to
 * the very rectangle it is called on.
 */
#include <ui/Rect.h>

namespace android {

bool Rect::intersect(const Rect& with, Rect* result) const
{
    Rect r;
    r.left = left > with.left ? left : with.left;
    r.top = top > with.top ? top : with.top;
    r.right = right < with.right ? right : with.right;
    r.bottom = bottom < with.bottom ? bottom : with.bottom;
    *result = r;
    return !r.isEmpty();
}

Rect Rect::offsetBy(int32_t x, int32_t y) const
{
    return Rect(left + x, top + y, right + x, bottom + y);
}

} // namespace android
