// Host stand-in for android-4.2.2_r1 system/core include/utils/StrongPointer.h.
#ifndef ANDROID_UTILS_STRONG_POINTER_H
#define ANDROID_UTILS_STRONG_POINTER_H

#include <stddef.h>

namespace android {

// Ties an object's lifetime to handles: each non-null sp owns one strong count, taken through
// incStrong when it is filled and given back through decStrong when it is cleared, reassigned or
// destroyed. The count lives with the object, so handles made separately from the same raw pointer
// still share it. A wp turns into an sp through promote, which takes the count first and then
// hands the pointer over by adopt.
template <typename T>
class wp;

// Strong reference to a reference-counted object (RefBase or anything with
// incStrong/decStrong). Holding one keeps the object alive.
template <typename T>
class sp {
public:
    sp()
        : m_ptr(0)
    {
    }
    sp(T* other)
        : m_ptr(other)
    {
        if (m_ptr)
            m_ptr->incStrong(this);
    }
    // Needed beside the template below, which never serves as copy constructor: the implicit one
    // would copy the pointer without counting it, and two destructors would then drop one
    // reference.
    sp(const sp<T>& other)
        : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            m_ptr->incStrong(this);
    }
    template <typename U>
    sp(U* other)
        : m_ptr(other)
    {
        if (m_ptr)
            m_ptr->incStrong(this);
    }
    template <typename U>
    sp(const sp<U>& other)
        : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            m_ptr->incStrong(this);
    }

    ~sp()
    {
        if (m_ptr)
            m_ptr->decStrong(this);
    }

    // Each assignment takes the new reference before dropping the old one, so
    // self-assignment and assigning an object reachable only through *this work.
    sp& operator=(T* other)
    {
        if (other)
            other->incStrong(this);
        T* old = m_ptr;
        // Stored before the old reference goes, since decStrong may run a destructor that reaches
        // this sp again; it then finds the new pointer.
        m_ptr = other;
        if (old)
            old->decStrong(this);
        return *this;
    }
    sp& operator=(const sp<T>& other) { return operator=(other.m_ptr); }
    template <typename U>
    sp& operator=(const sp<U>& other)
    {
        // The cast also compiles from base to derived, unchecked, whereas the converting
        // constructors take implicit conversions only.
        return operator=(static_cast<T*>(other.m_ptr));
    }
    template <typename U>
    sp& operator=(U* other)
    {
        return operator=(static_cast<T*>(other));
    }

    void clear()
    {
        T* old = m_ptr;
        // Nulled first, so a clear re-entered from the object's destructor finds nothing to drop.
        m_ptr = 0;
        if (old)
            old->decStrong(this);
    }

    // No null check: test get() first when the sp may be empty, as after a failed promote.
    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    T* get() const { return m_ptr; }

#define SLYR_SP_COMPARE(_op_)                \
    bool operator _op_(const sp<T>& o) const \
    {                                        \
        return m_ptr _op_ o.m_ptr;           \
    }                                        \
    bool operator _op_(const T* o) const     \
    {                                        \
        return m_ptr _op_ o;                 \
    }                                        \
    template <typename U>                    \
    bool operator _op_(const sp<U>& o) const \
    {                                        \
        return m_ptr _op_ o.m_ptr;           \
    }                                        \
    template <typename U>                    \
    bool operator _op_(const U* o) const     \
    {                                        \
        return m_ptr _op_ o;                 \
    }

    // Each line yields four overloads, for sp and raw pointers of T and of U; they compare
    // addresses, not objects.
    SLYR_SP_COMPARE(==)
    SLYR_SP_COMPARE(!=)
    SLYR_SP_COMPARE(<)
    SLYR_SP_COMPARE(>)
    SLYR_SP_COMPARE(<=)
    SLYR_SP_COMPARE(>=)
#undef SLYR_SP_COMPARE

private:
    template <typename Y>
    friend class sp;
    template <typename Y>
    friend class wp;

    // Adopts a reference that the caller already took (weak promotion).
    void adopt(T* ptr)
    {
        // Drops no earlier pointer, so the sp must be empty, as the fresh result in promote is.
        m_ptr = ptr;
    }

    T* m_ptr;
};

} // namespace android

#endif // ANDROID_UTILS_STRONG_POINTER_H
