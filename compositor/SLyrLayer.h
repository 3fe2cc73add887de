#ifndef ANDROID_SLYR_LAYER_H
#define ANDROID_SLYR_LAYER_H

#include <stdint.h>

#include <atomic>

#include <ui/Region.h>
#include <utils/RefBase.h>

#include "DisplayDevice.h"
#include "DisplayHardware/HWComposer.h"
#include "Layer.h"

namespace android {

class Client;
class SLyrSurfaceFlinger;

// The layer of every ordinary client surface. Until a client marks it as
// stereo it behaves as a platform Layer. A stereo surface's buffer holds
// its two views side by side, one in each half.
class SLyrLayer : public Layer {
public:
    SLyrLayer(SLyrSurfaceFlinger* flinger, const sp<Client>& client);

    virtual const char* getTypeId() const { return "SLyrLayer"; }
    // While stereo is on the layer must be composed by GL, where it is
    // drawn view by view.
    virtual void setGeometry(const sp<const DisplayDevice>& hw,
                             HWComposer::HWCLayerInterface& layer);
    virtual void setPerFrameData(const sp<const DisplayDevice>& hw,
                                 HWComposer::HWCLayerInterface& layer);
    // One half of the buffer stretched over the layer, or both halves
    // interleaved through the compositor's mask when the display is turned
    // to one of the configured orientations.
    virtual void drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip) const;
    // The three stereo values of the control transaction; none is checked.
    virtual void setLyrConfig(uint32_t on, uint32_t type, uint32_t swap);

    // The first view (left half unless swapped) or the second over the
    // whole layer; the texture is bound by the caller.
    void drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip,
                        bool firstView) const;

    // Not owning: the compositor outlives its layers.
    SLyrSurfaceFlinger* const mFlinger;
    // Each read and written as one whole value, without a lock.
    std::atomic<uint32_t> mStereoOn;
    std::atomic<uint32_t> mStereoType;
    std::atomic<uint32_t> mStereoSwap;
    std::atomic<bool> mStickyPanel;

protected:
    virtual ~SLyrLayer();
};

} // namespace android

#endif // ANDROID_SLYR_LAYER_H
