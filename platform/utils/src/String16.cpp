/*
 * Widens a C string byte by byte into 16-bit units, and narrows it back with '?' for units of 0x80
 * and above.
 */
#include <utils/String16.h>

#include <vector>

namespace android {

String16::String16(const char* text)
    : mString(NULL)
    , mSize(0)
{
    std::vector<char16_t> units;
    if (text != NULL) {
        // Read as unsigned so that byte 0xE9 becomes 0x00E9 rather than a sign-extended 0xFFE9.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            units.push_back(char16_t(*p));
    }
    setTo(units.data(), units.size());
}

std::string String16::toAscii() const
{
    std::string out;
    out.reserve(mSize);
    for (size_t i = 0; i < mSize; ++i)
        out.push_back(mString[i] < 0x80 ? char(mString[i]) : '?');
    return out;
}

} // namespace android
