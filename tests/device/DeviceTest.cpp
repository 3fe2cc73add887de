#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <linux/fb.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
// At most size - 1 bytes are read, since the last place is kept for the terminator.
int deviceCallerRead(const char* path, char* buf, int size);
int deviceCallerPanel(unsigned long request);
// glibc's fortified headers turn open without a mode into these entry points. Declaring them here
// lets the tests call them by name whatever the build's fortify setting.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
}

namespace {

using hostdevice::PanelEvent;

class DeviceTest : public ::testing::Test {
protected:
    // Panel settings and events outlive a test, so a reset at both ends keeps them from reaching
    // the next one.
    void SetUp() override { hostdevice::resetPanel(); }
    void TearDown() override { hostdevice::resetPanel(); }

    // As a member it exists before SetUp runs and goes after TearDown. GoogleTest builds a new
    // fixture object for each test, so roots are not shared between tests.
    hostdevice::ScopedRoot mRoot;
};

// Takes over the stream and closes it, so the caller must check for null first and must not use it
// afterwards. A read error ends the loop like the end of the file and shows up as shorter text.
std::string readStream(FILE* f)
{
    std::string out;
    char buf[64];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

// The descriptor's counterpart of readStream: it also closes what it is given. read returns 0 at
// the end and -1 on an error, and both end the loop.
std::string readDescriptor(int fd)
{
    std::string out;
    char buf[64];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

// F_GETFD asks about the number itself and changes nothing, so it tells whether a number is taken
// without reading from it.
bool isOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

struct Opener {
    const char* name;
    // No mode is passed on, so the flags given here must not contain O_CREAT.
    int (*open)(const char* path, int flags);
};

// open is variadic and its address does not fit the pointer type above. The lambdas fix the
// signature, and without captures they convert to plain function pointers.
const Opener kOpeners[] = {
        {"open", [](const char* p, int f) { return open(p, f); }},
        {"open64", [](const char* p, int f) { return open64(p, f); }},
        {"__open_2", [](const char* p, int f) { return __open_2(p, f); }},
        {"__open64_2", [](const char* p, int f) { return __open64_2(p, f); }},
};

TEST_F(DeviceTest, OnlyTheDevicePrefixesAreMapped)
{
    // An empty host path means "not mapped". A prefix has to end at a slash with something after
    // it: /system alone and /systemx/etc are left alone, and so is the relative
    // system/etc/slyr.cfg.
    const std::string& r = mRoot.path();
    struct Case {
        const char* device;
        std::string host;
    } cases[] = {
            {"/system/etc/slyr.cfg", r + "/system/etc/slyr.cfg"},
            {"/sdcard/lyr/open3d.txt", r + "/sdcard/lyr/open3d.txt"},
            {"/data/local/tmp/x", r + "/data/local/tmp/x"},
            {"/system", ""},
            {"/systemx/etc", ""},
            {"/dev/panel3d", ""},
            {"/usr/lib/jvm/java-17/lib/modules", ""},
            {"system/etc/slyr.cfg", ""},
            {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostdevice::hostPath(c.device), c.host) << c.device;

    // Trailing slashes are dropped from the root, because the device path appended to it brings
    // its own leading slash.
    hostdevice::setRoot(r + "///");
    EXPECT_EQ(hostdevice::root(), r);
}

TEST_F(DeviceTest, DeviceFilesAreReadAndWrittenInTheRoot)
{
    ASSERT_TRUE(hostdevice::writeFile("/system/etc/slyr.cfg", "OrienT=90\n"));
    std::ifstream onHost(mRoot.path() + "/system/etc/slyr.cfg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(onHost), {}), "OrienT=90\n");

    FILE* f = std::fopen("/system/etc/slyr.cfg", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readStream(f), "OrienT=90\n");
    f = fopen64("/system/etc/slyr.cfg", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readStream(f), "OrienT=90\n");
    // The same file must be reached through each way of opening, or a caller built with other
    // headers would miss the root.
    for (const Opener& o : kOpeners) {
        int fd = o.open("/system/etc/slyr.cfg", O_RDONLY);
        ASSERT_GE(fd, 0) << o.name;
        EXPECT_EQ(readDescriptor(fd), "OrienT=90\n") << o.name;
    }

    // Written through the C library, found on the host under the root.
    ASSERT_TRUE(hostdevice::writeFile("/sdcard/lyr/keep", ""));
    // The two keep files bring the directories /sdcard/lyr and /data into being under the root.
    // fopen with "w" and open with O_CREAT create a file but not its parent directory.
    ASSERT_TRUE(hostdevice::writeFile("/data/keep", ""));
    f = std::fopen("/sdcard/lyr/open3d.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("written", f);
    std::fclose(f);
    // The mode travels as a variadic argument and has to arrive intact. 0600 has no group or other
    // bits, so a usual umask such as 022 takes nothing away and the check below can expect it
    // exactly.
    int fd = open("/data/new.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
    f = std::fopen((mRoot.path() + "/sdcard/lyr/open3d.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readStream(f), "written");
    struct stat st;
    ASSERT_EQ(stat((mRoot.path() + "/data/new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file the root lacks is missing, whatever the host has at that path.
    errno = 0;
    EXPECT_EQ(std::fopen("/system/etc/none.cfg", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// With no root set, device paths do not fall through to files the host may have there: opening
// fails with ENOENT, hostPath answers as for an unmapped path, and writeFile reports failure.
TEST_F(DeviceTest, WithoutARootDevicePathsAreMissing)
{
    hostdevice::setRoot("");
    errno = 0;
    EXPECT_EQ(std::fopen("/system/etc/slyr.cfg", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(open("/data/x", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(hostdevice::hostPath("/system/etc/slyr.cfg"), "");
    EXPECT_FALSE(hostdevice::writeFile("/system/etc/slyr.cfg", "x"));
}

TEST_F(DeviceTest, OtherPathsAndDescriptorsPassThrough)
{
    std::string plain = mRoot.path() + "/plain.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(plain) << "host file";
    FILE* f = std::fopen(plain.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readStream(f), "host file");
    for (const Opener& o : kOpeners) {
        int fd = o.open(plain.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << o.name;
        EXPECT_EQ(readDescriptor(fd), "host file") << o.name;
        EXPECT_FALSE(isOpen(fd)) << o.name << ": close must really close";
    }

    // FIONREAD stores its answer through the third argument, so the count of 3 shows that pointers
    // pass through ioctl unharmed.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    int pending = -1;
    EXPECT_EQ(ioctl(fds[0], FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 3);
    EXPECT_EQ(close(fds[0]), 0);
    EXPECT_EQ(close(fds[1]), 0);
    errno = 0;
    // Nothing has been opened since the close, so the number is still free and the second close
    // must give the kernel's own EBADF.
    EXPECT_EQ(close(fds[0]), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(ioctl(fds[0], FIONREAD, &pending), -1);
    EXPECT_EQ(errno, EBADF);

    EXPECT_TRUE(hostdevice::panelEvents().empty());
}

TEST_F(DeviceTest, PanelRecordsOpenRequestsAndClose)
{
    for (const Opener& o : kOpeners) {
        SCOPED_TRACE(o.name);
        // The log runs on across the loop, so without this the second opener would find eight
        // events instead of four.
        hostdevice::clearPanelEvents();
        int fd = o.open("/dev/panel3d", O_RDWR);
        ASSERT_GE(fd, 0);
        // A reserved number is in use for the kernel too, so no other file opened meanwhile can be
        // given the same one.
        EXPECT_TRUE(isOpen(fd)) << "the number must be reserved";
        EXPECT_EQ(hostdevice::panelOpenDescriptors(), 1);
        EXPECT_EQ(ioctl(fd, 0x4800, 0), 0);
        EXPECT_EQ(ioctl(fd, 0x3020, 7), 0);
        EXPECT_EQ(close(fd), 0);
        EXPECT_FALSE(isOpen(fd)) << "the number must be released";
        EXPECT_EQ(hostdevice::panelOpenDescriptors(), 0);

        std::vector<PanelEvent> events = hostdevice::panelEvents();
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[0].kind, PanelEvent::OPEN);
        EXPECT_EQ(events[0].fd, fd);
        EXPECT_EQ(events[0].flags, O_RDWR);
        EXPECT_EQ(events[1].kind, PanelEvent::IOCTL);
        EXPECT_EQ(events[1].fd, fd);
        EXPECT_EQ(events[1].request, 0x4800u);
        EXPECT_EQ(events[1].arg, 0u);
        EXPECT_EQ(events[2].request, 0x3020u);
        EXPECT_EQ(events[2].arg, 7u);
        EXPECT_EQ(events[3].kind, PanelEvent::CLOSE);
        EXPECT_EQ(events[3].fd, fd);
        // panelRequests keeps just the request numbers, in the order sent, without the opens,
        // closes and arguments.
        EXPECT_EQ(hostdevice::panelRequests(), (std::vector<unsigned long>{0x4800, 0x3020}));
    }
}

TEST_F(DeviceTest, CallsFromSharedLibrariesAreServed)
{
    ASSERT_TRUE(hostdevice::writeFile("/system/etc/slyr.cfg", "RowType=true\n"));
    // RTLD_NOW binds the library's calls while it loads, and RTLD_LOCAL keeps its symbols out of
    // the global scope, so they are fetched through the handle. This covers a library that arrives
    // after program start, beside the one linked in.
    void* loaded = dlopen(DEVICE_CALLER_LOADED, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr) << dlerror();
    using ReadFn = int (*)(const char*, char*, int);
    using PanelFn = int (*)(unsigned long);
    struct Library {
        const char* name;
        ReadFn read;
        PanelFn panel;
    } libraries[] = {
            {"linked", deviceCallerRead, deviceCallerPanel},
            {"loaded", reinterpret_cast<ReadFn>(dlsym(loaded, "deviceCallerRead")),
             reinterpret_cast<PanelFn>(dlsym(loaded, "deviceCallerPanel"))},
    };
    for (const Library& lib : libraries) {
        SCOPED_TRACE(lib.name);
        ASSERT_NE(lib.read, nullptr);
        ASSERT_NE(lib.panel, nullptr);
        hostdevice::clearPanelEvents();
        char buf[64];
        // "RowType=true" is 12 characters and the newline makes 13. The terminator is not counted.
        EXPECT_EQ(lib.read("/system/etc/slyr.cfg", buf, sizeof buf), 13);
        EXPECT_STREQ(buf, "RowType=true\n");
        EXPECT_EQ(lib.panel(0x4801), 0);
        EXPECT_EQ(hostdevice::panelRequests(), std::vector<unsigned long>{0x4801});
        // One open, one request and one close.
        EXPECT_EQ(hostdevice::panelEvents().size(), 3u);
    }
    // The loaded library's function pointers are invalid from here on, so this has to follow the
    // loop.
    dlclose(loaded);
}

TEST_F(DeviceTest, AbsentPanelFailsToOpen)
{
    hostdevice::setPanelPresent(false);
    for (const Opener& o : kOpeners) {
        errno = 0;
        EXPECT_EQ(o.open("/dev/panel3d", O_RDWR), -1) << o.name;
        EXPECT_EQ(errno, ENOENT) << o.name;
    }
    std::vector<PanelEvent> events = hostdevice::panelEvents();
    // A failed open is an event as well: four openers leave four entries, each with descriptor -1
    // and the flags asked for.
    ASSERT_EQ(events.size(), 4u);
    for (const PanelEvent& e : events) {
        EXPECT_EQ(e.kind, PanelEvent::OPEN_FAILED);
        EXPECT_EQ(e.fd, -1);
        EXPECT_EQ(e.flags, O_RDWR);
    }
    EXPECT_EQ(hostdevice::panelOpenDescriptors(), 0);
    EXPECT_TRUE(hostdevice::panelRequests().empty());

    hostdevice::setPanelPresent(true);
    int fd = open("/dev/panel3d", O_RDWR);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(close(fd), 0);
}

TEST_F(DeviceTest, RejectingPanelFailsRequestsButRecordsThem)
{
    hostdevice::setPanelRejectsRequests(true);
    int fd = open("/dev/panel3d", O_RDWR);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(ioctl(fd, 0x4801, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(close(fd), 0);
    EXPECT_EQ(hostdevice::panelRequests(), std::vector<unsigned long>{0x4801});

    // A driver interrupted for ever answers every request so.
    hostdevice::setPanelAnswer(EINTR);
    fd = open("/dev/panel3d", O_RDWR);
    for (int i = 0; i < 3; ++i) {
        errno = 0;
        EXPECT_EQ(ioctl(fd, 0x4800, 0), -1);
        EXPECT_EQ(errno, EINTR);
    }
    EXPECT_EQ(close(fd), 0);
    EXPECT_EQ(hostdevice::panelControls().interleave, -1);

    hostdevice::resetPanel(); // accepting again, events gone
    EXPECT_TRUE(hostdevice::panelEvents().empty());
    fd = open("/dev/panel3d", O_RDWR);
    EXPECT_EQ(ioctl(fd, 0x4801, 0), 0);
    EXPECT_EQ(close(fd), 0);
}

// The driver's controls follow the requests it accepted, not those it was sent.
TEST_F(DeviceTest, PanelControlsFollowAcceptedRequestsOnly)
{
    // Each request uses a descriptor of its own, so whatever controls() shows afterwards has
    // outlived the close. EXPECT is used because the ASSERT macros return without a value and
    // cannot stand in a lambda that returns int.
    auto request = [](unsigned long r) {
        const int fd = open("/dev/panel3d", O_RDWR);
        EXPECT_GE(fd, 0);
        const int result = ioctl(fd, r, 0);
        close(fd);
        return result;
    };
    // Puts present, sticky and interleave into one list so that a single comparison covers them.
    // -1 stands for a control that no accepted request has set yet, 1 for on and 0 for off.
    auto controls = [] {
        const hostdevice::PanelControls c = hostdevice::panelControls();
        return std::vector<int>{c.present, c.sticky, c.interleave};
    };
    EXPECT_EQ(controls(), (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(request(0x4800), 0);
    EXPECT_EQ(request(0x3020), 0);
    EXPECT_EQ(controls(), (std::vector<int>{1, 1, 1}));
    hostdevice::setPanelRejectsRequests(true);
    EXPECT_EQ(request(0x4801), -1);
    EXPECT_EQ(controls(), (std::vector<int>{1, 1, 1}));
    hostdevice::setPanelRejectsRequests(false);
    // Accepted this time, 0x4801 takes interleave from 1 to 0 and leaves sticky at 1. 0x1234 is
    // accepted too and moves neither.
    EXPECT_EQ(request(0x4801), 0);
    EXPECT_EQ(request(0x1234), 0);
    EXPECT_EQ(controls(), (std::vector<int>{1, 1, 0}));
    // A driver that goes and comes again starts with nothing set.
    hostdevice::setPanelPresent(false);
    EXPECT_EQ(controls(), (std::vector<int>{0, -1, -1}));
    hostdevice::setPanelPresent(true);
    EXPECT_EQ(controls(), (std::vector<int>{1, -1, -1}));
}

// The composer blanks the primary screen through its framebuffer. A panel
// powered with it loses its controls when it goes off and takes none while
// it is off; one that keeps its state (the default) does not care.
TEST_F(DeviceTest, ScreenPowerResetsOnlyAPanelPoweredWithIt)
{
    auto request = [](unsigned long r) {
        const int fd = open("/dev/panel3d", O_RDWR);
        const int result = ioctl(fd, r, 0);
        close(fd);
        return result;
    };
    auto screen = [](int level) {
        const int fd = open("/dev/graphics/fb0", O_RDWR);
        EXPECT_GE(fd, 0);
        const int result = ioctl(fd, FBIOBLANK, level);
        EXPECT_EQ(ioctl(fd, FBIOGET_VSCREENINFO, nullptr), -1);
        EXPECT_EQ(close(fd), 0);
        return result;
    };
    auto controls = [] {
        const hostdevice::PanelControls c = hostdevice::panelControls();
        return std::vector<int>{c.sticky, c.interleave};
    };
    for (bool resets : {false, true}) {
        SCOPED_TRACE(resets ? "reset with the screen" : "keeps its state");
        hostdevice::resetPanel();
        hostdevice::setPanelResetsWithScreen(resets);
        EXPECT_EQ(request(0x3020), 0);
        EXPECT_EQ(request(0x4800), 0);
        EXPECT_TRUE(hostdevice::screenOn());

        EXPECT_EQ(screen(FB_BLANK_POWERDOWN), 0);
        EXPECT_FALSE(hostdevice::screenOn());
        EXPECT_EQ(controls(), resets ? (std::vector<int>{-1, -1}) : (std::vector<int>{1, 1}));
        EXPECT_EQ(request(0x4801), 0) << "accepted while the screen is off";
        EXPECT_EQ(screen(FB_BLANK_UNBLANK), 0);
        EXPECT_TRUE(hostdevice::screenOn());
        EXPECT_EQ(controls(), resets ? (std::vector<int>{-1, -1}) : (std::vector<int>{1, 0}));
        EXPECT_EQ(request(0x4800), 0);
        EXPECT_EQ(controls(), resets ? (std::vector<int>{-1, 1}) : (std::vector<int>{1, 1}));

        // The screen's calls are not the panel's.
        for (const PanelEvent& e : hostdevice::panelEvents())
            EXPECT_TRUE(e.kind != PanelEvent::IOCTL || e.request == 0x3020 ||
                        (e.request & 0xff00) == 0x4800)
                    << e.request;
        EXPECT_EQ(0, hostdevice::panelOpenDescriptors());
    }
}

TEST_F(DeviceTest, DescriptorZeroIsServedWithoutClosingStdin)
{
    // open hands out the lowest free number, so with stdin closed this puts a real file at 0 for
    // the comparison below.
    if (!isOpen(0)) {
        int null = open("/dev/null", O_RDONLY);
        ASSERT_EQ(null, 0);
    }
    // Device and inode together identify the file behind 0. If both are unchanged, closing the
    // panel did not close or replace stdin.
    struct stat before, after;
    ASSERT_EQ(fstat(0, &before), 0);

    hostdevice::setPanelDescriptor(0);
    int fd = open("/dev/panel3d", O_RDWR);
    ASSERT_EQ(fd, 0);
    EXPECT_EQ(ioctl(fd, 0x4800, 0), 0);
    EXPECT_EQ(close(fd), 0);
    std::vector<PanelEvent> events = hostdevice::panelEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, PanelEvent::OPEN);
    EXPECT_EQ(events[2].kind, PanelEvent::CLOSE);
    for (const PanelEvent& e : events)
        EXPECT_EQ(e.fd, 0);

    ASSERT_EQ(fstat(0, &after), 0) << "stdin must still be open";
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // Closed as a panel descriptor, 0 is stdin again.
    int pending;
    // The result is ignored, since stdin may be a file, a pipe or a terminal. What counts is that
    // the log stays at three events.
    ioctl(0, FIONREAD, &pending);
    EXPECT_EQ(hostdevice::panelEvents().size(), 3u);

    // Back to fresh numbers.
    hostdevice::setPanelDescriptor(-1);
    fd = open("/dev/panel3d", O_RDWR);
    // Stdin still holds 0, so a fresh number has to be greater.
    EXPECT_GT(fd, 0);
    EXPECT_EQ(close(fd), 0);
}

TEST_F(DeviceTest, ForcedDescriptorCanBeOpenTwice)
{
    // Opens of one forced number are counted: two opens give 2, the first close leaves 1 and
    // requests still succeed, and the second ends it. After that 900 is an ordinary unused number,
    // and closing it gives EBADF.
    hostdevice::setPanelDescriptor(900);
    int a = open("/dev/panel3d", O_RDWR);
    int b = open("/dev/panel3d", O_RDWR);
    EXPECT_EQ(a, 900);
    EXPECT_EQ(b, 900);
    EXPECT_EQ(hostdevice::panelOpenDescriptors(), 2);
    EXPECT_EQ(close(a), 0);
    EXPECT_EQ(ioctl(b, 0x3088, 0), 0) << "still open once";
    EXPECT_EQ(close(b), 0);
    errno = 0;
    EXPECT_EQ(close(900), -1) << "no longer a panel descriptor";
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(hostdevice::panelRequests(), std::vector<unsigned long>{0x3088});
}

} // namespace
