#include "SLyrSurfaceFlinger.h"

#include <string.h>

#include <android/log.h>

#include "SLyrConfig.h"
#include "SLyrLayer.h"
#include "SLyrMask.h"

namespace android {

namespace {

const char* const kTag = "SLyrSurfaceFlinger";

} // namespace

SLyrSurfaceFlinger::SLyrSurfaceFlinger()
    : SurfaceFlinger(),
      mMask(NULL),
      mConfig(NULL),
      mOrienT(0),
      mOrienB(0),
      mRowType(false)
{
    mMask = new SLyrMask();

    mConfig = new SLyrConfig();
    mOrienT = mConfig->readValueKey("OrienT");
    mOrienB = mConfig->readValueKey("OrienB");
    mRowType = mConfig->readBoolKey("RowType");
    delete mConfig;
    mConfig = NULL;
}

SLyrSurfaceFlinger::~SLyrSurfaceFlinger()
{
    // Nothing goes to the panel here: its state stays as last sent.
    delete mMask;
    mMask = NULL;
}

// TODO(panel control): force the interleave state and update the panel.
void SLyrSurfaceFlinger::bootFinished()
{
    SurfaceFlinger::bootFinished();
}

// TODO(control transaction): codes 8888 and 8889.
status_t SLyrSurfaceFlinger::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                        uint32_t flags)
{
    return SurfaceFlinger::onTransact(code, data, reply, flags);
}

sp<Layer> SLyrSurfaceFlinger::createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                                uint32_t flags, PixelFormat& format)
{
    switch (format) {
    case PIXEL_FORMAT_TRANSPARENT:
    case PIXEL_FORMAT_TRANSLUCENT:
        format = PIXEL_FORMAT_RGBA_8888;
        break;
    case PIXEL_FORMAT_OPAQUE:
        format = PIXEL_FORMAT_RGBX_8888;
        break;
    default:
        break;
    }

    sp<Layer> layer = new SLyrLayer(this, client);
    const status_t err = layer->setBuffers(w, h, format, flags);
    if (err != NO_ERROR) {
        // Negated in 64 bits: the most negative status has no 32-bit opposite.
        const int errnum = static_cast<int>(-static_cast<int64_t>(err));
        __android_log_print(ANDROID_LOG_ERROR, kTag, "[HALVORIX] createNormalLayer() failed (%s)",
                            strerror(errnum));
        layer.clear();
    }
    return layer;
}

// TODO(panel control): update the panel after the base composition.
void SLyrSurfaceFlinger::doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty)
{
    SurfaceFlinger::doComposeSurfaces(hw, dirty);
}

} // namespace android
