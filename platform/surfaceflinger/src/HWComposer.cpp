#include "DisplayHardware/HWComposer.h"

namespace android {

void HWComposer::HWCLayerInterface::setDefaultState()
{
    mSkip = false;
    mBlending = HWC_BLENDING_NONE;
    mCalls.push_back("setDefaultState");
}

void HWComposer::HWCLayerInterface::setSkip(bool skip)
{
    mSkip = skip;
    mSkipCalls.push_back(skip);
    mCalls.push_back(skip ? "setSkip(1)" : "setSkip(0)");
}

void HWComposer::HWCLayerInterface::setBlending(uint32_t blending)
{
    mBlending = blending;
    mCalls.push_back("setBlending");
}

void HWComposer::HWCLayerInterface::setFrame(const Rect& frame)
{
    mFrame = frame;
    mCalls.push_back("setFrame");
}

void HWComposer::HWCLayerInterface::setVisibleRegionScreen(const Region& /*reg*/)
{
    mCalls.push_back("setVisibleRegionScreen");
}

void HWComposer::HWCLayerInterface::setBuffer(uint32_t /*width*/, uint32_t /*height*/)
{
    mCalls.push_back("setBuffer");
}

} // namespace android
