// The emulator binary end to end: the road of one request from the
// application's Open3D to the panel, judged on the panel requests it prints
// and on the pictures it writes.

#include "Picture.h"
#include "TestCard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace slyremu {
namespace {

struct Result {
    int status = -1;
    std::string output;
};

class EmulatorRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = fs::temp_directory_path() /
               ("slyr-emu-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(mDir);
    }

    Result run(const std::string& args)
    {
        const std::string command = std::string(SLYR_EMULATOR) + " " + args + " 2>&1";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr)
            return r;
        std::array<char, 4096> chunk;
        size_t n;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            r.output.append(chunk.data(), n);
        const int raw = ::pclose(pipe);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return r;
    }

    std::string out() const { return (mDir / "out").string(); }

    Picture picture(const std::string& file)
    {
        Picture p;
        std::string error;
        EXPECT_TRUE(readPng((mDir / "out" / file).string(), &p, &error)) << error;
        return p;
    }

    fs::path mDir;
};

std::vector<std::string> panelRequests(const std::string& output)
{
    std::vector<std::string> requests;
    const std::regex line("panel: ioctl (0x[0-9a-f]+)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        requests.push_back((*it)[1]);
    return requests;
}

// Every pixel of the picture comes from this view; says where it does not.
::testing::AssertionResult allFrom(const Picture& p, View view)
{
    if (p.empty())
        return ::testing::AssertionFailure() << "no picture";
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (viewOf(p.at(x, y)) != view)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") = 0x" << std::hex << p.at(x, y)
                       << " is not from view " << int(view);
    return ::testing::AssertionSuccess();
}

// Even rows (or columns) from one view, odd ones from the other.
::testing::AssertionResult interleaved(const Picture& p, bool rows, View even, View odd)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int line = rows ? y : x;
            const View expected = line % 2 == 0 ? even : odd;
            if (viewOf(p.at(x, y)) != expected)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") = 0x" << std::hex << p.at(x, y)
                       << " is not from view " << int(expected);
        }
    return ::testing::AssertionSuccess();
}

TEST_F(EmulatorRun, TourFollowsTheRoadOfOneRequest)
{
    const Result r = run("--out " + out());
    ASSERT_EQ(r.status, 0) << r.output;

    // Interleave off at boot, on with the stereo request, off again when
    // the application asks for a single view; nothing more when it leaves.
    EXPECT_EQ(panelRequests(r.output), (std::vector<std::string>{"0x4801", "0x4800", "0x4801"}))
            << r.output;
    EXPECT_NE(r.output.find("I/SLyrSurfaceFlinger: [HALVORIX] readValueKey OrienT is 90"),
              std::string::npos)
            << r.output;
    EXPECT_NE(r.output.find("Get3DBrand answered 4"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("E/com_Norwil_Open3d: "), std::string::npos) << r.output;

    // Held at 90 degrees (OrienT): the first view on the even rows.
    EXPECT_TRUE(interleaved(picture("02-on-frame.png"), true, View::First, View::Second));
    EXPECT_TRUE(allFrom(picture("02-on-lines.png"), View::First));
    EXPECT_TRUE(allFrom(picture("02-on-between.png"), View::Second));
    // Not a configured orientation: one view over the whole frame.
    EXPECT_TRUE(allFrom(picture("03-rot0-frame.png"), View::First));
    EXPECT_TRUE(interleaved(picture("04-rot90-frame.png"), true, View::First, View::Second));
    EXPECT_TRUE(allFrom(picture("05-rot180-frame.png"), View::First));
    // OrienB: the views change places.
    EXPECT_TRUE(allFrom(picture("06-rot270-lines.png"), View::Second));
    EXPECT_TRUE(allFrom(picture("06-rot270-between.png"), View::First));
    EXPECT_TRUE(allFrom(picture("07-single-frame.png"), View::First));

    // Stereo off: the side-by-side buffer as it is, turned by 90 degrees
    // into the panel's frame: the left half on the upper half of the panel.
    const Picture off = picture("08-off-frame.png");
    ASSERT_FALSE(off.empty());
    EXPECT_EQ(viewOf(off.at(240, 790)), View::First);
    EXPECT_EQ(viewOf(off.at(240, 10)), View::Second);

    std::ifstream index(mDir / "out" / "index.html");
    std::string html((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    for (const char* name : {"01-boot-frame.png", "04-rot90-lines.png", "08-off-between.png"})
        EXPECT_NE(html.find(name), std::string::npos) << name;
}

TEST_F(EmulatorRun, ColumnTypeAndAGivenPicture)
{
    std::ofstream(mDir / "slyr.cfg") << "OrienT=90\nOrienB=270\nRowType=false\n";
    // Left half green-on-red (first view), right half blue.
    Picture input(64, 40);
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x)
            input.at(x, y) = x < 32 ? rgba(230, 200, 0) : rgba(0, 90, 240);
    std::string error;
    ASSERT_TRUE(writePng((mDir / "in.png").string(), input, &error)) << error;

    const Result r = run("--config " + (mDir / "slyr.cfg").string() + " --input " +
                         (mDir / "in.png").string() +
                         " --rotation 90 --size 320x200 --timings --out " + out());
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* part : {"jvm-start", "gl-setup", "drawing", "png-writing", "total"})
        EXPECT_TRUE(std::regex_search(
                r.output, std::regex(std::string("\ntiming ") + part + " [0-9]+\\.[0-9]{6}\n")))
                << part << "\n"
                << r.output;
    // One orientation: the steps are boot, on, single and off.
    for (const char* file :
         {"01-boot-frame.png", "02-on-frame.png", "03-single-frame.png", "04-off-frame.png"})
        EXPECT_TRUE(fs::exists(mDir / "out" / file)) << file;
    const Picture frame = picture("02-on-frame.png");
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
    EXPECT_TRUE(interleaved(frame, false, View::First, View::Second));
    EXPECT_EQ(frame.at(0, 0), rgba(230, 200, 0));
    EXPECT_EQ(frame.at(1, 0), rgba(0, 90, 240));
}

struct BadRun {
    const char* args;
    int status;
    const char* message;
};

TEST_F(EmulatorRun, BadInputGetsAMessageAndAnExitStatus)
{
    std::ofstream(mDir / "broken.png") << "\x89PNG but not really";
    std::ofstream(mDir / "big.cfg") << std::string(100 * 1024, '#');
    fs::create_directories(mDir / "folder");
    ASSERT_EQ(0, ::mkfifo((mDir / "fifo").c_str(), 0600));
    const BadRun cases[] = {
            {"--size 4097x16", 2, "from 1 to 4096"},
            {"--size 16x8192", 2, "from 1 to 4096"},
            {"--config DIR/folder", 1, "is not a regular file"},
            {"--config DIR/fifo", 1, "is not a regular file"},
            {"--input DIR/fifo", 1, "is not a regular file"},
            {"--config /dev/zero", 1, "is not a regular file"},
            {"--input /dev/zero", 1, "is not a regular file"},
            {"--config /proc/self/mem", 1, "cannot read the configuration"},
            {"--config DIR/big.cfg", 1, "is larger than 65536 bytes"},
            {"--config ''", 2, "--config needs a file name"},
            {"--input ''", 2, "--input needs a file name"},
            {"--panel diagonal", 2, "--panel wants rows"},
            {"--panel rows:0", 2, "--panel wants rows"},
            {"--scenario nope", 2, "--scenario wants tour, sticky"},
            {"--input /nonexistent/picture.png", 1, "cannot open /nonexistent/picture.png"},
            {"--input BROKEN", 1, "is not a readable PNG picture"},
            {"--config /nonexistent/slyr.cfg", 1, "cannot read the configuration"},
            {"--size 480by800", 2, "--size wants WxH"},
            {"--rotation 45", 2, "--rotation wants 0, 90, 180 or 270"},
            {"--bogus", 2, "unknown option"},
    };
    for (const BadRun& c : cases) {
        std::string args = c.args;
        const size_t at = args.find("BROKEN");
        if (at != std::string::npos)
            args.replace(at, 6, (mDir / "broken.png").string());
        const size_t dir = args.find("DIR");
        if (dir != std::string::npos)
            args.replace(dir, 3, mDir.string());
        const Result r = run(args + " --out " + out());
        EXPECT_EQ(r.status, c.status) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << args << "\n" << r.output;
    }
    const Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--rotation DEG"), std::string::npos);
}

// A long or binary configuration is shown cut and escaped, not echoed whole.
TEST_F(EmulatorRun, ConfigurationIsShownAsText)
{
    std::string config = "OrienT=90\nOrienB=270\nRowType=true\n\x01\x7f";
    config += std::string(5000, 'x');
    std::ofstream(mDir / "odd.cfg", std::ios::binary) << config;
    const Result r = run("--config " + (mDir / "odd.cfg").string() +
                         " --rotation 90 --size 64x40 --out " + out());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\\x01\\x7f"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("more bytes not shown"), std::string::npos);
    EXPECT_EQ(r.output.find(std::string(3000, 'x')), std::string::npos);
}

// A side-by-side picture whose views each carry a marker in their top-left
// corner: an eye picture is upright when the marker is in its top-left.
Picture markedInput()
{
    Picture input(64, 40);
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x) {
            const bool left = x < 32;
            const bool marker = (x % 32) < 8 && y >= 32; // GL rows: top rows last
            input.at(x, y) = left ? (marker ? rgba(250, 200, 30) : rgba(220, 30, 30))
                                  : (marker ? rgba(30, 200, 250) : rgba(30, 30, 220));
        }
    return input;
}

// Top-down pixel of a picture.
uint32_t topDown(const Picture& p, int x, int y)
{
    return p.at(x, p.height - 1 - y);
}

::testing::AssertionResult upright(const Picture& eye)
{
    if (eye.empty())
        return ::testing::AssertionFailure() << "no picture";
    const uint32_t corner = topDown(eye, 4, 4);
    const uint32_t far = topDown(eye, eye.width - 5, eye.height - 5);
    if ((corner >> 8 & 0xff) < 150 || (far >> 8 & 0xff) > 100)
        return ::testing::AssertionFailure()
               << "marker not in the top-left corner: 0x" << std::hex << corner << ", 0x" << far;
    return ::testing::AssertionSuccess();
}

TEST_F(EmulatorRun, EachEyeSeesItsOwnViewUprightAsThePhoneIsHeld)
{
    std::string error;
    ASSERT_TRUE(writePng((mDir / "in.png").string(), markedInput(), &error)) << error;
    std::ofstream(mDir / "swapped.cfg") << "OrienT=270\nOrienB=90\nRowType=true\n";
    const struct {
        const char* what;
        std::string args;
        View left, right;
        const char* words;
    } cases[] = {
            {"matching", "", View::First, View::Second,
             "left eye: the left view, right eye: the right view"},
            {"OrienT and OrienB exchanged", " --config " + (mDir / "swapped.cfg").string(),
             View::Second, View::First, "views exchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out());
        const Result r = run("--input " + (mDir / "in.png").string() + c.args + " --out " + out());
        ASSERT_EQ(r.status, 0) << r.output;
        for (const char* step : {"04-rot90", "06-rot270"}) {
            SCOPED_TRACE(step);
            const Picture left = picture(std::string(step) + "-left-eye.png");
            const Picture right = picture(std::string(step) + "-right-eye.png");
            EXPECT_EQ(left.width, 800);
            EXPECT_EQ(left.height, 480);
            EXPECT_TRUE(allFrom(left, c.left));
            EXPECT_TRUE(allFrom(right, c.right));
            EXPECT_TRUE(upright(left));
            EXPECT_TRUE(upright(right));
        }
        std::ifstream index(mDir / "out" / "index.html");
        const std::string html((std::istreambuf_iterator<char>(index)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(html.find(c.words), std::string::npos);
        EXPECT_NE(html.find("rows 2, 4, 6, ... counted from 1 at the top"), std::string::npos);
    }
}

// The panel requests of one step, from the step's heading to the next.
std::vector<std::string> stepRequests(const std::string& output, const std::string& scenario,
                                      const std::string& step)
{
    const size_t begin = output.find("=== scenario " + scenario + ":");
    if (begin == std::string::npos)
        return {"no scenario " + scenario};
    const size_t end = output.find("=== scenario ", begin + 1);
    const std::string part = output.substr(begin, end == std::string::npos ? end : end - begin);
    const std::regex heading("--- [0-9]+ " + step + " \\(");
    std::smatch m;
    if (!std::regex_search(part, m, heading))
        return {"no step " + step};
    const size_t from = size_t(m.position(0));
    const size_t to = part.find("\n--- ", from + 1);
    return panelRequests(part.substr(from, to == std::string::npos ? to : to - from));
}

TEST_F(EmulatorRun, EveryScenarioRunsWithItsPicturesAndRequests)
{
    const Result r = run("--scenario all --out " + out());
    ASSERT_EQ(r.status, 0) << r.output;
    using V = std::vector<std::string>;
    const struct {
        const char* scenario;
        const char* step;
        V requests;
    } cases[] = {
            {"sticky", "on", V{"0x4800"}},
            {"sticky", "sticky", V{"0x3020"}},
            {"sticky", "off", V{"0x4801"}}, // the sticky control stays on
            {"sticky", "exit", V{"0x3088"}},
            {"killed", "on", V{"0x4800"}},
            {"killed", "killed", V{"0x4801"}},
            {"late-panel", "boot", V{}},
            {"late-panel", "panel-appears", V{"0x4801"}},
            {"late-panel", "on", V{"0x4800"}},
            {"covered", "covered", V{"0x4801"}},
            {"covered", "uncovered", V{"0x4800"}},
            {"columns", "on", V{"0x4800"}},
            {"columns", "rot180", V{}},
            {"columns", "off", V{"0x4801"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepRequests(r.output, c.scenario, c.step), c.requests)
                << c.scenario << " " << c.step;

    auto at = [&](const char* scenario, const char* file) {
        return picture(std::string(scenario) + "/" + file);
    };
    EXPECT_TRUE(interleaved(at("killed", "02-on-frame.png"), true, View::First, View::Second));
    // Sticky: interleaved until the application's (0, 0, 0), then its
    // side-by-side buffer as it is, turned into the panel's frame.
    EXPECT_TRUE(interleaved(at("sticky", "03-sticky-frame.png"), true, View::First, View::Second));
    const Picture stickyOff = at("sticky", "04-off-frame.png");
    ASSERT_FALSE(stickyOff.empty());
    EXPECT_EQ(viewOf(stickyOff.at(240, 790)), View::First);
    EXPECT_EQ(viewOf(stickyOff.at(240, 10)), View::Second);
    EXPECT_TRUE(allFrom(at("sticky", "05-exit-frame.png"), View::Unknown));
    // The panel's late arrival changes nothing of what is drawn.
    EXPECT_TRUE(allFrom(at("late-panel", "02-panel-appears-frame.png"), View::Unknown));
    EXPECT_TRUE(interleaved(at("late-panel", "03-on-frame.png"), true, View::First, View::Second));
    EXPECT_TRUE(allFrom(at("late-panel", "03-on-left-eye.png"), View::First));
    EXPECT_TRUE(allFrom(at("killed", "03-killed-frame.png"), View::Unknown));
    const Picture covered = at("covered", "03-covered-frame.png");
    ASSERT_FALSE(covered.empty());
    EXPECT_EQ(covered.at(100, 100), rgba(128, 128, 128));
    EXPECT_TRUE(
            interleaved(at("covered", "04-uncovered-frame.png"), true, View::First, View::Second));
    // Columns, upright and upside down: each eye its own view.
    EXPECT_TRUE(interleaved(at("columns", "02-on-frame.png"), false, View::First, View::Second));
    for (const char* step : {"02-on", "03-rot180"}) {
        EXPECT_TRUE(
                allFrom(at("columns", (std::string(step) + "-left-eye.png").c_str()), View::First))
                << step;
        EXPECT_TRUE(allFrom(at("columns", (std::string(step) + "-right-eye.png").c_str()),
                            View::Second))
                << step;
    }
    for (const char* name : {"tour", "sticky", "killed", "late-panel", "covered", "columns"})
        EXPECT_TRUE(fs::exists(mDir / "out" / name / "index.html")) << name;
    EXPECT_TRUE(fs::exists(mDir / "out" / "index.html"));
}

} // namespace
} // namespace slyremu
