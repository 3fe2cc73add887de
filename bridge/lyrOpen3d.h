#ifndef LYROPEN3D_H
#define LYROPEN3D_H

// Everything liblyrOpen3d exports besides its JNI methods: the shared state,
// the probes, the class loaders and the switches. The JNI methods themselves
// are declared by the headers generated from com.Norwil.Open3d and
// com.Caldoran.GetClassList.GetClasslist.

#include <jni.h>

#include "Scrambler.h"

#ifdef __cplusplus
extern "C" {
#endif

// Brand3D codes, kept in m_Brand3D.
enum {
    BRAND3D_NONE = 0,
    BRAND3D_HTC = 1,
    BRAND3D_LG = 2,
    BRAND3D_SHARP = 3,
    BRAND3D_LYR = 4,
    BRAND3D_ZP = 5,
    BRAND3D_6577 = 6,
    BRAND3D_ZP600 = 7
};

// Shared state, zero at load. m_obj and the three framework references are
// JNI global references: they outlive the call that stored them and are
// deleted when cleared or replaced.
extern JNIEnv* m_env;
extern jobject m_obj;
extern int m_Brand3D;
extern jclass m_SurfaceController;
extern jobject m_SurfaceControllerobj;
extern jobject m_displayservice;

// Class loading.
jclass GetClassLoader(const char* className, jobject classLoader);
jclass LoadPackegedClass(const char* archivePath, const char* className, jobject classLoader);

// Brand detection probes.
int IsLyr2(void);
int Is6577(void);
int IsZP600(void);
int IsZP(jclass cls);
int IsLyr(jclass cls);

// Direct-method switches.
int Open3D6577(int on, jobject target);
int Open3DZP600(int on, jobject target, int offFlag);
int Open3DLyr(int on, jobject surface, jobject target, int offFlag);
int Open3DZp(int on, jobject surface, jobject target, int useSurface);

// Controller-object switches.
int InitHtcOpen3DMode(jobject classLoader);
int Open3DLANDSCAPE(jobject surface, int on);
int Open3DLG(int on, jobject lgTarget);
int Open3DSharp2(int on, jobject target);
int Open3DSharp(int on, jobject ctorArg);
int Open3DHTC(void);

#ifdef __cplusplus
}
#endif

#endif // LYROPEN3D_H
