/*
 * Keeps the state shared by all layers and draws a layer as a textured rectangle. Setters change
 * mCurrentState under mCurrentLock from any thread; doTransaction copies it into mDrawingState at
 * the start of a frame, and bounds, geometry and drawing read only that copy. LayerBaseClient adds
 * the link to a client and the handle an application holds. Layer and handle know each other only
 * weakly, and the handle's destruction is what tells the flinger to let the layer go.
 */
#include "LayerBase.h"

#include <stdio.h>
#include <stdlib.h>

#include <binder/Binder.h>

#include "Client.h"
#include "DisplayDevice.h"
#include "Layer.h"
#include "SurfaceFlinger.h"

namespace android {

// Both states start equal, so the first doTransaction reports only what initStates and the setters
// have changed since.
LayerBase::LayerBase(SurfaceFlinger* flinger)
    : mFlinger(flinger)
    , mPremultipliedAlpha(true)
{
    State s;
    s.active.w = 0;
    s.active.h = 0;
    s.x = 0;
    s.y = 0;
    s.z = 0;
    s.layerStack = 0;
    s.alpha = 0xFF;
    s.flags = 0;
    {
        Mutex::Autolock _l(mCurrentLock);
        mCurrentState = s;
    }
    mDrawingState = s;
}

LayerBase::~LayerBase() {}

// Position, z and layer stack are kept, while the flags are replaced as a whole. An empty crop
// stands for no crop.
void LayerBase::initStates(uint32_t w, uint32_t h, uint32_t flags)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.active.w = w;
    mCurrentState.active.h = h;
    mCurrentState.active.crop = Rect();
    mCurrentState.alpha = 0xFF;
    mCurrentState.flags = (flags & Client::eHidden) ? uint8_t(eLayerHidden) : uint8_t(0);
}

// Like the other setters, returns whether the value changed and asks for no frame itself; the
// change is drawn only once doTransaction has taken it.
bool LayerBase::setPosition(int32_t x, int32_t y)
{
    Mutex::Autolock _l(mCurrentLock);
    if (mCurrentState.x == x && mCurrentState.y == y)
        return false;
    mCurrentState.x = x;
    mCurrentState.y = y;
    return true;
}

bool LayerBase::setSize(uint32_t w, uint32_t h)
{
    Mutex::Autolock _l(mCurrentLock);
    if (mCurrentState.active.w == w && mCurrentState.active.h == h)
        return false;
    mCurrentState.active.w = w;
    mCurrentState.active.h = h;
    return true;
}

// The crop is in the layer's own coordinates, before its position is added. An empty one shows the
// whole layer and does not hide it.
bool LayerBase::setCrop(const Rect& crop)
{
    Mutex::Autolock _l(mCurrentLock);
    if (mCurrentState.active.crop == crop)
        return false;
    mCurrentState.active.crop = crop;
    return true;
}

bool LayerBase::setAlpha(uint8_t alpha)
{
    Mutex::Autolock _l(mCurrentLock);
    if (mCurrentState.alpha == alpha)
        return false;
    mCurrentState.alpha = alpha;
    return true;
}

// Layers of equal z are drawn in the order of the flinger's list, which its stable sort keeps.
bool LayerBase::setLayer(uint32_t z)
{
    Mutex::Autolock _l(mCurrentLock);
    if (mCurrentState.z == z)
        return false;
    mCurrentState.z = z;
    return true;
}

bool LayerBase::setLayerStack(uint32_t layerStack)
{
    Mutex::Autolock _l(mCurrentLock);
    if (mCurrentState.layerStack == layerStack)
        return false;
    mCurrentState.layerStack = layerStack;
    return true;
}

bool LayerBase::setHidden(bool hidden)
{
    Mutex::Autolock _l(mCurrentLock);
    // Touches only the eLayerHidden bit, so other flags survive.
    const uint8_t flags = hidden ? uint8_t(mCurrentState.flags | eLayerHidden)
                                 : uint8_t(mCurrentState.flags & ~eLayerHidden);
    if (flags == mCurrentState.flags)
        return false;
    mCurrentState.flags = flags;
    return true;
}

LayerBase::State LayerBase::currentState() const
{
    Mutex::Autolock _l(mCurrentLock);
    return mCurrentState;
}

// Called with the flinger's mStateLock held. Moving a layer from 0,0 to 10,20 makes the next call
// return eVisibleRegion and the one after it 0. A value changed and set back between two frames
// goes unnoticed.
uint32_t LayerBase::doTransaction(uint32_t /*transactionFlags*/)
{
    State c;
    {
        Mutex::Autolock _l(mCurrentLock);
        // One copy serves both the comparison and the new drawing state, so a setter that runs
        // meanwhile is left whole for the next frame.
        c = mCurrentState;
    }
    const State& d(mDrawingState);
    const bool changed = c.active != d.active || c.x != d.x || c.y != d.y || c.z != d.z ||
                         c.layerStack != d.layerStack || c.alpha != d.alpha || c.flags != d.flags;
    mDrawingState = c;
    return changed ? uint32_t(eVisibleRegion) : 0;
}

Region LayerBase::latchBuffer(bool& /*recomputeVisibleRegions*/)
{
    return Region();
}

bool LayerBase::isVisible() const
{
    const State& s(mDrawingState);
    return !(s.flags & eLayerHidden) && s.alpha != 0;
}

// In layer-stack space, before any display's rotation. A 100 x 80 layer cropped to 10,10 - 60,50
// and placed at 200,300 gives 210,310 - 260,350.
Rect LayerBase::computeBounds() const
{
    const State& s(drawingState());
    Rect win(int32_t(s.active.w), int32_t(s.active.h));
    if (!s.active.crop.isEmpty())
        win.intersect(s.active.crop, &win);
    return win.offsetBy(s.x, s.y);
}

void LayerBase::computeGeometry(const sp<const DisplayDevice>& hw, LayerMesh* mesh) const
{
    const Rect b(computeBounds());
    const Transform& tr(hw->getTransform());
    const GLfloat hwh = GLfloat(hw->getHeight());
    // Corners in the order top-left, bottom-left, bottom-right, top-right
    // of the picture, turned into the panel's frame; GL's y grows upwards.
    const int32_t corners[4][2] = {
            {b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}};
    // Each corner is turned by itself, so it keeps its index, and with it its texture coordinate,
    // on a rotated display. On a panel 800 high, y 100 becomes 700.
    for (int i = 0; i < 4; ++i) {
        float p[2];
        tr.transform(p, float(corners[i][0]), float(corners[i][1]));
        mesh->mVertices[i][0] = GLfloat(p[0]);
        mesh->mVertices[i][1] = hwh - GLfloat(p[1]);
    }
    mesh->mNumVertices = 4;
}

void LayerBase::setGeometry(const sp<const DisplayDevice>& hw, HWComposer::HWCLayerInterface& layer)
{
    layer.setDefaultState();
    layer.setTransform(0);
    // An opaque layer keeps the blending that the default state gave it.
    if (!isOpaque())
        layer.setBlending(mPremultipliedAlpha ? HWC_BLENDING_PREMULT : HWC_BLENDING_COVERAGE);
    const Rect frame(hw->getTransform().transform(computeBounds()));
    layer.setFrame(frame);
    layer.setCrop(frame);
}

void LayerBase::setPerFrameData(const sp<const DisplayDevice>& hw,
                                HWComposer::HWCLayerInterface& layer)
{
    layer.setPerFrameDefaultState();
    // rebuildLayerStacks computes visibleRegion in layer-stack space; the composer wants it in the
    // display's.
    layer.setVisibleRegionScreen(hw->getTransform().transform(visibleRegion));
}

void LayerBase::draw(const sp<const DisplayDevice>& hw, const Region& clip) const
{
    onDraw(hw, clip);
}

// The caller has bound and enabled the texture and set the texture matrix; the vertex array was
// enabled once in initializeGL.
void LayerBase::drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& /*clip*/) const
{
    const State& s(drawingState());
    // Also keeps the divisions by the size below from dividing by zero.
    if (s.active.w == 0 || s.active.h == 0)
        return;

    const GLenum src = mPremultipliedAlpha ? GL_ONE : GL_SRC_ALPHA;
    if (s.alpha < 0xFF) {
        // An alpha of 128 gives about 0.5. Premultiplied colours must shrink along with their
        // alpha, so all four channels are scaled; otherwise the blend function applies the alpha
        // to the colour, and scaling both would fade it twice.
        const GLfloat a = GLfloat(s.alpha) * (1.0f / 255.0f);
        if (mPremultipliedAlpha)
            glColor4f(a, a, a, a);
        else
            glColor4f(1, 1, 1, a);
        glEnable(GL_BLEND);
        glBlendFunc(src, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glColor4f(1, 1, 1, 1);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // At full alpha only a translucent layer is blended. Below full alpha even an opaque one
        // is, as what lies behind it must show through.
        if (!isOpaque()) {
            glEnable(GL_BLEND);
            glBlendFunc(src, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
    }

    LayerMesh mesh;
    computeGeometry(hw, &mesh);

    // The part of the buffer inside the crop, in texture units.
    Rect win(int32_t(s.active.w), int32_t(s.active.h));
    if (!s.active.crop.isEmpty())
        win.intersect(s.active.crop, &win);
    // Measured against the layer's size, not the buffer's, so a buffer of another size is
    // stretched to fill the layer. In a layer 100 high, a crop from 25 to 75 gives v from 0.75
    // down to 0.25.
    const GLfloat left = GLfloat(win.left) / GLfloat(s.active.w);
    const GLfloat top = GLfloat(win.top) / GLfloat(s.active.h);
    const GLfloat right = GLfloat(win.right) / GLfloat(s.active.w);
    const GLfloat bottom = GLfloat(win.bottom) / GLfloat(s.active.h);

    // v counts from the picture's bottom; the texture matrix turns the
    // buffer's first row up.
    const GLfloat texCoords[4][2] = {
            {left, 1.0f - top},
            {left, 1.0f - bottom},
            {right, 1.0f - bottom},
            {right, 1.0f - top},
    };

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL reads both arrays from this function's memory during glDrawArrays, so they have to live
    // until then.
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glVertexPointer(2, GL_FLOAT, 0, mesh.getVertices());
    glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(mesh.getVertexCount()));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // The context is shared, so state left on would carry over to the next layer or display.
    glDisable(GL_BLEND);
}

// There is one region per layer, not per display: each display showing the layer's stack
// overwrites it.
void LayerBase::setVisibleRegion(const Region& visible)
{
    visibleRegion = visible;
}

// Null here means a layer without a client; removeLayer_l then leaves the layer map alone.
sp<LayerBaseClient> LayerBase::getLayerBaseClient() const
{
    return NULL;
}

sp<Layer> LayerBase::getLayer() const
{
    return NULL;
}

// ---- LayerBaseClient ----

namespace {

// The binder an application holds for its surface (the platform's
// BSurface). It knows its layer only weakly.
class SurfaceBinder : public BBinder, public LayerBaseClient::LayerCleaner {
public:
    SurfaceBinder(const sp<SurfaceFlinger>& flinger, const sp<LayerBaseClient>& layer)
        : LayerCleaner(flinger, layer)
    {
    }

    virtual const String16& getInterfaceDescriptor() const
    {
        // Never deleted, so the returned reference holds until the process ends.
        static const String16* const sDescriptor = new String16("android.ui.ISurface");
        return *sDescriptor;
    }
};

} // namespace

LayerBaseClient::LayerBaseClient(SurfaceFlinger* flinger, const sp<Client>& client)
    : LayerBase(flinger)
    , mHasSurface(false)
    , mClientRef(client)
{
}

LayerBaseClient::~LayerBaseClient()
{
    // A client that is already gone took its list of names with it, and there is nothing to detach
    // from.
    sp<Client> c(mClientRef.promote());
    if (c != 0)
        c->detachLayer(this);
}

// Can be called once per layer; a second call ends the process. The caller must already hold a
// strong reference to the layer, because a temporary one is made from this.
sp<IBinder> LayerBaseClient::getSurface()
{
    Mutex::Autolock _l(mLock);
    if (mHasSurface) {
        fprintf(stderr, "LayerBaseClient::getSurface() has already been called\n");
        abort();
    }
    mHasSurface = true;
    sp<IBinder> surface = new SurfaceBinder(mFlinger, this);
    // Kept weakly: a strong reference would keep the handle alive for as long as the layer, and
    // its cleaner would not run when the application lets go.
    mClientSurfaceBinder = surface;
    return surface;
}

// The flinger uses this as the layer's key in its layer map. It is empty until getSurface has run.
wp<IBinder> LayerBaseClient::getSurfaceBinder() const
{
    Mutex::Autolock _l(mLock);
    return mClientSurfaceBinder;
}

LayerBaseClient::LayerCleaner::LayerCleaner(const sp<SurfaceFlinger>& flinger,
                                            const sp<LayerBaseClient>& layer)
    : mFlinger(flinger)
    , mLayer(layer)
{
}

// Runs when the last reference to the handle goes. It must not happen with the flinger's
// mStateLock held, since onLayerDestroyed takes that lock.
LayerBaseClient::LayerCleaner::~LayerCleaner()
{
    mFlinger->onLayerDestroyed(mLayer);
}

} // namespace android
