#include "Emulator.h"

#include "AppRuntime.h"
#include "Picture.h"
#include "Report.h"
#include "TestCard.h"
#include "Timings.h"

#include <DisplayDevice.h>
#include <Layer.h>
#include <SLyrLayer.h>
#include <SLyrMask.h>
#include <SLyrSurfaceFlinger.h>
#include <Transform.h>

#include <binder/Parcel.h>
#include <gui/ISurfaceComposer.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace android;

namespace slyremu {

namespace {

const char* requestName(unsigned long request)
{
    switch (request) {
    case 0x3020: return "PANEL3D_STICKY_ON";
    case 0x3088: return "PANEL3D_STICKY_OFF";
    case 0x4800: return "PANEL3D_INTERLEAVE_ON";
    case 0x4801: return "PANEL3D_INTERLEAVE_OFF";
    default: return "unknown request";
    }
}

uint32_t orientationCode(int degrees)
{
    switch (degrees) {
    case 90: return Transform::ROT_90;
    case 180: return Transform::ROT_180;
    case 270: return Transform::ROT_270;
    default: return Transform::ROT_0;
    }
}

bool readText(const std::string& path, std::string* text, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the configuration " + path;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// The device side of the own platform's android.view.Surface: surfaces are
// made through the compositor's client and SetZavType is carried to the
// compositor as its control transaction, as the framework does over binder.
class Device : public SurfaceHost {
public:
    Device(const sp<SLyrSurfaceFlinger>& flinger, const Picture& content)
        : mFlinger(flinger), mClient(flinger->createConnection()), mContent(content) {}

    int64_t createSurface(int width, int height) override
    {
        status_t err = NO_ERROR;
        sp<LayerBaseClient> layer =
            mClient->createSurface(uint32_t(width), uint32_t(height), PIXEL_FORMAT_RGBA_8888, 0, &err);
        if (layer == 0)
            return 0;
        const Picture picture = resized(mContent, width, height);
        // Client buffers run top-down; pictures here run bottom-up.
        std::vector<uint32_t> rows(picture.pixels.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rows[size_t(y) * width + x] = picture.at(x, height - 1 - y);
        static_cast<Layer*>(layer.get())->postBuffer(rows, uint32_t(width), uint32_t(height));
        layer->setPosition(0, 0);
        layer->setSize(uint32_t(width), uint32_t(height));
        const int64_t handle = ++mLastHandle;
        mSurfaces[handle] = layer;
        return handle;
    }

    void setZavType(int64_t surface, int32_t on, int32_t type, int32_t swap) override
    {
        auto it = mSurfaces.find(surface);
        if (it == mSurfaces.end())
            return;
        Parcel data, reply;
        data.writeInterfaceToken(ISurfaceComposer::descriptor);
        data.writeStrongBinder(it->second->getSurfaceBinder());
        data.writeInt32(on);
        data.writeInt32(type);
        data.writeInt32(swap);
        sp<IBinder> composer = mFlinger;
        composer->transact(8888, data, &reply);
    }

    void releaseSurface(int64_t surface) override
    {
        auto it = mSurfaces.find(surface);
        if (it == mSurfaces.end())
            return;
        mClient->destroySurface(it->second->getSurfaceBinder());
        mSurfaces.erase(it);
    }

    sp<LayerBaseClient> firstSurface() const
    {
        return mSurfaces.empty() ? sp<LayerBaseClient>() : mSurfaces.begin()->second;
    }

    void releaseAll()
    {
        while (!mSurfaces.empty())
            releaseSurface(mSurfaces.begin()->first);
        mClient.clear();
    }

private:
    sp<SLyrSurfaceFlinger> mFlinger;
    sp<Client> mClient;
    Picture mContent;
    std::map<int64_t, sp<LayerBaseClient> > mSurfaces;
    int64_t mLastHandle = 0;
};

std::string requestLine(unsigned long request)
{
    char line[96];
    std::snprintf(line, sizeof line, "panel: ioctl 0x%04lx %s", request, requestName(request));
    return line;
}

// Panel requests are printed as they are made, in order with the log.
void printRequest(unsigned long request, void*)
{
    std::printf("%s\n", requestLine(request).c_str());
    std::fflush(stdout);
}

class Run {
public:
    Run(const Options& options, Timings* timings) : mOptions(options), mTimings(timings) {}

    void setRowType(bool rowType) { mRowType = rowType; }

    // Starts a step: what happens until end() belongs to it.
    void begin(const std::string& name, int rotation)
    {
        mCurrent = Step();
        mCurrent.number = int(mSteps.size()) + 1;
        mCurrent.name = name;
        mCurrent.rotation = rotation;
        std::printf("--- %02d %s (display at %d degrees)\n", mCurrent.number, name.c_str(),
                    rotation);
        std::fflush(stdout);
    }

    // Composes, notes what the step sent to the panel and the layer's
    // state, and writes the step's pictures.
    bool end(const sp<SLyrSurfaceFlinger>& flinger, const sp<DisplayDevice>& hw,
             const sp<LayerBaseClient>& surface, std::string* error)
    {
        Picture frame(int(hw->getWidth()), int(hw->getHeight()));
        {
            Timings::Scope drawing(mTimings, Timings::Drawing);
            flinger->composeNow();
            frame.pixels = hw->readPixels();
        }
        Step& s = mCurrent;
        if (surface != 0 && std::string(surface->getTypeId()) == "SLyrLayer") {
            const SLyrLayer* layer = static_cast<const SLyrLayer*>(surface.get());
            s.on = layer->mStereoOn;
            s.type = layer->mStereoType;
            s.swap = layer->mStereoSwap;
        }
        for (unsigned long request : hostdevice::panelRequests())
            s.requests.push_back(requestLine(request));
        hostdevice::clearPanelEvents();
        {
            Mutex::Autolock _l(flinger->mStereoLock);
            const SLyrMask& mask = *flinger->mMask;
            s.stickyState = mask.mLastStickyState;
            s.interleaveState = mask.mLastInterleaveState;
            if (surface != 0) {
                const wp<IBinder> key(surface->getSurfaceBinder());
                for (size_t i = 0; i < mask.mStereoLayers.size(); ++i)
                    if (mask.mStereoLayers[i].key == key)
                        s.registered = true;
            }
        }

        Timings::Scope writing(mTimings, Timings::PngWriting);
        if (!writeStepPictures(mOptions.out, frame, mRowType, &s, error))
            return false;
        mSteps.push_back(s);
        return true;
    }

    bool finish(std::string* error)
    {
        Timings::Scope writing(mTimings, Timings::PngWriting);
        if (!writeIndex(mOptions.out, mSteps, mRowType, error))
            return false;
        std::printf("--- pictures and index.html in %s\n", mOptions.out.c_str());
        return true;
    }

private:
    const Options& mOptions;
    Timings* mTimings;
    bool mRowType = true;
    std::vector<Step> mSteps;
    Step mCurrent;
};

int runTour(const Options& options, const Installation& installation, Timings* timings);

int fail(const std::string& message)
{
    std::fprintf(stderr, "slyr-emulator: %s\n", message.c_str());
    return 1;
}

} // namespace

int runEmulator(const Options& options, const Installation& installation)
{
    Timings timings;
    const int status = runTour(options, installation, &timings);
    if (options.timings)
        timings.print(stdout);
    return status;
}

namespace {

int runTour(const Options& options, const Installation& installation, Timings* timings)
{
    std::string error;
    std::string config = kDefaultConfig;
    if (!options.config.empty() && !readText(options.config, &config, &error))
        return fail(error);
    Picture content;
    if (!options.input.empty()) {
        if (!readPng(options.input, &content, &error))
            return fail(error);
    } else {
        content = makeTestCard(options.width, options.height);
    }

    std::error_code ec;
    std::filesystem::create_directories(options.out, ec);
    if (ec)
        return fail("cannot create " + options.out + ": " + ec.message());
    const std::string root = (std::filesystem::absolute(options.out) / "device").string();
    std::filesystem::create_directories(root, ec);
    if (ec)
        return fail("cannot create the device root " + root + ": " + ec.message());
    hostdevice::setRoot(root);
    hostdevice::resetPanel();
    if (!hostdevice::writeFile("/system/etc/slyr.cfg", config))
        return fail("cannot write the device's configuration under " + root);
    hostlog::clear();
    hostlog::setEcho(stdout);
    hostdevice::setPanelRequestListener(printRequest, nullptr);

    // 1. Boot: the compositor process constructs the compositor, the
    // display comes up, and the boot animation's end reaches bootFinished.
    std::printf("device: %dx%d, /system/etc/slyr.cfg:\n%s", options.width, options.height,
                config.c_str());
    if (!config.empty() && config.back() != '\n')
        std::printf("\n");
    Run run(options, timings);
    run.begin("boot", options.rotation < 0 ? 90 : options.rotation);
    sp<SLyrSurfaceFlinger> flinger;
    sp<DisplayDevice> hw;
    {
        Timings::Scope setup(timings, Timings::GlSetup);
        flinger = new SLyrSurfaceFlinger();
        hw = flinger->addDisplay(uint32_t(options.width), uint32_t(options.height));
    }
    run.setRowType(flinger->mRowType);
    if (flinger->startCompositionThread() != NO_ERROR)
        return fail("the composition thread did not start");
    {
        Parcel data, reply;
        data.writeInterfaceToken(ISurfaceComposer::descriptor);
        sp<IBinder> composer = flinger;
        composer->transact(ISurfaceComposer::BOOT_FINISHED, data, &reply);
    }
    // Without --rotation the phone is held turned by 90 degrees, as for
    // watching a 3D picture, until the tour turns it.
    const int firstRotation = options.rotation < 0 ? 90 : options.rotation;
    hw->setOrientation(orientationCode(firstRotation));
    if (!run.end(flinger, hw, nullptr, &error))
        return fail(error);

    int status = 0;
    Device device(flinger, content);
    {
        AppRuntime app;
        // 2. The application process starts with the device's framework,
        // 3. finds the 3D switch and turns stereo on.
        run.begin("on", firstRotation);
        bool started;
        {
            Timings::Scope jvm(timings, Timings::JvmStart);
            started = app.start(installation.classPath, installation.libraryPath, &device, &error);
        }
        if (!started || !app.launch(options.width, options.height, &error)) {
            status = fail(error);
        } else {
            const int brand = app.detect();
            std::printf("app: Get3DBrand answered %d\n", brand);
            const int on = app.stereo(true, false);
            std::printf("app: Open3D(on = 1) answered %d\n", on);
            sp<LayerBaseClient> surface = device.firstSurface();
            bool ok = run.end(flinger, hw, surface, &error);
            // 4. The display turns.
            if (ok && options.rotation < 0) {
                for (int degrees : {0, 90, 180, 270}) {
                    run.begin("rot" + std::to_string(degrees), degrees);
                    hw->setOrientation(orientationCode(degrees));
                    ok = run.end(flinger, hw, surface, &error);
                    if (!ok)
                        break;
                }
                hw->setOrientation(orientationCode(firstRotation));
            }
            // 5. Single view, still registered; then stereo off.
            if (ok) {
                run.begin("single", firstRotation);
                const int single = app.stereo(false, true);
                std::printf("app: Open3D(on = 0, flagB) answered %d\n", single);
                ok = run.end(flinger, hw, surface, &error);
            }
            if (ok) {
                run.begin("off", firstRotation);
                const int off = app.stereo(false, false);
                std::printf("app: Open3D(on = 0) answered %d\n", off);
                ok = run.end(flinger, hw, surface, &error);
            }
            surface.clear();
            std::printf("app: exits\n");
            app.exit();
            flinger->composeNow();
            if (!ok || !run.finish(&error))
                status = fail(error);
            else if (brand != 4 || on != 1)
                status = fail("the application did not find the own platform's 3D switch");
        }
        // The JVM goes with the runtime; the device outlives it so that its
        // natives stay valid until then.
    }
    device.releaseAll();
    flinger->stopCompositionThread();
    hostdevice::setPanelRequestListener(nullptr, nullptr);
    hostlog::setEcho(nullptr);
    return status;
}

} // namespace

} // namespace slyremu
