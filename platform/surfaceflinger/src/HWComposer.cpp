/*
 * Records what a layer tells the composer about itself. Flags, blending, transform and frame are
 * kept as values, and each setter also appends its name to mCalls, so that the order of calls can
 * be read back. Crop, visible region and fence leave only their names.
 */
#include "DisplayHardware/HWComposer.h"

namespace android {

// A work list entry before any layer set it: what a module's freshly made
// list holds, skip set until the layer's setGeometry says otherwise.
HWComposer::RecordingLayer::RecordingLayer()
    : mFlags(HWC_SKIP_LAYER)
    , mBlending(HWC_BLENDING_NONE)
    , mTransform(0)
{
}

HWComposer::RecordingLayer::RecordingLayer(const RecordingLayer& o)
    : HWCLayerInterface()
    , mFlags(o.mFlags)
    , mBlending(o.mBlending)
    , mTransform(o.mTransform)
    , mFrame(o.mFrame)
    , mCalls(o.mCalls)
{
}

HWComposer::RecordingLayer& HWComposer::RecordingLayer::operator=(const RecordingLayer& o)
{
    // The call record is copied with the values, so a copy tells the same history as its source.
    mFlags = o.mFlags;
    mBlending = o.mBlending;
    mTransform = o.mTransform;
    mFrame = o.mFrame;
    mCalls = o.mCalls;
    return *this;
}

HWComposer::RecordingLayer::~RecordingLayer() {}

void HWComposer::RecordingLayer::setPerFrameDefaultState()
{
    mCalls.push_back("setPerFrameDefaultState");
}

void HWComposer::RecordingLayer::setDefaultState()
{
    // Back to the constructor's values, except that the frame and the call record stay.
    mFlags = HWC_SKIP_LAYER;
    mBlending = HWC_BLENDING_NONE;
    mTransform = 0;
    mCalls.push_back("setDefaultState");
}

void HWComposer::RecordingLayer::setSkip(bool skip)
{
    if (skip)
        mFlags |= HWC_SKIP_LAYER;
    else
        mFlags &= ~uint32_t(HWC_SKIP_LAYER);
    // The argument is part of the recorded name, so a skip cleared and then set again shows as two
    // distinct entries.
    mCalls.push_back(skip ? "setSkip(1)" : "setSkip(0)");
}

void HWComposer::RecordingLayer::setBlending(uint32_t blending)
{
    mBlending = blending;
    mCalls.push_back("setBlending");
}

void HWComposer::RecordingLayer::setTransform(uint32_t transform)
{
    mTransform = transform;
    mCalls.push_back("setTransform");
}

void HWComposer::RecordingLayer::setFrame(const Rect& frame)
{
    mFrame = frame;
    mCalls.push_back("setFrame");
}

void HWComposer::RecordingLayer::setCrop(const Rect& /*crop*/)
{
    mCalls.push_back("setCrop");
}

void HWComposer::RecordingLayer::setVisibleRegionScreen(const Region& /*reg*/)
{
    mCalls.push_back("setVisibleRegionScreen");
}

void HWComposer::RecordingLayer::setBuffer(uint32_t width, uint32_t height)
{
    // An empty buffer sets skip, but a later non-empty one does not clear it; that takes
    // setSkip(false) or another write to the flags.
    if (width == 0 || height == 0)
        mFlags |= HWC_SKIP_LAYER;
    mCalls.push_back("setBuffer");
}

void HWComposer::RecordingLayer::setAcquireFenceFd(int /*fenceFd*/)
{
    mCalls.push_back("setAcquireFenceFd");
}

void HWComposer::RecordingLayer::onDisplayed() {}

} // namespace android
