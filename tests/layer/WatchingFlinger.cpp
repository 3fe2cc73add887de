/*
 * Takes a snapshot of the GL state before and after the compositor draws its surfaces, so that a
 * test can see what the drawing left changed. doComposeSurfaces() wraps the base class's drawing
 * and appends both snapshots, with the display's id, to compositions in call order.
 * GlState::differences() then names the items in which two snapshots differ.
 */
#include "WatchingFlinger.h"

#include <DisplayDevice.h>

#include <cstring>

using namespace android;

namespace slyrtest {

// Needs a current context. The texture matrix and environment are those of the active texture
// unit; other units are not looked at.
GlState GlState::current()
{
    GlState g;
    glGetIntegerv(GL_VIEWPORT, g.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, g.scissorBox);
    g.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_MATRIX_MODE, &g.matrixMode);
    glGetFloatv(GL_MODELVIEW_MATRIX, g.modelview);
    glGetFloatv(GL_TEXTURE_MATRIX, g.texture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &g.texEnvMode);
    glGetFloatv(GL_CURRENT_COLOR, g.colour);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &g.arrayBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &g.vertexArrayBuffer);
    g.stencilTest = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_FUNC, &g.stencilFunc);
    glGetIntegerv(GL_STENCIL_REF, &g.stencilRef);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &g.stencilWriteMask);
    return g;
}

std::string GlState::differences(const GlState& other) const
{
    std::string out;
    // The references keep array types whole, so sizeof covers a full matrix; passed by value, an
    // array would decay to a pointer. Floats are compared by their bytes, so 0.0 and -0.0 count as
    // different.
    auto item = [&](const char* what, const auto& a, const auto& b) {
        if (std::memcmp(&a, &b, sizeof a) != 0)
            out += std::string(out.empty() ? "" : ", ") + what;
    };
    item("scissor box", scissorBox, other.scissorBox);
    item("scissor test", scissorTest, other.scissorTest);
    item("matrix mode", matrixMode, other.matrixMode);
    item("modelview matrix", modelview, other.modelview);
    item("texture matrix", texture, other.texture);
    item("texture environment", texEnvMode, other.texEnvMode);
    item("colour", colour, other.colour);
    item("array buffer", arrayBuffer, other.arrayBuffer);
    item("vertex array buffer", vertexArrayBuffer, other.vertexArrayBuffer);
    item("stencil test", stencilTest, other.stencilTest);
    item("stencil function", stencilFunc, other.stencilFunc);
    item("stencil reference", stencilRef, other.stencilRef);
    item("stencil write mask", stencilWriteMask, other.stencilWriteMask);
    return out;
}

sp<SLyrSurfaceFlinger> WatchingFlinger::make()
{
    return new WatchingFlinger;
}

WatchingFlinger::~WatchingFlinger() {}

void WatchingFlinger::doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty)
{
    Composition c;
    c.display = hw->getDisplayId();
    // Must come before the base call, which may change any of this state.
    c.found = GlState::current();
    SLyrSurfaceFlinger::doComposeSurfaces(hw, dirty);
    c.left = GlState::current();
    compositions.push_back(c);
}

} // namespace slyrtest
