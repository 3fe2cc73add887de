/*
 * Checks the host log that stands behind the Android logging calls. Each test writes lines through
 * __android_log_print and reads them back with hostlog::entries(), or from a file set as the echo.
 * The captured lines sit in one ring shared by the tests, so the fixture empties it around every
 * case and each size expected here counts from an empty ring.
 */
#include <android/log.h>
#include <hostlog/LogCapture.h>
#include <slyrtest/Allocations.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { hostlog::clear(); }
    void TearDown() override { hostlog::clear(); }
};

TEST_F(LogTest, KeepsEachLineAndEchoesItInLogcatForm)
{
    FILE* echo = std::tmpfile();
    ASSERT_NE(nullptr, echo);
    hostlog::setEcho(echo);
    // The return value is the length of the formatted text alone: "line -1,7" has 9 characters,
    // with the priority and tag not counted.
    EXPECT_EQ(9, __android_log_print(ANDROID_LOG_INFO, "Tag", "%s %d,%u", "line", -1, 7u));
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "no tag");
    // Detach the echo before the file is closed below, or later log lines would go to a closed
    // stream.
    hostlog::setEcho(nullptr);

    const std::vector<hostlog::Entry> log = hostlog::entries();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("I/Tag: line -1,7", log[0].logcat());
    EXPECT_EQ("E/: no tag", log[1].logcat());
    ASSERT_EQ(1u, hostlog::entries("Tag").size());

    char printed[64] = {};
    std::rewind(echo);
    EXPECT_EQ(sizeof "I/Tag: line -1,7\nE/: no tag\n" - 1,
              std::fread(printed, 1, sizeof printed - 1, echo));
    EXPECT_STREQ("I/Tag: line -1,7\nE/: no tag\n", printed);
    std::fclose(echo);
}

TEST_F(LogTest, LongTextAndTagAreCut)
{
    const std::string text(hostlog::kMaxText + 50, 't');
    const std::string tag(hostlog::kMaxTag + 5, 'g');
    // The caller is told the full length, kMaxText + 50, although only the first kMaxText
    // characters are kept.
    EXPECT_EQ(int(text.size()),
              __android_log_print(ANDROID_LOG_WARN, tag.c_str(), "%s", text.c_str()));
    const std::vector<hostlog::Entry> log = hostlog::entries();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(text.substr(0, hostlog::kMaxText), log[0].text);
    EXPECT_EQ(tag.substr(0, hostlog::kMaxTag), log[0].tag);
}

// A full ring overwrites its oldest lines and, like every line before it,
// allocates nothing; clear() starts it afresh.
TEST_F(LogTest, FullRingKeepsTheNewestLinesWithoutAllocating)
{
    const size_t extra = 10;
    __android_log_print(ANDROID_LOG_DEBUG, "Ring", "%zu", size_t(0));
    const slyrtest::AllocationScope allocations;
    for (size_t i = 1; i < hostlog::kCapacity + extra; ++i)
        __android_log_print(ANDROID_LOG_DEBUG, "Ring", "%zu", i);
    // Read the count before entries() builds its vector and strings, which may allocate.
    EXPECT_EQ(0u, allocations.count());

    const std::vector<hostlog::Entry> log = hostlog::entries();
    ASSERT_EQ(hostlog::kCapacity, log.size());
    EXPECT_EQ(std::to_string(extra), log.front().text);
    EXPECT_EQ(std::to_string(hostlog::kCapacity + extra - 1), log.back().text);
    EXPECT_EQ(extra, hostlog::overwritten());

    hostlog::clear();
    EXPECT_TRUE(hostlog::entries().empty());
    EXPECT_EQ(0u, hostlog::overwritten());
    __android_log_print(ANDROID_LOG_DEBUG, "Ring", "after");
    ASSERT_EQ(1u, hostlog::entries().size());
    EXPECT_EQ("after", hostlog::entries()[0].text);
}

} // namespace
