#ifndef ANDROID_SLYR_LOG_H
#define ANDROID_SLYR_LOG_H

// The compositor library's log lines: one tag for the whole library, and
// every text begins with the "[HALVORIX] " prefix. Private to the library;
// fmt must be a string literal.

#include <android/log.h>

// The platform's cutils/log.h sets a default tag (NULL) when one of its
// headers comes first; the library's own replaces it.
#undef LOG_TAG
#define LOG_TAG "SLyrSurfaceFlinger"
#define SLYR_LOG_PREFIX "[HALVORIX] "

#define SLYR_LOGE(fmt, ...) \
    __android_log_print(ANDROID_LOG_ERROR, LOG_TAG, SLYR_LOG_PREFIX fmt, ##__VA_ARGS__)
#define SLYR_LOGI(fmt, ...) \
    __android_log_print(ANDROID_LOG_INFO, LOG_TAG, SLYR_LOG_PREFIX fmt, ##__VA_ARGS__)

#endif // ANDROID_SLYR_LOG_H
