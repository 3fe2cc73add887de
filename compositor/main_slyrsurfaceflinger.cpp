// The stereo compositor's process: the platform's surfaceflinger process
// (main_surfaceflinger.cpp) with SLyrSurfaceFlinger in SurfaceFlinger's
// place. Its start is startSLyrSurfaceFlinger, which the host runs as well;
// this thread then serves binder calls for the life of the process.

#include <binder/IPCThreadState.h>
#include <binder/ProcessState.h>

#include "SLyrStart.h"

using namespace android;

int main(int /*argc*/, char** /*argv*/)
{
    startSLyrSurfaceFlinger(NULL);
    ProcessState::self()->startThreadPool();
    IPCThreadState::self()->joinThreadPool();
    return 0;
}
