// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/Layer.h.
#ifndef ANDROID_LAYER_H
#define ANDROID_LAYER_H

#include <stdint.h>

#include <vector>

#include <GLES/gl.h>

#include <ui/PixelFormat.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>

#include "LayerBase.h"

namespace android {

// An ordinary client layer with a buffer of pixels. On the host the buffer
// is filled by postBuffer (what a client's queued frame would be). As on
// the phone, a composition latches a buffer only when the client posted a
// new one, and only that buffer is uploaded to the layer's own texture;
// an unchanged layer is drawn from the texture it already has.
class Layer : public LayerBaseClient {
public:
    Layer(SurfaceFlinger* flinger, const sp<Client>& client);
    virtual ~Layer();

    virtual const char* getTypeId() const { return "Layer"; }

    // Sets up the buffers: 0, or a negative error number.
    status_t setBuffers(uint32_t w, uint32_t h, PixelFormat format, uint32_t flags = 0);

    virtual void setGeometry(const sp<const DisplayDevice>& hw,
                             HWComposer::HWCLayerInterface& layer);
    virtual void setPerFrameData(const sp<const DisplayDevice>& hw,
                                 HWComposer::HWCLayerInterface& layer);
    // Binds the buffer as the current texture, with its filtering and a
    // texture matrix that turns the buffer's top row up, then draws with
    // drawWithOpenGL. Before the first buffer it draws nothing.
    virtual void onDraw(const sp<const DisplayDevice>& hw, const Region& clip) const;
    // Takes over a newly posted buffer; visible regions are recomputed for
    // the first buffer and when its size or opacity changes.
    virtual Region latchBuffer(bool& recomputeVisibleRegions);
    // False before the first buffer; then whether the surface was created
    // opaque or its format has no alpha.
    virtual bool isOpaque() const;
    // Only with a buffer.
    virtual bool isVisible() const;
    virtual sp<Layer> getLayer() const { return const_cast<Layer*>(this); }
    // Abandons the buffer queue: the client can post nothing more.
    virtual void onRemoved();
    // Whether a posted buffer still waits for its latch.
    virtual bool onPreComposition();
    // The platform keeps frame-latency statistics here (dumpsys); the host
    // keeps none.
    virtual void onPostComposition();

    // A relayout of the window: the layer and its buffers take the new size
    // (a full-screen window when the display turns); the client then posts
    // a frame of that size, which is a new buffer like any other. BAD_VALUE
    // for a size the buffers cannot have.
    status_t resize(uint32_t w, uint32_t h);

    // ---- host: what the client does ----
    // A new frame: w x h words 0xAABBGGRR (bytes R, G, B, A), first row the
    // top row of the picture. BAD_VALUE when the size does not match,
    // NO_INIT once the layer has been removed (an abandoned queue).
    status_t postBuffer(const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h);
    PixelFormat getFormat() const;
    uint32_t getBufferWidth() const;
    uint32_t getBufferHeight() const;

private:
    struct Buffer {
        std::vector<uint32_t> pixels;
        uint32_t width;
        uint32_t height;
        Buffer()
            : width(0)
            , height(0)
        {
        }
    };

    mutable Mutex mBufferLock;
    PixelFormat mFormat GUARDED_BY(mBufferLock);
    uint32_t mWidth GUARDED_BY(mBufferLock);
    uint32_t mHeight GUARDED_BY(mBufferLock);
    bool mOpaqueLayer GUARDED_BY(mBufferLock);
    Buffer mQueued GUARDED_BY(mBufferLock);
    bool mQueuedNew GUARDED_BY(mBufferLock);
    bool mAbandoned GUARDED_BY(mBufferLock);

    // Composition thread only.
    Buffer mActive;
    bool mActiveOpaque;
    // The texture is made and filled on first draw after a latch, when a
    // context is current; all displays' contexts share it.
    mutable GLuint mTexture;
    mutable bool mTextureStale;
    // The buffer as an external texture (an EGLImage of mTexture), where
    // EGL and GL can; otherwise mTexture is drawn as it is.
    mutable GLuint mExternal;
    mutable void* mImage;
    mutable void* mImageDisplay;
    mutable uint32_t mImageWidth;
    mutable uint32_t mImageHeight;

    void releaseImage() const;
};

} // namespace android

#endif // ANDROID_LAYER_H
