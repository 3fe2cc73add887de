// Shared state and the entry points that belong to no switch.

#include "lyrOpen3d.h"

#include "EntryLock.h"
#include "JniSupport.h"
#include "com_Caldoran_GetClassList_GetClasslist.h"
#include "com_Norwil_Open3d.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

extern "C" {

JNIEnv* m_env = NULL;
int m_Brand3D = BRAND3D_NONE;
// Kept as JNI global references (m_obj too, so that the exported value
// never dangles once the call that stored it has returned).
jobject m_obj = NULL;
jclass m_SurfaceController = NULL;
jobject m_SurfaceControllerobj = NULL;
jobject m_displayservice = NULL;

JNIEXPORT jint JNICALL Java_com_Norwil_Open3d_init(JNIEnv* env, jclass)
{
    lyr::EntryLock lock;
    m_env = env;
    return 0;
}

JNIEXPORT jint JNICALL Java_com_Caldoran_GetClassList_GetClasslist_InItHtc(JNIEnv* env, jclass cls)
{
    lyr::EntryLock lock;
    m_env = env;
    lyr::keep(env, m_obj, cls);
    return -1;
}

JNIEXPORT jint JNICALL Java_com_Norwil_Open3d_IsPLRlyr(JNIEnv* env, jclass, jstring path)
{
    // Touches no shared state, so it takes no lock.
    static const char kTag[4] = {'P', 'L', 'R', ' '};
    if (path == NULL)
        return 0;
    lyr::ScopedUtfChars chars(env, path);
    if (chars.c_str() == NULL) {
        lyr::threw(env); // out of memory: cleared like any other exception
        return 0;
    }
    // Opened without blocking, so a FIFO without a writer cannot hold the
    // Java thread. Only a file read at an offset can carry the tag: pread
    // refuses a FIFO, a socket or a terminal (ESPIPE) and a directory
    // (EISDIR), and a device such as /dev/null gives no bytes. No struct
    // stat: the phone's C library lays it out otherwise than the headers
    // this is compiled against.
    int fd = open(chars.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char tag[4];
    int found = pread(fd, tag, sizeof tag, 8) == sizeof tag && memcmp(tag, kTag, sizeof tag) == 0;
    close(fd);
    return found ? 1 : 0;
}

} // extern "C"
