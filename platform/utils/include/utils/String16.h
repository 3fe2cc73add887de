// Host stand-in for android-4.2.2_r1 system/core include/utils/String16.h.
#ifndef ANDROID_UTILS_STRING16_H
#define ANDROID_UTILS_STRING16_H

// Stands for the platform's utils/String16.h: UTF-16 text, as binder
// interface descriptors are written. Built from 7-bit text only; other
// bytes are kept as their code units. Everything that names char16_t is
// inline, so a C++98 unit (char16_t is uint16_t there) and a C++11 one
// see the same object.

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <utils/Unicode.h>

#if __cplusplus >= 201103L
#include <string>
#endif

namespace android {

class String16 {
public:
    String16()
        : mString(NULL)
        , mSize(0)
    {
        setTo(NULL, 0);
    }
    explicit String16(const char* text);
    String16(const char16_t* text, size_t len)
        : mString(NULL)
        , mSize(0)
    {
        setTo(text, len);
    }
    String16(const String16& o)
        : mString(NULL)
        , mSize(0)
    {
        setTo(o.mString, o.mSize);
    }
    ~String16() { free(mString); }

    String16& operator=(const String16& o)
    {
        if (this != &o)
            setTo(o.mString, o.mSize);
        return *this;
    }

    size_t size() const { return mSize; }
    const char16_t* string() const { return mString; }

    bool operator==(const String16& o) const { return compare(o) == 0; }
    bool operator!=(const String16& o) const { return compare(o) != 0; }
    bool operator<(const String16& o) const { return compare(o) < 0; }

#if __cplusplus >= 201103L
    // 7-bit rendering for logs and tests; other code units become '?'.
    std::string toAscii() const;
#endif

private:
    // Copies len units and a terminating zero; an allocation failure
    // leaves the text empty.
    void setTo(const char16_t* text, size_t len)
    {
        char16_t* copy = static_cast<char16_t*>(malloc((len + 1) * sizeof(char16_t)));
        if (copy == NULL) {
            len = 0;
        } else {
            if (len > 0)
                memcpy(copy, text, len * sizeof(char16_t));
            copy[len] = 0;
        }
        free(mString);
        mString = copy;
        mSize = len;
    }
    int compare(const String16& o) const
    {
        size_t n = mSize < o.mSize ? mSize : o.mSize;
        for (size_t i = 0; i < n; ++i) {
            if (mString[i] != o.mString[i])
                return mString[i] < o.mString[i] ? -1 : 1;
        }
        return mSize < o.mSize ? -1 : (mSize > o.mSize ? 1 : 0);
    }

    char16_t* mString;
    size_t mSize;
};

} // namespace android

#endif // ANDROID_UTILS_STRING16_H
