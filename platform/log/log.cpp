#include <android/log.h>
#include <hostlog/LogCapture.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace hostlog {
namespace {

struct Log {
    std::mutex lock;
    std::vector<Entry> lines;
    FILE* echo = nullptr;

    Log() {
        const char* env = std::getenv("SLYR_LOG_ECHO");
        if (env && std::strcmp(env, "1") == 0) echo = stderr;
    }
};

Log& theLog() {
    // Never destroyed: layers and JVM threads may still log during exit.
    static Log* log = new Log;
    return *log;
}

} // namespace

char priorityLetter(int priority) {
    static const char letters[] = "??VDIWEFS";
    return priority >= 0 && priority <= ANDROID_LOG_SILENT ? letters[priority] : '?';
}

std::string Entry::logcat() const {
    return std::string(1, priorityLetter(priority)) + "/" + tag + ": " + text;
}

std::vector<Entry> entries() {
    Log& log = theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    return log.lines;
}

std::vector<Entry> entries(const std::string& tag) {
    std::vector<Entry> out;
    for (Entry& e : entries())
        if (e.tag == tag) out.push_back(std::move(e));
    return out;
}

void clear() {
    Log& log = theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    log.lines.clear();
}

void setEcho(FILE* stream) {
    Log& log = theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    log.echo = stream;
}

} // namespace hostlog

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(&text[0], text.size() + 1, fmt, ap);
    va_end(ap);

    hostlog::Entry e{prio, tag ? tag : "", text};
    hostlog::Log& log = hostlog::theLog();
    std::lock_guard<std::mutex> _l(log.lock);
    if (log.echo) {
        std::fprintf(log.echo, "%s\n", e.logcat().c_str());
        std::fflush(log.echo);
    }
    log.lines.push_back(std::move(e));
    return n;
}
