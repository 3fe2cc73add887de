#ifndef ANDROID_SLYR_SCAN_REFS_H
#define ANDROID_SLYR_SCAN_REFS_H

#include <stddef.h>

#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "SLyrThreadAnnotations.h"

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
// object itself (on the scan's stack); beyond that in the heap room of the
// compositor's Spare, borrowed for the scan and given back.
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

        // Puts store (may be null) in its place; returns the one that was.
        Store* exchange(Store* store) EXCLUDES(mLock);

        // Held for nothing else: the room is taken and given back whole.
        Mutex mLock;
        Store* mStore GUARDED_BY(mLock);

        Spare(const Spare&);
        Spare& operator=(const Spare&);
    };

    explicit SLyrScanRefs(Spare& spare);
    ~SLyrScanRefs();

    // Room for n references, made before the scan: n is the size of the
    // registry about to be scanned, which cannot grow under the scan's
    // lock. False when memory is short; nothing may be promoted then.
    bool reserve(size_t n);

    // The entry's layer, kept until this goes; null when it is gone.
    LayerBase* promote(const wp<LayerBase>& entry);

private:
    enum {
        kOnStack = 16
    };

    SLyrScanRefs(const SLyrScanRefs&);
    SLyrScanRefs& operator=(const SLyrScanRefs&);

    Spare& mSpare;
    sp<LayerBase>* mSlots;
    size_t mCapacity;
    size_t mCount;
    Spare::Store* mHeap;
    // Raw room, aligned as the pointer that an sp is.
    union {
        void* mAlign;
        unsigned char mStack[kOnStack * sizeof(sp<LayerBase>)];
    };
};

} // namespace android

#endif // ANDROID_SLYR_SCAN_REFS_H
