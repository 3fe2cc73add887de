#ifndef SLYRTEST_HOOK_LAYER_H
#define SLYRTEST_HOOK_LAYER_H

#include <SLyrSurfaceFlinger.h>

#include <Client.h>
#include <LayerBase.h>
#include <utils/RefBase.h>

namespace slyrtest {

// A stereo layer that calls hook(cookie) the first time anyone asks its
// type (a scan does, under the stereo lock), and at its end sets
// *lockHeldAtEnd to whether the stereo lock was held then. Its own source
// is built without RTTI, as the library it derives from.
android::sp<android::LayerBase> makeHookLayer(android::SLyrSurfaceFlinger* flinger,
                                              const android::sp<android::Client>& client,
                                              void (*hook)(void* cookie), void* cookie,
                                              bool* lockHeldAtEnd);

} // namespace slyrtest

#endif // SLYRTEST_HOOK_LAYER_H
