// Host stand-in for android-4.2.2_r1 system/core include/utils/SortedVector.h.
#ifndef ANDROID_UTILS_SORTED_VECTOR_H
#define ANDROID_UTILS_SORTED_VECTOR_H

#include <stddef.h>
#include <sys/types.h>

#include <new>

#include <utils/Errors.h>
#include <utils/TypeHelpers.h>

namespace android {

// The untyped part of SortedVector, compiled into libutils: the storage,
// the binary search and the shifting. The typed template below only tells
// it how to compare, copy and destroy one item, so that code using the
// container instantiates no C++ library container of its own.
class SortedVectorImpl {
public:
    size_t size() const { return mCount; }
    bool isEmpty() const { return mCount == 0; }
    size_t capacity() const { return mCapacity; }
    // Storage for exactly newCapacity items when that is more than size();
    // the capacity, or NO_MEMORY with nothing changed.
    ssize_t setCapacity(size_t newCapacity);
    void clear();

protected:
    explicit SortedVectorImpl(size_t itemSize);
    // Storage only: the typed destructor destroys the items first (clear).
    virtual ~SortedVectorImpl();
    // Copies other's items, using this object's item operations.
    void copyFrom(const SortedVectorImpl& other);

    // An item of this vector itself may be passed: it is always found, and
    // found items are replaced or removed before anything moves.
    ssize_t indexOf(const void* item) const;
    ssize_t add(const void* item);
    ssize_t remove(const void* item);
    ssize_t removeAt(size_t index);
    const void* itemAt(size_t index) const { return mStorage + index * mItemSize; }
    void* editItemAt(size_t index) { return mStorage + index * mItemSize; }

    // Order of the items: true when a stands before b.
    virtual bool itemLess(const void* a, const void* b) const = 0;
    virtual void itemConstruct(void* dst, const void* src) const = 0;
    virtual void itemAssign(void* dst, const void* src) const = 0;
    virtual void itemDestroy(void* item) const = 0;

private:
    SortedVectorImpl(const SortedVectorImpl&);
    SortedVectorImpl& operator=(const SortedVectorImpl&);

    size_t lowerBound(const void* item) const;
    // Storage for capacity items, the present ones copied over; false when
    // memory is short, with nothing changed.
    bool reallocate(size_t capacity);

    const size_t mItemSize;
    char* mStorage;
    size_t mCount;
    size_t mCapacity;
};

// Items kept in ascending order of operator<; two items that compare
// neither less nor greater are the same item, so adding one replaces the
// other. Not thread-safe: the owner guards it.
template <typename TYPE>
class SortedVector : private SortedVectorImpl {
public:
    typedef TYPE value_type;

    SortedVector()
        : SortedVectorImpl(sizeof(TYPE))
    {
    }
    SortedVector(const SortedVector<TYPE>& other)
        : SortedVectorImpl(sizeof(TYPE))
    {
        copyFrom(other);
    }
    SortedVector<TYPE>& operator=(const SortedVector<TYPE>& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    virtual ~SortedVector() { clear(); }

    using SortedVectorImpl::capacity;
    using SortedVectorImpl::clear;
    using SortedVectorImpl::isEmpty;
    using SortedVectorImpl::setCapacity;
    using SortedVectorImpl::size;

    // The item's index, or NAME_NOT_FOUND.
    ssize_t indexOf(const TYPE& item) const { return SortedVectorImpl::indexOf(&item); }
    // Inserts the item, or replaces the equal one; returns its index. When
    // the storage must grow and cannot, the answer is the platform's: NO_MEMORY
    // for an item that would go last, its index otherwise, and the item is not
    // inserted (see docs/HOST-PLATFORM.md). Reserve with setCapacity first
    // where a failure must be known.
    ssize_t add(const TYPE& item) { return SortedVectorImpl::add(&item); }
    // Removes the equal item; returns the index it had, or NAME_NOT_FOUND.
    ssize_t remove(const TYPE& item) { return SortedVectorImpl::remove(&item); }
    ssize_t removeAt(size_t index) { return SortedVectorImpl::removeAt(index); }

    // index must be below size().
    const TYPE& itemAt(size_t index) const
    {
        return *static_cast<const TYPE*>(SortedVectorImpl::itemAt(index));
    }
    const TYPE& operator[](size_t index) const { return itemAt(index); }
    TYPE& editItemAt(size_t index)
    {
        return *static_cast<TYPE*>(SortedVectorImpl::editItemAt(index));
    }

protected:
    virtual bool itemLess(const void* a, const void* b) const
    {
        return *static_cast<const TYPE*>(a) < *static_cast<const TYPE*>(b);
    }
    virtual void itemConstruct(void* dst, const void* src) const
    {
        new (dst) TYPE(*static_cast<const TYPE*>(src));
    }
    virtual void itemAssign(void* dst, const void* src) const
    {
        *static_cast<TYPE*>(dst) = *static_cast<const TYPE*>(src);
    }
    virtual void itemDestroy(void* item) const { static_cast<TYPE*>(item)->~TYPE(); }
};

} // namespace android

#endif // ANDROID_UTILS_SORTED_VECTOR_H
