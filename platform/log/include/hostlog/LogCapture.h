#ifndef HOSTLOG_LOG_CAPTURE_H
#define HOSTLOG_LOG_CAPTURE_H

// Host-only view of the log: every line written through __android_log_print
// is kept in memory so that tests can read exactly what the libraries logged.

#include <cstdio>
#include <string>
#include <vector>

namespace hostlog {

struct Entry {
    int priority;
    std::string tag;
    std::string text;

    // "I/SLyrSurfaceFlinger: [HALVORIX] ..."
    std::string logcat() const;
};

// Copy of everything captured since the last clear().
std::vector<Entry> entries();
// Only the entries with this tag.
std::vector<Entry> entries(const std::string& tag);
void clear();

// Also print each new line in logcat form to this stream (null: stop printing).
// The environment variable SLYR_LOG_ECHO=1 turns printing to stderr on at start.
void setEcho(FILE* stream);

char priorityLetter(int priority);

} // namespace hostlog

#endif // HOSTLOG_LOG_CAPTURE_H
