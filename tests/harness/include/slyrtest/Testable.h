#ifndef SLYRTEST_TESTABLE_H
#define SLYRTEST_TESTABLE_H

// What tests read of the compositor beyond its public operations, as its
// friend: the parts that no lock guards. The registry and the panel's last
// states are not here; tests take SLyrSurfaceFlinger::stereoSnapshot().

#include <SLyrLayer.h>
#include <SLyrMask.h>
#include <SLyrOnePass.h>
#include <SLyrSurfaceFlinger.h>

namespace android {

class TestableSLyrSurfaceFlinger {
public:
    // The drawing side of the compositor's mask: the composition thread's,
    // so read it only between compositions.
    static const SLyrMask* mask(const SLyrSurfaceFlinger& flinger) { return flinger.mMask; }
    // The one-pass drawing, made only when the system property asked for
    // it; null otherwise. The composition thread's.
    static SLyrOnePass* onePass(const SLyrSurfaceFlinger& flinger) { return flinger.mOnePass; }
    // The settings construction read, replaced, as construction with a
    // configuration file of these values would have read them: for the
    // drawing fuzzer alone, which checks many configurations in one process.
    // A compositor per configuration, each with its own GL displays, made
    // its short run (2000 inputs under ASan) take 43 s instead of 5. Only while nothing
    // composes; tests give their settings through the file (Harness).
    static void setSettings(SLyrSurfaceFlinger& flinger, int32_t orienT, int32_t orienB,
                            bool rowType)
    {
        flinger.mOrienT = orienT;
        flinger.mOrienB = orienB;
        flinger.mRowType = rowType;
    }
    // The platform's layer creation calls this hook; a test that looks at
    // one creation alone calls it as the platform would.
    static sp<Layer> createNormalLayer(SLyrSurfaceFlinger& flinger, const sp<Client>& client,
                                       uint32_t w, uint32_t h, uint32_t flags, PixelFormat& format)
    {
        return flinger.createNormalLayer(client, w, h, flags, format);
    }
    // The visible bounds a stereo layer published, read under the stereo
    // lock as the registry's scans read them.
    static Rect visibleBounds(const SLyrSurfaceFlinger& flinger, const SLyrLayer& layer)
    {
        Mutex::Autolock _l(flinger.mStereoLock);
        return flinger.visibleBounds_l(layer);
    }
    // What the composition thread publishes from a stereo layer's visible
    // region: for a harness that plays the composition.
    static void publishVisibleBounds(SLyrSurfaceFlinger& flinger, SLyrLayer* layer,
                                     const Rect& bounds)
    {
        flinger.publishVisibleBounds(layer, bounds);
    }
    // Whether any thread holds the stereo lock at this moment; for a test
    // that asks from inside a layer's destructor.
    static bool stereoLockHeld(const SLyrSurfaceFlinger& flinger)
    {
        if (flinger.mStereoLock.tryLock()) // not NO_ERROR: busy
            return true;
        flinger.mStereoLock.unlock();
        return false;
    }
    // The live layer of a surface's handle, looked up as the control
    // transaction looks it up.
    static sp<LayerBase> layerFor(SLyrSurfaceFlinger& flinger, const sp<IBinder>& surface)
    {
        Mutex::Autolock _l(flinger.mStateLock);
        return flinger.getLayer_l(surface);
    }
    // Whether the configuration reader is still alive.
    static bool hasConfigReader(const SLyrSurfaceFlinger& flinger)
    {
        return flinger.mConfig != nullptr;
    }
};

class TestableSLyrOnePass {
public:
    // Drawing as on a GL with these capabilities instead of asking the GL
    // (its answers on Mesa: 8 units, crossbar, external textures). Before
    // the first interleaved frame.
    static void setCaps(SLyrOnePass& onePass, const SLyrOnePass::Caps& caps)
    {
        onePass.mCaps = caps;
        onePass.mProbed = true;
    }
    // The pattern's texture name, 0 until the first draw made it.
    static GLuint pattern(const SLyrOnePass& onePass) { return onePass.mPattern; }
};

class TestableSLyrLayer {
public:
    // The compositor the layer draws with and updates the panel through.
    static SLyrSurfaceFlinger* flinger(const SLyrLayer& layer) { return layer.mSLyrFlinger; }

    // What the registry's scans and the control transaction read and write,
    // for a benchmark floor that does the same work through the platform's
    // own calls (android_atomic_*, Rect) and none of the library's.
    static const char* typeId() { return SLyrLayer::kTypeId; }
    static volatile int32_t* stereoOn(SLyrLayer& layer) { return &layer.mStereoOn; }
    static volatile int32_t* stereoType(SLyrLayer& layer) { return &layer.mStereoType; }
    static volatile int32_t* stereoSwap(SLyrLayer& layer) { return &layer.mStereoSwap; }
    static volatile int32_t* stickyPanel(SLyrLayer& layer) { return &layer.mStickyPanel; }
    // Guarded by the compositor's stereo lock.
    static const Rect& publishedBounds(const SLyrLayer& layer) { return layer.mVisibleBounds; }
};

} // namespace android

#endif // SLYRTEST_TESTABLE_H
