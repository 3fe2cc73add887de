#ifndef ANDROID_SLYR_THREAD_ANNOTATIONS_H
#define ANDROID_SLYR_THREAD_ANNOTATIONS_H

// The lock annotations of the compositor. They mean something only where
// the platform's Mutex is itself a capability (a clang build against an
// annotated utils/Mutex.h, which says so with ANDROID_UTILS_MUTEX_ANNOTATED);
// against the platform's stock Mutex they expand to nothing. Where the
// platform already defines one of these names, its definition is used.

#include <utils/Mutex.h>

#if defined(__clang__) && defined(ANDROID_UTILS_MUTEX_ANNOTATED)
#define SLYR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define SLYR_THREAD_ANNOTATION(x)
#endif

#ifndef GUARDED_BY
#define GUARDED_BY(x) SLYR_THREAD_ANNOTATION(guarded_by(x))
#endif
#ifndef ACQUIRED_AFTER
#define ACQUIRED_AFTER(...) SLYR_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#endif
#ifndef REQUIRES
#define REQUIRES(...) SLYR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#endif
#ifndef EXCLUDES
#define EXCLUDES(...) SLYR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#endif

#endif // ANDROID_SLYR_THREAD_ANNOTATIONS_H
