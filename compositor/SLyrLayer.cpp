/*
 * Draws client surfaces whose buffer holds two views side by side, and tells the compositor which
 * of them are visible on the panel. The draw path has four outcomes: the platform's own drawing
 * when stereo is off, one view stretched over the layer, both views in one shader-like pass, or
 * both through a stencil pattern. Each refusal falls back to a simpler path, so a frame is still
 * drawn. Settings arrive through setLyrConfig and are read atomically while drawing, whereas
 * visibility is published from the composition thread by the region, removal and pre-composition
 * callbacks.
 */
#include "SLyrLayer.h"

#include <GLES/gl.h>

#include "SLyrLog.h"
#include "SLyrMask.h"
#include "SLyrOnePass.h"
#include "SLyrSurfaceFlinger.h"
#include "Transform.h"

namespace android {

namespace {

// Configured degrees to the display transform's orientation codes. The two
// settings differ for values other than 0, 90, 180 and 270.
uint32_t topOrientation(int32_t degrees)
{
    switch (degrees) {
    case 180:
        return Transform::ROT_180;
    case 270:
        return Transform::ROT_270;
    case 90:
        return Transform::ROT_90;
    default:
        return Transform::ROT_0;
    }
}

// For 90, 180 and 270 this agrees with topOrientation. An unlisted setting such as 45 gives
// ROT_180 here but ROT_0 there, so two unlisted settings still name two different orientations.
uint32_t bottomOrientation(int32_t degrees)
{
    switch (degrees) {
    case 90:
        return Transform::ROT_90;
    case 270:
        return Transform::ROT_270;
    case 0:
        return Transform::ROT_0;
    default:
        return Transform::ROT_180;
    }
}

} // namespace

const char SLyrLayer::kTypeId[] = "SLyrLayer";

SLyrLayer::SLyrLayer(SLyrSurfaceFlinger* flinger, const sp<Client>& client)
    : Layer(flinger, client)
    , mSLyrFlinger(flinger)
    , mStereoOn(0)
    , mStereoType(0)
    , mStereoSwap(0)
    , mStickyPanel(0)
    , mPublishedVisible(false)
{
}

SLyrLayer::~SLyrLayer()
{
    // A layer that leaves in a stereo state must not keep the panel in it.
    if (isStereoOn() || isInterleaved())
        SLyrLayer::setLyrConfig(0, 0, 0);
}

const char* SLyrLayer::getTypeId() const
{
    return kTypeId;
}

void SLyrLayer::setGeometry(const sp<const DisplayDevice>& hw, HWComposer::HWCLayerInterface& layer)
{
    // The platform fills in the layer first, so the skip mark set afterwards is what remains.
    Layer::setGeometry(hw, layer);
    if (isStereoOn())
        layer.setSkip(true);
}

void SLyrLayer::setPerFrameData(const sp<const DisplayDevice>& hw,
                                HWComposer::HWCLayerInterface& layer)
{
    Layer::setPerFrameData(hw, layer);
    // Read again because a client can switch stereo on after setGeometry has run for this layer.
    if (isStereoOn())
        layer.setSkip(true);
}

void SLyrLayer::drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip) const
{
    // Recorded before the stereo test, so a plain layer is enough to show that the platform calls
    // this hook.
    mSLyrFlinger->mHooks.runs(SLyrHooks::DRAW_WITH_OPENGL);
    if (!isStereoOn()) {
        LayerBase::drawWithOpenGL(hw, clip);
        return;
    }
    const uint32_t codeT = topOrientation(mSLyrFlinger->mOrienT);
    const uint32_t codeB = bottomOrientation(mSLyrFlinger->mOrienB);
    const uint32_t orientation = hw->getTransform().getOrientation();
    // Only the primary display has the panel's barrier: lines on a TV or a
    // wireless display would show both views mixed to everyone.
    if (!isInterleaved() || hw->getDisplayType() != DisplayDevice::DISPLAY_PRIMARY ||
        (orientation != codeT && orientation != codeB)) {
        drawWithOpenGL(hw, clip, true);
        return;
    }

    // A false return means nothing was painted, so the stencil path below can start from the
    // beginning.
    if (mSLyrFlinger->mOnePass != NULL &&
        drawOnePass(hw, orientation == codeT, orientation == codeB)) {
        mSLyrFlinger->drewInterleaved(SLyrSurfaceFlinger::INTERLEAVE_ONE_PASS);
        return;
    }

    const int width = hw->getWidth();
    const int height = hw->getHeight();
    SLyrMask* const mask = mSLyrFlinger->mMask;
    if (!mask->hasStencil()) {
        // The platform's stock EGL configuration: no pattern can be drawn.
        drawWithOpenGL(hw, clip, true);
        return;
    }
    if (!mask->setupCoords(height, width, mSLyrFlinger->mRowType)) {
        // No lines this frame (the mask logged why): one view, and the
        // next interleaved frame builds them again.
        drawWithOpenGL(hw, clip, true);
        return;
    }
    // drawStencil leaves the test disabled, hence the enable after it. It marks the lines with 1
    // and the gaps with 0, and the two draws then each keep one value. With settings 0 and 180, a
    // display at ROT_0 puts the first view on the lines and the second between them; at ROT_180
    // they change places.
    mask->drawStencil();
    glEnable(GL_STENCIL_TEST);
    mask->configStencilOp(orientation == codeT);
    drawWithOpenGL(hw, clip, true);
    mask->configStencilOp(orientation == codeB);
    drawWithOpenGL(hw, clip, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Left enabled, the test would also cut the pattern into whatever is drawn next.
    glDisable(GL_STENCIL_TEST);
    mSLyrFlinger->drewInterleaved(SLyrSurfaceFlinger::INTERLEAVE_STENCIL);
}

bool SLyrLayer::drawOnePass(const sp<const DisplayDevice>& hw, bool firstOnLines,
                            bool secondOnLines) const
{
    SLyrOnePass* const onePass = mSLyrFlinger->mOnePass;
    if (firstOnLines && secondOnLines) {
        // The stencil draws the second view on the lines and nothing of
        // the layer between them; one pass would paint there.
        onePass->sameOrientations();
        return false;
    }
    const State& s(drawingState());
    setupViewColour();
    LayerMesh mesh;
    computeGeometry(hw, &mesh);
    GLfloat first[4][2];
    GLfloat second[4][2];
    viewTexCoords(true, first);
    viewTexCoords(false, second);

    SLyrOnePass::Views views;
    views.vertices = mesh.getVertices();
    views.count = GLsizei(mesh.getVertexCount());
    // The caller has matched one of the two orientations, so when the first view is not on the
    // lines the second one is. The pointers refer to local arrays and are good only until draw
    // returns.
    views.onLines = firstOnLines ? &first[0][0] : &second[0][0];
    views.between = firstOnLines ? &second[0][0] : &first[0][0];
    views.rowType = mSLyrFlinger->mRowType;
    // Row lines are counted down the height, column lines across the width.
    views.extent = int32_t(views.rowType ? hw->getHeight() : hw->getWidth());
    views.opaque = s.alpha == 0xFF && isOpaque();
    views.modulate = s.alpha != 0xFF;
    const bool drawn = onePass->draw(views);
    // Undoes setupViewColour whether or not the pass drew; the stencil path sets its own blending
    // again for each view.
    glDisable(GL_BLEND);
    return drawn;
}

void SLyrLayer::drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& /*clip*/,
                               bool firstView) const
{
    setupViewColour();

    LayerMesh mesh;
    computeGeometry(hw, &mesh);
    GLfloat texCoords[4][2];
    viewTexCoords(firstView, texCoords);

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Both pointers are client memory, which GL assumes only while no array buffer is bound. The
    // mask therefore unbinds its buffer after use.
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glVertexPointer(2, GL_FLOAT, 0, mesh.getVertices());
    glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(mesh.getVertexCount()));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);
}

void SLyrLayer::setupViewColour() const
{
    const State& s(drawingState());
    const GLenum src = mPremultipliedAlpha ? GL_ONE : GL_SRC_ALPHA;

    if (s.alpha == 0xFF) {
        glColor4f(1, 1, 1, 1);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        if (isOpaque()) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(src, GL_ONE_MINUS_SRC_ALPHA);
        }
    } else {
        // An alpha of 128 gives about 0.502. Premultiplied pixels are blended with GL_ONE, so
        // their colour must be scaled along with their alpha; otherwise GL_SRC_ALPHA does that
        // scaling. Blending is needed here even for an opaque layer.
        const GLfloat a = GLfloat(s.alpha) * (1.0f / 255.0f);
        if (mPremultipliedAlpha)
            glColor4f(a, a, a, a);
        else
            glColor4f(1, 1, 1, a);
        glEnable(GL_BLEND);
        glBlendFunc(src, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
}

void SLyrLayer::viewTexCoords(bool firstView, GLfloat texCoords[4][2]) const
{
    // Acts as an exclusive or: the first view is the left half unless swapped, and the second is
    // the left half only when swapped.
    const bool useLeft = firstView != isSwapped();
    const State& s(drawingState());
    Rect win(int32_t(s.active.w), int32_t(s.active.h));
    if (!s.active.crop.isEmpty())
        win.intersect(s.active.crop, &win);
    const GLfloat left = GLfloat(win.left) / GLfloat(s.active.w);
    const GLfloat top = GLfloat(win.top) / GLfloat(s.active.h);
    const GLfloat right = GLfloat(win.right) / GLfloat(s.active.w);
    const GLfloat bottom = GLfloat(win.bottom) / GLfloat(s.active.h);

    // The corners run top left, bottom left, bottom right, top right, and must keep the order of
    // the mesh vertices they are paired with.
    texCoords[0][0] = left;
    texCoords[0][1] = top;
    texCoords[1][0] = left;
    texCoords[1][1] = bottom;
    texCoords[2][0] = right;
    texCoords[2][1] = bottom;
    texCoords[3][0] = right;
    texCoords[3][1] = top;
    // Half of the right edge, not the middle of the crop: the views sit
    // side by side in the whole buffer.
    const GLfloat split = right * 0.5f;
    // Without a crop, right is 1 and split is 0.5, so the left view spans 0 to 0.5 and the other
    // 0.5 to 1.
    if (useLeft) {
        texCoords[2][0] = split;
        texCoords[3][0] = split;
    } else {
        texCoords[0][0] = split;
        texCoords[1][0] = split;
    }
    // Layer coordinates count down from the top while GL texture coordinates count up, so a top of
    // 0 becomes 1.
    for (int i = 0; i < 4; ++i)
        texCoords[i][1] = 1.0f - texCoords[i][1];
}

SLyrLayer::StereoValues SLyrLayer::stereoValues() const
{
    // Four separate loads: a setLyrConfig running meanwhile can leave old and new values side by
    // side in the result.
    StereoValues values;
    values.on = uint32_t(android_atomic_acquire_load(&mStereoOn));
    values.type = uint32_t(android_atomic_acquire_load(&mStereoType));
    values.swap = uint32_t(android_atomic_acquire_load(&mStereoSwap));
    values.sticky = isSticky();
    return values;
}

void SLyrLayer::setLyrConfig(uint32_t on, uint32_t type, uint32_t swap)
{
    // All three are stored before the panel is updated, so that step finds the new values in this
    // layer.
    android_atomic_release_store(int32_t(on), &mStereoOn);
    android_atomic_release_store(int32_t(type), &mStereoType);
    android_atomic_release_store(int32_t(swap), &mStereoSwap);
    mSLyrFlinger->setLyrPanel();
    SLYR_LOGI("setLyrConfig %d,%d,%d", int(android_atomic_acquire_load(&mStereoOn)),
              int(android_atomic_acquire_load(&mStereoType)),
              int(android_atomic_acquire_load(&mStereoSwap)));
}

void SLyrLayer::publishBounds(const Rect& bounds)
{
    mSLyrFlinger->publishVisibleBounds(this, bounds);
    mPublishedVisible = isVisibleBounds(bounds);
}

void SLyrLayer::onRemoved()
{
    Layer::onRemoved();
    publishBounds(Rect());
}

bool SLyrLayer::onPreComposition()
{
    const bool pending = Layer::onPreComposition();
    // Publishing empty bounds clears the flag, so a layer that has left the panel's stack does
    // this once and not at every refresh.
    if (mPublishedVisible) {
        const sp<const DisplayDevice> hw(mSLyrFlinger->getDefaultDisplayDevice());
        if (hw == 0 || drawingState().layerStack != hw->getLayerStack())
            publishBounds(Rect());
    }
    return pending;
}

void SLyrLayer::setVisibleRegion(const Region& visible)
{
    Layer::setVisibleRegion(visible);
    // Only the panel's display counts: another layer stack is not on it.
    Rect onScreen;
    const sp<const DisplayDevice> hw(mSLyrFlinger->getDefaultDisplayDevice());
    if (hw != 0 && drawingState().layerStack == hw->getLayerStack()) {
        Region screen(hw->getTransform().transform(visible));
        screen.andSelf(hw->getBounds());
        // This is one enclosing box: pieces at 0 to 100 and 500 to 600 across give 0 to 600.
        onScreen = screen.getBounds();
    }
    // Published even when empty, which withdraws bounds left from an earlier region.
    publishBounds(onScreen);
}

} // namespace android
