// Switches through framework objects that the bridge obtains once and keeps:
// HTC's display service, the LG and Sharp controller object. The kept
// references are global references, deleted when cleared or replaced.
//
// Three framework calls are deliberately not followed by the exception
// test: HTC's display-service conversion (InitHtcOpen3DMode), the switch
// call of Open3DLG and that of Open3DSharp, the constructor variant.
// Open3DSharp2, Sharp's switch in Open3D, tests its call and clears what it
// throws. What the three throw is left pending for their caller; the Java
// caller of Open3D sees it thrown when the native method returns. After
// them nothing but the release of local references touches JNI.

#include "lyrOpen3d.h"

#include "EntryLock.h"
#include "JniSupport.h"
#include "ScrambledNames.h"
#include "com_Norwil_Open3d.h"

using lyr::newString;
using lyr::ScopedLocalRef;
using lyr::threw;

namespace {

// The controller object from the factory method, called on the controller
// class itself with the application's argument.
bool obtainFromFactory(JNIEnv* env, jobject argument)
{
    ScopedLocalRef factory(env, env->FindClass(decode(sFactoryClass)));
    env->ExceptionClear();
    if (factory.get() == NULL)
        return false;
    jmethodID make = env->GetMethodID(static_cast<jclass>(factory.get()), decode2(sFactoryMethod),
                                      decode(sFactoryMethodSig));
    env->ExceptionClear();
    if (make == NULL)
        return false;
    ScopedLocalRef object(env, env->CallObjectMethod(m_SurfaceController, make, argument));
    if (threw(env) || object.get() == NULL)
        return false;
    lyr::keep(env, m_SurfaceControllerobj, object.get());
    return true;
}

// The controller object made by the controller class's constructor.
bool obtainFromConstructor(JNIEnv* env, jobject argument)
{
    jmethodID ctor =
            env->GetMethodID(m_SurfaceController, decode2(sSharpCtor), decode(sSharpCtorSig));
    if (threw(env) || ctor == NULL)
        return false;
    ScopedLocalRef object(env, env->NewObject(m_SurfaceController, ctor, argument));
    if (threw(env) || object.get() == NULL)
        return false;
    lyr::keep(env, m_SurfaceControllerobj, object.get());
    return true;
}

// Calls the controller class's switch method on the kept object; false when
// the method is missing (its exception cleared). What the call throws is
// left to the caller.
bool switchController(JNIEnv* env, const char* name, const char* signature, jint value)
{
    jmethodID m = env->GetMethodID(m_SurfaceController, name, signature);
    if (threw(env) || m == NULL)
        return false;
    env->CallVoidMethod(m_SurfaceControllerobj, m, value);
    return true;
}

} // namespace

extern "C" {

int InitHtcOpen3DMode(jobject classLoader)
{
    JNIEnv* env = m_env;
    ScopedLocalRef manager(env, GetClassLoader(decode(sHtcServiceManager), classLoader));
    if (manager.get() == NULL)
        return 0;
    jclass managerClass = static_cast<jclass>(manager.get());
    jmethodID serviceLookup = env->GetStaticMethodID(managerClass, decode2(sHtcGetService),
                                                     decode(sHtcGetServiceSig));
    if (threw(env) || serviceLookup == NULL)
        return 0;
    ScopedLocalRef serviceName(env, newString(env, decode2(sHtcServiceName)));
    if (serviceName.get() == NULL)
        return 0;
    ScopedLocalRef service(
            env, env->CallStaticObjectMethod(managerClass, serviceLookup, serviceName.get()));
    if (threw(env) || service.get() == NULL)
        return 0;

    ScopedLocalRef stub(env, GetClassLoader(decode(sHtcStub), classLoader));
    if (stub.get() == NULL)
        return 0;
    jclass stubClass = static_cast<jclass>(stub.get());
    jmethodID asInterface =
            env->GetStaticMethodID(stubClass, "asInterface", decode(sHtcAsInterfaceSig));
    if (threw(env) || asInterface == NULL)
        return 0;

    LYR_LOG("720");
    if (m_displayservice != NULL) {
        LYR_LOG("724");
        lyr::keep(env, m_displayservice, NULL);
        LYR_LOG("727");
    }
    // A refused conversion is not cleared: it reaches the Java caller, and
    // no JNI call follows it.
    ScopedLocalRef displayService(
            env, env->CallStaticObjectMethod(stubClass, asInterface, service.get()));
    if (!env->ExceptionCheck())
        lyr::keep(env, m_displayservice, displayService.get());
    LYR_LOG("728");
    if (m_displayservice == NULL)
        return 0;

    LYR_LOG("737");
    ScopedLocalRef serviceClass(env, env->GetObjectClass(m_displayservice));
    lyr::keep(env, m_SurfaceController, serviceClass.get());
    if (m_SurfaceController == NULL)
        return 0;
    // Looked up, never called: a service without it is not the 3D one.
    jmethodID mode =
            env->GetMethodID(m_SurfaceController, decode(sHtcModeMethod), "(ILjava/lang/String;)I");
    bool failed = threw(env);
    LYR_LOG("748");
    if (failed || mode == NULL)
        return 0;
    LYR_LOG("750");
    service.reset(NULL);
    LYR_LOG("752");
    return 1;
}

int Open3DLANDSCAPE(jobject surface, int on)
{
    LYR_LOG("643");
    if (m_SurfaceController == NULL || m_displayservice == NULL)
        return 0;
    LYR_LOG("652");
    JNIEnv* env = m_env;
    ScopedLocalRef format(env, env->FindClass(decode3(sHtcFormatClass)));
    if (threw(env) || format.get() == NULL)
        return 0;
    jclass formatClass = static_cast<jclass>(format.get());
    jmethodID set = env->GetStaticMethodID(formatClass, "setStereoscopic3DFormat",
                                           "(Landroid/view/Surface;I)Z");
    if (threw(env) || set == NULL)
        return 0;
    LYR_LOG("793");
    // Its answer says nothing the caller needs; a normal return is success.
    env->CallStaticBooleanMethod(formatClass, set, surface, static_cast<jint>(on));
    return threw(env) ? 0 : 1;
}

int Open3DLG(int on, jobject lgTarget)
{
    if (m_SurfaceController == NULL)
        return 0;
    JNIEnv* env = m_env;
    if (m_SurfaceControllerobj == NULL && !obtainFromFactory(env, lgTarget))
        return 0;
    if (!switchController(env, decode2(sLgSwitch), decode(sSigInt), on ? 0x81 : 0))
        return 0;
    return 1; // what the switch throws reaches the Java caller
}

int Open3DSharp2(int on, jobject target)
{
    LYR_LOG("Open3DSharp2");
    if (m_SurfaceController == NULL)
        return 0;
    JNIEnv* env = m_env;
    if (m_SurfaceControllerobj == NULL && !obtainFromFactory(env, target))
        return 0;
    if (!switchController(env, decode2(sSharpSwitch), decode(sSharpSwitchSig), on))
        return 0;
    return threw(env) ? 0 : 1;
}

int Open3DSharp(int on, jobject ctorArg)
{
    LYR_LOG("Open3DSharp");
    if (m_SurfaceController == NULL)
        return 0;
    JNIEnv* env = m_env;
    if (m_SurfaceControllerobj == NULL && !obtainFromConstructor(env, ctorArg))
        return 0;
    if (!switchController(env, decode2(sSharpSwitch), decode(sSharpSwitchSig), on))
        return 0;
    return 1; // what the switch throws reaches the Java caller
}

int Open3DHTC(void)
{
    return 1;
}

// Works on the environment the JVM gives it, not the recorded one, which
// may belong to a thread that has ended since.
JNIEXPORT jobject JNICALL Java_com_Norwil_Open3d_GetShartObject(JNIEnv* env, jclass,
                                                                jobject argument)
{
    lyr::EntryLock lock;
    if (m_SurfaceController == NULL)
        return NULL;
    if (m_SurfaceControllerobj == NULL && !obtainFromConstructor(env, argument))
        return NULL;
    // The caller gets its own local reference; the kept one stays ours.
    return env->NewLocalRef(m_SurfaceControllerobj);
}

JNIEXPORT void JNICALL Java_com_Norwil_Open3d_delobj(JNIEnv* env, jclass)
{
    lyr::EntryLock lock;
    if (m_SurfaceControllerobj != NULL)
        lyr::keep(env, m_SurfaceControllerobj, NULL);
    if (m_displayservice != NULL) {
        LYR_LOG("1058");
        lyr::keep(env, m_displayservice, NULL);
        LYR_LOG("1061");
    }
}

} // extern "C"
