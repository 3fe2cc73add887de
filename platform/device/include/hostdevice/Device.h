#ifndef HOSTDEVICE_DEVICE_H
#define HOSTDEVICE_DEVICE_H

// The emulated device: a folder of the host stands in for the phone's file
// system, and the panel driver behind /dev/panel3d and the primary screen's
// framebuffer /dev/graphics/fb0 are played in-process.
//
// The product libraries keep their literal device paths ("/system/etc/slyr.cfg",
// "/dev/panel3d", "/sdcard/...") and call the C library as on a phone. Linking
// the static library `hostdevice` into an executable interposes fopen/open/
// ioctl/close: device paths are mapped into the device root, the panel path
// and its descriptors are served by the stand-in below, and every other path
// and descriptor passes through to the C library untouched.

#include <string>
#include <vector>

namespace hostdevice {

// Folder that stands for "/" of the phone for the mapped prefixes
// ("/system/", "/sdcard/", "/data/"). Initialised from SLYR_DEVICE_ROOT.
void setRoot(const std::string& hostDir);
std::string root();
// Host path for a device path ("" when the path is not a mapped one).
std::string hostPath(const std::string& devicePath);
// Writes a file of the device (parents created), e.g. "/system/etc/slyr.cfg".
bool writeFile(const std::string& devicePath, const std::string& contents);

// ---- the panel driver behind "/dev/panel3d" ----
struct PanelEvent {
    enum Kind {
        OPEN,
        OPEN_FAILED,
        IOCTL,
        CLOSE
    } kind;
    int fd;                // descriptor concerned (-1 for OPEN_FAILED)
    unsigned long request; // IOCTL only
    int flags;             // OPEN / OPEN_FAILED: the flags passed to open
    unsigned long arg;     // IOCTL only: the third argument
};

// absent: open fails with ENOENT. A driver that goes forgets its controls;
// one that comes (again) starts with both off until a request sets them.
void setPanelPresent(bool present);
// Every request then fails with errnoValue (0: accepted, the default), a
// driver that answers EINTR for ever among them.
void setPanelAnswer(int errnoValue);
void setPanelRejectsRequests(bool reject); // setPanelAnswer(EINVAL or 0)
// The next requests fail with these errno values, one each, in order (0:
// accepted): EINTR n times, say; then the answer is the one above again.
void failPanelRequests(const std::vector<int>& errnos);
void setPanelDescriptor(int fd); // next opens return this number (-1: a fresh one)
std::vector<PanelEvent> panelEvents();
// Called on the requesting thread after each request is recorded, so a tool
// can print requests in order with the log (null: no listener).
typedef void (*PanelRequestListener)(unsigned long request, void* cookie);
void setPanelRequestListener(PanelRequestListener listener, void* cookie);
std::vector<unsigned long> panelRequests(); // just the IOCTL requests, in order
void clearPanelEvents();
// What the driver holds: the last request of each pair that it accepted
// since it came. A rejected request changes nothing here.
struct PanelControls {
    bool present;
    int sticky;     // 1 on, 0 off, -1 no request accepted yet (off)
    int interleave; // the same for the barrier
};
PanelControls panelControls();
// Panel descriptors opened and not yet closed.
int panelOpenDescriptors();

// ---- the primary screen, "/dev/graphics/fb0" ----
// The composer blanks it with FBIOBLANK: FB_BLANK_UNBLANK turns it on, any
// other level off. It starts on; it is not one of the panel's events.
bool screenOn();
// A barrier controller powered with the screen (false, the default: one
// that keeps its state). When the screen goes off its two controls return
// to their reset state, as if no request had been accepted (2D), and while
// the screen is off requests are accepted but reach no controller.
void setPanelResetsWithScreen(bool resets);

// Back to the default: present, accepting, fresh descriptors, no events,
// the screen on and a controller that keeps its state.
void resetPanel();

} // namespace hostdevice

#endif // HOSTDEVICE_DEVICE_H
