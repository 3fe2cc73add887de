#include <hostdevice/Device.h>

#include "DeviceInternal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/fb.h>
#include <mutex>

namespace hostdevice {
namespace {

struct OpenPanel {
    int fd;
    bool reserved; // a /dev/null descriptor held for the number; closed on release
    bool screen;   // the framebuffer's, not the panel's
};

struct Panel {
    std::mutex lock;
    bool present = true;
    int answer = 0; // errno of every request, 0: accepted
    std::deque<int> failures;
    int sticky = -1; // what the driver accepted
    int interleave = -1;
    bool screenOn = true;
    bool resetsWithScreen = false;
    int forcedFd = -1;
    std::vector<PanelEvent> events;
    std::vector<OpenPanel> open; // a forced number may be open several times
    PanelRequestListener listener = nullptr;
    void* cookie = nullptr;
};

// Lets close/ioctl of ordinary descriptors skip the lock.
std::atomic<int> sOpenCount{0};

Panel& panel()
{
    // Never destroyed: descriptors may still be closed by exit handlers.
    static Panel* p = new Panel;
    return *p;
}

std::vector<OpenPanel>::iterator findOpen_l(Panel& p, int fd)
{
    return std::find_if(p.open.begin(), p.open.end(),
                        [fd](const OpenPanel& o) { return o.fd == fd; });
}

// The four requests of the panel's two controls; others change nothing,
// and nothing does while a controller powered with the screen is off.
void accept_l(Panel& p, unsigned long request)
{
    if (p.resetsWithScreen && !p.screenOn)
        return;
    switch (request) {
    case 0x3020:
    case 0x3088:
        p.sticky = request == 0x3020;
        break;
    case 0x4800:
    case 0x4801:
        p.interleave = request == 0x4800;
        break;
    default:
        break;
    }
}

} // namespace

namespace internal {

int screenOpen(int /*flags*/)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    const int fd = realOpen("/dev/null", O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    p.open.push_back(OpenPanel{fd, true, true});
    sOpenCount.fetch_add(1, std::memory_order_release);
    return fd;
}

int panelOpen(int flags)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    int fd = -1;
    int error = ENOENT;
    bool reserved = false;
    if (p.present) {
        if (p.forcedFd >= 0) {
            fd = p.forcedFd;
        } else {
            // A real descriptor reserves the number, so it never aliases a file.
            fd = realOpen("/dev/null", O_RDWR | O_CLOEXEC, 0);
            error = errno;
            reserved = true;
        }
    }
    if (fd < 0) {
        p.events.push_back(PanelEvent{PanelEvent::OPEN_FAILED, -1, 0, flags, 0});
        errno = error;
        return -1;
    }
    p.events.push_back(PanelEvent{PanelEvent::OPEN, fd, 0, flags, 0});
    p.open.push_back(OpenPanel{fd, reserved, false});
    sOpenCount.fetch_add(1, std::memory_order_release);
    return fd;
}

bool panelIoctl(int fd, unsigned long request, unsigned long arg, int* result)
{
    if (sOpenCount.load(std::memory_order_acquire) == 0)
        return false;
    Panel& p = panel();
    PanelRequestListener listener;
    void* cookie;
    int error = 0;
    {
        std::lock_guard<std::mutex> _l(p.lock);
        auto it = findOpen_l(p, fd);
        if (it == p.open.end())
            return false;
        if (it->screen) {
            if (request != FBIOBLANK) {
                errno = EINVAL;
                *result = -1;
                return true;
            }
            const bool on = arg == FB_BLANK_UNBLANK;
            if (p.screenOn && !on && p.resetsWithScreen) {
                p.sticky = -1;
                p.interleave = -1;
            }
            p.screenOn = on;
            *result = 0;
            return true;
        }
        p.events.push_back(PanelEvent{PanelEvent::IOCTL, fd, request, 0, arg});
        error = p.answer;
        if (!p.failures.empty()) {
            error = p.failures.front();
            p.failures.pop_front();
        }
        *result = error != 0 ? -1 : 0;
        if (error == 0)
            accept_l(p, request);
        listener = p.listener;
        cookie = p.cookie;
    }
    // Outside the lock: the listener may read the record.
    if (listener != nullptr)
        listener(request, cookie);
    if (*result < 0)
        errno = error;
    return true;
}

bool panelClose(int fd, int* result)
{
    if (sOpenCount.load(std::memory_order_acquire) == 0)
        return false;
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    auto it = findOpen_l(p, fd);
    if (it == p.open.end())
        return false;
    if (!it->screen)
        p.events.push_back(PanelEvent{PanelEvent::CLOSE, fd, 0, 0, 0});
    bool reserved = it->reserved;
    p.open.erase(it);
    sOpenCount.fetch_sub(1, std::memory_order_release);
    // Released under the lock: the number is free again only once it has
    // left the table. A forced number (say 0) is never really closed.
    if (reserved)
        realClose(fd);
    *result = 0;
    return true;
}

} // namespace internal

void setPanelRequestListener(PanelRequestListener listener, void* cookie)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    p.listener = listener;
    p.cookie = cookie;
}

void setPanelPresent(bool present)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    if (!present) {
        p.sticky = -1;
        p.interleave = -1;
    }
    p.present = present;
}

PanelControls panelControls()
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    return PanelControls{p.present, p.sticky, p.interleave};
}

void setPanelAnswer(int errnoValue)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    p.answer = errnoValue;
}

void setPanelRejectsRequests(bool reject)
{
    setPanelAnswer(reject ? EINVAL : 0);
}

void failPanelRequests(const std::vector<int>& errnos)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    p.failures.assign(errnos.begin(), errnos.end());
}

void setPanelDescriptor(int fd)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    p.forcedFd = fd < 0 ? -1 : fd;
}

std::vector<PanelEvent> panelEvents()
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    return p.events;
}

std::vector<unsigned long> panelRequests()
{
    std::vector<unsigned long> out;
    for (const PanelEvent& e : panelEvents())
        if (e.kind == PanelEvent::IOCTL)
            out.push_back(e.request);
    return out;
}

void clearPanelEvents()
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    p.events.clear();
}

int panelOpenDescriptors()
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    return static_cast<int>(std::count_if(p.open.begin(), p.open.end(),
                                          [](const OpenPanel& o) { return !o.screen; }));
}

bool screenOn()
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    return p.screenOn;
}

void setPanelResetsWithScreen(bool resets)
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    p.resetsWithScreen = resets;
}

void resetPanel()
{
    Panel& p = panel();
    std::lock_guard<std::mutex> _l(p.lock);
    // Descriptors still open stay known, so that closing them later works.
    p.present = true;
    p.answer = 0;
    p.failures.clear();
    p.sticky = -1;
    p.interleave = -1;
    p.forcedFd = -1;
    p.events.clear();
    p.screenOn = true;
    p.resetsWithScreen = false;
}

} // namespace hostdevice
