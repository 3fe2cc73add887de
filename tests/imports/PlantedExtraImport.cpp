// Planted beside the compositor's sources for the import table's check: one
// GL call the compositor does not make.
#include <GLES/gl.h>

extern "C" void plantedFinish()
{
    glFinish();
}
