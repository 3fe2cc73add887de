#ifndef ANDROID_LAYER_BASE_H
#define ANDROID_LAYER_BASE_H

#include <stddef.h>
#include <stdint.h>

#include <GLES/gl.h>

#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include <ui/Rect.h>
#include <ui/Region.h>

#include "DisplayHardware/HWComposer.h"

namespace android {

class DisplayDevice;
class LayerBaseClient;
class SurfaceFlinger;

// Something the compositor draws. Its state comes in two copies: the
// current state, which any thread changes through the setters, and the
// drawing state, which the composition takes over from it at the start of
// each frame and which only the composition thread reads.
//
// Layer positions are display coordinates with the origin at the top-left
// and y going down, as on a phone; composition turns them into GL
// coordinates (origin bottom-left).
class LayerBase : public RefBase {
public:
    struct Geometry {
        uint32_t w;
        uint32_t h;
        Rect crop; // in layer coordinates; empty means no crop
    };

    struct State {
        Geometry active;
        int32_t x; // top-left corner on the display
        int32_t y;
        uint32_t z;
        uint32_t layerStack;
        uint8_t alpha;
        uint8_t flags;
    };

    enum {
        eLayerHidden = 0x01,
    };

    // The four corners of a layer on the display, in GL coordinates.
    class LayerMesh {
    public:
        LayerMesh()
            : mNumVertices(4)
        {
        }
        const GLfloat* getVertices() const { return &mVertices[0][0]; }
        size_t getVertexCount() const { return mNumVertices; }

    private:
        friend class LayerBase;
        GLfloat mVertices[4][2];
        size_t mNumVertices;
    };

    explicit LayerBase(SurfaceFlinger* flinger);

    // ---- current state, any thread; applied at the next composition ----
    void setPosition(int32_t x, int32_t y);
    void setSize(uint32_t w, uint32_t h);
    void setCrop(const Rect& crop);
    void setAlpha(uint8_t alpha);
    void setLayer(uint32_t z);
    void setLayerStack(uint32_t layerStack);
    void setHidden(bool hidden);
    State currentState() const;

    // ---- composition thread ----
    const State& drawingState() const { return mDrawingState; }
    // Takes over the current state (and, in subclasses, the newest buffer).
    virtual void latchState();

    // Bounds on the display of the drawing state: the active size, cut by
    // the crop, at the layer's position.
    Rect computeBounds() const;
    void computeGeometry(const sp<const DisplayDevice>& hw, LayerMesh* mesh) const;

    virtual void setGeometry(const sp<const DisplayDevice>& hw,
                             HWComposer::HWCLayerInterface& layer);
    virtual void setPerFrameData(const sp<const DisplayDevice>& hw,
                                 HWComposer::HWCLayerInterface& layer);

    // Draws the layer, clipped to clip; calls onDraw.
    void draw(const sp<const DisplayDevice>& hw, const Region& clip) const;
    // Draws the bound texture over the layer's area, the whole buffer
    // upright, with the colour, blending and texture environment that the
    // drawing state's alpha, isOpaque() and the premultiplied property ask for.
    virtual void drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip) const;

    // The visible part of the layer on its display, as the last composition
    // computed it; composition thread only.
    Region visibleRegion;
    void setVisibleRegion(const Region& visible);
    // The bounds of visibleRegion, published as one value when the
    // composition computes visible regions (before any layer is drawn);
    // any thread.
    Rect getVisibleBounds() const;

    virtual sp<LayerBaseClient> getLayerBaseClient() const;
    virtual const char* getTypeId() const { return "LayerBase"; }
    virtual bool isOpaque() const { return false; }

protected:
    virtual ~LayerBase();

    virtual void onDraw(const sp<const DisplayDevice>& hw, const Region& clip) const = 0;
    // Sets the size, flags and default alpha of a new layer.
    void initStates(uint32_t w, uint32_t h, bool hidden);

    // Keeps the compositor alive for as long as any of its layers lives.
    const sp<SurfaceFlinger> mFlinger;
    // Whether the content's colours are premultiplied by its alpha.
    bool mPremultipliedAlpha;

private:
    friend class SurfaceFlinger;

    mutable Mutex mCurrentLock;
    State mCurrentState GUARDED_BY(mCurrentLock);
    State mDrawingState;

    mutable Mutex mVisibleLock;
    Rect mVisibleBounds GUARDED_BY(mVisibleLock);
};

} // namespace android

#endif // ANDROID_LAYER_BASE_H
