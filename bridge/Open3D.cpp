// Open3D: hands a 3D on/off request to the detected brand's switch, and the
// switches that call a method of an object the application passes in. They
// keep nothing: every request looks class and method up again.

#include "lyrOpen3d.h"

#include "EntryLock.h"
#include "JniSupport.h"
#include "ScrambledNames.h"
#include "com_Norwil_Open3d.h"

using lyr::refBits;
using lyr::ScopedLocalRef;
using lyr::threw;

namespace {

// The method of the object's class, or null (any exception cleared).
jmethodID lookUp(JNIEnv* env, jobject object, const char* name, const char* signature)
{
    ScopedLocalRef cls(env, env->GetObjectClass(object));
    if (threw(env) || cls.get() == NULL)
        return NULL;
    jmethodID m = env->GetMethodID(static_cast<jclass>(cls.get()), name, signature);
    if (threw(env))
        return NULL;
    return m;
}

// Ends a switch: 1 when the framework method returned normally.
int called(JNIEnv* env)
{
    return threw(env) ? 0 : 1;
}

int switchOne(jobject object, const char* name, const char* signature, jint a)
{
    if (object == NULL)
        return 0;
    JNIEnv* env = m_env;
    jmethodID m = lookUp(env, object, name, signature);
    if (m == NULL)
        return 0;
    env->CallVoidMethod(object, m, a);
    return called(env);
}

int switchTwo(jobject object, const char* name, const char* signature, jint a, jint b)
{
    if (object == NULL)
        return 0;
    JNIEnv* env = m_env;
    jmethodID m = lookUp(env, object, name, signature);
    if (m == NULL)
        return 0;
    env->CallVoidMethod(object, m, a, b);
    return called(env);
}

// HTC's mode number; it only appears in the log.
int htcMode(jint on, jboolean flagA, jboolean flagB)
{
    if (on != 0) {
        if (flagA != 1)
            return 0;
        return flagB ? 3 : 4;
    }
    if (flagA == 1 && !flagB)
        return 0;
    return 2;
}

} // namespace

extern "C" {

int Open3D6577(int on, jobject target)
{
    return switchOne(target, "set3DLayout", decode3(sSigInt), on ? 32 : 1);
}

int Open3DZP600(int on, jobject target, int offFlag)
{
    jint flags = on ? 0x280000 : offFlag ? 0x200000 : 0;
    return switchTwo(target, decode(sZp600Switch), decode3(sSigIntInt), flags, 0xFF0000);
}

int Open3DLyr(int on, jobject surface, jobject target, int offFlag)
{
    LYR_LOG("Open3D Lyr(%d,%08x,%08x,%d)", on, refBits(surface), refBits(target), offFlag);
    if (surface == NULL)
        return 0;
    JNIEnv* env = m_env;
    jmethodID m = lookUp(env, surface, decode(sLyrSwitch), decode3(sLyrSwitchSig));
    if (m == NULL)
        return 0;
    // (on, type, swap) as the compositor reads them: interleaved stereo,
    // single-view stereo, or off.
    jint stereo = 1, type = 3;
    if (on) {
        LYR_LOG("1,3,0");
    } else if (offFlag) {
        type = 0;
        LYR_LOG("1,0,0");
    } else {
        stereo = 0;
        type = 0;
        LYR_LOG("0,0,0");
    }
    env->CallVoidMethod(surface, m, stereo, type, static_cast<jint>(0));
    if (threw(env))
        return 0;
    LYR_LOG("Open3D Lyr() returns true");
    return 1;
}

int Open3DZp(int on, jobject surface, jobject target, int useSurface)
{
    if (useSurface)
        return switchTwo(surface, decode(sZpSurfaceSwitch), decode3(sSigIntInt), 0xFF00,
                         on ? 32 : 1);
    return switchOne(target, decode(sZpTargetSwitch), decode3(sSigInt), on ? 32 : 1);
}

JNIEXPORT jint JNICALL Java_com_Norwil_Open3d_Open3D(JNIEnv* env, jclass, jint on, jobject target,
                                                     jobject lgTarget, jobject surface,
                                                     jboolean flagA, jboolean flagB,
                                                     jobject classLoader)
{
    lyr::EntryLock lock;
    LYR_LOG("Open3D(), m_Brand3D=%d", m_Brand3D);
    m_env = env;
    // The 6577 switch has no fallback: when it fails the request fails.
    if (m_Brand3D == BRAND3D_6577 && Open3D6577(on, target))
        return 1;
    switch (m_Brand3D) {
    case BRAND3D_HTC: {
        int n = htcMode(on, flagA, flagB);
        LYR_LOG("InitHTC");
        int ready = InitHtcOpen3DMode(classLoader);
        LYR_LOG("InitHTC OK, n=%d, InitHtcOpen3DMode() = %s", n, ready ? "OK" : "FAIL");
        // A display service kept from an earlier request still switches.
        return Open3DLANDSCAPE(surface, on != 0);
    }
    case BRAND3D_LG:
        return Open3DLG(on, lgTarget);
    case BRAND3D_SHARP:
        return Open3DSharp2(on, target);
    case BRAND3D_LYR:
        return Open3DLyr(on, surface, target, flagB != 0);
    case BRAND3D_ZP:
        return Open3DZp(on, surface, target, flagA != 0);
    case BRAND3D_ZP600:
        return Open3DZP600(on, target, flagB != 0);
    default:
        return 0;
    }
}

} // extern "C"
