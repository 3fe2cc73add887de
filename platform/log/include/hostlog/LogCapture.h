#ifndef HOSTLOG_LOG_CAPTURE_H
#define HOSTLOG_LOG_CAPTURE_H

// Host-only view of the log: lines written through __android_log_print are
// kept in memory so that tests can read exactly what the libraries logged.
//
// Like the phone's log device the capture is a ring of fixed size: a line
// is formatted once into a fixed buffer (at most kMaxText bytes, as the
// phone's liblog truncates), copied into a preallocated slot, and the
// oldest line is overwritten once kCapacity lines are kept. Logging never
// allocates, so long runs need no clear() in their loops.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hostlog {

// Lines kept since the last clear(); older ones are overwritten.
const size_t kCapacity = 4096;
// Longest text and tag kept per line; longer ones are cut.
const size_t kMaxText = 1023;
const size_t kMaxTag = 63;

struct Entry {
    int priority;
    std::string tag;
    std::string text;

    // "I/SLyrSurfaceFlinger: [HALVORIX] ..."
    std::string logcat() const;
};

// Copy of what is kept since the last clear(), oldest first.
std::vector<Entry> entries();
// Only the entries with this tag.
std::vector<Entry> entries(const std::string& tag);
// Lines overwritten since the last clear() because the ring was full.
uint64_t overwritten();
void clear();

// Also print each new line in logcat form to this stream (null: stop printing).
// The environment variable SLYR_LOG_ECHO=1 turns printing to stderr on at start.
void setEcho(FILE* stream);

char priorityLetter(int priority);

} // namespace hostlog

#endif // HOSTLOG_LOG_CAPTURE_H
