// Fuzzes the bridge's name scrambler: the encoder and the four decoders on
// strings of any length and content. Checks that every round trip within the
// limits gives back the text, that longer input is cut to what the 200-byte
// buffers hold, and that no routine disturbs another one's buffer.
//
// Input, as FuzzedDataProvider takes it: repeatedly one operation byte from
// the back and its string from the front.

#include "Scrambler.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"

namespace {

const size_t kMaxInput = 4096;
const size_t kMaxString = 1200;
const size_t kMaxPlain = 99;    // longest text ecode takes whole
const size_t kMaxDecoded = 199; // longest plain text a decoder keeps
const int kKeyLength = 11;

typedef char* (*Decoder)(const char*);
const Decoder kDecoders[] = {decode, decode2, decode3, decode4};

void check(bool ok, const char* what)
{
    fuzzsupport::check(ok, "scrambler fuzzer", what);
}

int pairValue(const char* pair)
{
    return (122 - static_cast<unsigned char>(pair[0])) +
           26 * (122 - static_cast<unsigned char>(pair[1]));
}

// The key, read back from the encoder through texts of known bytes, so the
// model below does not depend on the library's private constant.
const unsigned char* key()
{
    static unsigned char k[kKeyLength];
    static bool done = false;
    if (!done) {
        const char* s = ecode("\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01");
        for (int i = 0; i < kKeyLength; ++i)
            k[i] = static_cast<unsigned char>(pairValue(s + 2 * i) ^ 1);
        done = true;
    }
    return k;
}

// What a decoder must give for any string: pair n-1-j with key position
// (n-1-j) mod 11 makes byte j, and only the first 199 bytes are kept.
std::string modelDecode(const std::string& scrambled)
{
    size_t n = scrambled.size() / 2;
    size_t kept = n < kMaxDecoded ? n : kMaxDecoded;
    std::string out;
    for (size_t j = 0; j < kept; ++j) {
        size_t pair = n - 1 - j;
        out += static_cast<char>((pairValue(&scrambled[2 * pair]) ^ key()[pair % kKeyLength]) &
                                 0xff);
    }
    return out;
}

// A result is the expected bytes followed by the terminator; the buffer is
// 200 bytes, so reading want.size() + 1 bytes stays inside it.
bool holds(const char* buffer, const std::string& want)
{
    return std::memcmp(buffer, want.data(), want.size()) == 0 && buffer[want.size()] == '\0';
}

// Pairs that the encoder could have written: a value of at most 255 from
// letters in 'a'-'z' and 'q'-'z'.
bool encoderShaped(const std::string& s)
{
    if (s.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        if (s[i] < 'a' || s[i] > 'z' || s[i + 1] < 'q' || s[i + 1] > 'z')
            return false;
        if (pairValue(&s[i]) > 255)
            return false;
    }
    return true;
}

void encodeRoundTrip(const std::string& input)
{
    std::string text = input.c_str(); // what the encoder sees
    std::string head = text.substr(0, kMaxPlain);
    const char* s = ecode(text.c_str());
    size_t length = std::strlen(s);
    check(length == 2 * head.size(), "scrambled form of the wrong length");
    for (size_t i = 0; i < length; i += 2) {
        check(s[i] >= 'a' && s[i] <= 'z', "first letter of a pair out of range");
        check(s[i + 1] >= 'q' && s[i + 1] <= 'z', "second letter of a pair out of range");
    }
    std::string scrambled(s);
    for (Decoder d : kDecoders)
        check(holds(d(scrambled.c_str()), head), "round trip lost the text");
}

void decodeAny(const std::string& input)
{
    std::string scrambled = input.c_str();
    std::string want = modelDecode(scrambled);
    for (Decoder d : kDecoders)
        check(holds(d(scrambled.c_str()), want), "decoder differs from the model");
    // Back the other way: a string the encoder could have made, whose text
    // has no NUL and fits the encoder, scrambles to itself.
    if (encoderShaped(scrambled) && want.size() <= kMaxPlain &&
        want.find('\0') == std::string::npos)
        check(scrambled == ecode(want.c_str()), "encoder does not give back the scrambled form");
}

std::string letters(const std::string& input)
{
    std::string out;
    for (size_t i = 0; i < input.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(input[i]);
        // Odd positions in 'q'-'z', as the encoder writes them.
        out += static_cast<char>(i % 2 ? 'q' + c % 10 : 'a' + c % 26);
    }
    return out;
}

// Each routine has its own buffer: filling all five leaves every result.
void buffersApart(FuzzedDataProvider& in)
{
    std::string scrambled[4];
    std::string want[4];
    for (int i = 0; i < 4; ++i) {
        scrambled[i] = letters(in.ConsumeRandomLengthString(kMaxString));
        want[i] = modelDecode(scrambled[i]);
    }
    std::string text = in.ConsumeRandomLengthString(kMaxString).c_str();
    const char* results[4];
    for (int i = 0; i < 4; ++i)
        results[i] = kDecoders[i](scrambled[i].c_str());
    std::string encoded = ecode(text.c_str());
    for (int i = 0; i < 4; ++i)
        check(holds(results[i], want[i]), "a decoder's result was overwritten");
    check(holds(decode(encoded.c_str()), text.substr(0, kMaxPlain)),
          "encoder result decodes wrongly");
    // The same decoder again replaces its result.
    check(decode(scrambled[0].c_str()) == results[0], "decode moved its buffer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    FuzzedDataProvider in(data, size);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegral<uint8_t>() % 4) {
        case 0:
            encodeRoundTrip(in.ConsumeRandomLengthString(kMaxString));
            break;
        case 1:
            decodeAny(in.ConsumeRandomLengthString(kMaxString));
            break;
        case 2:
            decodeAny(letters(in.ConsumeRandomLengthString(kMaxString)));
            break;
        case 3:
            buffersApart(in);
            break;
        }
    }
    return 0;
}
