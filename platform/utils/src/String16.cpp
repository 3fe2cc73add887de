#include <utils/String16.h>

namespace android {

String16::String16(const char* text)
{
    if (text == NULL)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        mText.push_back(char16_t(*p));
}

std::string String16::toAscii() const
{
    std::string out;
    out.reserve(mText.size());
    for (char16_t c : mText)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

} // namespace android
