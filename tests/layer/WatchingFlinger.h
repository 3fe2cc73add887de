#ifndef SLYRTEST_WATCHING_FLINGER_H
#define SLYRTEST_WATCHING_FLINGER_H

#include <SLyrSurfaceFlinger.h>

#include <GLES/gl.h>

#include <string>
#include <vector>

namespace slyrtest {

// The GL state one display's composition may leave to the next; the
// viewport and the projection are set anew for each display.
struct GlState {
    GLint viewport[4];
    GLint scissorBox[4];
    GLboolean scissorTest;
    GLint matrixMode;
    GLfloat modelview[16];
    GLfloat texture[16];
    GLint texEnvMode;
    GLfloat colour[4];
    GLint arrayBuffer;
    GLint vertexArrayBuffer;
    GLboolean stencilTest;
    GLint stencilFunc, stencilRef, stencilWriteMask;

    // The current context's.
    static GlState current();
    // What differs from other, named, the viewport aside; empty when
    // nothing does.
    std::string differences(const GlState& other) const;
};

// The stereo compositor, noting the GL state each display's composition
// finds and leaves. Its source is built without RTTI, as the library it
// derives from.
class WatchingFlinger : public android::SLyrSurfaceFlinger {
public:
    struct Composition {
        int32_t display;
        GlState found;
        GlState left;
    };

    static android::sp<android::SLyrSurfaceFlinger> make();

    // Written by the composing thread; read between compositions.
    std::vector<Composition> compositions;

protected:
    ~WatchingFlinger() override;
    void doComposeSurfaces(const android::sp<const android::DisplayDevice>& hw,
                           const android::Region& dirty) override;
};

} // namespace slyrtest

#endif // SLYRTEST_WATCHING_FLINGER_H
