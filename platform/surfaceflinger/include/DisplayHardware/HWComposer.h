// Host stand-in for android-4.2.2_r1 frameworks/native services/surfaceflinger/DisplayHardware/HWComposer.h.
#ifndef ANDROID_SF_HWCOMPOSER_H
#define ANDROID_SF_HWCOMPOSER_H

#include <stdint.h>

#include <string>
#include <vector>

#include <hardware/hwcomposer_defs.h>
#include <ui/Rect.h>
#include <ui/Region.h>
#include <utils/Timers.h>

namespace android {

// The host has no hardware composer module: every layer is composed with
// GL. The compositor still keeps a work list per display as the platform
// does with a module present: each entry is a RecordingLayer, which only
// records what the layer set on it, so that tests can see what a layer
// asked for.
class HWComposer {
public:
    class EventHandler {
        friend class HWComposer;
        virtual void onVSyncReceived(int disp, nsecs_t timestamp) = 0;
        virtual void onHotplugReceived(int disp, bool connected) = 0;

    protected:
        virtual ~EventHandler() {}
    };

    // One entry of a display's work list, as a layer fills it in.
    class HWCLayerInterface {
    protected:
        virtual ~HWCLayerInterface() {}

    public:
        virtual int32_t getCompositionType() const = 0;
        virtual uint32_t getHints() const = 0;
        virtual int getAndResetReleaseFenceFd() = 0;
        virtual void setPerFrameDefaultState() = 0;
        // Composed by GL, skip set, no transform, no blending.
        virtual void setDefaultState() = 0;
        // HWC_SKIP_LAYER: the composer leaves the layer to GL.
        virtual void setSkip(bool skip) = 0;
        virtual void setBlending(uint32_t blending) = 0;
        virtual void setTransform(uint32_t transform) = 0;
        virtual void setFrame(const Rect& frame) = 0;
        virtual void setCrop(const Rect& crop) = 0;
        virtual void setVisibleRegionScreen(const Region& reg) = 0;
        // Host: the buffer's size, 0 x 0 for none (the platform passes the
        // GraphicBuffer); no buffer sets skip.
        virtual void setBuffer(uint32_t width, uint32_t height) = 0;
        virtual void setAcquireFenceFd(int fenceFd) = 0;
        virtual void onDisplayed() = 0;
    };

    // Host only: the entry of the host's work list. Its state persists from
    // one composition to the next, as a module's list does; calls() holds
    // what the last composition called on it.
    class RecordingLayer : public HWCLayerInterface {
    public:
        RecordingLayer();
        RecordingLayer(const RecordingLayer& o);
        RecordingLayer& operator=(const RecordingLayer& o);
        virtual ~RecordingLayer();

        virtual int32_t getCompositionType() const { return HWC_FRAMEBUFFER; }
        virtual uint32_t getHints() const { return 0; }
        virtual int getAndResetReleaseFenceFd() { return -1; }
        virtual void setPerFrameDefaultState();
        virtual void setDefaultState();
        virtual void setSkip(bool skip);
        virtual void setBlending(uint32_t blending);
        virtual void setTransform(uint32_t transform);
        virtual void setFrame(const Rect& frame);
        virtual void setCrop(const Rect& crop);
        virtual void setVisibleRegionScreen(const Region& reg);
        virtual void setBuffer(uint32_t width, uint32_t height);
        virtual void setAcquireFenceFd(int fenceFd);
        virtual void onDisplayed();

        bool getSkip() const { return (mFlags & HWC_SKIP_LAYER) != 0; }
        uint32_t getBlending() const { return mBlending; }
        uint32_t getTransform() const { return mTransform; }
        const Rect& getFrame() const { return mFrame; }
        // Every call of the last composition, in order: "setDefaultState",
        // "setSkip(1)", "setFrame", ...
        const std::vector<std::string>& calls() const { return mCalls; }
        // Host: the start of a composition.
        void beginFrame() { mCalls.clear(); }

    private:
        uint32_t mFlags;
        uint32_t mBlending;
        uint32_t mTransform;
        Rect mFrame;
        std::vector<std::string> mCalls;
    };
};

} // namespace android

#endif // ANDROID_SF_HWCOMPOSER_H
