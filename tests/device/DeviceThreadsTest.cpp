/*
 * Puts the emulated device under load from several threads and then checks its event log against
 * what the threads counted themselves. The threads do not assert anything; they add to atomic
 * counters, and the checks run after all of them have been joined. One test looks for descriptors
 * handed out twice and for lost events, the other switches the panel on and off while it is being
 * opened.
 */
#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using hostdevice::PanelEvent;

// Together they make 1600 rounds, the number the totals below are built from.
constexpr int kThreads = 8;
constexpr int kRounds = 200;

class DeviceThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { hostdevice::resetPanel(); }
    void TearDown() override { hostdevice::resetPanel(); }

    hostdevice::ScopedRoot mRoot;
};

// Each thread runs its own copy of the body with its index from 0 to 7. Locals captured by
// reference stay valid, because all threads are joined before this returns.
template <typename Body>
void runThreads(Body body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(body, t);
    for (std::thread& th : threads)
        th.join();
}

TEST_F(DeviceThreadsTest, ConcurrentOpensGetTheirOwnDescriptors)
{
    ASSERT_TRUE(hostdevice::writeFile("/system/etc/slyr.cfg", "OrienT=90\n"));
    std::atomic<int> failures{0};
    runThreads([&](int t) {
        for (int i = 0; i < kRounds; ++i) {
            int fd = open("/dev/panel3d", O_RDWR);
            // The request number carries the thread's index, 0x1000 to 0x1007, so the log can be
            // sorted by thread afterwards.
            if (fd < 0 || ioctl(fd, 0x1000u + t, 0) != 0 || close(fd) != 0)
                ++failures;
            // Mapped and plain files in between, as the compositor's threads do.
            FILE* f = std::fopen("/system/etc/slyr.cfg", "rb");
            // The line is 10 characters with its newline, so 16 bytes hold it whole with the
            // terminator.
            char line[16] = {};
            if (!f || !std::fgets(line, sizeof line, f) || std::string(line) != "OrienT=90\n")
                ++failures;
            if (f)
                std::fclose(f);
        }
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(hostdevice::panelOpenDescriptors(), 0);

    std::vector<PanelEvent> events = hostdevice::panelEvents();
    // 8 threads, 200 rounds and 3 events a round make 4800.
    ASSERT_EQ(events.size(), size_t(kThreads * kRounds * 3));
    // A number is never handed out twice at once: per descriptor the events
    // go open, request, close, over and over.
    std::map<int, PanelEvent::Kind> last;
    std::map<unsigned long, int> perRequest;
    for (const PanelEvent& e : events) {
        auto it = last.find(e.fd);
        // A descriptor not seen before counts as closed, so its first event must be an open.
        // Numbers come back after a close; two opens in a row on one number would mean that two
        // threads held it together.
        PanelEvent::Kind before = it == last.end() ? PanelEvent::CLOSE : it->second;
        PanelEvent::Kind expected = before == PanelEvent::CLOSE  ? PanelEvent::OPEN
                                    : before == PanelEvent::OPEN ? PanelEvent::IOCTL
                                                                 : PanelEvent::CLOSE;
        ASSERT_EQ(e.kind, expected) << "descriptor " << e.fd;
        last[e.fd] = e.kind;
        if (e.kind == PanelEvent::IOCTL)
            ++perRequest[e.request];
    }
    ASSERT_EQ(perRequest.size(), size_t(kThreads));
    // Every thread's 200 requests must be there under its own number.
    for (const auto& r : perRequest)
        EXPECT_EQ(r.second, kRounds) << std::hex << r.first;
}

TEST_F(DeviceThreadsTest, PresenceFlippingWhileOpening)
{
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        // How the opens split between success and failure depends on timing, so the test compares
        // the log with the callers' counts and expects only the sum, 1600, to be fixed.
        for (bool present = false; !stop.load(); present = !present)
            hostdevice::setPanelPresent(present);
    });
    std::atomic<int> opened{0}, failed{0};
    runThreads([&](int) {
        for (int i = 0; i < kRounds; ++i) {
            int fd = open("/dev/panel3d", O_RDWR);
            if (fd < 0) {
                ++failed;
                continue;
            }
            ++opened;
            // The panel may have been taken away since the open; the close must still release the
            // descriptor, or the final count would not be 0.
            close(fd);
        }
    });
    // The flipper is stopped after the openers are done, so that presence keeps changing for as
    // long as they run.
    stop = true;
    flipper.join();

    int openEvents = 0, failedEvents = 0;
    for (const PanelEvent& e : hostdevice::panelEvents()) {
        if (e.kind == PanelEvent::OPEN)
            ++openEvents;
        if (e.kind == PanelEvent::OPEN_FAILED)
            ++failedEvents;
    }
    EXPECT_EQ(openEvents, opened.load());
    EXPECT_EQ(failedEvents, failed.load());
    EXPECT_EQ(opened + failed, kThreads * kRounds);
    EXPECT_EQ(hostdevice::panelOpenDescriptors(), 0);
}

} // namespace
