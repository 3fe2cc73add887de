#ifndef ANDROID_UTILS_SORTED_VECTOR_H
#define ANDROID_UTILS_SORTED_VECTOR_H

#include <stddef.h>
#include <sys/types.h>

#include <vector>

#include <utils/Errors.h>
#include <utils/TypeHelpers.h>

namespace android {

// Items kept in ascending order of operator<; two items that compare
// neither less nor greater are the same item, so adding one replaces the
// other. Not thread-safe: the owner guards it.
template <typename TYPE>
class SortedVector {
public:
    typedef TYPE value_type;

    SortedVector() {}

    size_t size() const { return mItems.size(); }
    bool isEmpty() const { return mItems.empty(); }
    void clear() { mItems.clear(); }

    // The item's index, or NAME_NOT_FOUND.
    ssize_t indexOf(const TYPE& item) const {
        const size_t i = lowerBound(item);
        if (i < mItems.size() && !(item < mItems[i]))
            return ssize_t(i);
        return NAME_NOT_FOUND;
    }

    // Inserts the item, or replaces the equal one; returns its index.
    ssize_t add(const TYPE& item) {
        const size_t i = lowerBound(item);
        if (i < mItems.size() && !(item < mItems[i]))
            mItems[i] = item;
        else
            mItems.insert(mItems.begin() + i, item);
        return ssize_t(i);
    }

    // Removes the equal item; returns the index it had, or NAME_NOT_FOUND.
    ssize_t remove(const TYPE& item) {
        const ssize_t i = indexOf(item);
        if (i >= 0)
            mItems.erase(mItems.begin() + i);
        return i;
    }

    ssize_t removeAt(size_t index) {
        if (index >= mItems.size())
            return BAD_INDEX;
        mItems.erase(mItems.begin() + index);
        return ssize_t(index);
    }

    // index must be below size().
    const TYPE& itemAt(size_t index) const { return mItems[index]; }
    const TYPE& operator[](size_t index) const { return mItems[index]; }
    TYPE& editItemAt(size_t index) { return mItems[index]; }

private:
    size_t lowerBound(const TYPE& item) const {
        size_t lo = 0, hi = mItems.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (mItems[mid] < item)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    std::vector<TYPE> mItems;
};

} // namespace android

#endif // ANDROID_UTILS_SORTED_VECTOR_H
