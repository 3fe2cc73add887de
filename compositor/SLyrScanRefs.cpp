#include "SLyrScanRefs.h"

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
    , mLent(0)
{
}

SLyrScanRefs::Spare::~Spare()
{
    // The compositor goes with its last reference: no scan is running.
    Store::destroy(mStore);
}

bool SLyrScanRefs::reserveHeap_l(size_t n)
{
    const size_t capacity = (n + kOnStack - 1) / kOnStack * kOnStack;
    Spare::Store* store;
    if (android_atomic_acquire_load(&mSpare.mLent) == 0) {
        // Nobody holds the room: it may be replaced.
        if (mSpare.mStore == NULL || mSpare.mStore->capacity < n) {
            Spare::Store::destroy(mSpare.mStore);
            mSpare.mStore = Spare::Store::create(capacity);
        }
        store = mSpare.mStore;
        if (store == NULL)
            return false;
        android_atomic_release_store(1, &mSpare.mLent);
        mLent = true;
    } else {
        // A scan on another thread still drops its references after the
        // lock: room of this scan's own, given back to the heap.
        store = Spare::Store::create(capacity);
        if (store == NULL)
            return false;
    }
    mHeap = store;
    mSlots = store->slots();
    mCapacity = store->capacity;
    return true;
}

void SLyrScanRefs::giveBack()
{
    if (mLent)
        android_atomic_release_store(0, &mSpare.mLent);
    else
        Spare::Store::destroy(mHeap);
}

} // namespace android
