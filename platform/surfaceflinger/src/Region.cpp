/*
 * Represents an area as a list of rectangles that do not overlap, and implements union,
 * intersection and subtraction on it. Subtraction and union both cut rectangles with subtractRect,
 * whose pieces are disjoint, so the list stays free of overlaps. The Self methods change the
 * region and return it; intersect and subtract work on a copy.
 */
#include <ui/Region.h>

namespace android {

namespace {

// a minus b, as up to four disjoint pieces appended to out.
void subtractRect(const Rect& a, const Rect& b, std::vector<Rect>* out)
{
    Rect common;
    if (!a.intersect(b, &common)) {
        out->push_back(a);
        return;
    }
    // The strips above and below take the full width of a, those at the sides just the height of
    // common, so no pixel is listed twice. Taking (3, 2, 7, 6) from (0, 0, 10, 10) leaves (0, 0,
    // 10, 2), (0, 6, 10, 10), (0, 2, 3, 6) and (7, 2, 10, 6).
    if (a.top < common.top)
        out->push_back(Rect(a.left, a.top, a.right, common.top));
    if (common.bottom < a.bottom)
        out->push_back(Rect(a.left, common.bottom, a.right, a.bottom));
    if (a.left < common.left)
        out->push_back(Rect(a.left, common.top, common.left, common.bottom));
    if (common.right < a.right)
        out->push_back(Rect(common.right, common.top, a.right, common.bottom));
}

} // namespace

void Region::set(const Rect& r)
{
    mRects.clear();
    if (!r.isEmpty())
        mRects.push_back(r);
}

Rect Region::getBounds() const
{
    if (mRects.empty())
        return Rect();
    Rect b = mRects[0];
    for (size_t i = 1; i < mRects.size(); ++i) {
        const Rect& r = mRects[i];
        if (r.left < b.left)
            b.left = r.left;
        if (r.top < b.top)
            b.top = r.top;
        if (r.right > b.right)
            b.right = r.right;
        if (r.bottom > b.bottom)
            b.bottom = r.bottom;
    }
    return b;
}

// Adds only what is not covered yet: r is cut by each existing rectangle in turn and the remains
// are appended. With (0, 0, 10, 10) present, adding (5, 0, 15, 10) appends (10, 0, 15, 10).
Region& Region::orSelf(const Rect& r)
{
    if (r.isEmpty())
        return *this;
    std::vector<Rect> pieces(1, r);
    for (size_t i = 0; i < mRects.size(); ++i) {
        std::vector<Rect> next;
        for (size_t j = 0; j < pieces.size(); ++j)
            subtractRect(pieces[j], mRects[i], &next);
        pieces.swap(next);
    }
    mRects.insert(mRects.end(), pieces.begin(), pieces.end());
    return *this;
}

Region& Region::orSelf(const Region& r)
{
    for (size_t i = 0; i < r.mRects.size(); ++i)
        orSelf(r.mRects[i]);
    return *this;
}

Region& Region::andSelf(const Rect& r)
{
    std::vector<Rect> out;
    for (size_t i = 0; i < mRects.size(); ++i) {
        Rect common;
        if (mRects[i].intersect(r, &common))
            out.push_back(common);
    }
    mRects.swap(out);
    return *this;
}

// Both lists are free of overlaps, so the pairwise intersections are too and need no merging.
Region& Region::andSelf(const Region& r)
{
    std::vector<Rect> out;
    for (size_t i = 0; i < mRects.size(); ++i) {
        for (size_t j = 0; j < r.mRects.size(); ++j) {
            Rect common;
            if (mRects[i].intersect(r.mRects[j], &common))
                out.push_back(common);
        }
    }
    mRects.swap(out);
    return *this;
}

Region& Region::subtractSelf(const Rect& r)
{
    if (r.isEmpty())
        return *this;
    std::vector<Rect> out;
    for (size_t i = 0; i < mRects.size(); ++i)
        subtractRect(mRects[i], r, &out);
    mRects.swap(out);
    return *this;
}

Region& Region::subtractSelf(const Region& r)
{
    for (size_t i = 0; i < r.mRects.size(); ++i)
        subtractSelf(r.mRects[i]);
    return *this;
}

Region Region::intersect(const Region& r) const
{
    Region out(*this);
    out.andSelf(r);
    return out;
}

Region Region::subtract(const Region& r) const
{
    Region out(*this);
    out.subtractSelf(r);
    return out;
}

} // namespace android
