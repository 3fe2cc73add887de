#ifndef ANDROID_UTILS_STRING16_H
#define ANDROID_UTILS_STRING16_H

#include <stddef.h>

#include <string>

namespace android {

// UTF-16 text, as binder interface descriptors are written. Built from
// 7-bit text only; other bytes are kept as their code units.
class String16 {
public:
    String16() {}
    explicit String16(const char* text);
    String16(const char16_t* text, size_t len)
        : mText(text, len)
    {
    }

    size_t size() const { return mText.size(); }
    const char16_t* string() const { return mText.c_str(); }

    bool operator==(const String16& o) const { return mText == o.mText; }
    bool operator!=(const String16& o) const { return mText != o.mText; }
    bool operator<(const String16& o) const { return mText < o.mText; }

    // 7-bit rendering for logs and tests; other code units become '?'.
    std::string toAscii() const;

private:
    std::u16string mText;
};

} // namespace android

#endif // ANDROID_UTILS_STRING16_H
