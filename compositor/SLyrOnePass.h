#ifndef ANDROID_SLYR_ONE_PASS_H
#define ANDROID_SLYR_ONE_PASS_H

#include <stdint.h>

#include <GLES/gl.h>

namespace android {

// Interleaves a stereo layer's two views in one pass with OpenGL ES 1.1's
// texture combiners, in the place of the stencil mask's three: the
// interleave pattern as a small repeating texture on unit 1 (alpha 1 on a
// line, 0 between), anchored to the display's pixels, and the layer's own
// texture, as the platform bound it on unit 0, once more on unit 2; the
// combiners pick the view on the lines or the one between them per pixel.
//
// Core ES 1.1 can only carry the chosen colour, not its alpha, through the
// pattern: without GL_OES_texture_env_crossbar only opaque layers at alpha
// 255 are drawn so. Anything it cannot draw it leaves to the stencil mask,
// saying why once per reason.
//
// Composition thread only, with the display's context current; every
// texture unit, environment, matrix and client array it touches is put
// back as it found them.
class SLyrOnePass {
public:
    // The system property that chooses the method, read once when the
    // compositor is made, and its two values; unset is the stencil.
    static const char kProperty[];
    static const char kStencilValue[];
    static const char kOnePassValue[];

    // What the GL offers; asked once.
    struct Caps {
        GLint textureUnits;
        bool crossbar;
        bool external;
    };

    // One interleaved draw of a layer.
    struct Views {
        // The layer's corners in display coordinates (x, y floats).
        const GLfloat* vertices;
        GLsizei count;
        // Texture coordinates (u, v per vertex) of the view that goes on the
        // pattern's lines and of the one between them.
        const GLfloat* onLines;
        const GLfloat* between;
        // Lines are pixel rows, else columns.
        bool rowType;
        // The display's height for rows, its width for columns: the mask
        // has a line on every even row (column) but, when this is odd, the
        // last.
        int32_t extent;
        // The layer is opaque and drawn at alpha 255: no alpha to carry.
        bool opaque;
        // The current colour multiplies the views (alpha below 255); the
        // caller has set it and the blending as for a single view.
        bool modulate;
    };

    SLyrOnePass();
    // Deletes the pattern's texture; the context that made it is current.
    ~SLyrOnePass();

    // Draws both views in one pass and answers true, or draws nothing,
    // changes no GL state and answers false (the reason logged once).
    bool draw(const Views& views);

    // A draw that cannot be made in one pass for the layer's own settings:
    // both configured orientations give the same code, so the stencil
    // method draws only the second view, on the lines.
    void sameOrientations();

private:
    // Tests' GL of other capabilities (tests/harness).
    friend class TestableSLyrOnePass;

    enum Reason {
        REASON_TEXTURE_UNITS = 1 << 0,
        REASON_NO_PATTERN = 1 << 1,
        REASON_SAME_ORIENTATIONS = 1 << 2,
        REASON_NOT_UNIT_0 = 1 << 3,
        REASON_NO_TEXTURE = 1 << 4,
        REASON_EXTERNAL_UNITS = 1 << 5,
        REASON_TRANSLUCENT = 1 << 6
    };
    // The texture state of one unit that a draw changes.
    struct UnitState;

    // First use: the capabilities, the pattern's texture, the method
    // logged (only the primary display interleaves).
    void probe();
    // Once per reason; value fills the reasons that name a number.
    void fallBack(Reason reason, GLint value = 0);
    void save(GLenum unit, UnitState* state) const;
    void restore(GLenum unit, const UnitState& state) const;
    void setEnv(GLenum rgb, const GLint* rgbSources, GLenum alpha, const GLint* alphaSources) const;

    Caps mCaps;
    bool mProbed;
    bool mMethodLogged;
    // The 2 x 2 pattern: s repeats line (texel 0) and between (1); t
    // clamps, its second row all between, for the last row (column) of an
    // odd display.
    GLuint mPattern;
    // Reasons already logged.
    uint32_t mLogged;

    SLyrOnePass(const SLyrOnePass&);
    SLyrOnePass& operator=(const SLyrOnePass&);
};

} // namespace android

#endif // ANDROID_SLYR_ONE_PASS_H
