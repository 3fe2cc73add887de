// The emulator's own pieces: argument checks, the eye views, the test card
// and PNG files. The end-to-end run is tested on the emulator binary.

#include "ConfigCheck.h"
#include "Options.h"
#include "OutputFolder.h"
#include "Panel.h"
#include "Picture.h"
#include "TestCard.h"
#include "Verdict.h"
#include "Words.h"

#include <SLyrConfig.h>
#include <hostdevice/Device.h>
#include <hostdevice/ScopedRoot.h>

#include <gtest/gtest.h>
#include <png.h>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>

namespace slyremu {
namespace {

// One refused command line. Only a piece of the message is kept, so the rest of its wording may
// change without touching the table; args must hold at least one word, since the test prints
// args[0] on failure.
struct BadArgs {
    std::vector<std::string> args;
    const char* expected; // a piece of the message
};

// Wrong sizes fail on form ("480x", "x800", "48 0x800") as well as on range ("0x800", "-4x800",
// "99999x2"), and both kinds must name the WxH form. "090" is refused although its number is 90,
// so a rotation has to be written exactly as one of the four values.
TEST(Options, RejectsBadInputWithAMessage)
{
    const BadArgs cases[] = {
            {{"--size", "480"}, "WxH"},
            {{"--size", "480x"}, "WxH"},
            {{"--size", "x800"}, "WxH"},
            {{"--size", "0x800"}, "WxH"},
            {{"--size", "-4x800"}, "WxH"},
            {{"--size", "99999x2"}, "WxH"},
            {{"--size", "48 0x800"}, "WxH"},
            {{"--rotation", "45"}, "0, 90, 180 or 270"},
            {{"--rotation", "-90"}, "0, 90, 180 or 270"},
            {{"--rotation", "090"}, "0, 90, 180 or 270"},
            {{"--rotation"}, "needs a value"},
            // A forgotten value: the next option is not taken for it.
            {{"--config", "--out", "x"}, "--config needs a file name; got the option --out"},
            {{"--input", "--size", "4x4"}, "--input needs a file name; got the option --size"},
            {{"--out", "--timings"}, "--out needs a folder name; got the option --timings"},
            {{"--test-card", ""}, "needs a file name"},
            {{"--interleave", "fast"}, "stencil or one-pass"},
            {{"--interleave"}, "needs a value"},
            {{"--frobnicate"}, "unknown option"},
    };
    for (const BadArgs& c : cases) {
        // Fresh for each row: a message or an option left by the row before could otherwise
        // satisfy the checks of this one.
        Options options;
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, &options, &error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(Options, TakesEveryOption)
{
    Options options;
    std::string error;
    // The size, rotation and folder given here differ from the defaults checked below (320x240
    // against 480x800, 270 against -1, "pics" against "out"), so an option that was accepted but
    // not stored would show.
    ASSERT_TRUE(parseOptions(
            {"--config", "a.cfg", "--input", "b.png", "--size", "320x240", "--rotation", "270",
             "--out", "pics", "--timings", "--test-card", "card.png"},
            &options, &error))
            << error;
    EXPECT_EQ(options.config, "a.cfg");
    EXPECT_EQ(options.input, "b.png");
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 240);
    EXPECT_EQ(options.rotation, 270);
    EXPECT_EQ(options.out, "pics");
    EXPECT_TRUE(options.timings);
    EXPECT_EQ(options.testCard, "card.png");

    Options defaults;
    // No arguments at all is a valid command line. The rotation then stays -1, which --rotation
    // itself cannot give because it takes 0, 90, 180 or 270, so -1 can stand for "not asked".
    ASSERT_TRUE(parseOptions({}, &defaults, &error));
    EXPECT_EQ(defaults.width, 480);
    EXPECT_EQ(defaults.height, 800);
    EXPECT_EQ(defaults.rotation, -1);
    EXPECT_EQ(defaults.out, "out");
}

// The output folder keeps only what the last run wrote, and never touches
// what no run of the emulator wrote.
TEST(OutputFolder, LeavesOnlyWhatTheRunWrote)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path top =
            fs::temp_directory_path() / ("slyr-outfolder-" + std::to_string(::getpid()));
    // A failed ASSERT returns before the clean-up at the end, so a folder from an earlier process
    // with the same id may still be here. Removing a path that does not exist is no error.
    fs::remove_all(top);
    // Neither this folder nor its parent exists when the first run opens it. A file stream does
    // not create folders, so opening the output folder has to.
    const fs::path dir = top / "out";
    // Lists the top level only, hidden names included. The order of a directory iterator is
    // unspecified, hence the sort; '.' sorts before digits and letters, so the manifest comes
    // first in the lists expected below.
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    using Names = std::vector<std::string>;
    std::string error;
    {
        // The first run leaves three files and a folder with a folder inside it, so the next run
        // has to remove a whole tree and not just plain files.
        OutputFolder first;
        ASSERT_EQ(first.open(dir.string(), {}, &error), kExitOk) << error;
        for (const char* n : {"01-a.png", "02-b.png", "slyr.cfg", "tour"}) {
            // A name is recorded before the file is made, and that record is what lets a later run
            // tell the emulator's files from the user's.
            ASSERT_TRUE(first.wrote(n, &error)) << error;
            if (std::string(n) == "tour")
                fs::create_directories(dir / n / "deep");
            else
                std::ofstream(dir / n) << "x";
        }
        // Compared with the canonical path because the temporary folder may itself be reached
        // through a symbolic link.
        EXPECT_EQ(first.absolute(), fs::canonical(dir).string());
    }
    {
        // A shorter run: the longer one's files go, its own config stays.
        OutputFolder second;
        // The second argument lists files the new run still needs, here the configuration it was
        // given. Opening does the cleaning: 01-a.png, 02-b.png and the tour folder are gone before
        // this run has written anything.
        ASSERT_EQ(second.open(dir.string(), {(dir / "slyr.cfg").string()}, &error), kExitOk)
                << error;
        EXPECT_EQ(names(), (Names{".slyr-emulator", "slyr.cfg"}));
        // Gives the third run something to remove. The slyr.cfg that was spared here must also
        // stay on record, because the third run, which does not ask to keep it, is expected to
        // clear it away.
        ASSERT_TRUE(second.wrote("01-a.png", &error));
        std::ofstream(dir / "01-a.png") << "x";
    }
    {
        // A name the manifest cannot mean: never followed out of the folder.
        std::ofstream(top / "precious") << "x";
        // Three lines that lead out of the folder: a file beside it, the root, and the parent.
        // Joined to the folder, "../precious" would name the file made just above.
        std::ofstream(dir / OutputFolder::kManifest, std::ios::app) << "../precious\n/\n..\n";
        OutputFolder third;
        // Such lines are passed over and do not make the folder unusable: opening succeeds, and
        // the proper entries of the manifest are still cleaned.
        ASSERT_EQ(third.open(dir.string(), {}, &error), kExitOk) << error;
        EXPECT_TRUE(fs::exists(top / "precious"));
        EXPECT_EQ(names(), (Names{".slyr-emulator"}));
    }
    {
        // A file of the user's: refused, and nothing removed.
        OutputFolder fourth;
        // This run records index.html, while notes.txt is put into the folder without being
        // recorded.
        ASSERT_EQ(fourth.open(dir.string(), {}, &error), kExitOk) << error;
        ASSERT_TRUE(fourth.wrote("index.html", &error));
        std::ofstream(dir / "index.html") << "x";
        std::ofstream(dir / "notes.txt") << "mine";
        OutputFolder fifth;
        // The refusal must come before the first removal. index.html is on record and could have
        // been deleted, yet the listing below still holds it beside notes.txt.
        EXPECT_EQ(fifth.open(dir.string(), {}, &error), kExitBadInput);
        EXPECT_NE(error.find("holds files this emulator did not write (notes.txt)"),
                  std::string::npos)
                << error;
        EXPECT_EQ(names(), (Names{".slyr-emulator", "index.html", "notes.txt"}));
    }
    fs::remove_all(top);
}

// A frame whose every pixel encodes its own coordinates.
Picture codedFrame(int w, int h)
{
    // The column goes into the first channel and the row into the second, so a pixel that was
    // moved tells where it came from. A channel is one byte, so this is unique only while both
    // sides are at most 256.
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = rgba(x, y, 0);
    return p;
}

TEST(EyeViews, LinesAndBetweenTakeAlternateRowsOrColumns)
{
    // The flag passed to both views chooses the direction: true works on rows, false on columns.
    // The width of 6 is even, so every column has a partner.
    const Picture frame = codedFrame(6, 5); // odd height: last row has no partner
    const Picture rowLines = linesView(frame, true);
    const Picture rowBetween = betweenView(frame, true);
    const Picture colLines = linesView(frame, false);
    const Picture colBetween = betweenView(frame, false);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Clearing the lowest bit gives the even line of a pair: rows 2 and 3 both show row 2.
            EXPECT_EQ(rowLines.at(x, y), rgba(x, y & ~1, 0)) << x << "," << y;
            // Setting the lowest bit gives the odd line of a pair: rows 2 and 3 both show row 3.
            // Row 4 would need row 5, which a height of 5 does not have, so it shows itself.
            EXPECT_EQ(rowBetween.at(x, y), rgba(x, y == 4 ? 4 : (y | 1), 0)) << x << "," << y;
            EXPECT_EQ(colLines.at(x, y), rgba(x & ~1, y, 0)) << x << "," << y;
            EXPECT_EQ(colBetween.at(x, y), rgba(x | 1, y, 0)) << x << "," << y;
        }
    }
}

// The other tests judge pictures by asking viewOf about single pixels, which works only if no
// pixel of the card is ambiguous, the letters included.
TEST(TestCard, EveryPixelTellsItsView)
{
    const Picture card = makeTestCard(480, 800);
    int letters[2] = {0, 0};
    for (int y = 0; y < card.height; ++y) {
        for (int x = 0; x < card.width; ++x) {
            const View expected = x < 240 ? View::First : View::Second;
            // ASSERT and not EXPECT: a broken card would otherwise report up to 480 x 800 = 384000
            // failures.
            ASSERT_EQ(viewOf(card.at(x, y)), expected) << x << "," << y;
            const uint32_t c = card.at(x, y);
            // Counts the ink of the letters: pixels in which the lowest byte and the third byte
            // are both dark. Such a pixel has already passed the check above, so it still tells
            // its view.
            if ((c & 0xff) < 100 && (c >> 16 & 0xff) < 100)
                ++letters[x < 240 ? 0 : 1];
        }
    }
    // Both glyphs are drawn, and "R" has more ink than "L".
    EXPECT_GT(letters[0], 1000);
    EXPECT_GT(letters[1], letters[0]);
}

// A 7 x 3 frame is neither square nor even, so exchanged sides or a wrong row length would change
// the result, and a vertical flip made in only one of the two functions would change the pixels.
TEST(Png, RoundTripKeepsPixelsAndOrientation)
{
    const auto dir =
            std::filesystem::temp_directory_path() / ("slyr-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Picture frame = codedFrame(7, 3);
    std::string error;
    ASSERT_TRUE(writePng((dir / "f.png").string(), frame, &error)) << error;
    Picture back;
    ASSERT_TRUE(readPng((dir / "f.png").string(), &back, &error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, frame.pixels);

    // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
    // text is on disk before readPng opens it.
    std::ofstream(dir / "bad.png") << "not a picture";
    EXPECT_FALSE(readPng((dir / "bad.png").string(), &back, &error));
    EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;
    // A file that cannot be opened and a file that opens but is no PNG have different messages, so
    // that the user can tell a wrong path from a wrong file.
    EXPECT_FALSE(readPng((dir / "missing.png").string(), &back, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// A 16-bit picture without gAMA or sRGB keeps its colours: its samples are
// sRGB like every other picture's, not linear light.
TEST(Png, SixteenBitPictureKeepsItsColours)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("slyr-16bit-" + std::to_string(::getpid()) + ".png"))
                                     .string();
    // Written with libpng directly, to choose 16 bits for each sample and to leave out the gAMA
    // and sRGB chunks.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here with a value other
    // than 0, which fails this ASSERT. The jump target must be set before the writing calls below
    // can fail.
    ASSERT_EQ(0, setjmp(png_jmpbuf(png)));
    png_init_io(png, f);
    // Two pixels wide and one high, three samples of 16 bits each: 2 x 3 x 2 = 12 bytes, the
    // length of the row below.
    png_set_IHDR(png, info, 2, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // (200, 40, 40) and (40, 60, 200), each byte doubled to 16 bits, big-endian.
    png_byte row[12] = {200, 200, 40, 40, 40, 40, 40, 40, 60, 60, 200, 200};
    // Doubling a byte multiplies it by 257: 200 becomes 51400. Both dropping the low byte and
    // dividing by 257 give back exactly 200, so a difference in the result can come only from a
    // colour conversion.
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The file has to be closed before it is read back, as the last bytes may still be in the
    // stream's buffer.
    std::fclose(f);

    Picture p;
    std::string error;
    ASSERT_TRUE(readPng(path, &p, &error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(p.width, 2);
    // Taken for linear light and converted to sRGB, a sample of 40 would come out at about 110.
    EXPECT_EQ(p.at(0, 0), rgba(200, 40, 40));
    EXPECT_EQ(p.at(1, 0), rgba(40, 60, 200));
}

// A side-by-side pair whose views share a gradient and differ only where an
// object sits, as in a photograph.
Picture pair(int w, int h, bool sameViews = false)
{
    // The width must be even and at least 2: half is used as a divisor, and an odd width would
    // leave a column that belongs to neither view.
    Picture p(w, h);
    const int half = w / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= half && !sameViews;
            const int vx = x % half;
            // The object sits 12 columns further left in the right view. At 120 x 80 each half is
            // 60 wide: the object covers columns 27 to 45 of the left view and 15 to 33 of the
            // right one, in rows 21 to 59. The views therefore differ only in columns 15 to 26 and
            // 34 to 45.
            const int cx = right ? half / 2 - 6 : half / 2 + 6;
            const bool object = std::abs(vx - cx) < half / 6 && std::abs(y - h / 2) < h / 4;
            p.at(x, y) = object ? rgba(240, 240, 60) : rgba(vx * 255 / half, 80 + y % 100, 160);
        }
    return p;
}

// Cuts one view out of the side-by-side buffer and stretches it back to the buffer's size, as an
// eye would see it alone: from 120 x 80 a half of 60 x 80, then 120 x 80 again.
Picture stretchedHalf(const Picture& buffer, bool right)
{
    Picture half(buffer.width / 2, buffer.height);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            half.at(x, y) = buffer.at(x + (right ? half.width : 0), y);
    return resized(half, buffer.width, buffer.height);
}

// Rows taken in turn from two pictures, every second one repeated as the
// barrier repeats its lines.
Picture rowsOf(const Picture& even, const Picture& odd, bool blackOdd = false)
{
    // Row y of the result is row y of its source, so nothing is shifted: row 4 comes from even,
    // row 5 from odd. With blackOdd the second picture is not read at all.
    Picture p(even.width, even.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = y % 2 == 0 ? even.at(x, y) : blackOdd ? rgba(0, 0, 0) : odd.at(x, y);
    return p;
}

TEST(Verdict, TellsWhatAnEyeSeesOfAnyPair)
{
    const Picture buffer = pair(120, 80);
    const Picture left = stretchedHalf(buffer, false);
    const Picture right = stretchedHalf(buffer, true);
    const Picture same = pair(120, 80, true);
    // What an eye sees can be judged only against the buffer it came from, so each row carries its
    // own. It is a pointer, so buffer and same must outlive the table. The last two rows use a
    // buffer with equal halves: there a single view cannot be named, but the whole frame still
    // can.
    const struct {
        const char* what;
        Picture eye;
        const Picture* buffer;
        Sight sight;
    } cases[] = {
            {"the left half", left, &buffer, Sight::LeftView},
            {"the right half", right, &buffer, Sight::RightView},
            {"the left half, every line doubled", linesView(left, true), &buffer, Sight::LeftView},
            {"the whole buffer", buffer, &buffer, Sight::WholeFrame},
            {"rows of both views", rowsOf(left, right), &buffer, Sight::Mixed},
            {"columns of both views", linesView(rowsOf(left, right), false), &buffer, Sight::Mixed},
            {"one view between black rows", rowsOf(left, left, true), &buffer, Sight::Gaps},
            {"a grey window", Picture(120, 80, rgba(128, 128, 128)), &buffer, Sight::Other},
            {"black", Picture(120, 80), &buffer, Sight::Nothing},
            {"halves alike", stretchedHalf(same, false), &same, Sight::CannotTell},
            {"halves alike, the whole", same, &same, Sight::WholeFrame},
    };
    // The comparison goes through sightText so that a failure prints words and not the numbers of
    // an enumeration.
    for (const auto& c : cases)
        EXPECT_EQ(sightText(eyeSees(c.eye, *c.buffer)), std::string(sightText(c.sight))) << c.what;
    // Blackness is decided without the buffer: an empty one still gives Nothing.
    EXPECT_EQ(int(eyeSees(Picture(4, 4), Picture())), int(Sight::Nothing));
}

// Rows from three pictures by shares of ten: rows y % 10 < first from a,
// then up to second from b, the rest from c.
Picture rowsByTens(const Picture& a, const Picture& b, const Picture& c, int first, int second)
{
    // With first 7 and second 8, rows 0 to 6 of each ten come from a, row 7 from b, and rows 8 and
    // 9 from c.
    Picture p(a.width, a.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = (y % 10 < first ? a : y % 10 < second ? b : c).at(x, y);
    return p;
}

// Both views mixed only when the eye sees both: a picture that matches one
// half in most rows and the other in a few is not a mixture; nor is one
// whose telling pixels lie on the lines of one view only.
TEST(Verdict, NamesAMixtureOnlyWhereBothViewsAreSeen)
{
    const Picture buffer = pair(120, 80);
    const Picture left = stretchedHalf(buffer, false);
    const Picture right = stretchedHalf(buffer, true);
    const Picture grey(120, 80, rgba(128, 128, 128));
    // Of 80 rows, 56 show the left view, 8 the right one and 16 are grey. Eight rows are too few
    // to call it a mixture, and the rest does not pass for a clear left view either.
    EXPECT_EQ(sightText(eyeSees(rowsByTens(left, right, grey, 7, 8), buffer)),
              std::string(sightText(Sight::Other)));
    // Half the rows from each view and no grey. The blocks are five rows high, so both views
    // appear on even as well as on odd rows.
    EXPECT_EQ(sightText(eyeSees(rowsByTens(left, right, grey, 5, 10), buffer)),
              std::string(sightText(Sight::Mixed)));

    // The views differ only in the odd rows, where the eye sees the right
    // view; it sees the left one in the even rows, which tell nothing.
    Picture odd = buffer;
    // Copies the left half over the right one in the even rows, so that the two views are equal
    // there and differ only in the odd rows. 60 is half of the buffer's 120 columns.
    for (int y = 0; y < odd.height; y += 2)
        for (int x = 0; x < 60; ++x)
            odd.at(x + 60, y) = odd.at(x, y);
    const Picture oddLeft = stretchedHalf(odd, false), oddRight = stretchedHalf(odd, true);
    // The odd rows alone would say "right view", but the even rows could be either one, so neither
    // RightView nor Mixed may be claimed.
    const Sight seen = eyeSees(rowsOf(oddLeft, oddRight), odd);
    EXPECT_EQ(sightText(seen), std::string(sightText(Sight::CannotTell)));
}

// The emulator's reading of slyr.cfg gives the numbers the compositor's own
// reader gives, on the same files.
TEST(ConfigCheck, ReadsAsTheCompositorReads)
{
    // The long row tests positions in a line: OrienT begins after 252 other characters and counts
    // as missing, and "true" begins after 8 + 247 = 255 characters and is not seen, which leaves
    // an empty value. The row with zero bytes gives its length, 23, because a plain literal would
    // end at the first zero; there OrienB is read as 27, which acts as 180.
    const struct {
        std::string text;
        std::vector<const char*> warnings; // pieces, in order
    } cases[] = {
            {"OrienT=90\nOrienB=270\nRowType=true\n", {}},
            {"OrienT = 2 70\r\nOrienB=90\r\nRowType= tr ue\r\n", {}},
            {"OrienT=90 # top\nOrienB=270\nRowType=true\n",
             {"there are no comments, the whole rest of the line is the value \"90#top\"",
              "unknown value \"90#top\", read as 90"}},
            {"OrienTB=5\nOrienT=90\nOrienB=-90\nRowType=True\n",
             {"line 2 \"OrienT=90\" is ignored: the first line with OrienT (line 1) wins",
              "\"OrienTB=5\" defines OrienT: keys match the beginning of a line",
              "OrienT=5 acts as 0", "OrienB=-90 acts as 180",
              "is read as false: only lower-case true is true"}},
            {"RowType=false\nRowType=true\nOrienT\n",
             {"has no '=': its value is empty", "OrienB is missing",
              "is ignored: the first line with RowType (line 1) wins"}},
            {" OrienT=90\norienb=270\nRowType=yes\n",
             {"\" OrienT=90\" is not read: a key must begin its line", "OrienT is missing",
              "\"orienb=270\" is not read: keys are case-sensitive (OrienB)", "OrienB is missing",
              "unknown value \"yes\", read as false"}},
            {"RowType=trueish\nOrienT=99999999999\nOrienB=abc\n",
             {"acts as 0", "unknown value \"abc\", read as 0", "\"trueish\" is read as true"}},
            {"", {"no recognised key"}},
            {std::string(252, 'x') + "OrienT=7\n" + "RowType=" + std::string(247, ' ') + "true\n",
             {"OrienT is missing", "unknown value \"\", read as false"}},
            {std::string("OrienT\0=90\nOrienB=27\0"
                         "0\n",
                         23),
             {"has no '='", "OrienB=27 acts as 180"}},
            {"# slyr.cfg\n", {"no recognised key"}},
    };
    hostdevice::ScopedRoot root;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The file is in place before the compositor's reader is constructed, so the reader meets
        // this row's text whether it reads at construction or at the first key.
        ASSERT_TRUE(hostdevice::writeFile("/system/etc/slyr.cfg", c.text));
        android::SLyrConfig compositor;
        const ConfigReading mine = readConfig(c.text);
        // The table holds no expected numbers: the compositor's own reader is the measure, and
        // these checks fail when the two readings drift apart.
        EXPECT_EQ(mine.orienT, compositor.readValueKey("OrienT"));
        EXPECT_EQ(mine.orienB, compositor.readValueKey("OrienB"));
        EXPECT_EQ(mine.rowType, compositor.readBoolKey("RowType"));
        std::string all;
        for (const std::string& w : mine.warnings)
            all += w + "\n";
        // The search moves only forward, which checks the order of the warnings. It goes on from
        // the start of the last match, so two pieces may lie in the same warning. A piece that is
        // not found leaves the position alone, and the later pieces are still looked for.
        size_t at = 0;
        for (const char* w : c.warnings) {
            const size_t found = all.find(w, at);
            EXPECT_NE(found, std::string::npos) << w << "\n" << all;
            at = found == std::string::npos ? at : found;
        }
        if (c.warnings.empty()) {
            EXPECT_EQ(all, "");
        }
    }
}

TEST(ConfigCheck, NamesTheFixForEachPanel)
{
    // The flag tells a barrier along the rows from one along the columns; the angle is the one
    // where the left eye sees the mask's lines, and so the right value for OrienT.
    const PanelModel rows{true, 90};
    const PanelModel columns{false, 180};
    using Fixes = std::vector<std::string>;
    EXPECT_EQ(configFixes(readConfig(idealConfig(rows)), rows), Fixes{});
    EXPECT_EQ(configFixes(readConfig(idealConfig(columns)), columns), Fixes{});
    // OrienB lies half a turn from OrienT: 180 + 180 = 360, which is 0.
    EXPECT_EQ(idealConfig(columns), "OrienT=180\nOrienB=0\nRowType=false\n");
    // Both values are wrong here, but the answer is one fix, because exchanging them mends both.
    EXPECT_EQ(configFixes(readConfig("OrienT=270\nOrienB=90\nRowType=true\n"), rows),
              Fixes{"swap OrienT and OrienB: OrienT=90, OrienB=270"});
    EXPECT_EQ(configFixes(readConfig("OrienT=180\nOrienB=0\nRowType=true\n"), columns),
              Fixes{"RowType=false for a column barrier"});
    // 45 acts as 180 for OrienB: right for this panel, though by accident.
    EXPECT_EQ(configFixes(readConfig("OrienT=0\nOrienB=45\nRowType=false\n"), PanelModel{false, 0}),
              Fixes{});
    // A swap only when each key holds the other's value.
    const std::string wrongT =
            "OrienT must be one of the two orientations where the barrier "
            "parts the eyes (90 or 270), the one where the left eye sees the "
            "mask's lines: OrienT=90";
    const std::string wrongB =
            "OrienB must be the other orientation where the barrier parts the eyes: OrienB=270";
    EXPECT_EQ(configFixes(readConfig("OrienT=90\nOrienB=90\nRowType=true\n"), rows), Fixes{wrongB});
    // OrienT holds the value that OrienB should have, but OrienB holds 180 and not 90. An exchange
    // would leave OrienT at 180, so two separate fixes are named. The last check below is the same
    // case the other way round.
    EXPECT_EQ(configFixes(readConfig("OrienT=270\nOrienB=180\nRowType=true\n"), rows),
              (Fixes{wrongT, wrongB}));
    EXPECT_EQ(configFixes(readConfig("OrienT=270\nOrienB=270\nRowType=true\n"), rows),
              Fixes{wrongT});
    EXPECT_EQ(configFixes(readConfig("OrienT=0\nOrienB=90\nRowType=true\n"), rows),
              (Fixes{wrongT, wrongB}));
}

// What a step says and whether it is wrong, from what the eyes see and the
// device's state; the runs show the common cases, these the rest.
TEST(Words, SayWhyAndWhatIsAtFault)
{
    // The plain good case: a row barrier held at its own angle, stereo on, interleave accepted by
    // the driver, and a configuration that suits the panel.
    Situation on;
    on.panel = PanelModel{true, 90};
    on.held = 90;
    on.driverInterleave = 1;
    on.hasLayer = true;
    on.on = 1;
    on.type = 3;
    on.config = readConfig("OrienT=90\nOrienB=270\nRowType=true\n");
    // Copied once the base case is complete; a field set on it after this line would be missing
    // from the copies. Each changed copy then departs from it in one respect.
    Situation rejected = on, swapped = on, cannot = on, across = on;
    // Interleave on was sent, yet the last thing the driver accepted was off: the fault lies with
    // the driver and not with slyr.cfg.
    rejected.driverInterleave = 0;
    rejected.interleaveOnSent = true;
    swapped.swap = 1;
    // Held at 0 with OrienT=0, the compositor does interleave, but the barrier parts the eyes only
    // at 90 and 270. The configuration is to blame, and the fix names OrienT=90.
    across.held = 0;
    across.config = readConfig("OrienT=0\nOrienB=270\nRowType=true\n");
    const struct {
        const char* what;
        Sight left, right;
        const Situation* s;
        const char* eyes;
        bool wrong;
        const char* fixOrNote;
    } cases[] = {
            {"own views", Sight::LeftView, Sight::RightView, &on,
             "left eye: the left view, right eye: the right view", false, ""},
            {"a driver that took interleave off", Sight::Mixed, Sight::Mixed, &rejected,
             "both eyes: both views mixed (the panel is not interleaving: its driver last "
             "accepted interleave off)",
             true, "the panel's driver did not take interleave on (0x4800)"},
            {"swap 1 asked, views exchanged", Sight::RightView, Sight::LeftView, &swapped,
             "views exchanged: the left eye sees the right view and the right eye the left view "
             "(as the application asked: swap 1)",
             false, ""},
            {"swap 1 asked, own views", Sight::LeftView, Sight::RightView, &swapped,
             "left eye: the left view, right eye: the right view (only because the configuration "
             "exchanges back",
             true, ""},
            {"alike halves", Sight::CannotTell, Sight::CannotTell, &cannot,
             "cannot tell: too few pixels tell the two halves of the picture apart", false, ""},
            {"interleaved where the barrier cannot part", Sight::Mixed, Sight::Mixed, &across,
             "both eyes: both views mixed (held at 0\u00b0 the barrier does not part the eyes)",
             true, "OrienT=90"},
            {"one eye black", Sight::RightView, Sight::Nothing, &on,
             "left eye: the right view, right eye: nothing", true,
             "no setting of slyr.cfg mends this"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StepVerdict v = judgeStep(c.left, c.right, *c.s);
        // Only the beginning has to match, so a row may stop before the end of a long explanation,
        // as the one for swap 1 with own views does.
        EXPECT_EQ(v.eyes.compare(0, std::strlen(c.eyes), c.eyes), 0) << v.eyes;
        EXPECT_EQ(v.wrong, c.wrong);
        std::string said = v.note;
        // Notes and fixes are joined before the search, so a row need not say in which of the two
        // its words appear.
        for (const std::string& f : v.fixes)
            said += f + "\n";
        EXPECT_NE(said.find(c.fixOrNote), std::string::npos) << said;
    }
}

// Rows are stored from the bottom but counted for the reader from the top. At height 800 stored
// row 0 is row 800 and stored row 2 is row 798: even numbers. At 801 they are rows 801 and 799:
// odd numbers, and stored row 800, the top one, has no partner. Columns are not turned round, so
// stored column 0 is column 1.
TEST(EyeViews, MaskLinesAreCountedAsThePicturesShowThem)
{
    EXPECT_EQ(maskLinesText(true, 480, 800), "rows 2, 4, 6, ... counted from 1 at the top");
    EXPECT_EQ(maskLinesText(true, 480, 801),
              "rows 3, 5, 7, ... counted from 1 at the top (row 1, the top one, has no partner)");
    EXPECT_EQ(maskLinesText(false, 480, 801), "columns 1, 3, 5, ... counted from 1 at the left");
    EXPECT_EQ(maskLinesText(false, 41, 8),
              "columns 1, 3, 5, ... 39 counted from 1 at the left (the last column, 41, has no "
              "partner)");
    EXPECT_NE(maskLinesText(true, 8, 1).find("no rows"), std::string::npos);
}

// Without the barrier, or where it does not part them, both eyes see the frame.
TEST(EyeViews, TheBarrierPartsTheEyesOnlyWhileInterleaving)
{
    const Picture frame = codedFrame(6, 4);
    const PanelModel rows{true, 90};
    const EyePictures on = eyePictures(frame, rows, 90, true);
    EXPECT_TRUE(on.separated);
    EXPECT_NE(on.left.pixels, on.right.pixels);
    // The two ways to lose the separation: held correctly but not interleaving, and interleaving
    // but held at 0, where a row barrier made for 90 does not part the eyes.
    for (const auto& c : {std::make_pair(90, false), std::make_pair(0, true)}) {
        const EyePictures eyes = eyePictures(frame, rows, c.first, c.second);
        EXPECT_FALSE(eyes.separated);
        // Unseparated eyes still see the frame as the phone is held, so the expected picture is
        // the frame turned for the viewer and not the raw frame.
        EXPECT_EQ(eyes.left.pixels, toViewer(frame, c.first).pixels);
        EXPECT_EQ(eyes.right.pixels, eyes.left.pixels);
    }
}

} // namespace
} // namespace slyremu
