// Which family of 3D phone this is: the probes and Get3DBrand. Detection only
// looks classes and methods up and loads classes; it switches nothing.

#include "lyrOpen3d.h"

#include "EntryLock.h"
#include "JniSupport.h"
#include "ScrambledNames.h"
#include "com_Norwil_Open3d.h"

using lyr::refBits;
using lyr::ScopedLocalRef;
using lyr::threw;

namespace {

struct FindClassProbe {
    const char* scrambledClass;
    const char* method;
    const char* signature;
    const char* lines[4]; // null: no such line
};

// Class found by FindClass that must have the method; logs how far it got.
int probeFoundClass(const FindClassProbe& p)
{
    JNIEnv* env = m_env;
    LYR_LOG("%s", p.lines[0]);
    ScopedLocalRef cls(env, env->FindClass(decode3(p.scrambledClass)));
    if (threw(env) || cls.get() == NULL)
        return 0;
    LYR_LOG("%s", p.lines[1]);
    jmethodID m = env->GetMethodID(static_cast<jclass>(cls.get()), p.method, p.signature);
    if (threw(env)) {
        LYR_LOG("%s", p.lines[2]);
        return 0;
    }
    LYR_LOG("%s", p.lines[2]);
    if (m == NULL)
        return 0;
    if (p.lines[3] != NULL)
        LYR_LOG("%s", p.lines[3]);
    return 1;
}

int hasMethod(jclass cls, const char* method, const char* signature)
{
    if (cls == NULL)
        return 0;
    JNIEnv* env = m_env;
    jmethodID m = env->GetMethodID(cls, method, signature);
    if (threw(env))
        return 0;
    return m != NULL ? 1 : 0;
}

// m_SurfaceController = the class the application's loader gives for name
// (null when it gives none); true when there is one.
bool keepLoaded(const char* name, jobject classLoader)
{
    JNIEnv* env = m_env;
    ScopedLocalRef cls(env, GetClassLoader(name, classLoader));
    lyr::keep(env, m_SurfaceController, cls.get());
    return m_SurfaceController != NULL;
}

int decide(int brand)
{
    m_Brand3D = brand;
    return brand;
}

} // namespace

extern "C" {

int IsLyr2(void)
{
    static const FindClassProbe p = {
            sLyrClass, "SetZavType", "(III)V", {"IsLyr2 1", "IsLyr2 2", "IsLyr2 3", "IsLyr2 4"}};
    return probeFoundClass(p);
}

int Is6577(void)
{
    static const FindClassProbe p = {
            sProbeClass, "set3DLayout", "(I)V", {"Is6577 1", "Is6577 2", "Is6577 3", NULL}};
    return probeFoundClass(p);
}

int IsZP600(void)
{
    static const FindClassProbe p = {sProbeClass,
                                     "setFlagsEx",
                                     "(II)V",
                                     {"IsZP600 1", "IsZP600 2", "IsZP600 3", "IsZP600 4"}};
    return probeFoundClass(p);
}

int IsZP(jclass cls)
{
    LYR_LOG("IsZP(%08x)", refBits(cls));
    return hasMethod(cls, "setLayerType", "(II)V");
}

int IsLyr(jclass cls)
{
    return hasMethod(cls, "SetZavType", "(III)V");
}

JNIEXPORT jint JNICALL Java_com_Norwil_Open3d_Get3DBrand(JNIEnv* env, jclass cls,
                                                         jobject classLoader)
{
    lyr::EntryLock lock;
    m_env = env;
    lyr::keep(env, m_obj, cls);

    // Own platform's class first, then class P: a phone may carry several.
    if (IsLyr2())
        return decide(BRAND3D_LYR);
    if (Is6577())
        return decide(BRAND3D_6577);
    if (IsZP600())
        return decide(BRAND3D_ZP600);

    if (keepLoaded("android.view.Panel3d", classLoader))
        return decide(BRAND3D_LYR);
    keepLoaded("android.view.Surface", classLoader);
    if (IsZP(m_SurfaceController))
        return decide(BRAND3D_ZP);
    if (keepLoaded(decode(sHtcClass), classLoader))
        return decide(BRAND3D_HTC);
    if (keepLoaded(decode(sLgController), classLoader))
        return decide(BRAND3D_LG);

    keepLoaded(decode(sSharpController), classLoader);
    LYR_LOG("Sharp(%08x)", refBits(m_SurfaceController));
    if (m_SurfaceController != NULL) {
        // Only a phone whose framework archive has the display class is one;
        // the class itself is not needed.
        ScopedLocalRef display(env, LoadPackegedClass(decode2(sSharpArchive),
                                                      decode(sSharpArchiveClass), classLoader));
        if (display.get() != NULL)
            return decide(BRAND3D_SHARP);
    }

    lyr::keep(env, m_SurfaceController, NULL);
    return decide(BRAND3D_NONE);
}

} // extern "C"
