#ifndef SLYR_EMULATOR_DEVICE_H
#define SLYR_EMULATOR_DEVICE_H

// The emulated phone: the stereo compositor on a display of the panel's
// size, the window manager's part (full-screen windows laid out at the
// turned size, a 2D system window), the framework's android.view.Surface
// natives and the panel device.

#include "AppRuntime.h"
#include "Picture.h"
#include "Words.h"

#include <DisplayDevice.h>
#include <LayerBase.h>
#include <SLyrSurfaceFlinger.h>

#include <map>
#include <string>

namespace slyremu {

// What a step records of the compositor's stereo state.
struct StereoState {
    bool hasLayer = false;
    uint32_t on = 0, type = 0, swap = 0;
    bool registered = false;
    int stickyState = -1; // what the compositor believes it sent last
    int interleaveState = -1;
    // What the panel's driver accepted (-1: nothing since it came).
    bool devicePresent = true;
    int driverSticky = -1;
    int driverInterleave = -1;
    bool covered = false;
    bool removed = false; // the window manager removed the application's window
};

class Device : public SurfaceHost {
public:
    // content: the side-by-side picture the application shows, stretched to
    // every size its surface gets; empty: the test card, drawn anew at each
    // size.
    explicit Device(const Picture& content);
    ~Device() override;

    // Boots the compositor on a width x height panel held at degrees.
    bool boot(int width, int height, int degrees, std::string* error);
    // An external display beside the panel's, on its layer stack: a TV of
    // the phone's landscape size, since the host does not scale a layer
    // stack into a display.
    void connectTv();
    void shutdown();

    // ---- android.view.Surface natives ----
    int64_t createSurface(int width, int height) override;
    void setZavType(int64_t surface, int32_t on, int32_t type, int32_t swap) override;
    void releaseSurface(int64_t surface) override;

    // ---- what happens to the phone ----
    // The display turns; full-screen windows are laid out again at the
    // turned size and redrawn.
    void turn(int degrees);
    int degrees() const { return mDegrees; }
    // The framework's sticky control transaction for the application's surface.
    void markSticky(int32_t on, int32_t type, int32_t swap);
    // The application's process dies: its connection and surfaces go.
    void killApplication();
    // The window manager removes the application's window; the application
    // keeps its surface until it releases it.
    void removeWindow();
    void setCovered(bool covered);
    // The power manager turns the primary screen off or on (BLANK, UNBLANK).
    void setScreenOn(bool on);

    // Composes and reads the panel's frame back.
    Picture compose();
    // The TV's picture of the last composition; empty without a TV.
    Picture tvPicture() const;
    StereoState stereoState() const;
    // The state as a step's verdict needs it, with the phone held as the display is turned.
    Situation situation(const PanelModel& panel, const ConfigReading& config) const;
    // The application's buffer as last posted (GL rows), empty without one.
    const Picture& appBuffer() const { return mAppBuffer; }
    // How the primary display last drew an interleaved layer.
    android::SLyrSurfaceFlinger::InterleaveMethod primaryInterleave() const
    {
        return mFlinger != 0 ? mFlinger->primaryInterleave()
                             : android::SLyrSurfaceFlinger::INTERLEAVE_NONE;
    }
    // The compositor's interleave direction, as it read it at boot.
    bool rowType() const { return mFlinger != 0 && mFlinger->rowType(); }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    // A window as the application's process keeps it: the handle holds the
    // layer in the compositor until it is removed and the handle goes.
    struct Surface {
        android::sp<android::LayerBaseClient> layer;
        android::sp<android::IBinder> handle;
        android::SurfaceID token = 0;
        bool fullScreen = false;
        bool removed = false;
    };

    static bool makeSurface(const android::sp<android::Client>& client, int width, int height,
                            android::PixelFormat format, Surface* s);

    void control(uint32_t code, const Surface& s, int32_t on, int32_t type, int32_t swap);
    void draw(Surface* s, int width, int height);
    int turnedWidth() const;
    int turnedHeight() const;

    Picture mContent;
    Picture mAppBuffer;
    android::sp<android::SLyrSurfaceFlinger> mFlinger;
    android::sp<android::DisplayDevice> mDisplay;
    android::sp<android::DisplayDevice> mTv;
    android::sp<android::Client> mClient;
    android::sp<android::Client> mSystemClient;
    Surface mCover;
    std::map<int64_t, Surface> mSurfaces;
    int64_t mLastHandle = 0;
    int mWidth = 0, mHeight = 0, mDegrees = 0;
};

} // namespace slyremu

#endif
