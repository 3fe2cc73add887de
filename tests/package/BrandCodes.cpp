// Compiled only to compare: the Java constants, as javac -h writes them into
// the bridge's header, against the codes Get3DBrand answers.

#include "com_Norwil_Open3d.h"
#include "lyrOpen3d.h"

static_assert(com_Norwil_Open3d_BRAND3D_NONE == BRAND3D_NONE, "BRAND3D_NONE");
static_assert(com_Norwil_Open3d_BRAND3D_HTC == BRAND3D_HTC, "BRAND3D_HTC");
static_assert(com_Norwil_Open3d_BRAND3D_LG == BRAND3D_LG, "BRAND3D_LG");
static_assert(com_Norwil_Open3d_BRAND3D_SHARP == BRAND3D_SHARP, "BRAND3D_SHARP");
static_assert(com_Norwil_Open3d_BRAND3D_LYR == BRAND3D_LYR, "BRAND3D_LYR");
static_assert(com_Norwil_Open3d_BRAND3D_ZP == BRAND3D_ZP, "BRAND3D_ZP");
static_assert(com_Norwil_Open3d_BRAND3D_6577 == BRAND3D_6577, "BRAND3D_6577");
static_assert(com_Norwil_Open3d_BRAND3D_ZP600 == BRAND3D_ZP600, "BRAND3D_ZP600");
