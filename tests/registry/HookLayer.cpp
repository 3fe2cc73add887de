/*
 * Defines a test layer that runs its maker's callback inside the first type query, then answers as
 * the base class does. Its destructor reports the state of the stereo lock through a pointer, so
 * the flag and the compositor must both outlive the layer.
 */
#include "HookLayer.h"

#include <SLyrLayer.h>

#include <slyrtest/Testable.h>

using namespace android;

namespace slyrtest {
namespace {

class HookLayer : public SLyrLayer {
public:
    HookLayer(SLyrSurfaceFlinger* flinger, const sp<Client>& client, void (*hook)(void*),
              void* cookie, bool* lockHeldAtEnd)
        : SLyrLayer(flinger, client)
        , mFlinger(flinger)
        , mHook(hook)
        , mCookie(cookie)
        , mLockHeldAtEnd(lockHeldAtEnd)
    {
    }

    const char* getTypeId() const override
    {
        if (void (*hook)(void*) = mHook) {
            // Cleared before the call, so a hook that leads to another type query is not run
            // again.
            mHook = nullptr;
            hook(mCookie);
        }
        return SLyrLayer::getTypeId();
    }

protected:
    ~HookLayer() override
    {
        *mLockHeldAtEnd = TestableSLyrSurfaceFlinger::stereoLockHeld(*mFlinger);
    }

private:
    SLyrSurfaceFlinger* const mFlinger;
    // Mutable because getTypeId() is const and still has to use the hook up.
    mutable void (*mHook)(void*);
    void* const mCookie;
    bool* const mLockHeldAtEnd;
};

} // namespace

sp<LayerBase> makeHookLayer(SLyrSurfaceFlinger* flinger, const sp<Client>& client,
                            void (*hook)(void* cookie), void* cookie, bool* lockHeldAtEnd)
{
    return new HookLayer(flinger, client, hook, cookie, lockHeldAtEnd);
}

} // namespace slyrtest
