// Host stand-in for android-4.2.2_r1 system/core include/utils/KeyedVector.h.
#ifndef ANDROID_UTILS_KEYED_VECTOR_H
#define ANDROID_UTILS_KEYED_VECTOR_H

#include <stddef.h>
#include <sys/types.h>

#include <utils/Errors.h>
#include <utils/SortedVector.h>
#include <utils/TypeHelpers.h>

namespace android {

// A map kept as a sorted vector of key-value pairs; keys are unique.
template <typename KEY, typename VALUE>
class KeyedVector {
public:
    typedef key_value_pair_t<KEY, VALUE> pair_t;

    KeyedVector() {}

    size_t size() const { return mPairs.size(); }
    bool isEmpty() const { return mPairs.isEmpty(); }
    void clear() { mPairs.clear(); }
    size_t capacity() const { return mPairs.capacity(); }
    // Never below size(); NO_MEMORY with nothing changed when it cannot.
    ssize_t setCapacity(size_t size) { return mPairs.setCapacity(size); }

    ssize_t indexOfKey(const KEY& key) const { return mPairs.indexOf(pair_t(key)); }

    // Inserts the pair or replaces the value of an existing key.
    ssize_t add(const KEY& key, const VALUE& value) { return mPairs.add(pair_t(key, value)); }
    ssize_t replaceValueFor(const KEY& key, const VALUE& value) { return add(key, value); }
    // Removes the key if present; returns its former index or NAME_NOT_FOUND.
    ssize_t removeItem(const KEY& key) { return mPairs.remove(pair_t(key)); }
    ssize_t removeItemsAt(size_t index) { return mPairs.removeAt(index); }

    // index must be below size().
    const KEY& keyAt(size_t index) const { return mPairs.itemAt(index).key; }
    const VALUE& valueAt(size_t index) const { return mPairs.itemAt(index).value; }
    VALUE& editValueAt(size_t index) { return mPairs.editItemAt(index).value; }

protected:
    SortedVector<pair_t> mPairs;
};

// A KeyedVector whose lookup of an absent key gives a default value.
template <typename KEY, typename VALUE>
class DefaultKeyedVector : public KeyedVector<KEY, VALUE> {
public:
    explicit DefaultKeyedVector(const VALUE& defValue = VALUE())
        : mDefault(defValue)
    {
    }

    const VALUE& valueFor(const KEY& key) const
    {
        const ssize_t i = this->indexOfKey(key);
        return i >= 0 ? this->valueAt(size_t(i)) : mDefault;
    }

private:
    VALUE mDefault;
};

} // namespace android

#endif // ANDROID_UTILS_KEYED_VECTOR_H
