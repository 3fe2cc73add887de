// Host stand-in for android-4.2.2_r1 system/core include/utils/Timers.h.
#ifndef ANDROID_UTILS_TIMERS_H
#define ANDROID_UTILS_TIMERS_H

#include <stdint.h>

typedef int64_t nsecs_t; // nano-seconds

#endif // ANDROID_UTILS_TIMERS_H
