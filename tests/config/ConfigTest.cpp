/*
 * Checks how SLyrConfig turns the text of /system/etc/slyr.cfg into strings, ints and bools, and
 * which lines it logs on the way. The reader opens the file when it is constructed, so a test
 * first writes the contents and only then makes a reader. A table of file contents runs through
 * the same three reads for each row, while the remaining tests call the read methods directly for
 * null arguments, overlong keys, repeated reads and things that are not regular files. Logs are
 * compared as whole lists, so the number and order of the lines count too.
 */
#include <SLyrConfig.h>

#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>
#include <hostlog/LogCapture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using android::SLyrConfig;

const char kPath[] = "/system/etc/slyr.cfg";
// Logged once, by the constructor, and the reader stays usable: each later read then logs kNoFile.
const char kOpenFailed[] =
        "E/SLyrSurfaceFlinger: [HALVORIX] Open file /system/etc/slyr.cfg failed!";
const char kNoFile[] = "E/SLyrSurfaceFlinger: [HALVORIX] readKey Error key file handle";
const char kBadArgs[] = "E/SLyrSurfaceFlinger: [HALVORIX] readKey Error input para!";

// The line readValueKey logs for a key it finds, even when the value is not a number and reads as
// 0. An absent key logs nothing.
std::string valueLine(const char* key, int value)
{
    return std::string("I/SLyrSurfaceFlinger: [HALVORIX] readValueKey ") + key + " is " +
           std::to_string(value);
}

std::string boolLine(const char* key, bool value)
{
    return std::string("I/SLyrSurfaceFlinger: [HALVORIX] readBoolKey ") + key + " is " +
           (value ? "true" : "false");
}

// Every line the reader logged, in logcat form, whatever its tag.
std::vector<std::string> logged()
{
    std::vector<std::string> out;
    for (const hostlog::Entry& e : hostlog::entries())
        out.push_back(e.logcat());
    return out;
}

int openDescriptors()
{
    // The count takes in ".", ".." and the descriptor opendir itself holds, so only the difference
    // between two calls means anything.
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { hostlog::clear(); }

    [[nodiscard]] ::testing::AssertionResult writeConfig(const std::string& contents)
    {
        if (!hostdevice::writeFile(kPath, contents)) {
            return ::testing::AssertionFailure() << "cannot write " << kPath;
        }
        return ::testing::AssertionSuccess();
    }

    // A member, so it is set up before SetUp runs and lasts until the test is over. gtest builds a
    // new fixture for each test, and the missing-file test relies on finding no file here.
    hostdevice::ScopedRoot mRoot;
};

// What the compositor's constructor reads.
struct Settings {
    // 0 is also what an absent key or a missing file gives; only the log tells these apart.
    int orienT;
    int orienB;
    bool rowType;
};

Settings readAsCompositor()
{
    // One reader serves all three reads. The log follows the order of these calls, not the order
    // of the file: in the AllThree row RowType comes first in the file and last in the log.
    SLyrConfig config;
    Settings s;
    s.orienT = config.readValueKey("OrienT");
    s.orienB = config.readValueKey("OrienB");
    s.rowType = config.readBoolKey("RowType");
    return s;
}

struct FileCase {
    const char* name;
    std::string contents;
    Settings expected;
    // One line for each of the three keys that is found, in the order readAsCompositor asks.
    std::vector<std::string> log;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

// A string literal with its NUL bytes kept.
template <size_t N>
std::string bytes(const char (&text)[N])
{
    // N counts the literal's terminating NUL, which is dropped. Building the string from the
    // pointer alone would stop at the first NUL inside: "OrienT\0=90\n" would shrink from 11
    // characters to 6.
    return std::string(text, N - 1);
}

// The rows show that a key matches as a prefix at the very start of a line and that the first
// match wins: asking for OrienT in "OrienTB=5\nOrienT=90\n" gives 5. The value is what follows the
// first '=', with blanks removed, and the number ends at the first character that cannot belong to
// it, so "9=0" gives 9. Numbers beyond the range of int are clamped to INT_MAX or INT_MIN.
const std::vector<FileCase>& fileCases()
{
    // The long rows are sized around the 255-character chunk. "RowType=" and 247 spaces make 255,
    // so "true" falls into the next chunk and the value is empty. After 252 x's only "Ori" fits,
    // so neither chunk starts with the key. "OrienB=", 245 zeros and "123" fill a chunk exactly
    // and still read as 123. In NulInValue the literal is split after \0 because "\00" would be a
    // single octal escape.
    static const std::vector<FileCase> cases = {
            {"Plain", "OrienT=90\n", {90, 0, false}, {valueLine("OrienT", 90)}},
            {"SpacesAroundEquals", "OrienT = 90\n", {90, 0, false}, {valueLine("OrienT", 90)}},
            {"SpaceInsideValue", "OrienT=9 0\n", {90, 0, false}, {valueLine("OrienT", 90)}},
            {"PiecesJoined", "OrienB = 2 70\n", {0, 270, false}, {valueLine("OrienB", 270)}},
            {"NoCommentSyntax", "OrienT=90 # note\n", {90, 0, false}, {valueLine("OrienT", 90)}},
            {"Negative", "OrienT=-90\n", {-90, 0, false}, {valueLine("OrienT", -90)}},
            {"NotNumeric", "OrienT=abc\n", {0, 0, false}, {valueLine("OrienT", 0)}},
            {"WithoutEquals", "OrienT\n", {0, 0, false}, {valueLine("OrienT", 0)}},
            {"OnlyFirstEqualsSplits", "OrienT=9=0\n", {9, 0, false}, {valueLine("OrienT", 9)}},
            {"KeyIsAPrefix", "OrienTB=5\nOrienT=90\n", {5, 0, false}, {valueLine("OrienT", 5)}},
            {"KeyIsAPrefixOfAWord",
             "OrienTation=180\n",
             {180, 0, false},
             {valueLine("OrienT", 180)}},
            {"CaseSensitive", "orient=90\nrowtype=true\n", {0, 0, false}, {}},
            {"FirstWins",
             "RowType=false\nRowType=true\n",
             {0, 0, false},
             {boolLine("RowType", false)}},
            {"True", "RowType=true\n", {0, 0, true}, {boolLine("RowType", true)}},
            {"TrueInPieces", "RowType= tr ue\n", {0, 0, true}, {boolLine("RowType", true)}},
            {"TrueAsPrefix", "RowType=trueish\n", {0, 0, true}, {boolLine("RowType", true)}},
            {"UpperCaseTrue", "RowType=TRUE\n", {0, 0, false}, {boolLine("RowType", false)}},
            {"CapitalTrue", "RowType=True\n", {0, 0, false}, {boolLine("RowType", false)}},
            {"One", "RowType=1\n", {0, 0, false}, {boolLine("RowType", false)}},
            {"Yes", "RowType=yes\n", {0, 0, false}, {boolLine("RowType", false)}},
            {"BoolWithoutEquals", "RowType\n", {0, 0, false}, {boolLine("RowType", false)}},
            {"CrLf",
             "OrienT=90\r\nOrienB=270\r\nRowType=true\r\n",
             {90, 270, true},
             {valueLine("OrienT", 90), valueLine("OrienB", 270), boolLine("RowType", true)}},
            {"Tabs", "OrienT=\t9\t0\t\n", {90, 0, false}, {valueLine("OrienT", 90)}},
            {"Indented", "  OrienT=90\n", {0, 0, false}, {}},
            {"Empty", "", {0, 0, false}, {}},
            {"NoFinalLineFeed",
             "OrienB=90\nRowType=true",
             {0, 90, true},
             {valueLine("OrienB", 90), boolLine("RowType", true)}},
            {"OtherLinesIgnored",
             "[display]\n; OrienT=1\n\nOrienB=0\n",
             {0, 0, false},
             {valueLine("OrienB", 0)}},
            // A line of more than 255 characters is read in 255-character chunks,
            // each one a line of its own.
            {"LongLineRestIsALine",
             repeat('x', 255) + "OrienT=7\n",
             {7, 0, false},
             {valueLine("OrienT", 7)}},
            {"LongLineValueCut",
             "RowType=" + repeat(' ', 247) + "true\n",
             {0, 0, false},
             {boolLine("RowType", false)}},
            {"KeyAcrossChunks", repeat('x', 252) + "OrienT=7\n", {0, 0, false}, {}},
            {"LongestValue",
             "OrienB=" + repeat('0', 245) + "123\n",
             {0, 123, false},
             {valueLine("OrienB", 123)}},
            // A NUL ends the line's text for the key and for the value.
            {"NulBeforeEquals", bytes("OrienT\0=90\n"), {0, 0, false}, {valueLine("OrienT", 0)}},
            {"NulInValue",
             bytes("OrienT=9\0"
                   "0\nOrienB=1\n"),
             {9, 1, false},
             {valueLine("OrienT", 9), valueLine("OrienB", 1)}},
            {"BeyondInt",
             "OrienT=99999999999\nOrienB=-99999999999\n",
             {INT_MAX, INT_MIN, false},
             {valueLine("OrienT", INT_MAX), valueLine("OrienB", INT_MIN)}},
            {"AllThree",
             "RowType=true\nOrienB=270\nOrienT=90\n",
             {90, 270, true},
             {valueLine("OrienT", 90), valueLine("OrienB", 270), boolLine("RowType", true)}},
    };
    return cases;
}

// Deriving from ConfigTest gives each row its own root and an empty log.
class ConfigFileTest : public ConfigTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ConfigFileTest, CompositorReads)
{
    const FileCase& c = GetParam();
    // Has to come before readAsCompositor, whose reader opens the file as it is constructed.
    ASSERT_TRUE(writeConfig(c.contents));
    Settings s = readAsCompositor();
    EXPECT_EQ(s.orienT, c.expected.orienT);
    EXPECT_EQ(s.orienB, c.expected.orienB);
    EXPECT_EQ(s.rowType, c.expected.rowType);
    EXPECT_EQ(logged(), c.log);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConfigFileTest, ::testing::ValuesIn(fileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             // Becomes part of the test's name, so the names in the table must be
                             // unique and made of letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

TEST_F(ConfigTest, MissingFileGivesZerosAndFourErrors)
{
    Settings s = readAsCompositor();
    EXPECT_EQ(s.orienT, 0);
    EXPECT_EQ(s.orienB, 0);
    EXPECT_FALSE(s.rowType);
    // One line from the failed open, then one for each of the three reads.
    EXPECT_EQ(logged(), (std::vector<std::string>{kOpenFailed, kNoFile, kNoFile, kNoFile}));
}

TEST_F(ConfigTest, ReadKeyGivesTheValueWithoutBlanks)
{
    // Spaces, tabs and carriage returns go wherever they stand in the value and the rest is
    // joined: "90 # note" becomes "90#note". RowType has no '=', so it is found with an empty
    // value, and Orien is found as a prefix of OrienT.
    ASSERT_TRUE(writeConfig("OrienT=90 # note\nOrienB = 2 70\r\nRowType\nMode=a\tb\rc d\n"));
    SLyrConfig config;
    struct {
        const char* key;
        int found;
        const char* value;
    } cases[] = {
            {"OrienT", 1, "90#note"}, {"OrienB", 1, "270"},    {"RowType", 1, ""},
            {"Mode", 1, "abcd"},      {"Orien", 1, "90#note"}, {"Missing", 0, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Room for a full chunk of 255 characters and its NUL.
        char out[256];
        // Shows that readKey leaves the buffer alone when the key is absent.
        std::strcpy(out, "unchanged");
        EXPECT_EQ(config.readKey(c.key, out), c.found);
        EXPECT_STREQ(out, c.value);
    }
    // readKey logs neither a hit nor an absent key; those lines belong to readValueKey and
    // readBoolKey.
    EXPECT_TRUE(logged().empty());
}

TEST_F(ConfigTest, KeyLongerThanAChunkIsAbsent)
{
    // The line is read as 255 k's and then 45 k's with "=1", and neither chunk starts with 300
    // k's.
    std::string key = repeat('k', 300);
    ASSERT_TRUE(writeConfig(key + "=1\n"));
    SLyrConfig config;
    char out[256] = "";
    EXPECT_EQ(config.readKey(key.c_str(), out), 0);
    EXPECT_EQ(config.readValueKey(key.c_str()), 0);
    // Its first 255 characters are a chunk of their own and do define the
    // shorter key.
    EXPECT_EQ(config.readKey(key.substr(0, 255).c_str(), out), 1);
    // The '=' went into the second chunk, so the shorter key has no value.
    EXPECT_STREQ(out, "");
}

TEST_F(ConfigTest, NullArgumentsAreRefused)
{
    ASSERT_TRUE(writeConfig("OrienT=90\n"));
    SLyrConfig config;
    char out[256] = "";
    EXPECT_EQ(config.readKey(nullptr, out), 0);
    EXPECT_EQ(config.readKey("OrienT", nullptr), 0);
    EXPECT_EQ(config.readValueKey(nullptr), 0);
    EXPECT_FALSE(config.readBoolKey(nullptr));
    // One line for each of the four calls: the int and bool reads add none of their own when the
    // key is null.
    EXPECT_EQ(logged(), (std::vector<std::string>(4, kBadArgs)));
}

TEST_F(ConfigTest, NullArgumentsAreCheckedBeforeTheFile)
{
    SLyrConfig config;
    char out[256] = "";
    // Drops the open-failure line the constructor has just logged, as there is no file in this
    // test.
    hostlog::clear();
    EXPECT_EQ(config.readKey(nullptr, out), 0);
    EXPECT_EQ(config.readKey("OrienT", out), 0);
    EXPECT_EQ(logged(), (std::vector<std::string>{kBadArgs, kNoFile}));
}

TEST_F(ConfigTest, ReadsAreIndependentOfTheirOrder)
{
    ASSERT_TRUE(writeConfig("RowType=true\nOrienB=270\nOrienT=90\n"));
    SLyrConfig config;
    // OrienT is the last line of the file and OrienB stands above it, so a search that went on
    // from the previous position would miss OrienB. The second round starts after reads that have
    // already gone through the file.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(config.readBoolKey("RowType"));
        EXPECT_EQ(config.readValueKey("OrienT"), 90);
        // An absent key takes the search to the end of the file, and the next read must still find
        // its key.
        EXPECT_EQ(config.readValueKey("Absent"), 0);
        EXPECT_EQ(config.readValueKey("OrienB"), 270);
        EXPECT_EQ(config.readValueKey("OrienT"), 90);
    }
}

TEST_F(ConfigTest, FileIsOpenOnlyWhileTheReaderLives)
{
    ASSERT_TRUE(writeConfig("OrienT=90\n"));
    // Taken after the file is written, so that the reader's descriptor is the only difference.
    int before = openDescriptors();
    {
        SLyrConfig config;
        EXPECT_EQ(openDescriptors(), before + 1);
        // The reader only reads: the file is left as it was.
        EXPECT_EQ(config.readValueKey("OrienT"), 90);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Opens the FIFO's writing end, which lets a reader blocked in its open
// go on, unless disarmed within a few seconds: a reader that waits for a
// writer shows as a failure instead of a hang.
class FifoRelease {
public:
    explicit FifoRelease(const std::string& path)
        : mThread([this, path] {
            std::unique_lock<std::mutex> l(mLock);
            // Gives the predicate's value: true once disarmed, false when five seconds have passed
            // without it.
            if (mCond.wait_for(l, std::chrono::seconds(5), [this] { return mDisarmed; }))
                return;
            mReleased = true;
            // With O_NONBLOCK the open fails at once when the FIFO has no reader, so this thread
            // cannot get stuck itself.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        })
    {
    }
    // True when the reader had to be released.
    bool disarm()
    {
        {
            // The inner block gives the lock back before the join: the thread needs it to wake
            // from its wait, and joining with it held would deadlock.
            std::lock_guard<std::mutex> l(mLock);
            mDisarmed = true;
        }
        mCond.notify_one();
        // After the join mReleased can be read without the lock. Call disarm exactly once:
        // destroying a thread that was not joined ends the process, and a second join throws.
        mThread.join();
        return mReleased;
    }

private:
    std::mutex mLock;
    std::condition_variable mCond;
    bool mDisarmed = false;
    bool mReleased = false;
    // Declared last, so that the mutex, the condition and both flags exist before the thread
    // starts using them.
    std::thread mThread;
};

// Only a regular file is read: anything else in its place gets the
// open-failure line, as a missing file does, and a FIFO does not hold the
// reader up waiting for a writer.
TEST_F(ConfigTest, AnythingButARegularFileIsNotOpened)
{
    const std::string host = hostdevice::hostPath(kPath);
    // mkdir, mkfifo and symlink need the parent directory to exist, and nothing else in this test
    // writes a file there.
    ASSERT_TRUE(hostdevice::writeFile("/system/etc/other.cfg", "OrienT=90\n"));
    const struct {
        const char* name;
        int (*make)(const char* path);
    } cases[] = {
            {"directory", [](const char* p) { return ::mkdir(p, 0755); }},
            {"FIFO", [](const char* p) { return ::mkfifo(p, 0644); }},
            {"character device", [](const char* p) { return ::symlink("/dev/null", p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(host.c_str());
        ::rmdir(host.c_str());
        // Fails with EEXIST if the previous case's object is still there. unlink removes a FIFO or
        // a link and rmdir a directory, so both are tried first and their results ignored.
        ASSERT_EQ(0, c.make(host.c_str())) << std::strerror(errno);
        hostlog::clear();
        const int before = openDescriptors();
        // Started before the read, because a reader blocked in its open would never get as far as
        // starting it.
        FifoRelease release(host);
        const Settings s = readAsCompositor();
        EXPECT_FALSE(release.disarm()) << "the reader waited for a writer";
        EXPECT_EQ(s.orienT, 0);
        EXPECT_EQ(s.orienB, 0);
        EXPECT_FALSE(s.rowType);
        EXPECT_EQ(logged(), (std::vector<std::string>{kOpenFailed, kNoFile, kNoFile, kNoFile}));
        // Whatever the reader opened in order to look at it must be closed again. disarm has
        // joined the helper thread by now, so its descriptor cannot disturb the count.
        EXPECT_EQ(openDescriptors(), before);
    }
    ::unlink(host.c_str());
    ::rmdir(host.c_str());
}

} // namespace
