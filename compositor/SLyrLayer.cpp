#include "SLyrLayer.h"

#include "SLyrSurfaceFlinger.h"

namespace android {

SLyrLayer::SLyrLayer(SLyrSurfaceFlinger* flinger, const sp<Client>& client)
    : Layer(flinger, client),
      mFlinger(flinger),
      mStereoOn(0),
      mStereoType(0),
      mStereoSwap(0),
      mStickyPanel(false)
{
}

// TODO(stereo layer): reset a layer that is on or interleaved.
SLyrLayer::~SLyrLayer() {}

// TODO(stereo layer): the composer flag while stereo is on.
void SLyrLayer::setGeometry(const sp<const DisplayDevice>& hw, HWComposer::HWCLayerInterface& layer)
{
    Layer::setGeometry(hw, layer);
}

// TODO(stereo layer): the composer flag while stereo is on.
void SLyrLayer::setPerFrameData(const sp<const DisplayDevice>& hw,
                                HWComposer::HWCLayerInterface& layer)
{
    Layer::setPerFrameData(hw, layer);
}

// TODO(stereo layer): single-view and interleaved drawing.
void SLyrLayer::drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip) const
{
    Layer::drawWithOpenGL(hw, clip);
}

// TODO(stereo layer): panel update and log line.
void SLyrLayer::setLyrConfig(uint32_t on, uint32_t type, uint32_t swap)
{
    mStereoOn.store(on, std::memory_order_relaxed);
    mStereoType.store(type, std::memory_order_relaxed);
    mStereoSwap.store(swap, std::memory_order_relaxed);
}

} // namespace android
