// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/SurfaceFlinger.h.
#ifndef ANDROID_SURFACE_FLINGER_H
#define ANDROID_SURFACE_FLINGER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <binder/BinderService.h>
#include <binder/IBinder.h>
#include <binder/Parcel.h>
#include <gui/ISurfaceComposer.h>
#include <ui/PixelFormat.h>
#include <ui/Region.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/KeyedVector.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/Thread.h>

#include "Client.h"
#include "DisplayDevice.h"
#include "DisplayHardware/HWComposer.h"
#include "Layer.h"
#include "LayerBase.h"
#include "MessageQueue.h"

namespace hostgl {
class Context;
}

namespace android {

// The display compositor of the host platform. It keeps the layers of its
// clients, composes them with GL onto its displays, either on its own
// composition thread or synchronously for tests, and serves its binder
// interface in-process.
//
// Start: as on the platform, the compositor process publishes a new
// compositor with BinderService (main_surfaceflinger.cpp), and onFirstRef
// starts the composition thread, whose readyToRun makes the primary display
// before onFirstRef returns. The host does so once startAsThePlatform() has
// been called; by default a compositor starts without thread or display, so
// that a test composes synchronously with composeNow().
//
// Layers, as on the platform: a new layer joins the current state; the
// window manager's removal (onLayerRemoved) takes it out again and keeps it
// in the purgatory until the last reference to its handle goes
// (onLayerDestroyed). The drawing state, which the transaction at the start
// of each composition makes a copy of the current one under mStateLock,
// holds every layer it lists until the next transaction: a layer's
// destructor thus usually runs there, on the composition thread with
// mStateLock held.
//
// Composition of one frame, in the platform's order: the transaction (every
// layer's doTransaction, onRemoved for the layers removed since the last
// one, the new drawing state), then every layer's newest buffer (latchBuffer);
// every layer's onPreComposition; when the latch or the displays changed
// what can be visible, recompute each display's visible regions
// (setVisibleRegion on every layer of its layer stack, in layer-stack space)
// and rebuild its work list, calling setGeometry; call setPerFrameData on
// every entry; draw each display with doComposeSurfaces; then every layer's
// onPostComposition.
//
// Messages (postMessageAsync, postMessageSync) are handled on the
// composition thread, between frames, in the order they fall due. Without
// a composition thread they are handled on the thread of the next
// composeNow(), before its frame; postMessageSync then handles the queue on
// its caller's thread, up to its own message, and returns. Either way a
// handler never runs beside a composition or another handler.
class SurfaceFlinger : public BinderService<SurfaceFlinger>,
                       public BnSurfaceComposer,
                       private IBinder::DeathRecipient,
                       private Thread,
                       private HWComposer::EventHandler {
public:
    static char const* getServiceName() { return "SurfaceFlinger"; }

    SurfaceFlinger();

    // Posts a message to the main (composition) thread; any thread.
    status_t postMessageAsync(const sp<MessageBase>& msg, nsecs_t reltime = 0, uint32_t flags = 0);
    // The same, and returns once its handler has run. Never from the
    // composition thread, nor from a handler: that waits for itself.
    status_t postMessageSync(const sp<MessageBase>& msg, nsecs_t reltime = 0, uint32_t flags = 0);

    // A full composition of every display, soon; any thread.
    void repaintEverything();

    // The primary display; on the composition thread, or with mStateLock
    // held. Null before the host added a display.
    sp<const DisplayDevice> getDefaultDisplayDevice() const;

    // A layer's texture, deleted at the next composition, when a context is
    // current; any thread, any locks.
    void deleteTextureAsync(GLuint texture);

    // ---- host: what the phone's system process and window manager do ----
    // How compositors constructed from now on start. As the platform's (the
    // emulator): onFirstRef starts the composition thread and returns once
    // its readyToRun has made the primary display, width x height. The
    // default, for tests: no thread, no display until the test adds one.
    static void startAsThePlatform(uint32_t primaryWidth, uint32_t primaryHeight);
    static void startSynchronously();

    // A display; ids count from 0 in the order of creation, 0 the primary.
    sp<DisplayDevice> addDisplay(uint32_t width, uint32_t height, uint32_t layerStack = 0);
    sp<DisplayDevice> getDisplay(size_t index) const;
    // The stock 4.2.2 EGL configuration, without stencil bits, instead of
    // the patched one (8 bits), for the displays and the one context: call
    // it before the first display.
    void useStockEglConfig();
    sp<Client> createConnection();

    // Compose one frame now: on the calling thread when no composition
    // thread runs, otherwise by waiting for the composition thread to
    // finish a frame begun after this call.
    void composeNow();
    // Asks the composition thread for a frame; does nothing without one.
    void signalRefresh();
    status_t startCompositionThread();
    void stopCompositionThread();
    uint64_t framesComposed() const;

    bool isBootFinished() const;
    // Nearest (default) or linear texture filtering when layers are drawn.
    void setNearestFiltering(bool nearest);
    bool nearestFiltering() const;
    // The next setBuffers of any layer fails with err (a negative errno).
    void failNextSetBuffers(status_t err);

protected:
    // ---- the vendor's hooks: protected (and virtual) where stock 4.2.2
    // has them private ----
    virtual ~SurfaceFlinger();
    // The permission checks of the privileged codes and the denial of
    // unknown codes to callers without the hardware-test permission.
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags);
    virtual void bootFinished();
    // Makes the layer of an ordinary surface; format may be rewritten.
    virtual sp<Layer> createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                        uint32_t flags, PixelFormat& format);
    // Draws the display's visible layers, each clipped to dirty and to its
    // visible region turned into screen space; the compositor's one context
    // is current on the display's surface, with the state the last
    // composition left, the display's viewport and projection and the
    // vertex array enabled. Leaves the scissor test disabled.
    virtual void doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty);
    // The screen of a display is on again: handled on the composition
    // thread, which composes it from then on; returns once it has been.
    virtual void unblank(const sp<IBinder>& display);

    // Guards the current state, the purgatory and the layer map.
    mutable Mutex mStateLock;
    // Surface binder -> layer, filled when a layer's surface is made and
    // emptied when the layer is removed (by the window manager, or when its
    // handle goes first); an absent key gives null.
    DefaultKeyedVector<wp<IBinder>, wp<Layer> > mLayerMap GUARDED_BY(mStateLock);

    // Host: the compositor process holds a GL context for its whole life:
    // it is made current on the first display here, so that a subclass's
    // destructor can delete its GL objects; the base's destructor releases it.
    virtual void onLastStrongRef(const void* id);

private:
    friend class Client;
    friend class Layer;
    friend class LayerBaseClient;
    class MessageScreenPower;

    // On the composition thread (Client::createSurface's message): the
    // layer, attached to its client, in the current state and the layer
    // map; its handle, or null.
    sp<IBinder> createLayer(Client::surface_data_t* params, const sp<Client>& client, uint32_t w,
                            uint32_t h, PixelFormat format, uint32_t flags);
    sp<Layer> createPlainLayer(const sp<Client>& client, uint32_t w, uint32_t h, uint32_t flags,
                               PixelFormat& format);
    ssize_t addClientLayer(const sp<Client>& client, const sp<LayerBaseClient>& lbc);
    // The window manager removes a surface (Client::destroySurface), or
    // its client dies (~Client): off the current state into the purgatory.
    status_t onLayerRemoved(const sp<Client>& client, SurfaceID sid);
    status_t removeLayer(const sp<LayerBase>& layer);
    // The last reference to the layer's handle has gone.
    status_t onLayerDestroyed(const wp<LayerBaseClient>& layer);
    status_t removeLayer_l(const sp<LayerBase>& layer) REQUIRES(mStateLock);
    status_t purgatorizeLayer_l(const sp<LayerBase>& layer) REQUIRES(mStateLock);
    status_t takeSetBuffersFailure();

    // Takes the current state over as the drawing state; true in *visible
    // when that can change what is visible.
    bool handleTransactionLocked(bool* visibleRegions) REQUIRES(mComposeLock, mStateLock);
    void commitTransaction() REQUIRES(mComposeLock, mStateLock);
    virtual sp<IBinder> getBuiltInDisplay(int32_t id);
    // The screen of a display goes off: handled on the composition thread,
    // which stops composing it; returns once it has been.
    virtual void blank(const sp<IBinder>& display);
    // Composition thread: the screen released or acquired, and the
    // composer told so; nothing when it already was.
    void onScreenReleased(const sp<const DisplayDevice>& hw);
    void onScreenAcquired(const sp<const DisplayDevice>& hw);
    // The display of a token, or null; composition thread or mStateLock.
    sp<const DisplayDevice> getDisplayDevice(const wp<IBinder>& dpy) const;

    void composeFrame();
    // Handles every message due, one after the other, on this thread.
    void handleMessages_l() REQUIRES(mComposeLock);
    // Every drawing-state layer's onPreComposition, a further frame asked
    // for when one has pending updates; onPostComposition after the
    // displays are composed.
    void preComposition() REQUIRES(mComposeLock);
    void postComposition() REQUIRES(mComposeLock);
    void rebuildLayerStacks(const std::vector<sp<LayerBase> >& layers,
                            const std::vector<sp<DisplayDevice> >& displays);
    void setUpHWComposer(const std::vector<sp<DisplayDevice> >& displays, bool geometry);
    void initializeGL();
    void doDisplayComposition(const sp<DisplayDevice>& hw) REQUIRES(mComposeLock);

    virtual void binderDied(const wp<IBinder>& who);
    virtual bool threadLoop();
    virtual status_t readyToRun();
    virtual void onFirstRef();
    virtual void onVSyncReceived(int type, nsecs_t timestamp);
    virtual void onHotplugReceived(int disp, bool connected);

    // The current state's layers.
    std::vector<sp<LayerBase> > mLayers GUARDED_BY(mStateLock);
    // Removed layers whose handles are still held somewhere.
    std::vector<sp<LayerBase> > mLayerPurgatory GUARDED_BY(mStateLock);
    // Removed since the last transaction, told so (onRemoved) at its commit.
    std::vector<sp<LayerBase> > mLayersPendingRemoval GUARDED_BY(mStateLock);
    // The drawing state's layers, by z: written by the composition with
    // mStateLock held too, read by it without.
    std::vector<sp<LayerBase> > mDrawingLayers GUARDED_BY(mComposeLock);
    std::vector<sp<DisplayDevice> > mDisplays GUARDED_BY(mStateLock);
    // The built-in displays' tokens, made at construction, whether or not
    // the display has been added; fixed from then on.
    sp<IBinder> mDefaultDisplays[DisplayDevice::NUM_DISPLAY_TYPES];
    // Host: the tokens of the further external displays.
    std::vector<sp<IBinder> > mExtraDisplayTokens GUARDED_BY(mStateLock);
    // The displays as the composition thread sees them: written by it with
    // mStateLock held, read by it without (or by anyone with the lock).
    std::vector<sp<DisplayDevice> > mDrawingDisplays;
    // Set with mStateLock held when layers or displays come or go, or a
    // layer leaves the current state; taken over by the composition.
    bool mLayersChanged GUARDED_BY(mStateLock);
    int mStencilBits GUARDED_BY(mStateLock);
    // The display made current for destruction, if any.
    sp<DisplayDevice> mDestroyingOn;
    uint32_t mNextZ GUARDED_BY(mStateLock);
    bool mBootFinished GUARDED_BY(mStateLock);
    bool mNearest GUARDED_BY(mStateLock);
    status_t mSetBuffersFailure GUARDED_BY(mStateLock);

    // Serialises compositions and message handlers; never held by anything
    // that waits for one.
    Mutex mComposeLock;
    // Composition thread, under mComposeLock.
    bool mVisibleRegionsDirty;
    bool mHwWorkListDirty;

    mutable Mutex mFrameLock;
    Condition mFrameCondition;
    bool mThreadRunning GUARDED_BY(mFrameLock);
    bool mThreadExit GUARDED_BY(mFrameLock);
    uint64_t mRefreshRequested GUARDED_BY(mFrameLock);
    uint64_t mRefreshDone GUARDED_BY(mFrameLock);
    uint64_t mFrames GUARDED_BY(mFrameLock);
    // The platform's start: the primary display readyToRun makes (0 x 0:
    // none), and whether it has, which onFirstRef waits for.
    uint32_t mPrimaryWidth GUARDED_BY(mFrameLock);
    uint32_t mPrimaryHeight GUARDED_BY(mFrameLock);
    bool mReadyToRun GUARDED_BY(mFrameLock);
    // Posted with mFrameLock held, so that a message posted while the thread
    // runs is handled by it or, once it has stopped, by stopCompositionThread.
    MessageQueue mEventQueue;

    // The one GL context of all displays (the platform's mEGLContext), made
    // with the first composition.
    hostgl::Context* mEGLContext GUARDED_BY(mComposeLock);

    // Taken last: a layer destroyed under mStateLock gives its textures back.
    Mutex mTextureLock;
    std::vector<uint32_t> mDeadTextures GUARDED_BY(mTextureLock);
};

} // namespace android

#endif // ANDROID_SURFACE_FLINGER_H
