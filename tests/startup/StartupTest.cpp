#include <SLyrStart.h>
#include <SLyrSurfaceFlinger.h>
#include <SLyrTransactions.h>
#include <SurfaceFlinger.h>

#include <binder/BinderService.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <gui/ISurfaceComposer.h>
#include <hostdevice/ScopedRoot.h>
#include <hostlog/LogCapture.h>
#include <slyrtest/Harness.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace android;

namespace {

const String16 kName("SurfaceFlinger");

// Polls cond for up to ten seconds: for what another thread does.
template <typename Cond>
bool eventually(Cond cond)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The phone's process ends: its compositor's thread stops and the service
// manager lets go of it, so the last reference here destroys it.
template <typename T>
void endProcess(sp<T>* flinger)
{
    (*flinger)->stopCompositionThread();
    IPCThreadState::self()->stopProcess();
    wp<T> weak(*flinger);
    flinger->clear();
    EXPECT_TRUE(weak.promote() == 0) << "the compositor outlived its process";
}

TEST(StartupTest, BinderServicePublishesThePlatformCompositorUnderItsName)
{
    hostdevice::ScopedRoot root;
    EXPECT_STREQ("SurfaceFlinger", SurfaceFlinger::getServiceName());
    EXPECT_TRUE(defaultServiceManager()->checkService(kName) == 0);

    ASSERT_EQ(NO_ERROR, BinderService<SurfaceFlinger>::publish(true));
    const sp<IBinder> service = defaultServiceManager()->checkService(kName);
    ASSERT_TRUE(service != 0);
    EXPECT_TRUE(service->getInterfaceDescriptor() == ISurfaceComposer::descriptor);
    EXPECT_TRUE(defaultServiceManager()->getService(kName) == service);

    // As the process dies, the service goes.
    wp<IBinder> weak(service);
    IPCThreadState::self()->stopProcess();
    EXPECT_TRUE(defaultServiceManager()->checkService(kName) == 0);
    EXPECT_TRUE(weak.promote() != 0);
}

// The entry's start, as the emulator runs it: the subclass is what the
// service manager hands out, and its composition thread runs, with the
// primary display made, by the time the start returns.
TEST(StartupTest, TheProcessStartPublishesTheStereoCompositorComposingOnItsOwnThread)
{
    hostdevice::ScopedRoot root;
    SurfaceFlinger::startAsThePlatform(64, 32);
    sp<SLyrSurfaceFlinger> flinger;
    const status_t err = startSLyrSurfaceFlinger(&flinger);
    SurfaceFlinger::startSynchronously();
    ASSERT_EQ(NO_ERROR, err);
    ASSERT_TRUE(flinger != 0);

    sp<IBinder> service = defaultServiceManager()->checkService(kName);
    EXPECT_TRUE(service == static_cast<IBinder*>(flinger.get()));
    // A control transaction with a wrong token: the stereo compositor's -1,
    // not the platform's answer to a code it does not know.
    Parcel data, reply;
    data.writeInterfaceToken(String16("not.the.composer"));
    EXPECT_EQ(-1, service->transact(SET_STEREO_CONFIG, data, &reply));

    const sp<DisplayDevice> hw = flinger->getDisplay(0);
    ASSERT_TRUE(hw != 0) << "no primary display when the start returned";
    EXPECT_EQ(64, hw->getWidth());
    EXPECT_EQ(32, hw->getHeight());
    // A refresh request is answered by the composition thread alone.
    const uint64_t before = flinger->framesComposed();
    flinger->signalRefresh();
    EXPECT_TRUE(eventually([&] { return flinger->framesComposed() > before; }));

    service.clear();
    endProcess(&flinger);
    EXPECT_TRUE(defaultServiceManager()->checkService(kName) == 0);
}

// Tests keep their synchronous compositor: nothing starts unless asked.
TEST(StartupTest, ByDefaultACompositorStartsWithoutThreadOrDisplay)
{
    hostdevice::ScopedRoot root;
    sp<SLyrSurfaceFlinger> flinger = new SLyrSurfaceFlinger();
    EXPECT_TRUE(flinger->getDisplay(0) == 0);
    flinger->signalRefresh();
    EXPECT_EQ(0u, flinger->framesComposed());
    flinger->composeNow();
    EXPECT_EQ(1u, flinger->framesComposed());
}

// main()'s last step: the thread joined to the pool stays there until the
// process's binder closes.
TEST(StartupTest, AThreadJoinedToThePoolReturnsWhenTheProcessStops)
{
    std::atomic<bool> returned(false);
    std::thread main([&] {
        ProcessState::self()->startThreadPool();
        IPCThreadState::self()->joinThreadPool();
        returned.store(true);
    });
    ASSERT_TRUE(eventually([] { return ProcessState::self()->isThreadPoolStarted(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned.load());
    IPCThreadState::self()->stopProcess();
    main.join();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(ProcessState::self()->isThreadPoolStarted());
}

// A hook a stock platform never calls leaves no line: each virtual hook is
// named once, by the report at the end of boot if it ran before, or by a
// line of its own when it first runs after.
TEST(StartupTest, EachHookSeenToRunIsNamedOnceAtBootOrWhenItFirstRuns)
{
    const struct {
        const char* name;
        bool drawnBeforeBoot;
        std::vector<std::string> log;
    } cases[] = {
            {"boot first",
             false,
             {"[HALVORIX] hooks run by bootFinished: none",
              "[HALVORIX] hook createNormalLayer runs", "[HALVORIX] hook doComposeSurfaces runs",
              "[HALVORIX] hook drawWithOpenGL runs"}},
            {"drawn first",
             true,
             {"[HALVORIX] hooks run by bootFinished: createNormalLayer doComposeSurfaces "
              "drawWithOpenGL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slyrtest::Harness h;
        if (!c.drawnBeforeBoot) {
            ASSERT_EQ(NO_ERROR, h.bootFinished());
        }
        slyrtest::TestSurface s = h.createSideBySide(64, 32, slyrtest::kRed, slyrtest::kGreen);
        ASSERT_TRUE(s);
        h.compose();
        ASSERT_EQ(NO_ERROR, h.bootFinished());
        h.createSideBySide(8, 8, slyrtest::kRed, slyrtest::kGreen);
        h.compose();

        std::vector<std::string> hooks;
        for (const hostlog::Entry& e : hostlog::entries("SLyrSurfaceFlinger")) {
            if (e.text.find("[HALVORIX] hook") != 0)
                continue;
            EXPECT_EQ(4, e.priority) << e.text;
            hooks.push_back(e.text);
        }
        EXPECT_EQ(c.log, hooks);
    }
}

} // namespace
