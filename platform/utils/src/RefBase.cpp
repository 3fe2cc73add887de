#include <utils/RefBase.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace android {

namespace {

// Strong count of an object that never had a strong reference. Such an
// object lives as long as its weak references.
const int32_t INITIAL_STRONG_VALUE = 1 << 28;

} // namespace

class RefBase::weakref_impl : public RefBase::weakref_type {
public:
    explicit weakref_impl(RefBase* base)
        : mStrong(INITIAL_STRONG_VALUE)
        , mWeak(0)
        , mBase(base)
    {
    }

    std::atomic<int32_t> mStrong;
    std::atomic<int32_t> mWeak;
    RefBase* const mBase;
};

RefBase::RefBase()
    : mRefs(new weakref_impl(this))
{
}

RefBase::~RefBase()
{
    // An object destroyed through its strong count leaves the record to the
    // last weak reference. One that never had a strong reference frees it
    // here when nothing else can still reach it.
    const int32_t strong = mRefs->mStrong.load(std::memory_order_relaxed);
    if (strong == INITIAL_STRONG_VALUE && mRefs->mWeak.load(std::memory_order_relaxed) == 0)
        delete mRefs;
}

void RefBase::onFirstRef() {}

void RefBase::onLastStrongRef(const void* /*id*/) {}

void RefBase::incStrong(const void* id) const
{
    weakref_impl* const refs = mRefs;
    refs->incWeak(id);
    const int32_t c = refs->mStrong.fetch_add(1, std::memory_order_relaxed);
    if (c != INITIAL_STRONG_VALUE)
        return;
    refs->mStrong.fetch_sub(INITIAL_STRONG_VALUE, std::memory_order_relaxed);
    const_cast<RefBase*>(this)->onFirstRef();
}

void RefBase::forceIncStrong(const void* id) const
{
    incStrong(id);
}

void RefBase::decStrong(const void* id) const
{
    weakref_impl* const refs = mRefs;
    const int32_t c = refs->mStrong.fetch_sub(1, std::memory_order_acq_rel);
    if (c <= 0 || c == INITIAL_STRONG_VALUE) {
        std::fprintf(stderr, "RefBase: decStrong on %p without a strong reference\n", this);
        std::abort();
    }
    if (c == 1) {
        const_cast<RefBase*>(this)->onLastStrongRef(id);
        delete this;
    }
    // The strong reference also held a weak one; dropping it may free the record.
    refs->decWeak(id);
}

int32_t RefBase::getStrongCount() const
{
    return mRefs->mStrong.load(std::memory_order_relaxed);
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const
{
    mRefs->incWeak(id);
    return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const
{
    return mRefs;
}

RefBase* RefBase::weakref_type::refBase() const
{
    return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void* /*id*/)
{
    static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void* /*id*/)
{
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    const int32_t c = impl->mWeak.fetch_sub(1, std::memory_order_acq_rel);
    if (c != 1)
        return;
    if (impl->mStrong.load(std::memory_order_relaxed) == INITIAL_STRONG_VALUE) {
        // Never strongly referenced: the last weak reference owns the
        // object, whose destructor then frees this record.
        delete impl->mBase;
    } else {
        // The object went with its last strong reference.
        delete impl;
    }
}

bool RefBase::weakref_type::attemptIncStrong(const void* id)
{
    incWeak(id);
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    int32_t c = impl->mStrong.load(std::memory_order_relaxed);
    // Only a count that is still positive may grow: once it has reached 0
    // the destructor runs or has run, and it never comes back.
    while (c > 0) {
        if (impl->mStrong.compare_exchange_weak(c, c + 1, std::memory_order_acquire,
                                                std::memory_order_relaxed))
            break;
    }
    if (c <= 0) {
        decWeak(id);
        return false;
    }
    if (c == INITIAL_STRONG_VALUE) {
        impl->mStrong.fetch_sub(INITIAL_STRONG_VALUE, std::memory_order_relaxed);
        impl->mBase->onFirstRef();
    }
    return true;
}

int32_t RefBase::weakref_type::getWeakCount() const
{
    return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

} // namespace android
