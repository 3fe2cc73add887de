/*
 * Each line is formatted on the caller's stack, then copied under one mutex into the slot chosen
 * by a running count, which is raised afterwards. That count is the ring's only position state:
 * readers work out from it how many lines are kept, where the oldest sits and how many were lost.
 * Readers return copies, so a result stays valid while other threads keep logging.
 */
#include <android/log.h>
#include <hostlog/LogCapture.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace hostlog {
namespace {

struct Slot {
    int priority;
    char tag[kMaxTag + 1];
    char text[kMaxText + 1];
};

struct Log {
    std::mutex lock;
    // kCapacity slots, allocated once; pages never written cost nothing.
    Slot* slots = new Slot[kCapacity];
    uint64_t written = 0; // lines since the last clear
    FILE* echo = nullptr;

    Log()
    {
        const char* env = std::getenv("SLYR_LOG_ECHO");
        if (env && std::strcmp(env, "1") == 0)
            echo = stderr;
    }
};

Log& theLog()
{
    // Never destroyed: layers and JVM threads may still log during exit.
    static Log* log = new Log;
    return *log;
}

// Copies at most max bytes of text and ends it; returns the length kept.
size_t copyCut(char* to, const char* text, size_t max)
{
    size_t n = 0;
    while (n < max && text[n] != '\0')
        ++n;
    std::memcpy(to, text, n);
    to[n] = '\0';
    return n;
}

} // namespace

char priorityLetter(int priority)
{
    static const char letters[] = "??VDIWEFS";
    return priority >= 0 && priority <= ANDROID_LOG_SILENT ? letters[priority] : '?';
}

std::string Entry::logcat() const
{
    return std::string(1, priorityLetter(priority)) + "/" + tag + ": " + text;
}

std::vector<Entry> entries()
{
    Log& log = theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    const uint64_t kept = log.written < kCapacity ? log.written : kCapacity;
    std::vector<Entry> out;
    out.reserve(kept);
    // With 5000 lines written, kept is 4096 and i runs from 904 to 4999, so reading starts at slot
    // 904, the oldest, and wraps to end at slot 903.
    for (uint64_t i = log.written - kept; i < log.written; ++i) {
        const Slot& s = log.slots[i % kCapacity];
        out.push_back(Entry{s.priority, s.tag, s.text});
    }
    return out;
}

std::vector<Entry> entries(const std::string& tag)
{
    std::vector<Entry> out;
    // The mutex is not recursive, so it must not be held here: entries() locks it itself.
    for (Entry& e : entries())
        if (e.tag == tag)
            out.push_back(std::move(e));
    return out;
}

uint64_t overwritten()
{
    Log& log = theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    return log.written > kCapacity ? log.written - kCapacity : 0;
}

void clear()
{
    Log& log = theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    // Old text stays in the slots, but readers stop at the count and cannot reach it.
    log.written = 0;
}

void setEcho(FILE* stream)
{
    Log& log = theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    log.echo = stream;
}

} // namespace hostlog

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...)
{
    // Formatted once, outside the lock, cut as the phone's liblog cuts.
    char text[hostlog::kMaxText + 1];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // A failed format is still recorded, as an empty line.
    if (n < 0)
        text[0] = '\0';

    hostlog::Log& log = hostlog::theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    hostlog::Slot& s = log.slots[log.written % hostlog::kCapacity];
    s.priority = prio;
    hostlog::copyCut(s.tag, tag ? tag : "", hostlog::kMaxTag);
    hostlog::copyCut(s.text, text, hostlog::kMaxText);
    ++log.written;
    // Echoing under the lock keeps the slot from being overwritten while it prints.
    if (log.echo) {
        std::fprintf(log.echo, "%c/%s: %s\n", hostlog::priorityLetter(prio), s.tag, s.text);
        std::fflush(log.echo);
    }
    return n;
}
