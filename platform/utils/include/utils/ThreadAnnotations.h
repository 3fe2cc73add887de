// Host only: 4.2.2 has no such header and its Mutex carries no annotations.
#ifndef ANDROID_UTILS_THREAD_ANNOTATIONS_H
#define ANDROID_UTILS_THREAD_ANNOTATIONS_H

// Clang's thread-safety attributes, so that -Wthread-safety can prove which
// lock guards what. Other compilers see nothing.

#if defined(__clang__)
#define SLYR_TSA(x) __attribute__((x))
#else
#define SLYR_TSA(x)
#endif

#define CAPABILITY(x) SLYR_TSA(capability(x))
#define SCOPED_CAPABILITY SLYR_TSA(scoped_lockable)
#define GUARDED_BY(x) SLYR_TSA(guarded_by(x))
#define PT_GUARDED_BY(x) SLYR_TSA(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) SLYR_TSA(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) SLYR_TSA(acquired_after(__VA_ARGS__))
#define REQUIRES(...) SLYR_TSA(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) SLYR_TSA(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) SLYR_TSA(acquire_capability(__VA_ARGS__))
#define RELEASE(...) SLYR_TSA(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) SLYR_TSA(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) SLYR_TSA(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) SLYR_TSA(assert_capability(x))
#define RETURN_CAPABILITY(x) SLYR_TSA(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS SLYR_TSA(no_thread_safety_analysis)

#endif // ANDROID_UTILS_THREAD_ANNOTATIONS_H
