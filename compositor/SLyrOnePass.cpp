/*
 * Draws two views of a layer in one triangle fan, letting fixed-function texture combiners choose
 * between them per pixel by the alpha of a small pattern texture. A draw first probes the GL, then
 * goes through its checks, and only when all of them pass does it save the state of three texture
 * units, set up combiners, matrices and arrays, draw, and restore. Refusals share one bit mask, so
 * that each reason is logged a single time however many frames repeat it. Saving and restoring
 * lean on the order in draw(): selectors are read before the first save and written back after the
 * last restore.
 */
#include "SLyrOnePass.h"

#include <string.h>

#include <GLES/glext.h>

#include "SLyrLog.h"

namespace android {

namespace {

// Unit 0: the layer's texture as the platform bound it, the view on the
// lines; unit 1: the pattern; unit 2: the layer's texture again, the view
// between the lines.
const GLenum kOnLinesUnit = GL_TEXTURE0;
const GLenum kPatternUnit = GL_TEXTURE1;
const GLenum kBetweenUnit = GL_TEXTURE2;
const GLint kUnitsNeeded = 3;

// The environment a draw sets, saved and put back whole.
const GLenum kEnvParams[] = {
        GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,    GL_COMBINE_ALPHA,  GL_SRC0_RGB,
        GL_SRC1_RGB,         GL_SRC2_RGB,       GL_SRC0_ALPHA,     GL_SRC1_ALPHA,
        GL_SRC2_ALPHA,       GL_OPERAND0_RGB,   GL_OPERAND1_RGB,   GL_OPERAND2_RGB,
        GL_OPERAND0_ALPHA,   GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_RGB_SCALE,
        GL_ALPHA_SCALE,
};
// Sizes UnitState::env, whose entries pair with kEnvParams by index alone: save() and restore()
// walk the same table, so a parameter added there is kept without further change.
const size_t kEnvCount = sizeof(kEnvParams) / sizeof(kEnvParams[0]);

// Finds a whole, space-delimited name: a hit inside a longer one, such as
// GL_OES_EGL_image_external in GL_OES_EGL_image_external_essl3, is followed by '_' and passed
// over, and the search goes on behind it. A null list, which glGetString gives on error, answers
// false.
bool hasExtension(const char* list, const char* name)
{
    const size_t n = strlen(name);
    for (const char* p = list; p != NULL && (p = strstr(p, name)) != NULL; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

// Sources and operands of a combiner: up to three (source, operand) pairs,
// unused ones 0.
struct Args {
    GLint source[3];
    GLint operand[3];
};

} // namespace

const char SLyrOnePass::kProperty[] = "ro.slyr.interleave";
const char SLyrOnePass::kStencilValue[] = "stencil";
const char SLyrOnePass::kOnePassValue[] = "one-pass";

// Filled by save() and read by restore(), on draw()'s stack. coordPointer is an offset when
// coordBuffer is not 0 and a client address otherwise, so the two only make sense together.
struct SLyrOnePass::UnitState {
    GLboolean texture2D;
    GLboolean external;
    GLint binding2D;
    GLint bindingExternal;
    GLfloat matrix[16];
    GLint env[kEnvCount];
    GLboolean coordArray;
    GLint coordSize;
    GLint coordType;
    GLint coordStride;
    GLint coordBuffer;
    GLvoid* coordPointer;
};

// Makes no GL call: everything asked of the context waits for the first probe(). Zero texture
// units and no pattern are the values that make draw() refuse.
SLyrOnePass::SLyrOnePass()
    : mProbed(false)
    , mMethodLogged(false)
    , mPattern(0)
    , mLogged(0)
{
    mCaps.textureUnits = 0;
    mCaps.crossbar = false;
    mCaps.external = false;
}

SLyrOnePass::~SLyrOnePass()
{
    if (mPattern != 0)
        glDeleteTextures(1, &mPattern);
}

// Runs at the head of each draw(). The capabilities are asked once, but a pattern that got no
// texture name is tried again on every call; the method is logged after the first attempt only.
void SLyrOnePass::probe()
{
    if (!mProbed) {
        mProbed = true;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &mCaps.textureUnits);
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        mCaps.crossbar = hasExtension(extensions, "GL_OES_texture_env_crossbar");
        mCaps.external = hasExtension(extensions, "GL_OES_EGL_image_external");
    }
    if (mPattern == 0 && mCaps.textureUnits >= kUnitsNeeded) {
        // Texel (0, 0) marks a line (alpha 1), every other texel lies
        // between lines. RGBA, the layers' own format, though only alpha is
        // read: llvmpipe samples an alpha texture through a generic fetch
        // that cost a sixth of the frame. Rows of 8 bytes need no padding
        // at any unpack alignment.
        static const GLubyte texels[16] = {0, 0, 0, 0xFF};
        GLint active = GL_TEXTURE0;
        GLint bound = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(kPatternUnit);
        // Unit 1's own binding is kept and put back here because draw() has saved nothing yet and
        // may still refuse, which must leave the state as it was.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &mPattern);
        if (mPattern != 0) {
            glBindTexture(GL_TEXTURE_2D, mPattern);
            // Only level 0 is supplied, so the minifying filter must be one without mipmaps: GL's
            // default would leave the texture incomplete, and the unit would act as if it were
            // disabled.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            // Nearest texel at each pixel centre: the same rows on every GPU.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            // Clamping is what tells the last pixel of an odd extent from the others: at pixel
            // centres t is a whole number, 1 there and 0 or less before, and repeating would fold
            // all of them onto the same texel row.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        }
        // draw() reads the active unit right after this and refuses anything but unit 0, so
        // leaving the pattern's unit selected would turn down the first draw.
        glActiveTexture(GLenum(active));
    }
    if (mMethodLogged)
        return;
    mMethodLogged = true;
    if (mCaps.textureUnits < kUnitsNeeded)
        fallBack(REASON_TEXTURE_UNITS, mCaps.textureUnits);
    else if (mPattern == 0)
        fallBack(REASON_NO_PATTERN);
    else if (mCaps.crossbar)
        SLYR_LOGI("interleaving in one pass on the primary display");
    else
        SLYR_LOGI(
                "interleaving in one pass on the primary display, opaque layers at alpha 255 "
                "only (no GL_OES_texture_env_crossbar)");
}

void SLyrOnePass::fallBack(Reason reason, GLint value)
{
    // Each reason is one bit, so this test covers its earlier log. A later call with the same
    // reason and another value stays silent: the number in the log is the first one met.
    if (mLogged & reason)
        return;
    mLogged |= reason;
    switch (reason) {
    case REASON_TEXTURE_UNITS:
        SLYR_LOGI(
                "interleaving through the stencil: the GL has %d texture units, one pass needs "
                "%d",
                int(value), int(kUnitsNeeded));
        break;
    case REASON_NO_PATTERN:
        SLYR_LOGI("interleaving through the stencil: no texture for the pattern");
        break;
    case REASON_SAME_ORIENTATIONS:
        SLYR_LOGI(
                "interleaving through the stencil: OrienT and OrienB give the same "
                "orientation, which draws one view on the lines only");
        break;
    case REASON_NOT_UNIT_0:
        SLYR_LOGI("interleaving through the stencil: the layer's texture is not on unit 0");
        break;
    case REASON_NO_TEXTURE:
        SLYR_LOGI("interleaving through the stencil: the layer has no texture enabled");
        break;
    case REASON_EXTERNAL_UNITS:
        SLYR_LOGI(
                "interleaving through the stencil: the layer's external texture takes %d "
                "texture units",
                int(value));
        break;
    case REASON_TRANSLUCENT:
        SLYR_LOGI(
                "interleaving through the stencil: a translucent layer or one at alpha below "
                "255 needs GL_OES_texture_env_crossbar");
        break;
    }
}

void SLyrOnePass::sameOrientations()
{
    fallBack(REASON_SAME_ORIENTATIONS);
}

// Both selectors are moved, since enables, bindings, matrix and environment follow the active unit
// while the coordinate array follows the client one. They stay on this unit afterwards. The
// external target is queried only where the extension exists; elsewhere its names are GL errors,
// and the fields keep the zeros set first.
void SLyrOnePass::save(GLenum unit, UnitState* s) const
{
    glActiveTexture(unit);
    glClientActiveTexture(unit);
    s->texture2D = glIsEnabled(GL_TEXTURE_2D);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s->binding2D);
    s->external = GL_FALSE;
    s->bindingExternal = 0;
    if (mCaps.external) {
        s->external = glIsEnabled(GL_TEXTURE_EXTERNAL_OES);
        glGetIntegerv(GL_TEXTURE_BINDING_EXTERNAL_OES, &s->bindingExternal);
    }
    glGetFloatv(GL_TEXTURE_MATRIX, s->matrix);
    for (size_t i = 0; i < kEnvCount; ++i)
        glGetTexEnviv(GL_TEXTURE_ENV, kEnvParams[i], &s->env[i]);
    s->coordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &s->coordSize);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_TYPE, &s->coordType);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &s->coordStride);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, &s->coordBuffer);
    s->coordPointer = NULL;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &s->coordPointer);
}

// Expects no array buffer bound on entry and leaves none bound. It also leaves the matrix mode at
// GL_TEXTURE and both selectors on this unit, which draw() corrects after the last call.
void SLyrOnePass::restore(GLenum unit, const UnitState& s) const
{
    glActiveTexture(unit);
    glClientActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, GLuint(s.binding2D));
    (s.texture2D ? glEnable : glDisable)(GL_TEXTURE_2D);
    if (mCaps.external) {
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, GLuint(s.bindingExternal));
        (s.external ? glEnable : glDisable)(GL_TEXTURE_EXTERNAL_OES);
    }
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(s.matrix);
    for (size_t i = 0; i < kEnvCount; ++i)
        glTexEnvi(GL_TEXTURE_ENV, kEnvParams[i], s.env[i]);
    // glTexCoordPointer takes its buffer from the current array binding, so the saved one must be
    // bound around the call; otherwise a saved offset would be taken for a client address.
    if (s.coordBuffer != 0)
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(s.coordBuffer));
    glTexCoordPointer(s.coordSize, GLenum(s.coordType), s.coordStride, s.coordPointer);
    if (s.coordBuffer != 0)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    (s.coordArray ? glEnableClientState : glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
}

// Sets the active unit's combiner whole. Both argument arrays must have six entries, as the loops
// may look at index 4 before they stop. Slots past the end keep their old values, which the chosen
// function does not read.
void SLyrOnePass::setEnv(GLenum rgb, const GLint* rgbArgs, GLenum alpha,
                         const GLint* alphaArgs) const
{
    static const GLenum kSourcesRgb[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static const GLenum kOperandsRgb[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum kSourcesAlpha[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static const GLenum kOperandsAlpha[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA,
                                             GL_OPERAND2_ALPHA};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(rgb));
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GLint(alpha));
    // Pairs of (source, operand), up to three, a source of 0 ending them.
    for (int i = 0; i < 3 && rgbArgs[2 * i] != 0; ++i) {
        glTexEnvi(GL_TEXTURE_ENV, kSourcesRgb[i], rgbArgs[2 * i]);
        glTexEnvi(GL_TEXTURE_ENV, kOperandsRgb[i], rgbArgs[2 * i + 1]);
    }
    for (int i = 0; i < 3 && alphaArgs[2 * i] != 0; ++i) {
        glTexEnvi(GL_TEXTURE_ENV, kSourcesAlpha[i], alphaArgs[2 * i]);
        glTexEnvi(GL_TEXTURE_ENV, kOperandsAlpha[i], alphaArgs[2 * i + 1]);
    }
    // A scale left over from an earlier environment would brighten the result, so both are set to
    // 1 each time.
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1);
}

bool SLyrOnePass::draw(const Views& v)
{
    probe();
    if (mCaps.textureUnits < kUnitsNeeded) {
        fallBack(REASON_TEXTURE_UNITS, mCaps.textureUnits);
        return false;
    }
    if (mPattern == 0) {
        fallBack(REASON_NO_PATTERN);
        return false;
    }
    // Checked per layer, not once: without the crossbar the same GL still draws opaque layers in
    // one pass and refuses only the others.
    if (!v.opaque && !mCaps.crossbar) {
        fallBack(REASON_TRANSLUCENT);
        return false;
    }

    // The layer's texture as the platform's layer drawing set it up.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    if (active != GLint(kOnLinesUnit)) {
        fallBack(REASON_NOT_UNIT_0);
        return false;
    }
    // The external target is asked first because it takes precedence over 2D when a unit has both
    // enabled; the texture chosen here is then the one the platform's drawing would sample.
    GLenum target = 0;
    if (mCaps.external && glIsEnabled(GL_TEXTURE_EXTERNAL_OES))
        target = GL_TEXTURE_EXTERNAL_OES;
    else if (glIsEnabled(GL_TEXTURE_2D))
        target = GL_TEXTURE_2D;
    if (target == 0) {
        fallBack(REASON_NO_TEXTURE);
        return false;
    }
    if (target == GL_TEXTURE_EXTERNAL_OES) {
        GLint units = 1;
        glGetTexParameteriv(GL_TEXTURE_EXTERNAL_OES, GL_REQUIRED_TEXTURE_IMAGE_UNITS_OES, &units);
        // An external image that takes more than one image unit would, bound twice, exceed the
        // three units that are counted on.
        if (units > 1) {
            fallBack(REASON_EXTERNAL_UNITS, units);
            return false;
        }
    }

    // Read before the first save(), which moves the client selector. From here on nothing refuses,
    // so each change below reaches the restores at the end.
    GLint clientActive = GL_TEXTURE0;
    GLint matrixMode = GL_MODELVIEW;
    GLint arrayBuffer = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    UnitState saved[3];
    save(kOnLinesUnit, &saved[0]);
    save(kPatternUnit, &saved[1]);
    save(kBetweenUnit, &saved[2]);
    const GLint texture =
            target == GL_TEXTURE_EXTERNAL_OES ? saved[0].bindingExternal : saved[0].binding2D;

    // Display pixels to pattern texels, sampled at pixel centres: s
    // repeats every two pixels across the lines from 0, so that even rows
    // (columns) fall on texel 0; t stays in the first row, except on the
    // last pixel of an odd extent, which goes to the second (t = c - extent
    // + 1.5 is 1 at that pixel's centre, 0 at the one before).
    GLfloat pattern[16] = {0};
    // The matrix is column-major, so 4 * across is the s row of the x or y column. For rows, y =
    // 0.5 gives s = 0.25, texel 0, a line; y = 1.5 gives 0.75, texel 1, between; y = 2.5 gives
    // 1.25, which wraps to 0.25, a line again.
    const int across = v.rowType ? 1 : 0;
    pattern[4 * across] = 0.5f;
    // With an extent of 5, the centres 0.5 to 4.5 give t from -3 to 1: pixel 4, though even, falls
    // on the second texel row and so gets the view between the lines.
    if (v.extent % 2 != 0) {
        pattern[4 * across + 1] = 1.0f;
        pattern[13] = 1.5f - GLfloat(v.extent);
    } else {
        pattern[13] = 0.25f;
    }
    // Keeps r and q as they come in. q divides s and t, so a 0 in the last place would spoil every
    // lookup.
    pattern[10] = 1;
    pattern[15] = 1;

    // glLoadMatrixf writes to whichever matrix is current; without this the two loads below would
    // overwrite the caller's, usually the model-view matrix.
    glMatrixMode(GL_TEXTURE);
    if (mCaps.crossbar) {
        // Unit 0 only samples; unit 1 picks either view with its alpha,
        // colour and alpha alike; unit 2 applies the layer's colour.
        static const GLint pickRgb[] = {GL_TEXTURE0,  GL_SRC_COLOR, GL_TEXTURE2,
                                        GL_SRC_COLOR, GL_TEXTURE,   GL_SRC_ALPHA};
        static const GLint pickAlpha[] = {GL_TEXTURE0,  GL_SRC_ALPHA, GL_TEXTURE2,
                                          GL_SRC_ALPHA, GL_TEXTURE,   GL_SRC_ALPHA};
        static const GLint keepRgb[] = {GL_PREVIOUS, GL_SRC_COLOR, 0, 0, 0, 0};
        static const GLint keepAlpha[] = {GL_PREVIOUS, GL_SRC_ALPHA, 0, 0, 0, 0};
        static const GLint colourRgb[] = {
                GL_PREVIOUS, GL_SRC_COLOR, GL_PRIMARY_COLOR, GL_SRC_COLOR, 0, 0};
        static const GLint colourAlpha[] = {
                GL_PREVIOUS, GL_SRC_ALPHA, GL_PRIMARY_COLOR, GL_SRC_ALPHA, 0, 0};
        glActiveTexture(kPatternUnit);
        // Interpolation gives arg0 * arg2 + arg1 * (1 - arg2): pattern alpha 1 yields unit 0's
        // texel, 0 yields unit 2's. Unit 0's environment can stay as it is, since its result is
        // never used as the previous one.
        setEnv(GL_INTERPOLATE, pickRgb, GL_INTERPOLATE, pickAlpha);
        glActiveTexture(kBetweenUnit);
        if (v.modulate)
            setEnv(GL_MODULATE, colourRgb, GL_MODULATE, colourAlpha);
        else
            setEnv(GL_REPLACE, keepRgb, GL_REPLACE, keepAlpha);
    } else {
        // Unit 0 passes the view on the lines, unit 1 keeps it on the lines
        // only and hands the pattern on in alpha, unit 2 puts the other
        // view between them.
        static const GLint viewRgb[] = {GL_TEXTURE, GL_SRC_COLOR, 0, 0, 0, 0};
        static const GLint viewAlpha[] = {GL_TEXTURE, GL_SRC_ALPHA, 0, 0, 0, 0};
        static const GLint maskRgb[] = {GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_ALPHA, 0, 0};
        static const GLint pickRgb[] = {GL_PREVIOUS,  GL_SRC_COLOR, GL_TEXTURE,
                                        GL_SRC_COLOR, GL_PREVIOUS,  GL_SRC_ALPHA};
        static const GLint pickAlpha[] = {GL_PREVIOUS,  GL_SRC_ALPHA, GL_TEXTURE,
                                          GL_SRC_ALPHA, GL_PREVIOUS,  GL_SRC_ALPHA};
        glActiveTexture(kOnLinesUnit);
        setEnv(GL_REPLACE, viewRgb, GL_REPLACE, viewAlpha);
        glActiveTexture(kPatternUnit);
        setEnv(GL_MODULATE, maskRgb, GL_REPLACE, viewAlpha);
        glActiveTexture(kBetweenUnit);
        // The previous alpha now selects: 1 keeps the first view, 0 takes unit 2's texel. On the
        // lines the alpha that comes out is 1 whatever the texel held, hence the limit to opaque
        // layers. The modulate flag is not read on this path.
        setEnv(GL_INTERPOLATE, pickRgb, GL_INTERPOLATE, pickAlpha);
    }

    glActiveTexture(kPatternUnit);
    // An enabled external target would take precedence over the 2D pattern on this unit.
    if (mCaps.external)
        glDisable(GL_TEXTURE_EXTERNAL_OES);
    glBindTexture(GL_TEXTURE_2D, mPattern);
    glEnable(GL_TEXTURE_2D);
    glLoadMatrixf(pattern);

    glActiveTexture(kBetweenUnit);
    if (target == GL_TEXTURE_EXTERNAL_OES)
        glDisable(GL_TEXTURE_2D);
    else if (mCaps.external)
        glDisable(GL_TEXTURE_EXTERNAL_OES);
    glBindTexture(target, GLuint(texture));
    glEnable(target);
    // Unit 0's matrix is copied so that the coordinates of both views go through the same
    // transform.
    glLoadMatrixf(saved[0].matrix);

    // The arrays are the caller's memory, not a buffer's.
    if (arrayBuffer != 0)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    glClientActiveTexture(kOnLinesUnit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, v.onLines);
    glClientActiveTexture(kPatternUnit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The corner positions double as the pattern's coordinates, which ties the lines to the
    // display and not to the layer: moving a layer by one pixel does not move them.
    glTexCoordPointer(2, GL_FLOAT, 0, v.vertices);
    glClientActiveTexture(kBetweenUnit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, v.between);
    glVertexPointer(2, GL_FLOAT, 0, v.vertices);
    // The arrays are read from the caller's memory during this call, so the pointers in the views
    // need to hold only until draw() returns.
    glDrawArrays(GL_TRIANGLE_FAN, 0, v.count);

    restore(kBetweenUnit, saved[2]);
    restore(kPatternUnit, saved[1]);
    restore(kOnLinesUnit, saved[0]);
    // Comes after all three restores, which each end with no array buffer bound.
    if (arrayBuffer != 0)
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    glActiveTexture(GLenum(active));
    glClientActiveTexture(GLenum(clientActive));
    glMatrixMode(GLenum(matrixMode));
    return true;
}

} // namespace android
