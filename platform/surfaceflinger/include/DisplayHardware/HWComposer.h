#ifndef ANDROID_SF_HWCOMPOSER_H
#define ANDROID_SF_HWCOMPOSER_H

#include <stdint.h>

#include <string>
#include <vector>

#include <ui/Rect.h>
#include <ui/Region.h>

namespace android {

// The host has no hardware composer: every layer is composed with GL. Its
// per-layer interface only records what the layers set on it, so tests can
// see what a layer asked for and in which order.
class HWComposer {
public:
    enum {
        HWC_BLENDING_NONE = 0x0100,
        HWC_BLENDING_PREMULT = 0x0105,
        HWC_BLENDING_COVERAGE = 0x0405,
    };

    class HWCLayerInterface {
    public:
        HWCLayerInterface()
            : mSkip(false)
            , mBlending(HWC_BLENDING_NONE)
        {
        }

        void setDefaultState();
        // Asks for the layer to be composed by GL rather than by the composer.
        void setSkip(bool skip);
        void setBlending(uint32_t blending);
        void setFrame(const Rect& frame);
        void setVisibleRegionScreen(const Region& reg);
        void setBuffer(uint32_t width, uint32_t height);

        bool getSkip() const { return mSkip; }
        uint32_t getBlending() const { return mBlending; }
        const Rect& getFrame() const { return mFrame; }
        // Every setSkip argument, in order.
        const std::vector<bool>& skipCalls() const { return mSkipCalls; }
        // Every call, in order: "setDefaultState", "setSkip(1)", "setFrame", ...
        const std::vector<std::string>& calls() const { return mCalls; }

    private:
        bool mSkip;
        uint32_t mBlending;
        Rect mFrame;
        std::vector<bool> mSkipCalls;
        std::vector<std::string> mCalls;
    };
};

} // namespace android

#endif // ANDROID_SF_HWCOMPOSER_H
