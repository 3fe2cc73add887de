// Host stand-in for android-4.2.2_r1 system/core include/utils/RefBase.h.
#ifndef ANDROID_UTILS_REF_BASE_H
#define ANDROID_UTILS_REF_BASE_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include <cutils/atomic.h>

#include <utils/StrongPointer.h>

namespace android {

// Reference-counted base. The strong and the weak count live in a separate
// record (weakref_type) that outlives the object as long as any weak
// reference exists, so a wp can always ask whether its object is still there.
//
// The object is destroyed when its strong count drops from 1 to 0; from then
// on (its destructor included) no weak reference can be promoted. An object
// that never had a strong reference is destroyed when its last weak
// reference goes. All counting is atomic.
class RefBase {
public:
    void incStrong(const void* id) const;
    void decStrong(const void* id) const;
    // Takes a strong reference even on an object that never had one, without
    // running onFirstRef a second time.
    void forceIncStrong(const void* id) const;
    int32_t getStrongCount() const;

    class weakref_type {
    public:
        RefBase* refBase() const;
        void incWeak(const void* id);
        void decWeak(const void* id);
        // Takes a strong reference if the object is still alive; false once
        // its strong count has dropped to zero.
        bool attemptIncStrong(const void* id);
        int32_t getWeakCount() const;
    };

    weakref_type* createWeak(const void* id) const;
    weakref_type* getWeakRefs() const;

protected:
    RefBase();
    virtual ~RefBase();

    virtual void onFirstRef();
    virtual void onLastStrongRef(const void* id);

private:
    friend class weakref_type;
    class weakref_impl;

    RefBase(const RefBase&);
    RefBase& operator=(const RefBase&);

    weakref_impl* const mRefs;
};

// Weak reference: keeps the reference record alive, not the object.
// Ordered by object address, then by the address of the reference record, so
// that a dead entry and a new object at the same address stay distinct keys.
template <typename T>
class wp {
public:
    typedef typename RefBase::weakref_type weakref_type;

    wp()
        : m_ptr(0)
        , m_refs(0)
    {
    }
    wp(T* other)
        : m_ptr(other)
        , m_refs(other ? other->createWeak(this) : 0)
    {
    }
    wp(const wp<T>& other)
        : m_ptr(other.m_ptr)
        , m_refs(other.m_refs)
    {
        if (m_ptr)
            m_refs->incWeak(this);
    }
    wp(const sp<T>& other)
        : m_ptr(other.m_ptr)
        , m_refs(m_ptr ? m_ptr->createWeak(this) : 0)
    {
    }
    template <typename U>
    wp(U* other)
        : m_ptr(other)
        , m_refs(other ? other->createWeak(this) : 0)
    {
    }
    template <typename U>
    wp(const sp<U>& other)
        : m_ptr(other.m_ptr)
        , m_refs(m_ptr ? m_ptr->createWeak(this) : 0)
    {
    }
    template <typename U>
    wp(const wp<U>& other)
        : m_ptr(other.m_ptr)
        , m_refs(other.m_refs)
    {
        if (m_ptr)
            m_refs->incWeak(this);
    }

    ~wp()
    {
        if (m_ptr)
            m_refs->decWeak(this);
    }

    wp& operator=(const wp<T>& other)
    {
        weakref_type* newRefs = other.m_ptr ? other.m_refs : 0;
        if (newRefs)
            newRefs->incWeak(this);
        release();
        m_ptr = other.m_ptr;
        m_refs = newRefs;
        return *this;
    }
    wp& operator=(T* other)
    {
        weakref_type* newRefs = other ? other->createWeak(this) : 0;
        release();
        m_ptr = other;
        m_refs = newRefs;
        return *this;
    }
    wp& operator=(const sp<T>& other) { return operator=(other.get()); }
    template <typename U>
    wp& operator=(const sp<U>& other)
    {
        return operator=(static_cast<T*>(other.get()));
    }
    template <typename U>
    wp& operator=(U* other)
    {
        return operator=(static_cast<T*>(other));
    }
    template <typename U>
    wp& operator=(const wp<U>& other)
    {
        weakref_type* newRefs = other.m_ptr ? other.m_refs : 0;
        if (newRefs)
            newRefs->incWeak(this);
        release();
        m_ptr = other.m_ptr;
        m_refs = newRefs;
        return *this;
    }

    // A strong reference, or null once the object's strong count has reached
    // zero (also while its destructor is running).
    sp<T> promote() const
    {
        sp<T> result;
        if (m_ptr && m_refs->attemptIncStrong(&result))
            result.adopt(m_ptr);
        return result;
    }

    void clear()
    {
        release();
        m_ptr = 0;
        m_refs = 0;
    }

    weakref_type* get_refs() const { return m_refs; }
    // The address only; the object may be gone.
    T* unsafe_get() const { return m_ptr; }

    bool operator==(const wp<T>& o) const { return m_ptr == o.m_ptr && m_refs == o.m_refs; }
    bool operator!=(const wp<T>& o) const { return !operator==(o); }
    bool operator<(const wp<T>& o) const
    {
        if (m_ptr != o.m_ptr)
            return std::less<const T*>()(m_ptr, o.m_ptr);
        return std::less<const weakref_type*>()(m_refs, o.m_refs);
    }
    bool operator>(const wp<T>& o) const { return o < *this; }
    bool operator<=(const wp<T>& o) const { return !(o < *this); }
    bool operator>=(const wp<T>& o) const { return !(*this < o); }
    bool operator==(const T* o) const { return m_ptr == o; }
    bool operator!=(const T* o) const { return m_ptr != o; }

private:
    template <typename Y>
    friend class wp;
    template <typename Y>
    friend class sp;

    void release()
    {
        if (m_ptr)
            m_refs->decWeak(this);
    }

    T* m_ptr;
    weakref_type* m_refs;
};

// A strong count only, kept in the object: no weak references. The object
// is deleted, as its most derived type T, when the count drops to zero.
template <class T>
class LightRefBase {
public:
    LightRefBase()
        : mCount(0)
    {
    }
    void incStrong(const void* /*id*/) const { android_atomic_inc(&mCount); }
    void decStrong(const void* /*id*/) const
    {
        if (android_atomic_dec(&mCount) == 1) {
            // The decrement only releases: acquire the other owners' last
            // writes before the object goes (what the ARM barrier does).
            android_atomic_acquire_load(&mCount);
            delete static_cast<const T*>(this);
        }
    }
    int32_t getStrongCount() const { return mCount; }

    typedef LightRefBase<T> basetype;

protected:
    ~LightRefBase() {}

private:
    mutable volatile int32_t mCount;
};

} // namespace android

#endif // ANDROID_UTILS_REF_BASE_H
