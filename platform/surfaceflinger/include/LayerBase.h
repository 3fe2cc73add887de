// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/LayerBase.h (LayerBase and LayerBaseClient).
#ifndef ANDROID_LAYER_BASE_H
#define ANDROID_LAYER_BASE_H

#include <stddef.h>
#include <stdint.h>

#include <GLES/gl.h>

#include <binder/IBinder.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include <ui/Rect.h>
#include <ui/Region.h>

#include "DisplayHardware/HWComposer.h"
#include "Transform.h"

namespace android {

class Client;
class DisplayDevice;
class Layer;
class LayerBaseClient;
class SurfaceFlinger;

// Something the compositor draws. Its state comes in two copies: the
// current state, which any thread changes through the setters, and the
// drawing state, which the composition takes over from it (doTransaction)
// at the start of a frame and which only the composition thread reads.
//
// Positions and regions are in layer-stack (window-manager) space: origin
// top-left, y down, the display's layout before its rotation. A display
// turns them into its own screen space with its transform.
class LayerBase : public RefBase {
public:
    explicit LayerBase(SurfaceFlinger* flinger);

    // In layer-stack space, not clipped to any display: the part of the
    // layer that no opaque layer above covers, empty for a hidden layer,
    // alpha 0 or (Layer) no buffer yet. Written by the composition thread,
    // without a lock, whenever visible regions are recomputed (a display's
    // pass over its layer stack; several displays on one stack write it in
    // turn); read it on that thread only.
    Region visibleRegion;

    struct Geometry {
        uint32_t w;
        uint32_t h;
        Rect crop; // in layer coordinates; empty means no crop
        bool operator==(const Geometry& rhs) const
        {
            return w == rhs.w && h == rhs.h && crop == rhs.crop;
        }
        bool operator!=(const Geometry& rhs) const { return !operator==(rhs); }
    };

    struct State {
        Geometry active;
        int32_t x; // host: the position stands for the layer's transform
        int32_t y;
        uint32_t z;
        uint32_t layerStack;
        uint8_t alpha;
        uint8_t flags;
    };

    enum {
        eLayerHidden = 0x01, // layer_state_t's flag on the platform
    };

    // The four corners of a layer on the display, in GL coordinates.
    class LayerMesh {
        friend class LayerBase;
        GLfloat mVertices[4][2];
        size_t mNumVertices;

    public:
        LayerMesh()
            : mNumVertices(4)
        {
        }
        const GLfloat* getVertices() const { return &mVertices[0][0]; }
        size_t getVertexCount() const { return mNumVertices; }
    };

    // ---- current state, any thread; true when it changed ----
    bool setPosition(int32_t x, int32_t y);
    bool setLayer(uint32_t z);
    bool setSize(uint32_t w, uint32_t h);
    bool setAlpha(uint8_t alpha);
    bool setCrop(const Rect& crop);
    bool setLayerStack(uint32_t layerStack);
    bool setHidden(bool hidden); // host: setFlags(eLayerHidden, eLayerHidden)
    // Host: a copy, taken under the state's lock.
    State currentState() const;

    // ---- composition thread ----
    const State& drawingState() const { return mDrawingState; }

    // Bounds of the drawing state in layer-stack space: the active size,
    // cut by the crop, at the layer's position.
    Rect computeBounds() const;
    // The corners in the display's GL frame, turned by its transform.
    void computeGeometry(const sp<const DisplayDevice>& hw, LayerMesh* mesh) const;

    virtual sp<LayerBaseClient> getLayerBaseClient() const;
    virtual sp<Layer> getLayer() const;

    virtual const char* getTypeId() const { return "LayerBase"; }

    // Called only when the composer's work list is rebuilt (the geometry
    // changed); setPerFrameData on every frame.
    virtual void setGeometry(const sp<const DisplayDevice>& hw,
                             HWComposer::HWCLayerInterface& layer);
    virtual void setPerFrameData(const sp<const DisplayDevice>& hw,
                                 HWComposer::HWCLayerInterface& layer);

    // Calls onDraw.
    virtual void draw(const sp<const DisplayDevice>& hw, const Region& clip) const;
    virtual void onDraw(const sp<const DisplayDevice>& hw, const Region& clip) const = 0;

    // Called just after construction with the surface's creation flags.
    virtual void initStates(uint32_t w, uint32_t h, uint32_t flags);

    // Takes the current state over as the drawing state; eVisibleRegion
    // when that can change what is visible.
    virtual uint32_t doTransaction(uint32_t transactionFlags);

    // Called on the composition thread with the layer's new visible region
    // whenever visible regions are recomputed; stores it in visibleRegion.
    virtual void setVisibleRegion(const Region& visibleRegion);

    // Called at the start of every composition: takes over a newly posted
    // buffer, setting recomputeVisibleRegions when that changes what is
    // visible. Nothing here; Layer has buffers.
    virtual Region latchBuffer(bool& recomputeVisibleRegions);

    virtual bool isOpaque() const { return true; }
    // Not hidden and alpha above 0.
    virtual bool isVisible() const;

    // Called on the composition thread, with the compositor's state lock
    // held, when the transaction that removed the layer is committed: it
    // is drawn no more, though it may live on until its handle goes.
    virtual void onRemoved() {}

    // Called on the composition thread at the start of every refresh, for
    // each layer of the drawing state, after the transaction and the
    // buffers' latch and before visible regions are recomputed; true when
    // the layer has pending updates, which asks for a further frame.
    virtual bool onPreComposition() { return false; }
    // Called on the composition thread after every display of the refresh
    // has been composed, for each layer of the drawing state.
    virtual void onPostComposition() {}

    enum { // flags for doTransaction()
        eDontUpdateGeometryState = 0x00000001,
        eVisibleRegion = 0x00000002,
    };

    // Called when the layer's last strong reference goes.
    virtual ~LayerBase();

protected:
    // Draws the bound texture over the layer's area, the whole buffer
    // upright, with the colour, blending and texture environment that the
    // drawing state's alpha, isOpaque() and mPremultipliedAlpha ask for.
    // Virtual as a vendor patches it; Layer::onDraw calls it with the
    // layer's texture bound, the display's context current and the vertex
    // array enabled.
    virtual void drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip) const;

    // Keeps the compositor alive for as long as any of its layers lives.
    sp<SurfaceFlinger> mFlinger;

    State mDrawingState;
    // Whether the content's colours are premultiplied by its alpha; set
    // once with the buffers.
    bool mPremultipliedAlpha;

private:
    friend class SurfaceFlinger;

    mutable Mutex mCurrentLock;
    State mCurrentState GUARDED_BY(mCurrentLock);

    LayerBase(const LayerBase&);
    LayerBase& operator=(const LayerBase&);
};

// A layer that a client made: it has a surface, whose binder (the
// surface's handle) the application holds and which keys the compositor's
// layer map.
class LayerBaseClient : public LayerBase {
public:
    LayerBaseClient(SurfaceFlinger* flinger, const sp<Client>& client);

    // Detaches the layer from its client.
    virtual ~LayerBaseClient();

    // Makes the layer's surface, once (a second call aborts). The caller
    // holds the only strong reference to its binder, which it hands to
    // the application; when the last one goes, the compositor lets the
    // layer go (SurfaceFlinger::onLayerDestroyed).
    sp<IBinder> getSurface();
    // The surface's binder; null until getSurface() has made it. The layer
    // refers to it only weakly and the binder to the layer only weakly.
    wp<IBinder> getSurfaceBinder() const;

    virtual sp<LayerBaseClient> getLayerBaseClient() const
    {
        return const_cast<LayerBaseClient*>(this);
    }

    virtual const char* getTypeId() const { return "LayerBaseClient"; }

    // Host: the client that made the layer.
    wp<Client> getClient() const { return mClientRef; }

    // Part of the surface's binder: its destruction tells the compositor
    // that the application's last reference has gone.
    class LayerCleaner {
        sp<SurfaceFlinger> mFlinger;
        wp<LayerBaseClient> mLayer;

    protected:
        ~LayerCleaner();

    public:
        LayerCleaner(const sp<SurfaceFlinger>& flinger, const sp<LayerBaseClient>& layer);
    };

private:
    mutable Mutex mLock;
    bool mHasSurface GUARDED_BY(mLock);
    wp<IBinder> mClientSurfaceBinder GUARDED_BY(mLock);
    const wp<Client> mClientRef;
};

} // namespace android

#endif // ANDROID_LAYER_BASE_H
