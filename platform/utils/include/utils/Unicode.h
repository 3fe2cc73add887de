#ifndef ANDROID_UTILS_UNICODE_H
#define ANDROID_UTILS_UNICODE_H

// Stands for the platform's utils/Unicode.h: its C++98 build has no
// character types of its own for UTF-16 and UTF-32, so it names them.
// Under C++11 and later they are the language's own types.

#include <stdint.h>
#include <sys/types.h>

#if __cplusplus < 201103L
typedef uint32_t char32_t;
typedef uint16_t char16_t;
#endif

#endif // ANDROID_UTILS_UNICODE_H
