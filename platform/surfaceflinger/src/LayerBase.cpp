#include "LayerBase.h"

#include "DisplayDevice.h"
#include "LayerBaseClient.h"
#include "SurfaceFlinger.h"

namespace android {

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

void LayerBase::initStates(uint32_t w, uint32_t h, bool hidden)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.active.w = w;
    mCurrentState.active.h = h;
    mCurrentState.active.crop = Rect();
    mCurrentState.alpha = 0xFF;
    mCurrentState.flags = hidden ? uint8_t(eLayerHidden) : uint8_t(0);
}

void LayerBase::setPosition(int32_t x, int32_t y)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.x = x;
    mCurrentState.y = y;
}

void LayerBase::setSize(uint32_t w, uint32_t h)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.active.w = w;
    mCurrentState.active.h = h;
}

void LayerBase::setCrop(const Rect& crop)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.active.crop = crop;
}

void LayerBase::setAlpha(uint8_t alpha)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.alpha = alpha;
}

void LayerBase::setLayer(uint32_t z)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.z = z;
}

void LayerBase::setLayerStack(uint32_t layerStack)
{
    Mutex::Autolock _l(mCurrentLock);
    mCurrentState.layerStack = layerStack;
}

void LayerBase::setHidden(bool hidden)
{
    Mutex::Autolock _l(mCurrentLock);
    if (hidden)
        mCurrentState.flags |= eLayerHidden;
    else
        mCurrentState.flags &= uint8_t(~eLayerHidden);
}

LayerBase::State LayerBase::currentState() const
{
    Mutex::Autolock _l(mCurrentLock);
    return mCurrentState;
}

void LayerBase::latchState()
{
    Mutex::Autolock _l(mCurrentLock);
    mDrawingState = mCurrentState;
}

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
    const GLfloat hwh = GLfloat(hw->getHeight());
    // Corners in the order top-left, bottom-left, bottom-right, top-right
    // of the picture, turned into the panel's frame; GL's y grows upwards.
    const int32_t corners[4][2] = {
            {b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}};
    for (int i = 0; i < 4; ++i) {
        float p[2];
        hw->toPanel(p, float(corners[i][0]), float(corners[i][1]));
        mesh->mVertices[i][0] = GLfloat(p[0]);
        mesh->mVertices[i][1] = hwh - GLfloat(p[1]);
    }
    mesh->mNumVertices = 4;
}

void LayerBase::setGeometry(const sp<const DisplayDevice>& /*hw*/,
                            HWComposer::HWCLayerInterface& layer)
{
    layer.setDefaultState();
    layer.setFrame(computeBounds());
    if (!isOpaque() || drawingState().alpha < 0xFF)
        layer.setBlending(mPremultipliedAlpha ? HWComposer::HWC_BLENDING_PREMULT
                                              : HWComposer::HWC_BLENDING_COVERAGE);
}

void LayerBase::setPerFrameData(const sp<const DisplayDevice>& /*hw*/,
                                HWComposer::HWCLayerInterface& layer)
{
    layer.setVisibleRegionScreen(visibleRegion);
}

void LayerBase::draw(const sp<const DisplayDevice>& hw, const Region& clip) const
{
    onDraw(hw, clip);
}

void LayerBase::drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& /*clip*/) const
{
    const State& s(drawingState());
    if (s.active.w == 0 || s.active.h == 0)
        return;

    const GLenum src = mPremultipliedAlpha ? GL_ONE : GL_SRC_ALPHA;
    if (s.alpha < 0xFF) {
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
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glVertexPointer(2, GL_FLOAT, 0, mesh.getVertices());
    glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(mesh.getVertexCount()));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);
}

void LayerBase::setVisibleRegion(const Region& visible)
{
    visibleRegion = visible;
    const Rect bounds(visible.getBounds());
    Mutex::Autolock _l(mVisibleLock);
    mVisibleBounds = bounds;
}

Rect LayerBase::getVisibleBounds() const
{
    Mutex::Autolock _l(mVisibleLock);
    return mVisibleBounds;
}

sp<LayerBaseClient> LayerBase::getLayerBaseClient() const
{
    return NULL;
}

} // namespace android
