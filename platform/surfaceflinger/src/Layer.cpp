/*
 * Shows the pixel buffers an application posts as a textured layer. postBuffer leaves the newest
 * buffer in mQueued under mBufferLock, latchBuffer swaps it into mActive at the start of a frame,
 * and onDraw uploads it once and draws it. mActive, the textures and the EGL image belong to
 * composition and are used without the lock. Where the extensions allow it, the 2D texture that
 * receives the pixels is drawn through an external texture sharing its storage. After onRemoved no
 * new buffer is accepted, but the latched one can still be drawn.
 */
#include "Layer.h"

#include <stdint.h>
#include <string.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include "Client.h"
#include "DisplayDevice.h"
#include "SurfaceFlinger.h"

namespace android {

namespace {

// A format not listed counts as having alpha, so a layer of an unknown format is blended and does
// not hide what is below it.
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

// What a buffer queue's consumer uses to show a buffer as an external
// texture: an EGLImage of the buffer bound to GL_TEXTURE_EXTERNAL_OES. The
// host's buffer is a 2D texture, made an image with EGL_KHR_gl_texture_2D_image.
// All null where EGL or GL lacks one of them; the layer then draws the 2D
// texture itself.
struct ExternalImages {
    PFNEGLCREATEIMAGEKHRPROC create;
    PFNEGLDESTROYIMAGEKHRPROC destroy;
    PFNGLEGLIMAGETARGETTEXTURE2DOESPROC target;
};

// Matches whole words only: GL_OES_EGL_image is not found in a list that holds just
// GL_OES_EGL_image_external, because the character after the match is an underscore and not a
// space or the end. A null list gives false.
bool hasExtension(const char* list, const char* name)
{
    const size_t n = strlen(name);
    for (const char* p = list; p != NULL && (p = strstr(p, name)) != NULL; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

// Asked once, with a context current.
const ExternalImages& externalImages()
{
    // The first call decides for the life of the process, so it has to come from onDraw, where a
    // context is current. releaseImage keeps to this: it calls in only when an image exists, which
    // onDraw must have made.
    static const ExternalImages sImages = [] {
        ExternalImages e = {NULL, NULL, NULL};
        const char* egl = eglQueryString(eglGetCurrentDisplay(), EGL_EXTENSIONS);
        const char* gl = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (!hasExtension(egl, "EGL_KHR_gl_texture_2D_image") ||
            !hasExtension(gl, "GL_OES_EGL_image_external"))
            return e;
        e.create =
                reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
        e.destroy = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(
                eglGetProcAddress("eglDestroyImageKHR"));
        e.target = reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(
                eglGetProcAddress("glEGLImageTargetTexture2DOES"));
        // A null create alone means unsupported. onDraw tests nothing else, and destroy is reached
        // only after create has made an image.
        if (e.create == NULL || e.destroy == NULL || e.target == NULL)
            e.create = NULL;
        return e;
    }();
    return sImages;
}

} // namespace

Layer::Layer(SurfaceFlinger* flinger, const sp<Client>& client)
    : LayerBaseClient(flinger, client)
    , mFormat(PIXEL_FORMAT_NONE)
    , mWidth(0)
    , mHeight(0)
    , mOpaqueLayer(false)
    , mQueuedNew(false)
    , mAbandoned(false)
    , mActiveOpaque(false)
    , mTexture(0)
    , mTextureStale(false)
    , mExternal(0)
    , mImage(EGL_NO_IMAGE_KHR)
    , mImageDisplay(EGL_NO_DISPLAY)
    , mImageWidth(0)
    , mImageHeight(0)
{
}

// May run with the flinger's mStateLock held, when commitTransaction drops the last reference. The
// texture names are therefore only queued, and the next display composition deletes them with its
// context current.
Layer::~Layer()
{
    // No context need be current here: the flinger deletes them later.
    releaseImage();
    if (mTexture != 0)
        mFlinger->deleteTextureAsync(mTexture);
    if (mExternal != 0)
        mFlinger->deleteTextureAsync(mExternal);
}

// Needs no current context, because the display the image was made on is kept in mImageDisplay.
// Does nothing when there is no image, so it can be called repeatedly.
void Layer::releaseImage() const
{
    if (mImage != EGL_NO_IMAGE_KHR)
        externalImages().destroy(mImageDisplay, mImage);
    mImage = EGL_NO_IMAGE_KHR;
}

// Runs before the layer is listed for composition. It must be called without the flinger's
// mStateLock, which takeSetBuffersFailure takes. A side of 0 is accepted here, unlike in resize
// and postBuffer; 4096 passes and 4097 is BAD_VALUE.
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
    // Called after mBufferLock is released, so that it is not held together with the state's own
    // lock. The new size is drawn from the next transaction on; until another buffer is posted,
    // the old one is stretched to it.
    setSize(w, h);
    return NO_ERROR;
}

// Takes one 32-bit value per pixel, without row padding. The buffer may differ in size from the
// layer. If two buffers are posted before a frame, the second replaces the first, which is never
// shown.
status_t Layer::postBuffer(const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0 || w > kMaxBufferSide || h > kMaxBufferSide ||
        pixels.size() != size_t(w) * size_t(h))
        return BAD_VALUE;
    {
        Mutex::Autolock _l(mBufferLock);
        if (mAbandoned)
            return NO_INIT;
        mQueued.pixels = pixels;
        mQueued.width = w;
        mQueued.height = h;
        mQueuedNew = true;
    }
    // Asked for after the buffer is in place and the lock is free, so that the frame it wakes can
    // latch it.
    mFlinger->signalRefresh();
    return NO_ERROR;
}

// Drops what is queued but leaves mActive alone, since that belongs to composition. Calling it
// twice does no harm.
void Layer::onRemoved()
{
    Mutex::Autolock _l(mBufferLock);
    mAbandoned = true;
    mQueued = Buffer();
    mQueuedNew = false;
}

// composeFrame asks this after latching, so true means that a buffer arrived in between and
// another frame is needed.
bool Layer::onPreComposition()
{
    Mutex::Autolock _l(mBufferLock);
    return mQueuedNew;
}

void Layer::onPostComposition() {}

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

// Reports through the flag whatever changes what the layer covers: its first buffer, another
// buffer size or another opacity. A new buffer of the same size only marks the texture stale. The
// region returned is empty because every display is redrawn whole.
Region Layer::latchBuffer(bool& recomputeVisibleRegions)
{
    const bool oldOpacity = isOpaque();
    const bool hadBuffer = !mActive.pixels.empty();
    const uint32_t oldWidth = mActive.width;
    const uint32_t oldHeight = mActive.height;
    {
        Mutex::Autolock _l(mBufferLock);
        if (mQueuedNew) {
            // Swapping avoids a copy and leaves the old pixels in mQueued. Clearing mQueuedNew
            // below keeps the next frame from swapping them back.
            mActive.pixels.swap(mQueued.pixels);
            mActive.width = mQueued.width;
            mActive.height = mQueued.height;
            mQueuedNew = false;
            mTextureStale = true;
        }
        // Either reason is enough: RGBX_8888 is opaque without the flag, and RGBA_8888 is opaque
        // with eOpaque.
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
    // Goes first, because it resets the record and sets transform 0, which is replaced below.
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

// Needs the flinger's context current and mStateLock free, as nearestFiltering takes it. All
// displays share one context, so a buffer uploaded for the first display is reused by the others.
void Layer::onDraw(const sp<const DisplayDevice>& hw, const Region& clip) const
{
    if (mActive.pixels.empty())
        return; // nothing posted yet

    const GLint filter = mFlinger->nearestFiltering() ? GL_NEAREST : GL_LINEAR;
    if (mTexture == 0)
        glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    if (mTextureStale) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // With a 640 x 480 image, a new 640 x 480 buffer is written in place; an 800 x 480 one
        // drops the image, gets new storage, and a new image is made further down.
        if (mImage != EGL_NO_IMAGE_KHR && mImageWidth == mActive.width &&
            mImageHeight == mActive.height) {
            // Into the image's own storage, which the external texture shows.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(mActive.width), GLsizei(mActive.height),
                            GL_RGBA, GL_UNSIGNED_BYTE, &mActive.pixels[0]);
        } else {
            // New storage: an image of the old one would keep showing it.
            releaseImage();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(mActive.width), GLsizei(mActive.height),
                         0, GL_RGBA, GL_UNSIGNED_BYTE, &mActive.pixels[0]);
        }
        mTextureStale = false;
    }
    // Complete without mipmaps, as an image's source must be.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLenum target = GL_TEXTURE_2D;
    const ExternalImages& images = externalImages();
    if (images.create != NULL) {
        // Reached on the first draw and after each change of storage. If creation fails, mImage
        // stays empty, this draw uses the 2D texture, and the next draw tries again.
        if (mImage == EGL_NO_IMAGE_KHR) {
            const EGLint attribs[] = {EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_NONE};
            mImageDisplay = eglGetCurrentDisplay();
            mImage = images.create(mImageDisplay, eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                                   reinterpret_cast<EGLClientBuffer>(uintptr_t(mTexture)), attribs);
            mImageWidth = mActive.width;
            mImageHeight = mActive.height;
            if (mImage != EGL_NO_IMAGE_KHR) {
                if (mExternal == 0)
                    glGenTextures(1, &mExternal);
                // The external texture keeps its name and is pointed at the new image.
                glBindTexture(GL_TEXTURE_EXTERNAL_OES, mExternal);
                images.target(GL_TEXTURE_EXTERNAL_OES, static_cast<GLeglImageOES>(mImage));
            }
        }
        if (mImage != EGL_NO_IMAGE_KHR) {
            target = GL_TEXTURE_EXTERNAL_OES;
            glBindTexture(GL_TEXTURE_EXTERNAL_OES, mExternal);
            // Set at each draw because the filter can change between frames.
            glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }

    // The buffer queue's texture matrix: the buffer's first row is the
    // picture's top, so t runs downwards.
    glMatrixMode(GL_TEXTURE);
    // The scale acts on a coordinate first and the translation second, so t becomes 1 - t: 0.25
    // turns into -0.25 and then 0.75, and the picture's top at 1 reads row 0.
    glLoadIdentity();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    // Matrix calls made after this must not land on the texture matrix.
    glMatrixMode(GL_MODELVIEW);

    glEnable(target);
    drawWithOpenGL(hw, clip);
    // Turned off again so that a later layer falling back to the 2D target is not textured from an
    // external one left enabled.
    glDisable(target);
}

} // namespace android
