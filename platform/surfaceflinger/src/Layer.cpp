#include "Layer.h"

#include <GLES/gl.h>

#include "Client.h"
#include "DisplayDevice.h"
#include "SurfaceFlinger.h"

namespace android {

namespace {

bool formatHasAlpha(PixelFormat format)
{
    switch (format) {
    case PIXEL_FORMAT_RGBX_8888:
    case PIXEL_FORMAT_RGB_888:
    case PIXEL_FORMAT_RGB_565:
        return false;
    default:
        return true;
    }
}

// Largest buffer side the host accepts, like a GPU's texture size limit.
const uint32_t kMaxBufferSide = 4096;

} // namespace

Layer::Layer(SurfaceFlinger* flinger, const sp<Client>& client)
    : LayerBaseClient(flinger, client)
    , mFormat(PIXEL_FORMAT_NONE)
    , mWidth(0)
    , mHeight(0)
    , mOpaqueLayer(false)
    , mQueuedNew(false)
    , mActiveOpaque(false)
    , mTexture(0)
    , mTextureStale(false)
{
}

Layer::~Layer()
{
    // No context need be current here: the flinger deletes it later.
    if (mTexture != 0)
        mFlinger->deleteTextureAsync(mTexture);
}

status_t Layer::setBuffers(uint32_t w, uint32_t h, PixelFormat format, uint32_t flags)
{
    const status_t injected = mFlinger->takeSetBuffersFailure();
    if (injected != NO_ERROR)
        return injected;
    if (w > kMaxBufferSide || h > kMaxBufferSide)
        return BAD_VALUE;

    mPremultipliedAlpha = !(flags & Client::eNonPremultiplied);
    Mutex::Autolock _l(mBufferLock);
    mFormat = format;
    mWidth = w;
    mHeight = h;
    mOpaqueLayer = (flags & Client::eOpaque) != 0;
    return NO_ERROR;
}

status_t Layer::resize(uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0 || w > kMaxBufferSide || h > kMaxBufferSide)
        return BAD_VALUE;
    {
        Mutex::Autolock _l(mBufferLock);
        mWidth = w;
        mHeight = h;
    }
    setSize(w, h);
    return NO_ERROR;
}

status_t Layer::postBuffer(const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0 || w > kMaxBufferSide || h > kMaxBufferSide ||
        pixels.size() != size_t(w) * size_t(h))
        return BAD_VALUE;
    {
        Mutex::Autolock _l(mBufferLock);
        mQueued.pixels = pixels;
        mQueued.width = w;
        mQueued.height = h;
        mQueuedNew = true;
    }
    mFlinger->signalRefresh();
    return NO_ERROR;
}

PixelFormat Layer::getFormat() const
{
    Mutex::Autolock _l(mBufferLock);
    return mFormat;
}

uint32_t Layer::getBufferWidth() const
{
    Mutex::Autolock _l(mBufferLock);
    return mWidth;
}

uint32_t Layer::getBufferHeight() const
{
    Mutex::Autolock _l(mBufferLock);
    return mHeight;
}

Region Layer::latchBuffer(bool& recomputeVisibleRegions)
{
    const bool oldOpacity = isOpaque();
    const bool hadBuffer = !mActive.pixels.empty();
    const uint32_t oldWidth = mActive.width;
    const uint32_t oldHeight = mActive.height;
    {
        Mutex::Autolock _l(mBufferLock);
        if (mQueuedNew) {
            mActive.pixels.swap(mQueued.pixels);
            mActive.width = mQueued.width;
            mActive.height = mQueued.height;
            mQueuedNew = false;
            mTextureStale = true;
        }
        mActiveOpaque = mOpaqueLayer || !formatHasAlpha(mFormat);
    }
    if (!hadBuffer && !mActive.pixels.empty())
        recomputeVisibleRegions = true; // the first buffer makes the layer visible
    if (oldWidth != mActive.width || oldHeight != mActive.height)
        recomputeVisibleRegions = true;
    if (oldOpacity != isOpaque())
        recomputeVisibleRegions = true;
    return Region();
}

bool Layer::isOpaque() const
{
    // No buffer yet: translucent whatever the flags say.
    return !mActive.pixels.empty() && mActiveOpaque;
}

bool Layer::isVisible() const
{
    return LayerBaseClient::isVisible() && !mActive.pixels.empty();
}

void Layer::setGeometry(const sp<const DisplayDevice>& hw, HWComposer::HWCLayerInterface& layer)
{
    LayerBaseClient::setGeometry(hw, layer);
    // The composer may take the layer, unless it fades or is turned.
    layer.setSkip(false);
    if (drawingState().alpha < 0xFF)
        layer.setSkip(true);
    layer.setTransform(hw->getTransform().getOrientation());
}

void Layer::setPerFrameData(const sp<const DisplayDevice>& hw, HWComposer::HWCLayerInterface& layer)
{
    LayerBaseClient::setPerFrameData(hw, layer);
    // No buffer yet sets skip.
    layer.setBuffer(mActive.width, mActive.height);
}

void Layer::onDraw(const sp<const DisplayDevice>& hw, const Region& clip) const
{
    if (mActive.pixels.empty())
        return; // nothing posted yet

    if (mTexture == 0)
        glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    if (mTextureStale) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(mActive.width), GLsizei(mActive.height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, &mActive.pixels[0]);
        mTextureStale = false;
    }
    const GLint filter = mFlinger->nearestFiltering() ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The buffer's first row is the picture's top: t runs downwards.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);

    glEnable(GL_TEXTURE_2D);
    drawWithOpenGL(hw, clip);
    glDisable(GL_TEXTURE_2D);
}

} // namespace android
