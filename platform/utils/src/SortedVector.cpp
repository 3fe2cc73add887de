#include <utils/SortedVector.h>

#include <stdlib.h>

namespace android {

SortedVectorImpl::SortedVectorImpl(size_t itemSize)
    : mItemSize(itemSize)
    , mStorage(NULL)
    , mCount(0)
    , mCapacity(0)
{
}

SortedVectorImpl::~SortedVectorImpl()
{
    free(mStorage);
}

void SortedVectorImpl::clear()
{
    while (mCount > 0)
        itemDestroy(editItemAt(--mCount));
}

void SortedVectorImpl::copyFrom(const SortedVectorImpl& other)
{
    // Already in order: appended one by one.
    for (size_t i = 0; i < other.mCount; ++i) {
        if (mCount == mCapacity && !grow())
            return;
        itemConstruct(editItemAt(mCount), other.itemAt(i));
        ++mCount;
    }
}

size_t SortedVectorImpl::lowerBound(const void* item) const
{
    size_t lo = 0, hi = mCount;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (itemLess(itemAt(mid), item))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool SortedVectorImpl::grow()
{
    const size_t capacity = mCapacity < 4 ? 4 : mCapacity * 2;
    if (capacity > size_t(-1) / 2 / mItemSize)
        return false;
    char* const storage = static_cast<char*>(malloc(capacity * mItemSize));
    if (storage == NULL)
        return false;
    // Items may know their own address (a weak reference's id), so they are
    // copied into place rather than moved as bytes.
    for (size_t i = 0; i < mCount; ++i) {
        itemConstruct(storage + i * mItemSize, itemAt(i));
        itemDestroy(editItemAt(i));
    }
    free(mStorage);
    mStorage = storage;
    mCapacity = capacity;
    return true;
}

ssize_t SortedVectorImpl::indexOf(const void* item) const
{
    const size_t i = lowerBound(item);
    if (i < mCount && !itemLess(item, itemAt(i)))
        return ssize_t(i);
    return NAME_NOT_FOUND;
}

ssize_t SortedVectorImpl::add(const void* item)
{
    const size_t i = lowerBound(item);
    if (i < mCount && !itemLess(item, itemAt(i))) {
        itemAssign(editItemAt(i), item);
        return ssize_t(i);
    }
    if (mCount == mCapacity && !grow())
        return NO_MEMORY;
    if (i == mCount) {
        itemConstruct(editItemAt(mCount), item);
    } else {
        itemConstruct(editItemAt(mCount), itemAt(mCount - 1));
        for (size_t k = mCount - 1; k > i; --k)
            itemAssign(editItemAt(k), itemAt(k - 1));
        itemAssign(editItemAt(i), item);
    }
    ++mCount;
    return ssize_t(i);
}

ssize_t SortedVectorImpl::remove(const void* item)
{
    const ssize_t i = indexOf(item);
    if (i >= 0)
        removeAt(size_t(i));
    return i;
}

ssize_t SortedVectorImpl::removeAt(size_t index)
{
    if (index >= mCount)
        return BAD_INDEX;
    for (size_t k = index; k + 1 < mCount; ++k)
        itemAssign(editItemAt(k), itemAt(k + 1));
    itemDestroy(editItemAt(--mCount));
    return ssize_t(index);
}

} // namespace android
