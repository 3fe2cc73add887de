#include "SLyrScanRefs.h"

#include <new>

#include "LayerBase.h"

namespace android {

// A heap block: its capacity, then the slots.
struct SLyrScanRefs::Spare::Store {
    size_t capacity;

    sp<LayerBase>* slots() { return reinterpret_cast<sp<LayerBase>*>(this + 1); }

    // Null when memory is short: a scan runs in any thread of the
    // compositor, for any client, and must not end the process.
    static Store* create(size_t capacity)
    {
        if (capacity > (size_t(-1) - sizeof(Store)) / sizeof(sp<LayerBase>))
            return NULL;
        void* const raw =
                ::operator new[](sizeof(Store) + capacity * sizeof(sp<LayerBase>), std::nothrow);
        if (raw == NULL)
            return NULL;
        Store* const store = new (raw) Store;
        store->capacity = capacity;
        return store;
    }

    // Holds no reference by then; accepts null.
    static void destroy(Store* store) { ::operator delete[](store); }
};

SLyrScanRefs::Spare::Spare()
    : mStore(NULL)
{
}

SLyrScanRefs::Spare::~Spare()
{
    Store::destroy(exchange(NULL));
}

SLyrScanRefs::Spare::Store* SLyrScanRefs::Spare::exchange(Store* store)
{
    Mutex::Autolock _l(mLock);
    Store* const old = mStore;
    mStore = store;
    return old;
}

SLyrScanRefs::SLyrScanRefs(Spare& spare)
    : mSpare(spare)
    , mSlots(reinterpret_cast<sp<LayerBase>*>(mStack))
    , mCapacity(kOnStack)
    , mCount(0)
    , mHeap(NULL)
{
}

SLyrScanRefs::~SLyrScanRefs()
{
    for (size_t i = 0; i < mCount; ++i)
        mSlots[i].~sp<LayerBase>();
    if (mHeap != NULL)
        Spare::Store::destroy(mSpare.exchange(mHeap));
}

bool SLyrScanRefs::reserve(size_t n)
{
    if (n <= mCapacity)
        return true;
    Spare::Store* store = mSpare.exchange(NULL);
    if (store != NULL && store->capacity < n) {
        Spare::Store::destroy(store);
        store = NULL;
    }
    if (store == NULL)
        store = Spare::Store::create((n + kOnStack - 1) / kOnStack * kOnStack);
    if (store == NULL)
        return false;
    mHeap = store;
    mSlots = store->slots();
    mCapacity = store->capacity;
    return true;
}

LayerBase* SLyrScanRefs::promote(const wp<LayerBase>& entry)
{
    sp<LayerBase>* const slot = new (&mSlots[mCount]) sp<LayerBase>(entry.promote());
    if (*slot == 0)
        return NULL; // a null slot holds nothing and is simply reused
    ++mCount;
    return slot->get();
}

} // namespace android
