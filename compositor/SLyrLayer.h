#ifndef ANDROID_SLYR_LAYER_H
#define ANDROID_SLYR_LAYER_H

#include <stdint.h>

#include <GLES/gl.h>

#include <cutils/atomic.h>
#include <ui/Region.h>
#include <utils/RefBase.h>

// Layer.h first: the platform's DisplayDevice.h relies on names that it
// brings in.
#include "Layer.h"
#include "DisplayDevice.h"
#include "DisplayHardware/HWComposer.h"

namespace android {

class Client;
class SLyrSurfaceFlinger;

// The layer of every ordinary client surface. Until a client marks it as
// stereo it behaves as a platform Layer. A stereo surface's buffer holds
// its two views side by side, one in each half.
class SLyrLayer : public Layer {
public:
    // The values of the three stereo settings that have an effect; every
    // other value means off, single view, not swapped.
    enum {
        STEREO_ON = 1,
        STEREO_INTERLEAVED = 3,
        STEREO_SWAPPED = 1
    };

    SLyrLayer(SLyrSurfaceFlinger* flinger, const sp<Client>& client);

    // The stereo layer behind a platform layer; null for any other layer.
    // Only this class answers with kTypeId itself, so the address tells.
    static SLyrLayer* asStereoLayer(LayerBase* layer)
    {
        if (layer == NULL || layer->getTypeId() != kTypeId)
            return NULL;
        return static_cast<SLyrLayer*>(layer);
    }
    static SLyrLayer* asStereoLayer(const sp<LayerBase>& layer)
    {
        return asStereoLayer(layer.get());
    }

    // What the values mean; each reads one whole value, without a lock.
    bool isStereoOn() const { return android_atomic_acquire_load(&mStereoOn) == STEREO_ON; }
    bool isInterleaved() const
    {
        return android_atomic_acquire_load(&mStereoType) == STEREO_INTERLEAVED;
    }
    bool isSwapped() const { return android_atomic_acquire_load(&mStereoSwap) == STEREO_SWAPPED; }
    bool isSticky() const { return android_atomic_acquire_load(&mStickyPanel) != 0; }

    virtual const char* getTypeId() const;
    // While stereo is on the layer must be composed by GL, where it is
    // drawn view by view.
    virtual void setGeometry(const sp<const DisplayDevice>& hw,
                             HWComposer::HWCLayerInterface& layer);
    virtual void setPerFrameData(const sp<const DisplayDevice>& hw,
                                 HWComposer::HWCLayerInterface& layer);
    // One half of the buffer stretched over the layer, or both halves
    // interleaved through the compositor's mask when the display is the
    // primary (the panel's) turned to one of the configured orientations.
    virtual void drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip) const;
    // The three stereo values of the control transaction; none is checked.
    virtual void setLyrConfig(uint32_t on, uint32_t type, uint32_t swap);

    // The platform's composition thread with the layer's new visible
    // region (layer-stack space, not clipped). Kept as the platform keeps
    // it; its bounds on the primary display, in screen space and clipped
    // to it, are published to the other threads under the compositor's
    // stereo lock.
    virtual void setVisibleRegion(const Region& visibleRegion);

    // The platform's commit of the transaction that removed the layer (the
    // composition thread, its state lock held): the layer is on no display
    // any more, though it lives on until its handle goes, so it stops
    // counting as visible and the panel follows at this composition. Its
    // registry entry stays.
    virtual void onRemoved();

    // The platform's composition thread at the start of every refresh,
    // after the transaction and before visible regions are recomputed. A
    // layer whose layer stack is not the primary display's (it moved, or
    // the primary did) is not on the panel; when no display shows its
    // stack nothing recomputes its region, so its bounds are published
    // empty here. Returns Layer::onPreComposition()'s answer.
    virtual bool onPreComposition();

    // Published visible bounds are on screen when they have both a width
    // and a height.
    static bool isVisibleBounds(const Rect& bounds)
    {
        return bounds.width() > 0 && bounds.height() > 0;
    }

    // The first view (left half unless swapped) or the second over the
    // whole layer; the texture is bound by the caller.
    void drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip,
                        bool firstView) const;

    // Marks the layer sticky (transaction 8889) for the rest of its life.
    void markSticky() { android_atomic_release_store(1, &mStickyPanel); }

    // The three settings as last set and the sticky mark, each read as one
    // whole value; for tests, tools and dumps.
    struct StereoValues {
        uint32_t on;
        uint32_t type;
        uint32_t swap;
        bool sticky;
    };
    StereoValues stereoValues() const;

protected:
    virtual ~SLyrLayer();

private:
    // The registry's scans read the published bounds.
    friend class SLyrSurfaceFlinger;
    // Tests' view of the compositor it refers to (tests/harness).
    friend class TestableSLyrLayer;

    // Both views in one pass, when the compositor was asked for it and can
    // for this layer; false when nothing was drawn and the stencil must.
    bool drawOnePass(const sp<const DisplayDevice>& hw, bool firstOnLines,
                     bool secondOnLines) const;
    // Colour, texture environment and blending of a view.
    void setupViewColour() const;
    // The four vertices' texture coordinates of the first view (left half
    // unless swapped) or the second.
    void viewTexCoords(bool firstView, GLfloat texCoords[4][2]) const;

    // The one type name; a layer is an SLyrLayer when its getTypeId() is
    // this very string.
    static const char kTypeId[];

    // The compositor as the stereo one (LayerBase::mFlinger is the same
    // object as the platform's). Not owning: the compositor outlives its
    // layers.
    SLyrSurfaceFlinger* const mSLyrFlinger;
    // Each read and written as one whole value, without a lock, through
    // android_atomic_*. The three settings hold the unsigned values of
    // setLyrConfig bit for bit; mStickyPanel is 0 or 1.
    volatile int32_t mStereoOn;
    volatile int32_t mStereoType;
    volatile int32_t mStereoSwap;
    volatile int32_t mStickyPanel;

    // The visible on-screen area's bounds at the last recomputation of
    // visible regions; guarded by mSLyrFlinger->mStereoLock (reached
    // through the compositor's visibleBounds_l and publishVisibleBounds).
    Rect mVisibleBounds;
    // Whether the layer last published visible bounds; read and written
    // by the composition thread only, which alone publishes, so that an
    // unchanged frame's onPreComposition takes no lock.
    bool mPublishedVisible;

    // Publishes the bounds and notes whether they are visible; composition
    // thread.
    void publishBounds(const Rect& bounds);
};

} // namespace android

#endif // ANDROID_SLYR_LAYER_H
