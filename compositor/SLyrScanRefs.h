#ifndef ANDROID_SLYR_SCAN_REFS_H
#define ANDROID_SLYR_SCAN_REFS_H

#include <stddef.h>
#include <stdint.h>

#include <new>

#include <cutils/atomic.h>
#include <utils/RefBase.h>

namespace android {

class LayerBase;

// The strong references that one scan of the stereo-layer registry takes.
// They are dropped only when this goes, which the scan arranges to be after
// the stereo lock has been released: dropping the last one destroys the
// layer, whose destructor may update the panel and so scan again, on this
// thread and into a set of its own.
//
// Each promotion is made straight into its slot, so a kept reference costs
// no count beyond the promotion's. Up to kOnStack references live in the
// object itself (on the scan's stack: 256 bytes on the phone), so that the
// cost of a scan grows by one layer's for every layer up to there; beyond
// that they live in the heap room of the compositor's Spare, lent for the
// scan and given back. Lending takes no lock of its own: a scan takes the
// room with the stereo lock held and gives it back, once its references
// are gone, with one atomic store.
class SLyrScanRefs {
public:
    // Heap room kept from one scan to the next, so that a large unchanged
    // registry does not allocate on every frame either. One per
    // compositor; any thread.
    class Spare {
    public:
        Spare();
        ~Spare();

    private:
        friend class SLyrScanRefs;
        struct Store;

        // Changed only with the stereo lock held and the room not lent.
        Store* mStore;
        // 1 while a scan holds mStore: set with the stereo lock held,
        // cleared by that scan once it no longer touches the room.
        volatile int32_t mLent;

        Spare(const Spare&);
        Spare& operator=(const Spare&);
    };

    explicit SLyrScanRefs(Spare& spare)
        : mSpare(spare)
        , mSlots(reinterpret_cast<sp<LayerBase>*>(mStack))
        , mCapacity(kOnStack)
        , mCount(0)
        , mHeap(NULL)
        , mLent(false)
    {
    }
    ~SLyrScanRefs()
    {
        for (size_t i = 0; i < mCount; ++i)
            mSlots[i].~sp<LayerBase>();
        if (mHeap != NULL)
            giveBack();
    }

    // Room for n references, made before the scan with the stereo lock
    // held: n is the size of the registry about to be scanned, which cannot
    // grow under that lock. False when memory is short; nothing may be
    // promoted then.
    bool reserve_l(size_t n) { return n <= mCapacity || reserveHeap_l(n); }

    // The entry's layer, kept until this goes; null when it is gone.
    LayerBase* promote(const wp<LayerBase>& entry)
    {
        sp<LayerBase>* const slot = new (&mSlots[mCount]) sp<LayerBase>(entry.promote());
        LayerBase* const layer = slot->get();
        // A null slot holds nothing and is simply reused.
        if (layer != NULL)
            ++mCount;
        return layer;
    }

private:
    enum {
        kOnStack = 64
    };

    bool reserveHeap_l(size_t n);
    void giveBack();

    SLyrScanRefs(const SLyrScanRefs&);
    SLyrScanRefs& operator=(const SLyrScanRefs&);

    Spare& mSpare;
    sp<LayerBase>* mSlots;
    size_t mCapacity;
    size_t mCount;
    Spare::Store* mHeap;
    // mHeap is the Spare's room, not one of this scan's own.
    bool mLent;
    // Raw room, aligned as the pointer that an sp is.
    union {
        void* mAlign;
        unsigned char mStack[kOnStack * sizeof(sp<LayerBase>)];
    };
};

} // namespace android

#endif // ANDROID_SLYR_SCAN_REFS_H
