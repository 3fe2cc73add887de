// Fuzzes the emulator's readers of what its user hands it: the PNG decoder,
// the configuration's display and check, and the option parser, each answer checked
// against what its callers rely on.
//
// Input: the first byte picks the reader; the rest is a PNG file, a
// configuration, or options separated by NUL bytes.

#include "ConfigCheck.h"
#include "Input.h"
#include "Options.h"
#include "Panel.h"
#include "Picture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

// Runs one of three readers on an input and holds it to its promises: a refusal carries an error
// text, and an accepted result has its fields in range. The first byte modulo 3 picks the reader,
// and for a configuration its quotient also sets the display limit. The functions here keep no
// state between inputs. An input with no first byte, or above 1 MiB, is skipped.
const size_t kMaxInput = 1 << 20;

void check(bool ok, const char* what)
{
    fuzzsupport::check(ok, "emulator input fuzzer", what);
}

void png(const std::string& bytes)
{
    slyremu::Picture picture;
    std::string error;
    if (!slyremu::decodePng(bytes, "input", &picture, &error)) {
        check(!error.empty(), "a refused picture says why");
        return;
    }
    check(picture.width >= 1 && picture.width <= slyremu::kMaxPictureSide, "width in range");
    check(picture.height >= 1 && picture.height <= slyremu::kMaxPictureSide, "height in range");
    check(picture.pixels.size() == size_t(picture.width) * size_t(picture.height),
          "one word per pixel");
}

void config(const std::string& text, size_t maxBytes)
{
    const std::string shown = slyremu::printableConfig(text, maxBytes);
    // Works for signed and unsigned char alike: a byte from 0x80 up is either negative or above
    // 0x7e, so it fails.
    for (char c : shown)
        check((c >= 0x20 && c < 0x7f) || c == '\n' || c == '\t', "only printable text shown");
    // Room for four characters per byte of the limit and 64 more: 132 when maxBytes is 17.
    check(shown.size() <= 4 * maxBytes + 64, "what is shown is bounded");
    const slyremu::ConfigReading reading = slyremu::readConfig(text);
    for (int degrees : {reading.topDegrees, reading.bottomDegrees})
        check(degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270,
              "the compositor's reading is an orientation it has");
    // A text of n bytes has at most n + 1 lines; the bound allows three warnings for each and
    // eight more, so 11 for an empty text.
    check(reading.warnings.size() <= 8 + 3 * (text.size() + 1), "a warning per line at most");
}

void options(const std::string& bytes)
{
    std::vector<std::string> args;
    size_t start = 0;
    // Goes one step past the end to take the last option, which has no NUL after it. Empty input
    // gives one empty option.
    for (size_t i = 0; i <= bytes.size(); ++i)
        if (i == bytes.size() || bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    slyremu::Options o;
    std::string error;
    if (!slyremu::parseOptions(args, &o, &error)) {
        check(!error.empty(), "a refused option says why");
        return;
    }
    check(o.width >= 1 && o.width <= slyremu::kMaxDisplaySide, "display width in range");
    check(o.height >= 1 && o.height <= slyremu::kMaxDisplaySide, "display height in range");
    check(o.rotation == -1 || o.rotation == 0 || o.rotation == 90 || o.rotation == 180 ||
                  o.rotation == 270,
          "a rotation the display has");
    check(!o.out.empty(), "an output folder");
    check(!o.configGiven || !o.config.empty(), "a given configuration has a name");
    check(!o.inputGiven || !o.input.empty(), "a given picture has a name");
    // With rows, 270 passes because 450 % 360 is 90, while 45 fails because its opposite is 225.
    const int opposite = (o.panel.leftOnLines + 180) % 360;
    check(o.panel.rows ? (o.panel.leftOnLines == 90 || opposite == 90)
                       : (o.panel.leftOnLines == 0 || opposite == 0),
          "a panel whose barrier parts the eyes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        png(rest);
        break;
    case 1:
        // Byte 1 gives a limit of 1, byte 4 gives 17 and byte 253 the largest, 1345.
        config(rest, 1 + data[0] / 3 * 16);
        break;
    default:
        options(rest);
        break;
    }
    return 0;
}
