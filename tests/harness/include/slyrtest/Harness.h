#ifndef SLYRTEST_HARNESS_H
#define SLYRTEST_HARNESS_H

// A stereo compositor on the host platform for one test:
//
//   slyrtest::Harness h("OrienT=90\nOrienB=270\nRowType=true\n");
//   auto s = h.createSideBySide(800, 480, kRed, kGreen);  // an SLyrLayer
//   h.sendStereoConfig(s, 1, 3, 0);
//   ASSERT_TRUE(h.setOrientation(android::Transform::ROT_90));
//   h.compose();
//   const Point p = DisplayFrame(android::Transform::ROT_90, 480, 800).toPanel(0, 0);
//   EXPECT_TRUE(probePixel(h.image(), p.x, p.y, kRed));
//
// Each harness has its own device root (config file, panel present), a
// fresh log and a fresh panel record, taken just before the compositor is
// constructed. Layer positions are coordinates of the display as turned
// (800 x 480 on a 480 x 800 panel at 90 and 270 degrees) from the
// top-left, y down; the composition turns them into the panel's frame.
// Pixels read back are the panel's GL rows, row 0 at the bottom: at 0
// degrees display row y is GL row height - 1 - y, and slyrtest::DisplayFrame
// maps a display pixel to the panel at any orientation.
//
// Helpers that can fail return an AssertionResult that the caller must
// check (ASSERT_TRUE), so a test stops at the first thing that went wrong
// instead of carrying on into confusing pixel mismatches.

#include <SLyrLayer.h>
#include <SLyrSurfaceFlinger.h>
#include <SurfaceFlinger.h>

#include <binder/Parcel.h>
#include <hostdevice/ScopedRoot.h>
#include <slyrtest/DisplayFrame.h>
#include <slyrtest/Probes.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace slyrtest {

// A surface made through the compositor's client. The strong layer
// reference keeps the layer alive (also after destroy()) until dropped; the
// handle, held here and by the harness as an application's process holds
// it, keeps the layer in the compositor until it has been removed and the
// last reference to the handle has gone.
struct TestSurface {
    android::sp<android::LayerBaseClient> layer;
    // The surface's handle: its binder, the key of 8888 and 8889.
    android::sp<android::IBinder> binder;
    // Its name among the client's surfaces.
    android::SurfaceID token = 0;

    // The buffer layer, or null for an empty surface.
    android::Layer* asLayer() const;
    // The stereo layer, or null for a plain platform layer.
    android::SLyrLayer* stereo() const;
    explicit operator bool() const { return layer != 0; }
};

class Harness {
public:
    // No configuration file on the device.
    Harness();
    // /system/etc/slyr.cfg holds configText.
    explicit Harness(const std::string& configText);
    // The same with a compositor of the test's own class (one that watches
    // the platform's hooks, say), made by make once the device is ready.
    Harness(const std::string& configText, android::sp<android::SLyrSurfaceFlinger> (*make)());
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const android::sp<android::SLyrSurfaceFlinger>& flinger() const { return mFlinger; }
    const std::string& deviceRoot() const { return mRoot.path(); }

    // The first display; a 480 x 800 one is added on first use.
    android::sp<android::DisplayDevice> display();
    // Display 0 is the primary, the panel's; the others are external.
    android::sp<android::DisplayDevice> addDisplay(uint32_t width = 480, uint32_t height = 800,
                                                   uint32_t layerStack = 0);
    // 0, 4, 3 or 7; the next composition runs with it.
    [[nodiscard]] ::testing::AssertionResult setOrientation(uint32_t code, size_t display = 0);

    // An ordinary surface (through createNormalLayer: an SLyrLayer) placed at
    // (0, 0) with its buffer's size. Empty on failure.
    TestSurface createSurface(uint32_t w, uint32_t h,
                              android::PixelFormat format = android::PIXEL_FORMAT_RGBA_8888,
                              uint32_t flags = 0);
    // A plain platform Layer, made by the compositor's other creation path.
    TestSurface createPlainSurface(uint32_t w, uint32_t h,
                                   android::PixelFormat format = android::PIXEL_FORMAT_RGBA_8888,
                                   uint32_t flags = 0);
    // An ordinary surface whose buffer holds left in its left half and
    // right in its right half. Empty on failure.
    TestSurface createSideBySide(uint32_t w, uint32_t h, uint32_t left, uint32_t right,
                                 android::PixelFormat format = android::PIXEL_FORMAT_RGBA_8888);
    // The window manager's removal: the layer leaves the composition at the
    // next transaction; s and the harness keep the handle.
    android::status_t remove(const TestSurface& s);
    // Removes the surface and drops the handle and s's references.
    void destroy(TestSurface& s);
    // The application lets the handle go without a removal: the layer
    // leaves the composition at the next transaction, and goes once s's
    // layer reference has gone too.
    void letGo(TestSurface& s);

    // Buffers (0xAABBGGRR words, first row the picture's top) for a
    // surface with a buffer layer; a failure for an empty surface or any
    // other layer.
    [[nodiscard]] static ::testing::AssertionResult fill(const TestSurface& s, uint32_t colour);
    [[nodiscard]] static ::testing::AssertionResult fill(const TestSurface& s,
                                                         const std::vector<uint32_t>& pixels,
                                                         uint32_t w, uint32_t h);
    [[nodiscard]] static ::testing::AssertionResult fillSideBySide(const TestSurface& s,
                                                                   uint32_t left, uint32_t right);
    // Placement, applied at the next composition.
    static void place(const TestSurface& s, int32_t x, int32_t y, uint32_t w, uint32_t h);
    static void show(const TestSurface& s, bool shown = true);

    // One whole composition, finished when this returns.
    void compose();
    // Read-back of a display after compose().
    Image image(size_t display = 0);
    uint32_t pixel(int x, int y, size_t display = 0);
    // What the surface's layer set on its composer interface in the last
    // composition; false when it was not composed.
    bool hwcLayer(const TestSurface& s, android::HWComposer::RecordingLayer* out,
                  size_t display = 0);

    // Binder transaction to the compositor.
    android::status_t transact(uint32_t code, const android::Parcel& data,
                               android::Parcel* reply = nullptr, uint32_t flags = 0);
    // BOOT_FINISHED with the interface token, as the system server sends it.
    android::status_t bootFinished();
    // BLANK or UNBLANK of a display's screen, as the power manager sends it:
    // handled when this returns.
    android::status_t blank(size_t display = 0);
    android::status_t unblank(size_t display = 0);
    // SET_STEREO_CONFIG (SET_STEREO_CONFIG_STICKY when sticky) as the
    // framework sends it (android::writeStereoConfig) for the surface.
    android::status_t sendStereoConfig(const TestSurface& s, int32_t on, int32_t type, int32_t swap,
                                       bool sticky = false, android::Parcel* reply = nullptr);

    // Destroys every surface made here, composes once so that the drawing
    // state lets them go, and drops the compositor; true when that
    // destroyed it (nothing else held it).
    bool releaseCompositor();

private:
    void start(const std::optional<std::string>& configText,
               android::sp<android::SLyrSurfaceFlinger> (*make)() = nullptr);
    TestSurface make(uint32_t w, uint32_t h, android::PixelFormat format, uint32_t flags);

    hostdevice::ScopedRoot mRoot;
    android::sp<android::SLyrSurfaceFlinger> mFlinger;
    android::sp<android::Client> mClient;
    // The handles of the surfaces made here and not destroyed.
    std::vector<TestSurface> mSurfaces;
};

} // namespace slyrtest

#endif // SLYRTEST_HARNESS_H
