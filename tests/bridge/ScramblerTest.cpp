// The name scrambler: format, round trips, buffer independence, limits and
// the developer's debug record.

#include <Scrambler.h>

#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Text of n bytes using every byte value 1..255 in turn (no NUL).
std::string sampleText(size_t n, unsigned seed = 0)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(1 + (i * 37 + seed * 11) % 255);
    return s;
}

typedef char* (*Decoder)(const char*);
const Decoder kDecoders[] = {decode, decode2, decode3, decode4};
const char* const kDecoderNames[] = {"decode", "decode2", "decode3", "decode4"};

TEST(Scrambler, RoundTripsThroughEveryDecoder)
{
    // 11 and 22: the last pair uses key position 10; 99 fills the buffer.
    for (size_t n : {1, 10, 11, 12, 22, 99}) {
        for (unsigned seed = 0; seed < 3; ++seed) {
            std::string text = sampleText(n, seed);
            std::string scrambled = ecode(text.c_str());
            ASSERT_EQ(scrambled.size(), 2 * n) << "length " << n;
            for (size_t d = 0; d < 4; ++d)
                EXPECT_EQ(kDecoders[d](scrambled.c_str()), text)
                        << kDecoderNames[d] << ", length " << n;
        }
    }
}

TEST(Scrambler, EmptyTextIsTheEmptyString)
{
    EXPECT_STREQ(ecode(""), "");
    for (Decoder d : kDecoders)
        EXPECT_STREQ(d(""), "");
}

TEST(Scrambler, PairsAreLowerCaseWithSecondLettersFromQToZ)
{
    // Every byte value, at every key position.
    std::string text;
    for (int b = 1; b < 256; ++b)
        text += static_cast<char>(b);
    for (size_t start = 0; start < text.size(); start += 99) {
        std::string part = text.substr(start, 99);
        std::string scrambled = ecode(part.c_str());
        for (size_t i = 0; i < scrambled.size(); i += 2) {
            EXPECT_TRUE(scrambled[i] >= 'a' && scrambled[i] <= 'z') << scrambled;
            EXPECT_TRUE(scrambled[i + 1] >= 'q' && scrambled[i + 1] <= 'z') << scrambled;
        }
    }
}

TEST(Scrambler, PairsStandInReverseOrderAndTheKeyRepeatsEvery11Bytes)
{
    // The first pairs encode the last bytes, from key position 0 on, so a
    // text's scrambled form starts with that of its tail.
    std::string text = sampleText(40);
    std::string whole = ecode(text.c_str());
    for (size_t tail : {1, 5, 11, 23}) {
        std::string part = ecode(text.substr(text.size() - tail).c_str());
        EXPECT_EQ(whole.substr(0, 2 * tail), part) << "tail of " << tail;
    }
    // One repeated byte: the pairs repeat with the key, after 11 pairs.
    std::string same = ecode(std::string(33, 'n').c_str());
    EXPECT_EQ(same.substr(0, 22), same.substr(22, 22));
    EXPECT_NE(same.substr(0, 2), same.substr(2, 2));
}

TEST(Scrambler, LettersCountDownFromZ)
{
    EXPECT_EQ(get16(0), 'z');
    EXPECT_EQ(get16(9), 'q');
    EXPECT_EQ(get16(25), 'a');
}

TEST(Scrambler, EachRoutineHasItsOwnBuffer)
{
    std::string a = ecode("android/view/Surface"), b = ecode("loadClass"), c = ecode("(I)V"),
                d = ecode("<init>");
    const char* ra = decode(a.c_str());
    const char* rb = decode2(b.c_str());
    const char* rc = decode3(c.c_str());
    const char* rd = decode4(d.c_str());
    const char* re = ecode("unrelated");
    EXPECT_STREQ(ra, "android/view/Surface");
    EXPECT_STREQ(rb, "loadClass");
    EXPECT_STREQ(rc, "(I)V");
    EXPECT_STREQ(rd, "<init>");
    EXPECT_EQ(std::strlen(re), 18u);
    // A second call of the same routine replaces its result.
    const char* again = decode(b.c_str());
    EXPECT_EQ(again, ra);
    EXPECT_STREQ(ra, "loadClass");
}

TEST(Scrambler, InputBeyondTheLimitsIsTruncatedToWhatFits)
{
    // ecode keeps the first 99 bytes: 198 letters and the terminator.
    std::string longText = sampleText(150);
    std::string expected = ecode(longText.substr(0, 99).c_str());
    const char* scrambled = ecode(longText.c_str());
    EXPECT_EQ(std::strlen(scrambled), 198u);
    EXPECT_EQ(scrambled, expected);

    // A decoder keeps the first 199 bytes of the text, each with the key
    // position that encoded it. The scrambled forms of 11-byte texts are
    // pairs at key positions 0 to 10, so 19 of them in a row are the
    // scrambled form of a 209-byte text: the texts in reverse order.
    std::string scrambled209, plain209;
    for (unsigned k = 0; k < 19; ++k) {
        std::string block = sampleText(11, k);
        scrambled209 += ecode(block.c_str());
        plain209 = block + plain209;
    }
    ASSERT_EQ(decode(scrambled209.substr(2 * 110).c_str()), plain209.substr(0, 99));
    for (Decoder d : kDecoders)
        EXPECT_EQ(d(scrambled209.c_str()), plain209.substr(0, 199));
    // An odd letter at the end is no pair and is ignored.
    std::string odd = ecode("odd") + std::string("k");
    EXPECT_STREQ(decode(odd.c_str()), "odd");
}

TEST(Scrambler, DecodersTakeAnyLettersWithoutHarm)
{
    // Not made by the encoder: any bytes still decode to some text.
    std::string junk;
    for (int i = 0; i < 600; ++i)
        junk += static_cast<char>(1 + (i * 53) % 255);
    for (Decoder d : kDecoders)
        EXPECT_LE(std::strlen(d(junk.c_str())), 199u);
}

std::string readHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(ScramblerDebugFile, RecordAppendsTextScrambledAndDecodedForms)
{
    hostdevice::ScopedRoot root;
    ASSERT_TRUE(hostdevice::writeFile("/sdcard/lyr/open3d.txt", "old\n"));
    std::string scrambled = ecode("abc");
    outecode("abc");
    std::string record = "abc\n\r\n\r" + scrambled + "\n\r\n\rabc\n\r\n\r\n\r\n\r";
    ASSERT_EQ(record.size(), 28u);
    std::string file = readHostFile(hostdevice::hostPath("/sdcard/lyr/open3d.txt"));
    EXPECT_EQ(file, "old\n" + record);
    outecode("abc");
    EXPECT_EQ(readHostFile(hostdevice::hostPath("/sdcard/lyr/open3d.txt")),
              "old\n" + record + record);
}

TEST(ScramblerDebugFile, MissingDirectoryWritesNothing)
{
    hostdevice::ScopedRoot root;
    EXPECT_EQ(msg_Dbg("abc", 3), 0);
    EXPECT_EQ(outecode("abc"), 0);
    EXPECT_FALSE(std::filesystem::exists(hostdevice::hostPath("/sdcard/lyr")));
    ASSERT_TRUE(hostdevice::writeFile("/sdcard/lyr/other", ""));
    EXPECT_EQ(msg_Dbg("abc", 3), 1);
    EXPECT_EQ(readHostFile(hostdevice::hostPath("/sdcard/lyr/open3d.txt")), "abc");
}

} // namespace
