// Host stand-in for android-4.2.2_r1 system/core include/utils/TypeHelpers.h.
#ifndef ANDROID_UTILS_TYPE_HELPERS_H
#define ANDROID_UTILS_TYPE_HELPERS_H

namespace android {

// An entry of a keyed container: ordered and compared by its key only, so
// that a SortedVector of pairs is a map.
template <typename KEY, typename VALUE>
struct key_value_pair_t {
    typedef KEY key_t;
    typedef VALUE value_t;

    KEY key;
    VALUE value;

    key_value_pair_t()
        : key()
        , value()
    {
    }
    key_value_pair_t(const key_value_pair_t& o)
        : key(o.key)
        , value(o.value)
    {
    }
    key_value_pair_t(const KEY& k, const VALUE& v)
        : key(k)
        , value(v)
    {
    }
    key_value_pair_t(const KEY& k)
        : key(k)
        , value()
    {
    }

    key_value_pair_t& operator=(const key_value_pair_t& o)
    {
        key = o.key;
        value = o.value;
        return *this;
    }

    bool operator<(const key_value_pair_t& o) const { return key < o.key; }
    bool operator==(const key_value_pair_t& o) const { return !(key < o.key) && !(o.key < key); }
};

} // namespace android

#endif // ANDROID_UTILS_TYPE_HELPERS_H
