// The emulator binary end to end: the road of one request from the
// application's Open3D to the panel, judged on the panel requests it prints
// and on the pictures it writes.

#include "Picture.h"
#include "TestCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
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

// The status stays -1 when the process could not be started at all. No test expects that value, so
// such a run cannot be taken for a good one.
struct Result {
    int status = -1;
    std::string output;
};

// Runs the real binary through a shell and gives each test a folder of its own. Input files made
// by a test go directly into that folder and the emulator writes to "out" below it. They must stay
// apart, because the emulator refuses an output folder that holds files it did not write.
class EmulatorRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name together keep tests apart that run at the same time,
        // in one process or in several.
        mDir = fs::temp_directory_path() /
               ("slyr-emu-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        // After a failure the folder is kept, so that the pictures and the index can be looked at.
        if (!HasFailure())
            fs::remove_all(mDir);
    }

    Result run(const std::string& args)
    {
        // The shell splits the arguments, which is why a test can write '' to pass an empty one; a
        // path with spaces would need quotes. Standard error is merged into the output, so a
        // search covers messages on either stream in the order they came.
        const std::string command = std::string(SLYR_EMULATOR) + " " + args + " 2>&1";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr)
            return r;
        std::array<char, 4096> chunk;
        size_t n;
        // Reads to the end of the output before closing the pipe: a child that still had text to
        // write would otherwise lose its reader. Appending by length keeps zero bytes in the
        // output.
        while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            r.output.append(chunk.data(), n);
        const int raw = ::pclose(pipe);
        // pclose gives the raw wait status. A normal exit yields its own code; death by a signal
        // becomes 128 plus the signal's number, as shells report it, so signal 11 gives 139.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return r;
    }

    std::string out() const { return (mDir / "out").string(); }

    // A file that does not exist reads as an empty text, so a search for words in it fails with
    // the words as the message.
    std::string text(const std::string& file) const
    {
        std::ifstream in(mDir / "out" / file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    Picture picture(const std::string& file)
    {
        Picture p;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that gives back a picture. After a failure the caller gets an empty picture.
        EXPECT_TRUE(readPng((mDir / "out" / file).string(), &p, &error)) << error;
        return p;
    }

    fs::path mDir;
};

// The run's own last line: the JVM's checker may report on signal handlers
// after it, as the process exits ("Warning: SIGSEGV handler modified!", or
// SIGILL, ...).
std::string lastLine(const std::string& output)
{
    std::smatch report;
    const bool reported =
            std::regex_search(output, report, std::regex("Warning: SIG[A-Z]+ handler modified!"));
    // Cuts the output where the checker's report begins, so a report that follows the last line
    // does not hide it.
    std::string own = reported ? output.substr(0, size_t(report.position(0))) : output;
    while (!own.empty() && own.back() == '\n')
        own.pop_back();
    // For a single line rfind finds nothing and returns npos; npos + 1 wraps to 0, and the whole
    // text is returned.
    return own.substr(own.rfind('\n') + 1);
}

// Collects the request codes in the order they were printed. Order and repetition count, as the
// callers compare whole lists: a request sent twice fails like one that is missing.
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
    // Without this an empty picture would pass, as the loops below would have no pixel to object
    // to.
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
            // Lines are counted as stored, with row 0 at the bottom of the picture, so "even" here
            // is not "even from the top" when the height is odd.
            const int line = rows ? y : x;
            const View expected = line % 2 == 0 ? even : odd;
            if (viewOf(p.at(x, y)) != expected)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") = 0x" << std::hex << p.at(x, y)
                       << " is not from view " << int(expected);
        }
    return ::testing::AssertionSuccess();
}

// Without options the tour runs its nine steps: boot, on, the four rotations, swap, single and
// off. The file names below carry the number and the name of the step.
TEST_F(EmulatorRun, TourFollowsTheRoadOfOneRequest)
{
    const Result r = run("--out " + out());
    // ASSERT, because a run that failed may have left no pictures, and the checks below would only
    // repeat that.
    ASSERT_EQ(r.status, 0) << r.output;

    // Interleave off at boot, on with the stereo request, off again when
    // the application asks for a single view; nothing more when it leaves.
    EXPECT_EQ(panelRequests(r.output), (std::vector<std::string>{"0x4801", "0x4800", "0x4801"}))
            << r.output;
    // These three log lines come from three places on the road: the compositor's reading of the
    // configuration, the answer to the brand question, and the application side's own log tag.
    EXPECT_NE(r.output.find("I/SLyrSurfaceFlinger: [HALVORIX] readValueKey OrienT is 90"),
              std::string::npos)
            << r.output;
    EXPECT_NE(r.output.find("Get3DBrand answered 4"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("E/com_Norwil_Open3d: "), std::string::npos) << r.output;

    // Held at 90 degrees (OrienT): the first view on the even rows.
    EXPECT_TRUE(interleaved(picture("02-on-frame.png"), true, View::First, View::Second));
    // The lines picture shows the even rows doubled and the between picture the odd ones, so each
    // must hold a single view even though the frame holds both.
    EXPECT_TRUE(allFrom(picture("02-on-lines.png"), View::First));
    EXPECT_TRUE(allFrom(picture("02-on-between.png"), View::Second));
    // Not a configured orientation: one view over the whole frame.
    EXPECT_TRUE(allFrom(picture("03-rot0-frame.png"), View::First));
    EXPECT_TRUE(interleaved(picture("04-rot90-frame.png"), true, View::First, View::Second));
    EXPECT_TRUE(allFrom(picture("05-rot180-frame.png"), View::First));
    // OrienB: the views change places.
    EXPECT_TRUE(allFrom(picture("06-rot270-lines.png"), View::Second));
    // At 270 the first view has moved to the odd rows, so the same barrier shows each eye the
    // right view after half a turn of the phone.
    EXPECT_TRUE(allFrom(picture("06-rot270-between.png"), View::First));
    // The application's own swap 1: the right view on the lines, and each
    // eye the other's view, by request and not by the configuration.
    EXPECT_TRUE(interleaved(picture("07-swap-frame.png"), true, View::Second, View::First));
    EXPECT_TRUE(allFrom(picture("07-swap-left-eye.png"), View::Second));
    EXPECT_TRUE(allFrom(picture("07-swap-right-eye.png"), View::First));
    EXPECT_NE(r.output.find("app: calls its surface's SetZavType(1, 3, 1) itself (the bridge never "
                            "sends swap 1 on this family)\n"
                            "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 1,3,1\n"),
              std::string::npos)
            << r.output;
    EXPECT_NE(r.output.find("eyes: views exchanged: the left eye sees the right view and the right "
                            "eye the left view (as the application asked: swap 1)\n"),
              std::string::npos);
    EXPECT_TRUE(allFrom(picture("08-single-frame.png"), View::First));

    // Stereo off: the side-by-side buffer as it is, turned by 90 degrees
    // into the panel's frame: the left half on the upper half of the panel.
    const Picture off = picture("09-off-frame.png");
    // Checked first because the next lines read fixed positions, which an empty picture does not
    // have.
    ASSERT_FALSE(off.empty());
    // Row 790 of 800 is near the top, as row 0 is the bottom one. The left half of the
    // side-by-side buffer lands there and the right half near row 10.
    EXPECT_EQ(viewOf(off.at(240, 790)), View::First);
    EXPECT_EQ(viewOf(off.at(240, 10)), View::Second);

    std::ifstream index(mDir / "out" / "index.html");
    std::string html((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    // Samples from the beginning, the middle and the end of the tour, and one of each kind: frame,
    // lines and between.
    for (const char* name : {"01-boot-frame.png", "04-rot90-lines.png", "09-off-between.png"})
        EXPECT_NE(html.find(name), std::string::npos) << name;
    // The default configuration suits the default panel: nothing to mend.
    for (const char* word : {"fix:", "warning", "does not match"})
        EXPECT_EQ(r.output.find(word), std::string::npos) << word;
    // The index explains in words what each eye gets. The degree sign is written as an escape so
    // that the source file's encoding does not matter, and the quotation marks are expected in
    // their HTML form.
    for (const char* words :
         {"both eyes: nothing (no application surface)",
          "both eyes: one view, the left view (held at 0\u00b0 the barrier does not part the eyes)",
          "both eyes: one view, the left view (single-view output, type 0)",
          "both eyes: the whole side-by-side frame (stereo off)", "pixels match",
          "&quot;neither view clearly&quot;"})
        EXPECT_NE(html.find(words), std::string::npos) << words;
}

TEST_F(EmulatorRun, ColumnTypeAndAGivenPicture)
{
    // RowType=false asks for columns, while the panel, which is not named on the command line, is
    // the scenario's rows:90. The angles are right, so RowType is the one thing to mend.
    std::ofstream(mDir / "slyr.cfg") << "OrienT=90\nOrienB=270\nRowType=false\n";
    // Left half green-on-red (first view), right half blue.
    Picture input(64, 40);
    // One flat colour for each view, neither of them from the test card's own drawing, so that the
    // exact colours can be looked for in the frame.
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x)
            input.at(x, y) = x < 32 ? rgba(230, 200, 0) : rgba(0, 90, 240);
    std::string error;
    ASSERT_TRUE(writePng((mDir / "in.png").string(), input, &error)) << error;

    const Result r = run("--config " + (mDir / "slyr.cfg").string() + " --input " +
                         (mDir / "in.png").string() +
                         " --rotation 90 --size 320x200 --timings --out " + out());
    // Columns behind a row barrier: a mismatch, with its own exit status.
    ASSERT_EQ(r.status, 4) << r.output;
    // Every part of the run is named, and the parts add up to the total.
    double sum = 0, total = -1;
    std::vector<std::string> parts;
    // The newline at the end is only looked at, not consumed. The next match has to begin with
    // that same newline; if it were taken, every second timing line would be skipped.
    const std::regex timing("\ntiming ([a-z-]+) ([0-9]+\\.[0-9]{6})(?=\n)");
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), timing), end; it != end; ++it) {
        const double seconds = std::stod((*it)[2]);
        if ((*it)[1] == "total")
            total = seconds;
        else
            sum += seconds, parts.push_back((*it)[1]);
    }
    // The order is part of the check: parts are listed as they are printed, and the total is kept
    // out of the list.
    EXPECT_EQ(parts, (std::vector<std::string>{"steps", "setup", "jvm-start", "gl-setup", "app",
                                               "drawing", "verdicts", "png-writing", "shutdown"}))
            << r.output;
    EXPECT_GT(total, 0) << r.output;
    // Ten numbers are printed with six decimals, nine parts and the total, and each is off by at
    // most half a millionth. Together that is at most 0.000005, so a tolerance of 0.00001 allows
    // for rounding and for nothing more.
    EXPECT_NEAR(sum, total, 1e-5) << r.output;
    // One orientation: the steps are boot, on, swap, single and off.
    for (const char* file : {"01-boot-frame.png", "02-on-frame.png", "03-swap-frame.png",
                             "04-single-frame.png", "05-off-frame.png"})
        EXPECT_TRUE(fs::exists(mDir / "out" / file)) << file;
    const Picture frame = picture("02-on-frame.png");
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
    EXPECT_TRUE(interleaved(frame, false, View::First, View::Second));
    // Neighbouring columns hold the exact colours of the two halves: the 64 x 40 picture is
    // stretched to the panel without blending the views into each other.
    EXPECT_EQ(frame.at(0, 0), rgba(230, 200, 0));
    EXPECT_EQ(frame.at(1, 0), rgba(0, 90, 240));
    // Columns behind a row barrier: each eye gets both views, and the fix.
    EXPECT_NE(r.output.find("--- 02 on (display at 90 degrees)\n"), std::string::npos);
    // Both the cause and the setting to change must appear, directly after each other and with no
    // further fix between them.
    EXPECT_NE(r.output.find("eyes: both eyes: both views mixed (interleaved by columns, behind a "
                            "barrier along "
                            "the rows)\nfix: RowType=true for a row "
                            "barrier\n"),
              std::string::npos)
            << r.output;
    // A configuration without --panel is judged by the scenario's panel, and says so.
    EXPECT_NE(r.output.find("config: for the panel rows:90 (assumed: the scenario's own; --panel "
                            "names yours): RowType=true for a row barrier\n"),
              std::string::npos)
            << r.output;
    EXPECT_NE(text("index.html")
                      .find("For this panel (rows:90, assumed: the scenario's own; "
                            "--panel names yours) change:"),
              std::string::npos);
    // The last line names the folder, whole.
    EXPECT_EQ(lastLine(r.output), "--- pictures and index.html in " + fs::canonical(out()).string())
            << r.output;
}

// The card an integrator shows on the phone: the very picture the emulated
// application draws, at the size asked, and nothing else is run.
TEST_F(EmulatorRun, WritesTheTestCardAlone)
{
    // The card goes beside the output folder and not into it, so the last check can tell whether
    // that folder was made at all.
    const std::string card = (mDir / "card.png").string();
    // --size sets the size of the card here, and --out is given only to show that it stays unused.
    const Result r = run("--test-card " + card + " --size 90x60 --out " + out());
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_NE(r.output.find("wrote " + card + ": the test card, 90 x 60"), std::string::npos)
            << r.output;
    Picture p;
    std::string error;
    ASSERT_TRUE(readPng(card, &p, &error)) << error;
    // Compares with a card drawn in the test itself, so the file must hold exactly the pixels the
    // shared drawing code gives at 90 x 60.
    EXPECT_EQ(makeTestCard(90, 60).pixels, p.pixels);
    EXPECT_FALSE(fs::exists(out())) << "a scenario ran";
}

// The phone's ro.slyr.interleave: both methods put the same pixels on the
// panel at every step, and the run says which one the display drew.
TEST_F(EmulatorRun, BothInterleaveMethodsShowTheSamePanel)
{
    const struct {
        const char* method;
        const char* said;
    } methods[] = {{"stencil", "interleave: the primary display drew through the stencil\n"},
                   {"one-pass", "interleave: the primary display drew in one pass\n"}};
    // The pictures are kept in memory because both runs write to the same folder, and the second
    // one clears away the files of the first.
    std::vector<Picture> frames[2];
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(methods[m].method);
        const Result r = run(std::string("--interleave ") + methods[m].method +
                             " --rotation 90 --size 80x48 --out " + out());
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(methods[m].said), std::string::npos) << r.output;
        const bool onePass = m == 1;
        // The compositor's log line must be there in the one-pass run and must be missing in the
        // stencil run; one comparison covers both.
        EXPECT_EQ(onePass, r.output.find("[HALVORIX] interleaving in one pass on the primary "
                                         "display\n") != std::string::npos)
                << r.output;
        for (const char* file : {"01-boot-frame.png", "02-on-frame.png", "03-swap-frame.png",
                                 "04-single-frame.png", "05-off-frame.png"})
            frames[m].push_back(picture(file));
    }
    // Checked before the loop, which uses one index for both lists.
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t i = 0; i < frames[0].size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[0][i].width, frames[1][i].width);
        // Compares to a plain true or false: printing two pictures of 80 x 48 pixels would bury
        // the message.
        EXPECT_TRUE(frames[0][i].pixels == frames[1][i].pixels);
    }
    // Two equal pictures could both be wrong, so one of them is checked on its own. Index 1 is the
    // second file of the list, 02-on-frame.png.
    EXPECT_TRUE(interleaved(frames[1][1], true, View::First, View::Second));
}

// One command line with the exit status and a piece of the message it must give. The words DIR and
// BROKEN in args are replaced by real paths when the test runs, as the folder's name is not known
// earlier.
struct BadRun {
    const char* args;
    int status;
    const char* message;
};

TEST_F(EmulatorRun, BadInputGetsAMessageAndAnExitStatus)
{
    // Begins with the first four bytes of a real PNG signature and then departs from it, so a
    // check of the opening bytes alone would let it through.
    std::ofstream(mDir / "broken.png") << "\x89PNG but not really";
    // 100 x 1024 = 102400 bytes, above the limit of 65536 that the message names.
    std::ofstream(mDir / "big.cfg") << std::string(100 * 1024, '#');
    fs::create_directories(mDir / "folder");
    // Opening a pipe like this for reading normally waits for a writer, and none comes here. The
    // emulator has to find out what kind of file it is without waiting, or this test would hang.
    ASSERT_EQ(0, ::mkfifo((mDir / "fifo").c_str(), 0600));
    // A bad command line ends with 2 and a file that cannot be used with 1. /dev/zero has no end
    // and must be refused by its kind before it is read. /proc/self/mem looks like a regular file
    // but fails when it is read, so it gets past the check of the kind and has to be caught at
    // reading.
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
            {"--config --size 48x80", 2, "--config needs a file name; got the option --size"},
            {"--input ''", 2, "--input needs a file name"},
            {"--panel diagonal", 2, "--panel wants rows"},
            {"--panel rows:0", 2, "--panel wants rows"},
            {"--scenario nope", 2, "--scenario wants tour, sticky"},
            {"--input /nonexistent/picture.png", 1, "cannot open /nonexistent/picture.png"},
            {"--input BROKEN", 1, "is not a readable PNG picture"},
            {"--config /nonexistent/slyr.cfg", 1, "cannot read the configuration"},
            {"--size 480by800", 2, "--size wants WxH"},
            {"--rotation 45", 2, "--rotation wants 0, 90, 180 or 270"},
            {"--test-card /nonexistent/card.png", 1, "/nonexistent/card.png"},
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
        // EXPECT and not ASSERT, so that one bad row does not hide the others. The status is
        // compared exactly, which also rules out a crash, as that would give 128 or more.
        EXPECT_EQ(r.status, c.status) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << args << "\n" << r.output;
    }
    // Help counts as success and needs no output folder. It must also explain status 4, which
    // scripts may rely on.
    const Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--rotation DEG"), std::string::npos);
    EXPECT_NE(help.output.find("4 the configuration does not match the panel"), std::string::npos)
            << help.output;
}

// A long or binary configuration is shown cut and escaped, not echoed whole.
TEST_F(EmulatorRun, ConfigurationIsShownAsText)
{
    // Three proper lines and then a line that starts with two control characters. The proper lines
    // suit the default panel, so the run must still end with 0.
    std::string config = "OrienT=90\nOrienB=270\nRowType=true\n\x01\x7f";
    // Long enough that cutting it can be told from showing it whole: below, no run of 3000 letters
    // may appear in the output.
    config += std::string(5000, 'x');
    // Binary mode writes the control characters and line ends exactly as given.
    std::ofstream(mDir / "odd.cfg", std::ios::binary) << config;
    const Result r = run("--config " + (mDir / "odd.cfg").string() +
                         " --rotation 90 --size 64x40 --out " + out());
    ASSERT_EQ(r.status, 0) << r.output;
    // The doubled backslashes look for the escaped text, a backslash followed by x01, and not for
    // the control character itself.
    EXPECT_NE(r.output.find("\\x01\\x7f"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("more bytes not shown"), std::string::npos);
    EXPECT_EQ(r.output.find(std::string(3000, 'x')), std::string::npos);
}

// A side-by-side picture whose views each carry a marker in their top-left
// corner: an eye picture is upright when the marker is in its top-left.
Picture markedInput()
{
    // Each view is 32 x 40 with a marker of 8 x 8 in its top-left corner. The marker differs from
    // its ground in the green channel, 200 against 30, while red and blue still tell the two views
    // apart, so one picture serves both allFrom and upright.
    Picture input(64, 40);
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x) {
            const bool left = x < 32;
            // The column is taken within the view, so both halves get a marker. Rows 32 to 39 are
            // the upper eight, as row 0 is at the bottom.
            const bool marker = (x % 32) < 8 && y >= 32; // GL rows: top rows last
            input.at(x, y) = left ? (marker ? rgba(250, 200, 30) : rgba(220, 30, 30))
                                  : (marker ? rgba(30, 200, 250) : rgba(30, 30, 220));
        }
    return input;
}

// Top-down pixel of a picture.
uint32_t topDown(const Picture& p, int x, int y)
{
    // The top row, y = 0 here, is stored last, at height - 1.
    return p.at(x, p.height - 1 - y);
}

::testing::AssertionResult upright(const Picture& eye)
{
    if (eye.empty())
        return ::testing::AssertionFailure() << "no picture";
    // The marker takes a quarter of the view's width and a fifth of its height. On an eye picture
    // of 800 x 480 that is about 200 x 96 pixels, so a point four pixels in from the corner lies
    // well inside it.
    const uint32_t corner = topDown(eye, 4, 4);
    const uint32_t far = topDown(eye, eye.width - 5, eye.height - 5);
    // The shift binds tighter than the mask, so this takes the second byte, the green one: 200 in
    // the marker and 30 elsewhere. Upside down, the corner would give 30 and the far end 200; the
    // second half of the condition also refuses a picture that is bright in both places.
    if ((corner >> 8 & 0xff) < 150 || (far >> 8 & 0xff) > 100)
        return ::testing::AssertionFailure()
               << "marker not in the top-left corner: 0x" << std::hex << corner << ", 0x" << far;
    return ::testing::AssertionSuccess();
}

// Checks the eye pictures themselves, at both angles where the barrier works. A picture turned the
// wrong way would still come from the right view, so the view and the upright position are checked
// separately.
TEST_F(EmulatorRun, EachEyeSeesItsOwnViewUprightAsThePhoneIsHeld)
{
    std::string error;
    ASSERT_TRUE(writePng((mDir / "in.png").string(), markedInput(), &error)) << error;
    // The two angles are exchanged against the default panel. Each eye then gets a whole and
    // upright picture, but the other eye's one.
    std::ofstream(mDir / "swapped.cfg") << "OrienT=270\nOrienB=90\nRowType=true\n";
    const struct {
        const char* what;
        std::string args;
        int status;
        View left, right;
        const char* words;
    } cases[] = {
            {"matching", "", 0, View::First, View::Second,
             "left eye: the left view, right eye: the right view"},
            {"OrienT and OrienB exchanged", " --config " + (mDir / "swapped.cfg").string(), 4,
             View::Second, View::First,
             "views exchanged: the left eye sees the right view and the right eye the left view "
             "(the configuration does not match the panel)<br><b>fix: swap OrienT and OrienB: "
             "OrienT=90, OrienB=270</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the folder between the rows, so that a picture missing from this run is not
        // replaced by one of the run before.
        fs::remove_all(out());
        const Result r = run("--input " + (mDir / "in.png").string() + c.args + " --out " + out());
        ASSERT_EQ(r.status, c.status) << r.output;
        // Half a turn apart: at 270 the eyes keep their own views only because the compositor
        // exchanges the lines.
        for (const char* step : {"04-rot90", "06-rot270"}) {
            SCOPED_TRACE(step);
            const Picture left = picture(std::string(step) + "-left-eye.png");
            const Picture right = picture(std::string(step) + "-right-eye.png");
            // The panel is 480 x 800 and the phone is held sideways, so the viewer's picture has
            // its sides exchanged.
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
        EXPECT_NE(html.find(c.words), std::string::npos) << html;
        EXPECT_NE(html.find("rows 2, 4, 6, ... counted from 1 at the top"), std::string::npos);
    }
}

// The panel requests of one step, from the step's heading to the next.
std::vector<std::string> stepRequests(const std::string& output, const std::string& scenario,
                                      const std::string& step)
{
    const size_t begin = output.find("=== scenario " + scenario + ":");
    // Returns words that no expected list contains, so the comparison in the caller fails and
    // prints the reason. An empty list would not do, as it is the right answer for some steps.
    if (begin == std::string::npos)
        return {"no scenario " + scenario};
    // Starts one character further on, or it would find the same heading again.
    const size_t end = output.find("=== scenario ", begin + 1);
    // For the last scenario end is npos; given as the length, it means the rest of the text.
    const std::string part = output.substr(begin, end == std::string::npos ? end : end - begin);
    // The space and the bracket after the name keep "on" from matching the heading of "on-again".
    const std::regex heading("--- [0-9]+ " + step + " \\(");
    std::smatch m;
    if (!std::regex_search(part, m, heading))
        return {"no step " + step};
    const size_t from = size_t(m.position(0));
    // For the last step of a scenario there is no next heading and the rest of the part is taken.
    // Requests sent while the application exits are therefore counted to the last step.
    const size_t to = part.find("\n--- ", from + 1);
    return panelRequests(part.substr(from, to == std::string::npos ? to : to - from));
}

TEST_F(EmulatorRun, EveryScenarioRunsWithItsPicturesAndRequests)
{
    // One run for all scenarios, judged many times below; each scenario has its own folder under
    // the output folder.
    const Result r = run("--scenario all --out " + out());
    ASSERT_EQ(r.status, 0) << r.output;
    using V = std::vector<std::string>;
    // An empty list is a claim as well: the step must be found and must send nothing. In
    // late-panel, for example, the device's arrival sends nothing, and the first interleave on
    // appears only when stereo is asked for again.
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
            {"removed", "on", V{"0x4800"}},
            {"removed", "removed", V{"0x4801"}},
            {"removed", "exit", V{}},
            {"late-panel", "boot", V{}},
            {"late-panel", "on", V{}},
            {"late-panel", "panel-appears", V{}},
            {"late-panel", "off", V{"0x4801"}},
            // ... and off as the application exits after it.
            {"late-panel", "on-again", V{"0x4800", "0x4801"}},
            {"covered", "covered", V{"0x4801"}},
            {"covered", "uncovered", V{"0x4800"}},
            // The screen's first frame sends both controls again.
            {"sleep", "sleep", V{"0x3088", "0x4800"}},
            {"sleep", "off", V{"0x4801"}},
            {"columns", "on", V{"0x4800"}},
            {"columns", "rot180", V{}},
            {"columns", "off", V{"0x4801"}},
            // A TV beside the phone changes nothing of the panel's requests.
            {"tv", "on", V{"0x4800"}},
            {"tv", "rot270", V{}},
            {"tv", "off", V{"0x4801"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepRequests(r.output, c.scenario, c.step), c.requests)
                << c.scenario << " " << c.step;

    // Adds the scenario's folder, as the step numbers begin at 01 in each scenario and the file
    // names repeat.
    auto at = [&](const char* scenario, const char* file) {
        return picture(std::string(scenario) + "/" + file);
    };
    EXPECT_TRUE(interleaved(at("killed", "02-on-frame.png"), true, View::First, View::Second));
    // Sticky: interleaved until the application's (0, 0, 0), then its
    // side-by-side buffer as it is, turned into the panel's frame.
    EXPECT_TRUE(interleaved(at("sticky", "03-sticky-frame.png"), true, View::First, View::Second));
    const Picture stickyOff = at("sticky", "04-off-frame.png");
    ASSERT_FALSE(stickyOff.empty());
    // The same two positions as in the tour: the left half near the top of the panel, the right
    // half near the bottom.
    EXPECT_EQ(viewOf(stickyOff.at(240, 790)), View::First);
    EXPECT_EQ(viewOf(stickyOff.at(240, 10)), View::Second);
    // With the application gone nothing is drawn, and a pixel that belongs to neither view counts
    // as Unknown.
    EXPECT_TRUE(allFrom(at("sticky", "05-exit-frame.png"), View::Unknown));
    // Stereo on without the device: interleaved frames behind a barrier
    // that is off, so both eyes see both views; the device's arrival sends
    // nothing, as the compositor believes interleave on was sent.
    for (const char* step : {"02-on", "03-panel-appears"}) {
        SCOPED_TRACE(step);
        const Picture frame = at("late-panel", (std::string(step) + "-frame.png").c_str());
        EXPECT_TRUE(interleaved(frame, true, View::First, View::Second));
        // What an eye sees here is the whole interleaved frame, turned. The viewer's first column
        // is the panel's top row, stored row 799, which is odd and holds the second view; this is
        // why the order of the views is reversed against the frame.
        const Picture left = at("late-panel", (std::string(step) + "-left-eye.png").c_str());
        EXPECT_EQ(left.pixels,
                  at("late-panel", (std::string(step) + "-right-eye.png").c_str()).pixels);
        // Held at 90 degrees the panel's rows are the viewer's columns.
        EXPECT_TRUE(interleaved(left, false, View::Second, View::First));
    }
    // After stereo is asked for again the request reaches the device, and each eye gets its own
    // view.
    EXPECT_TRUE(allFrom(at("late-panel", "05-on-again-left-eye.png"), View::First));
    EXPECT_TRUE(allFrom(at("late-panel", "05-on-again-right-eye.png"), View::Second));
    const std::string late = text("late-panel/index.html");
    for (const char* words :
         {"both eyes: both views mixed (the panel is not interleaving: no device)",
          // Nothing was sent: the compositor's state since boot is assumed.
          "no device<br><i>the compositor's state: sticky off, interleave on, neither of them "
          "sent (assumed at boot)</i>",
          "sticky not set, interleave not set<br><i>the compositor's state: sticky off, "
          "interleave on, neither of them sent (assumed at boot)</i>",
          "why: interleave on (0x4800) was never sent: the compositor takes the panel for "
          "interleaving since boot",
          "both eyes: both views mixed (the panel is not interleaving: its driver has accepted no "
          "interleave on)",
          "sticky not set, interleave on<"})
        EXPECT_NE(late.find(words), std::string::npos) << words << "\n" << late;
    // Killed: at the next composition the layer goes, and its destructor
    // sends interleave off.
    EXPECT_NE(r.output.find("app: killed\npanel: ioctl 0x4801 PANEL3D_INTERLEAVE_OFF\n"
                            "I/SLyrSurfaceFlinger: [HALVORIX] setLyrConfig 0,0,0\n"),
              std::string::npos)
            << r.output;
    EXPECT_NE(text("killed/index.html").find("its destructor sends interleave off"),
              std::string::npos);
    // The panel must go back at that very composition; these words would announce a delay.
    EXPECT_EQ(r.output.find("after the next composition"), std::string::npos);
    // An interleave off alone would leave the last stereo frame on the panel, so the picture is
    // checked too: no pixel of the application may remain.
    EXPECT_TRUE(allFrom(at("killed", "03-killed-frame.png"), View::Unknown));
    // Removed while its application holds it: the layer lives on off every
    // display, nothing resets it, and the panel goes 2D at the next
    // composition: both eyes see the same, what lies beneath (nothing).
    EXPECT_TRUE(interleaved(at("removed", "02-on-frame.png"), true, View::First, View::Second));
    const Picture removed = at("removed", "03-removed-frame.png");
    EXPECT_TRUE(allFrom(removed, View::Unknown));
    const Picture removedLeft = at("removed", "03-removed-left-eye.png");
    EXPECT_TRUE(allFrom(removedLeft, View::Unknown));
    // Equal pictures show that the barrier no longer parts the eyes, which an empty frame alone
    // would not prove.
    EXPECT_EQ(removedLeft.pixels, at("removed", "03-removed-right-eye.png").pixels);
    EXPECT_NE(r.output.find("removes the application's window; the application still holds its "
                            "surface\npanel: ioctl 0x4801 PANEL3D_INTERLEAVE_OFF\n"),
              std::string::npos)
            << r.output;
    EXPECT_NE(text("removed/index.html")
                      .find("both eyes: nothing (the window manager removed the stereo "
                            "surface; its application still holds it)"),
              std::string::npos);
    const Picture covered = at("covered", "03-covered-frame.png");
    ASSERT_FALSE(covered.empty());
    // The covering window is an even grey, a colour that belongs to neither view, so a single
    // pixel is enough to tell it from the stereo picture.
    EXPECT_EQ(covered.at(100, 100), rgba(128, 128, 128));
    EXPECT_NE(text("covered/index.html")
                      .find("both eyes: covered by another surface (a 2D window covers the stereo "
                            "surface)"),
              std::string::npos);
    EXPECT_TRUE(
            interleaved(at("covered", "04-uncovered-frame.png"), true, View::First, View::Second));
    // Woken on a panel whose controller slept with the screen: each eye its
    // own view at the first frame, not both mixed.
    EXPECT_TRUE(allFrom(at("sleep", "03-sleep-left-eye.png"), View::First));
    EXPECT_TRUE(allFrom(at("sleep", "03-sleep-right-eye.png"), View::Second));
    EXPECT_NE(r.output.find("I/SLyrSurfaceFlinger: [HALVORIX] screen on: the panel's controls "
                            "are sent again\npanel: ioctl 0x3088 PANEL3D_STICKY_OFF\n"),
              std::string::npos)
            << r.output;
    // Columns, upright and upside down: each eye its own view.
    EXPECT_TRUE(interleaved(at("columns", "02-on-frame.png"), false, View::First, View::Second));
    // Half a turn changes nothing for the viewer: the columns configuration interleaves at both 0
    // and 180.
    for (const char* step : {"02-on", "03-rot180"}) {
        EXPECT_TRUE(
                allFrom(at("columns", (std::string(step) + "-left-eye.png").c_str()), View::First))
                << step;
        EXPECT_TRUE(allFrom(at("columns", (std::string(step) + "-right-eye.png").c_str()),
                            View::Second))
                << step;
    }
    // The TV has no barrier: one view on it while the phone's display is
    // interleaved, at both of the panel's orientations; off, the whole
    // side-by-side frame as on the phone.
    for (const char* step : {"02-on", "03-rot270"}) {
        SCOPED_TRACE(step);
        // On the panel the views change places between the two steps, while the picture for the TV
        // below must stay the first view in both.
        EXPECT_TRUE(interleaved(at("tv", (std::string(step) + "-frame.png").c_str()), true,
                                std::string(step) == "02-on" ? View::First : View::Second,
                                std::string(step) == "02-on" ? View::Second : View::First));
        const Picture tv = at("tv", (std::string(step) + "-tv.png").c_str());
        // The TV's picture is wider than high, unlike the panel's, so it does not need the turn
        // that the panel's frame has.
        EXPECT_EQ(tv.width, 800);
        EXPECT_EQ(tv.height, 480);
        EXPECT_TRUE(allFrom(tv, View::First));
    }
    const Picture tvOff = at("tv", "04-off-tv.png");
    ASSERT_FALSE(tvOff.empty());
    // Columns 200 and 600 lie in the middle of the two halves of an 800 wide picture.
    EXPECT_EQ(viewOf(tvOff.at(200, 240)), View::First);
    EXPECT_EQ(viewOf(tvOff.at(600, 240)), View::Second);
    EXPECT_NE(text("tv/index.html").find("tv: the left view"), std::string::npos);
    for (const char* name :
         {"tour", "sticky", "killed", "removed", "late-panel", "covered", "sleep", "columns", "tv"})
        EXPECT_TRUE(fs::exists(mDir / "out" / name / "index.html")) << name;
    // Beside the index of each scenario there is one at the top, and the last line of the output
    // names it.
    EXPECT_TRUE(fs::exists(mDir / "out" / "index.html"));
    EXPECT_EQ(lastLine(r.output),
              "--- every scenario's index: " + fs::canonical(out()).string() + "/index.html")
            << r.output;
}

// A run leaves in its folder only what it wrote: nothing of a longer run
// before it, no slyr.cfg of an earlier suggestion when this one fails, and
// no file of the user's is touched.
TEST_F(EmulatorRun, TheOutputFolderHoldsOnlyThisRun)
{
    // Goes down into subfolders and gives paths relative to the output folder, sorted so that two
    // listings can be compared directly.
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(out()))
            names.push_back(fs::relative(e.path(), out()).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // The longer run: it leaves a folder for each scenario, which the single scenario after it has
    // to clear away.
    ASSERT_EQ(run("--scenario all --size 24x40 --out " + out()).status, 0);
    const Result killed = run("--scenario killed --size 24x40 --out " + out());
    ASSERT_EQ(killed.status, 0) << killed.output;
    for (const std::string& f : files())
        EXPECT_TRUE(f.compare(0, 3, "01-") == 0 || f.compare(0, 3, "02-") == 0 ||
                    f.compare(0, 3, "03-") == 0 || f == "index.html" || f == ".slyr-emulator" ||
                    f.compare(0, 6, "device") == 0)
                << f;
    // Without this an empty folder would pass the loop above.
    EXPECT_TRUE(fs::exists(mDir / "out" / "03-killed-frame.png"));

    // A different kind of run must clean up in the same way: the suggestion is written and the
    // pictures of the killed scenario go.
    ASSERT_EQ(run("--suggest-config --size 48x80 --out " + out()).status, 0);
    EXPECT_TRUE(fs::exists(mDir / "out" / "slyr.cfg"));
    EXPECT_FALSE(fs::exists(mDir / "out" / "03-killed-frame.png"));
    // The suggestion used from the folder it lies in: kept.
    const Result used =
            run("--config " + out() + "/slyr.cfg --rotation 90 --size 48x80 --out " + out());
    // The configuration lies in the very folder that is cleaned at the start, so it has to be
    // spared, although it is on record as the emulator's own file.
    ASSERT_EQ(used.status, 0) << used.output;
    EXPECT_TRUE(fs::exists(mDir / "out" / "slyr.cfg"));
    // On a panel one row high no suggestion is possible. The slyr.cfg of the earlier run must go
    // all the same, or it would be taken for the answer to this one.
    const Result none = run("--suggest-config --size 48x1 --out " + out());
    EXPECT_EQ(none.status, 3) << none.output;
    EXPECT_FALSE(fs::exists(mDir / "out" / "slyr.cfg"));
    EXPECT_FALSE(fs::exists(mDir / "out" / "index.html"));

    std::ofstream(mDir / "out" / "mine.txt") << "not the emulator's";
    // Taken after the foreign file was added, so the comparison at the end covers that file and
    // the emulator's own ones.
    const auto before = files();
    const Result refused = run("--size 48x80 --out " + out());
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("holds files this emulator did not write (mine.txt)"),
              std::string::npos)
            << refused.output;
    // The refusal may neither remove nor add anything, not even the start of a new run.
    EXPECT_EQ(files(), before);
}

// Each mismatch of configuration and panel, with what the eyes get and the
// setting to change, in the log and the index.
TEST_F(EmulatorRun, EveryMismatchIsNamedWithItsFix)
{
    // The words of each row are looked for independently. Where several lines stand in one string,
    // the cause and its fixes must follow one another exactly in that order.
    const struct {
        const char* what;
        const char* config;
        const char* args;
        std::vector<const char*> words;
    } cases[] = {
            {"OrienT=0, OrienB=180 on a rows panel",
             "OrienT=0\nOrienB=180\nRowType=true\n",
             "--size 48x80",
             {"--- 03 rot0",
              "eyes: both eyes: both views mixed (held at 0\u00b0 the barrier does "
              "not part the eyes)\nfix: OrienT must be one of the two orientations "
              "where the barrier parts the eyes (90 or 270), the one where the left "
              "eye sees the mask's lines: OrienT=90\nfix: OrienB must be the other "
              "orientation where the barrier parts the eyes: OrienB=270\n",
              "eyes: both eyes: one view, the left view (held at 90\u00b0, an orientation the "
              "configuration does not interleave at: one view is drawn)\nfix: OrienT must"}},
            {"a rows configuration on a columns panel",
             "OrienT=90\nOrienB=270\nRowType=true\n",
             "--panel columns:0 --rotation 0 --size 48x80",
             {"config: for the panel columns:0: RowType=false for a column barrier\n",
              "eyes: both eyes: one view, the left view (held "
              "at 0\u00b0, an orientation the configuration does not interleave at: one view is "
              "drawn)\nfix: RowType=false for a column barrier\nfix: OrienT must be one of the "
              "two orientations where the barrier parts the eyes (0 or 180), the one where the "
              "left eye sees the mask's lines: OrienT=0\n"}},
            {"True for true and an angle read as another",
             "OrienT=90\nOrienB=45\nRowType=True\n",
             "--rotation 90 --size 48x80",
             {"config: warning: OrienB=45 acts as 180: the compositor knows only 0, 90, 180 and "
              "270 "
              "and takes 180 for any other OrienB\n",
              "config: warning: line 3 \"RowType=True\" is read as false: only lower-case true is "
              "true (RowType=true where true is meant)\n",
              "eyes: both eyes: both views mixed (interleaved by columns, behind a barrier along "
              "the "
              "rows)\nfix: RowType=true for a row barrier\nfix: "
              "OrienB must be the other orientation where the barrier parts the eyes: "
              "OrienB=270\n"}},
            {"no key at all",
             "orient=90\n OrienB=270\nrow type = true\n",
             "--rotation 90 --size 48x80",
             {"config: warning: no recognised key (OrienT, OrienB, RowType): the compositor reads "
              "OrienT=0, OrienB=0, RowType=false\n",
              "config: warning: line 1 \"orient=90\" is not read: keys are case-sensitive "
              "(OrienT)\n",
              "config: warning: line 2 \" OrienB=270\" is not read: a key must begin its line\n",
              "I/SLyrSurfaceFlinger: [HALVORIX] readValueKey"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(mDir / "slyr.cfg") << c.config;
        // Each row begins with an empty folder, so the index read below is the one this run wrote.
        fs::remove_all(out());
        const Result r =
                run("--config " + (mDir / "slyr.cfg").string() + " " + c.args + " --out " + out());
        // All four rows end with 4, whether the values are plainly wrong, read as something else,
        // or not read at all.
        ASSERT_EQ(r.status, 4) << r.output;
        EXPECT_NE(r.output.find("\n--- the configuration does not match the panel: see the fix: "
                                "lines (exit status 4)\n"),
                  std::string::npos)
                << r.output;
        const std::string html = text("index.html");
        for (const char* w : c.words) {
            // The last word of the no-key case must not appear: nothing is read.
            const bool absent = std::string(w).find("readValueKey") != std::string::npos;
            // Both sides are true or false: the words must be missing exactly when they are the
            // compositor's reading line. In the row where no line begins with a known key, that
            // log line must not appear.
            EXPECT_EQ(r.output.find(w) == std::string::npos, absent) << w << "\n" << r.output;
        }
        EXPECT_NE(html.find("<li>"), std::string::npos) << html;
    }
}

// A stereo pair like a photograph: the two views share most of their
// pixels (a gradient) and differ where an object sits at another place.
Picture naturalPair()
{
    // Each view is 48 columns wide. The object covers columns 21 to 35 of the left view and 13 to
    // 27 of the right one, in rows 17 to 43. The views therefore differ only in columns 13 to 20
    // and 28 to 35, and the gradient around them is the same in both.
    Picture input(96, 60);
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x) {
            const int vx = x % 48;
            const bool right = x >= 48;
            const int cx = right ? 20 : 28; // the object's parallax
            const bool object = std::abs(vx - cx) < 8 && std::abs(y - 30) < 14;
            // The column times 4 is at most 47 x 4 = 188 and the row plus 80 at most 139, so both
            // fit into one channel.
            input.at(x, y) = object ? rgba(240, 240, 60) : rgba(vx * 4, 80 + y, 160);
        }
    return input;
}

// A photograph's two views differ by a few pixels of disparity: most of
// their pixels are alike, and still each eye is told its own view.
TEST_F(EmulatorRun, APhotographIsToldAtTheDefaultSize)
{
    // A gradient behind a textured object, 4 pixels of disparity: most
    // pixels of the two views are alike.
    Picture input(800, 480);
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x) {
            // The right view is taken four columns further on in the scene, so everything in it
            // appears four columns further left. The values reach 399 + 4 = 403, which is why the
            // gradient below divides by 404.
            const int vx = x % 400 + (x >= 400 ? 4 : 0);
            // A texture without chance: the same block of 3 x 3 pixels gets the same value in each
            // run. Unsigned multiplication wraps round, so the result does not depend on the
            // machine.
            const uint32_t h = uint32_t(vx / 3) * 0x9E3779B1u ^ uint32_t(y / 3) * 0x85EBCA77u;
            // A square of 100 x 100 in the scene: columns 150 to 249 in the left view, 146 to 245
            // in the right one.
            const bool object = vx >= 150 && vx < 250 && y >= 190 && y < 290;
            // In the background four columns change the red value by only two or three steps, so
            // nearly all the evidence for telling the views apart lies in the object.
            input.at(x, y) = object ? rgba(h >> 8, h >> 16, h >> 24)
                                    : rgba(vx * 255 / 404, 100 + y / 8, 160);
        }
    std::string error;
    ASSERT_TRUE(writePng((mDir / "photo.png").string(), input, &error)) << error;
    const Result r = run("--input " + (mDir / "photo.png").string() + " --out " + out());
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* step : {"02 on", "04 rot90", "06 rot270"})
        EXPECT_NE(r.output.find(std::string("--- ") + step), std::string::npos) << step;
    // Counts the steps with this verdict by searching on from one character after each match.
    size_t own = 0;
    for (size_t at = r.output.find("eyes: left eye: the left view, right eye: the right view\n");
         at != std::string::npos;
         at = r.output.find("eyes: left eye: the left view, right eye: the right view\n", at + 1))
        ++own;
    // Exactly three: a fourth would mean that another step, such as the swap, was judged like the
    // normal ones.
    EXPECT_EQ(own, 3u) << r.output; // on, rot90 and rot270
    for (const char* wrong : {"both views mixed", "no setting of slyr.cfg", "cannot tell"})
        EXPECT_EQ(r.output.find(wrong), std::string::npos) << wrong << "\n" << r.output;
}

TEST_F(EmulatorRun, AnyStereoPairIsJudgedByItsOwnHalves)
{
    std::string error;
    ASSERT_TRUE(writePng((mDir / "pair.png").string(), naturalPair(), &error)) << error;
    // The same picture in both halves: nothing tells them apart.
    Picture same = naturalPair();
    // Overwrites columns 48 to 95 with columns 0 to 47 and leaves the left view as it was.
    for (int y = 0; y < same.height; ++y)
        for (int x = 48; x < 96; ++x)
            same.at(x, y) = same.at(x - 48, y);
    ASSERT_TRUE(writePng((mDir / "same.png").string(), same, &error)) << error;
    std::ofstream(mDir / "swapped.cfg") << "OrienT=270\nOrienB=90\nRowType=true\n";
    // Pairs whose halves can be told apart are judged, and with exchanged angles they end with 4.
    // With equal halves the verdict is open, and that is no fault of the configuration: the run
    // ends with 0.
    const struct {
        std::string args;
        int status;
        const char* words;
    } cases[] = {
            {"--input " + (mDir / "pair.png").string(), 0,
             "eyes: left eye: the left view, right eye: the right view\n"},
            {"--input " + (mDir / "pair.png").string() + " --config " +
                     (mDir / "swapped.cfg").string(),
             4,
             "eyes: views exchanged: the left eye sees the right view and the right eye the left "
             "view (the configuration does not match the panel)\nfix: swap OrienT and OrienB"},
            {"--input " + (mDir / "same.png").string(), 0,
             "eyes: cannot tell: too few pixels tell the two halves of the picture apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The 96 x 60 pair is scaled down to a panel of 80 x 48, so the views must still be
        // recognised after their pixels have been resampled.
        const Result r = run(c.args + " --rotation 90 --size 80x48 --out " + out());
        ASSERT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.words), std::string::npos) << r.output;
    }
}

// Words that once did not match the run, each against the run's output.
TEST_F(EmulatorRun, WordsMatchTheRun)
{
    {
        SCOPED_TRACE("odd height, one orientation");
        // An odd number of rows behind a row barrier, and a single orientation: the texts about
        // the lines and about turning the phone both depend on these.
        const Result r = run("--rotation 90 --size 48x81 --out " + out());
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string html = text("index.html");
        EXPECT_NE(html.find("rows 3, 5, 7, ... counted from 1 at the top (row 1, the top one, has "
                            "no partner)"),
                  std::string::npos);
        EXPECT_NE(html.find("held at 90 degrees"), std::string::npos);
        // With one orientation nothing is turned, so neither the index nor the log may speak of
        // it.
        EXPECT_EQ(html.find("turned through"), std::string::npos);
        EXPECT_EQ(r.output.find("turned through"), std::string::npos);
        // Row 1 from the top is not a line: it shows the view between them.
        const Picture frame = picture("02-on-frame.png");
        // The positions below count on this height: stored row 80 is the top row.
        ASSERT_EQ(frame.height, 81);
        // By its number row 80 would show the first view. It has no partner in row 81, so it
        // repeats the view of row 79; the regular alternation begins below it, with the first view
        // on row 78.
        EXPECT_EQ(viewOf(frame.at(10, 80)), View::Second);
        EXPECT_EQ(viewOf(frame.at(10, 79)), View::Second);
        EXPECT_EQ(viewOf(frame.at(10, 78)), View::First);
    }
    {
        SCOPED_TRACE("columns scenario with another configuration");
        // A rows configuration given to the columns scenario, which has a configuration of its
        // own. The output must then quote the file that was used and not the scenario's values.
        std::ofstream(mDir / "rows.cfg") << "OrienT=90\nOrienB=270\nRowType=true\n";
        fs::remove_all(out());
        const Result r = run("--scenario columns --config " + (mDir / "rows.cfg").string() +
                             " --size 40x24 --out " + out());
        ASSERT_EQ(r.status, 4) << r.output;
        EXPECT_EQ(r.output.find("(OrienT=0, OrienB=180, RowType=false)"), std::string::npos)
                << r.output;
        EXPECT_EQ(text("index.html").find("(OrienT=0, OrienB=180, RowType=false)"),
                  std::string::npos);
        EXPECT_NE(r.output.find("/system/etc/slyr.cfg:\nOrienT=90\nOrienB=270\nRowType=true\n"),
                  std::string::npos);
        // The log of the compositor confirms that the given file was really read: the scenario's
        // own value for OrienT would be 0.
        EXPECT_NE(r.output.find("I/SLyrSurfaceFlinger: [HALVORIX] readValueKey OrienT is 90"),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("2x2, stereo off");
        fs::remove_all(out());
        // The smallest panel with a partner in both directions. Each view is one pixel wide, so
        // rounding a position wrongly would lose a whole view.
        const Result r = run("--rotation 90 --size 2x2 --out " + out());
        ASSERT_EQ(r.status, 0) << r.output;
        const size_t off = r.output.find("--- 05 off (display at 90 degrees)\n");
        ASSERT_NE(off, std::string::npos) << r.output;
        // The search starts at the heading of the off step, so the same words in an earlier step
        // would not count.
        EXPECT_NE(
                r.output.find("eyes: both eyes: the whole side-by-side frame (stereo off)\n", off),
                std::string::npos)
                << r.output;
        EXPECT_EQ(r.output.find("does not match"), std::string::npos);
        const Picture eye = picture("05-off-left-eye.png");
        ASSERT_EQ(eye.width, 2);
        // With stereo off the eye sees the whole buffer: its left half in the left column and its
        // right half in the right one.
        EXPECT_EQ(viewOf(topDown(eye, 0, 0)), View::First);
        EXPECT_EQ(viewOf(topDown(eye, 1, 0)), View::Second);
    }
    {
        SCOPED_TRACE("--help");
        const Result r = run("--help");
        EXPECT_EQ(r.status, 0);
        // The defaults of all scenarios are expected as one text, so the help has to be kept in
        // step when a scenario or its panel changes.
        EXPECT_NE(r.output.find("default: the scenario's panel (tour rows:90, sticky rows:90, "
                                "killed rows:90, removed rows:90, late-panel rows:90, covered "
                                "rows:90, sleep rows:90, columns columns:0, tv rows:90)"),
                  std::string::npos)
                << r.output;
    }
}

TEST_F(EmulatorRun, AdvisorSuggestsTheConfigurationForEachPanel)
{
    // The angle in --panel becomes OrienT and OrienB lies half a turn away, so 270 gives 270 and
    // 90. Rows or columns decide RowType.
    const struct {
        const char* args;
        int status;
        std::vector<const char*> words;
    } cases[] = {
            {"--panel rows:90",
             0,
             {"held at 90\u00b0 the barrier parts the eyes and the left eye sees the mask's lines: "
              "OrienT=90 draws the left view on them",
              "held at 0\u00b0 the barrier's rows run across the eyes",
              "checked on the compositor at 48x80: held at 90\u00b0 and 270\u00b0 each eye sees "
              "its "
              "own view",
              ":\nOrienT=90\nOrienB=270\nRowType=true\n"}},
            {"--panel rows:270", 0, {":\nOrienT=270\nOrienB=90\nRowType=true\n"}},
            {"--panel columns:0",
             0,
             {"RowType=false: the barrier runs along the panel's columns",
              ":\nOrienT=0\nOrienB=180\nRowType=false\n"}},
            {"--panel columns:180", 0, {":\nOrienT=180\nOrienB=0\nRowType=false\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove_all(out());
        const Result r =
                run(std::string("--suggest-config --size 48x80 ") + c.args + " --out " + out());
        EXPECT_EQ(r.status, c.status) << r.output;
        for (const char* w : c.words)
            EXPECT_NE(r.output.find(w), std::string::npos) << w << "\n" << r.output;
        // The file written must be, character for character, the text shown after the colour of
        // the explanation: what the user reads is what the phone would get.
        const std::string written = text("slyr.cfg");
        EXPECT_NE(r.output.find(":\n" + written), std::string::npos) << written;
    }
    // Beside the integrator's own file: what to change in it.
    std::ofstream(mDir / "mine.cfg") << "OrienT=0\nOrienB=180\nRowType=True\n";
    // The file holds 0 and 180 where this panel needs 180 and 0, so one exchange mends both.
    // "True" is read as false, which happens to suit a column barrier; it therefore gets a warning
    // and no fix.
    const Result mine = run("--suggest-config --size 48x80 --panel columns:180 --config " +
                            (mDir / "mine.cfg").string() + " --out " + out());
    // A suggestion is made here as well, but the status speaks of the given file, which does not
    // match the panel.
    EXPECT_EQ(mine.status, 4) << mine.output;
    EXPECT_NE(mine.output.find(
                      "mine.cfg: to change for this panel:\n  warning: line 3 "
                      "\"RowType=True\" is read as false: only lower-case true is "
                      "true (RowType=true where true is meant)\n  fix: swap OrienT and OrienB: "
                      "OrienT=180, OrienB=0\n"),
              std::string::npos)
            << mine.output;

    // The suggestion read back: no warning, nothing to mend.
    const Result back = run("--config " + out() +
                            "/slyr.cfg --panel columns:180 --scenario "
                            "columns --rotation 180 --size 40x24 --out " +
                            out() + "/run");
    // The suggestion for columns:180 was written by the run before this one. It is read from the
    // output folder while the pictures go to a folder below it.
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_NE(back.output.find("eyes: left eye: the left view, right eye: the right view"),
              std::string::npos)
            << back.output;
    // No line about the configuration at all may appear, neither a warning nor advice.
    EXPECT_EQ(back.output.find("config: "), std::string::npos) << back.output;
    EXPECT_EQ(back.output.find("fix: "), std::string::npos) << back.output;

    // A panel one row high: no configuration can, and it says why.
    fs::remove_all(out());
    const Result none = run("--suggest-config --size 48x1 --out " + out());
    // 3 has its own meaning, no configuration can do it, and differs from 4, where another
    // configuration would.
    EXPECT_EQ(none.status, 3) << none.output;
    EXPECT_NE(none.output.find("no configuration gives each eye its own view on this panel at "
                               "48x1: the panel is one row high: the barrier has no second row to "
                               "show the other eye"),
              std::string::npos)
            << none.output;
    // With no answer to give, no file may be written.
    EXPECT_FALSE(fs::exists(mDir / "out" / "slyr.cfg"));
    // Odd in the barrier's direction: the configuration, and what it cannot mend.
    const Result odd = run("--suggest-config --panel columns:0 --size 41x24 --out " + out());
    // A last column without a partner does not make the panel unusable: the suggestion is still
    // given, with status 0. Column 41 is stored column 40, an even one whose odd neighbour does
    // not exist, and the note says what remains.
    EXPECT_EQ(odd.status, 0) << odd.output;
    EXPECT_NE(
            odd.output.find("note: the panel's 41 columns are odd in number: the last column (the "
                            "rightmost one) has no partner"),
            std::string::npos)
            << odd.output;
}

} // namespace
} // namespace slyremu
