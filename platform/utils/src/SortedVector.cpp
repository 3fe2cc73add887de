#include <utils/SortedVector.h>

#include <hostutils/StorageFaults.h>

#include <stdlib.h>

#include <atomic>

namespace android {

namespace {

// The platform never makes less room than this.
const size_t kMinCapacity = 4;

thread_local int tFailing = 0;
std::atomic<uint64_t> sFailed{0};

// malloc, or null while the calling thread has storage failures armed.
void* allocateStorage(size_t bytes)
{
    if (tFailing > 0) {
        sFailed.fetch_add(1, std::memory_order_relaxed);
        return NULL;
    }
    return malloc(bytes);
}

// Room for count items and half as many again, as the platform makes it.
size_t grownCapacity(size_t count)
{
    const size_t capacity = (count * 3 + 1) / 2;
    return capacity < kMinCapacity ? kMinCapacity : capacity;
}

} // namespace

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
        if (mCount == mCapacity && !reallocate(grownCapacity(mCount + 1)))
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

bool SortedVectorImpl::reallocate(size_t capacity)
{
    if (capacity > size_t(-1) / 2 / mItemSize)
        return false;
    char* const storage = static_cast<char*>(allocateStorage(capacity * mItemSize));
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

ssize_t SortedVectorImpl::setCapacity(size_t newCapacity)
{
    if (newCapacity <= mCount)
        return ssize_t(mCapacity);
    if (!reallocate(newCapacity))
        return NO_MEMORY;
    return ssize_t(newCapacity);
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
    // The platform grows by half again. When that fails it has already
    // counted the item: it answers NO_MEMORY only when the item would have
    // gone last, else the index, and its vector is broken from then on. This
    // one answers the same and keeps its items as they were.
    if (mCount == mCapacity && !reallocate(grownCapacity(mCount + 1)))
        return i == mCount ? ssize_t(NO_MEMORY) : ssize_t(i);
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

namespace hostutils {

ScopedStorageFailure::ScopedStorageFailure()
{
    ++android::tFailing;
}

ScopedStorageFailure::~ScopedStorageFailure()
{
    --android::tFailing;
}

uint64_t failedStorageAllocations()
{
    return android::sFailed.load(std::memory_order_relaxed);
}

} // namespace hostutils
