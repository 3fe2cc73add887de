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
        const std::string command =
            std::string(SLYR_EMULATOR) + " " + args + " 2>&1";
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
    EXPECT_EQ(panelRequests(r.output),
              (std::vector<std::string>{"0x4801", "0x4800", "0x4801"}))
        << r.output;
    EXPECT_NE(r.output.find("I/SLyrSurfaceFlinger: [HALVORIX] readValueKey OrienT is 90"),
              std::string::npos) << r.output;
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

    // Stereo off: the side-by-side buffer as it is.
    const Picture off = picture("08-off-frame.png");
    ASSERT_FALSE(off.empty());
    EXPECT_EQ(viewOf(off.at(10, 400)), View::First);
    EXPECT_EQ(viewOf(off.at(470, 400)), View::Second);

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
                         (mDir / "in.png").string() + " --rotation 90 --size 320x200 --timings --out " + out());
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* part : {"jvm-start", "gl-setup", "drawing", "png-writing", "total"})
        EXPECT_TRUE(std::regex_search(r.output, std::regex(std::string("\ntiming ") + part +
                                                           " [0-9]+\\.[0-9]{6}\n")))
            << part << "\n" << r.output;
    // One orientation: the steps are boot, on, single and off.
    for (const char* file : {"01-boot-frame.png", "02-on-frame.png", "03-single-frame.png",
                             "04-off-frame.png"})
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
    const BadRun cases[] = {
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
        const Result r = run(args + " --out " + out());
        EXPECT_EQ(r.status, c.status) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << args << "\n" << r.output;
    }
    const Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--rotation DEG"), std::string::npos);
}

} // namespace
} // namespace slyremu
