// The last strong reference of an interleaved stereo layer dropped by a
// static object's destructor at process exit, after the main thread has
// scanned the registry: by then the main thread's own storage is gone, and
// the layer's destructor scans again. The exit status tells: 0 when the
// panel was switched off cleanly, 1 otherwise; ASan or ThreadSanitizer
// turn a use of freed storage into a failing status as well.

#include <slyrtest/Harness.h>

#include <hostdevice/Device.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace android;
using slyrtest::Harness;
using slyrtest::TestSurface;

namespace {

struct AtExit {
    explicit AtExit(Harness* harness)
        : h(harness)
    {
    }

    ~AtExit()
    {
        hostdevice::clearPanelEvents();
        const wp<LayerBase> weak(layer);
        layer.clear();
        const bool gone = weak.promote() == 0;
        const bool switchedOff = hostdevice::panelRequests() == std::vector<unsigned long>{0x4801};
        h.reset();
        if (!gone || !switchedOff) {
            std::fprintf(stderr, "at exit: layer %s, panel %s\n",
                         gone ? "destroyed" : "still alive",
                         switchedOff ? "switched off" : "not switched off once");
            _exit(1);
        }
    }

    std::unique_ptr<Harness> h;
    sp<LayerBase> layer;
};

} // namespace

int main()
{
    // Made after the harness, whose device and log it uses, so that it is
    // destroyed before them.
    static AtExit atExit(new Harness());
    Harness& h = *atExit.h;
    TestSurface s = h.createSurface(64, 64);
    // Registered and visible, single view: the destructor's scan keeps it.
    TestSurface other = h.createSurface(64, 64);
    if (!s || !other)
        return 1;
    // Drawn into by their client: visible.
    if (!Harness::fill(s, 0xFF0000FFu) || !Harness::fill(other, 0xFF00FF00u))
        return 1;
    Harness::place(s, 0, 0, 64, 64);
    Harness::place(other, 100, 0, 64, 64);
    if (h.sendStereoConfig(s, 1, 3, 0) != NO_ERROR ||
        h.sendStereoConfig(other, 1, 0, 0) != NO_ERROR)
        return 1;
    h.compose();
    h.flinger()->setLyrPanel();
    atExit.layer = s.layer;
    // Let go by its client and out of the composition: only atExit holds it.
    h.letGo(s);
    h.compose();
    s.layer.clear();
    return 0;
}
