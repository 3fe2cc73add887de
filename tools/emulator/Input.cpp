/*
 * Reads a file named by the user into memory under a size limit, and makes configuration text fit
 * to show on a terminal. The two functions are independent: the first checks and reads through one
 * open descriptor, the second works on text already in memory.
 */
#include "Input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slyremu {

namespace {

// Closes the descriptor on every return path. Copying is forbidden because two owners would close
// the same number twice.
struct Descriptor {
    int fd;
    explicit Descriptor(int f)
        : fd(f)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

} // namespace

// contents is set only on success. Exactly limit bytes are accepted, and an empty regular file
// succeeds with an empty string.
bool readRegularFile(const std::string& path, size_t limit, std::string* contents,
                     std::string* error)
{
    if (path.empty()) {
        *error = "the file name is empty";
        return false;
    }
    // Not blocking: opening a FIFO for reading would wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asked of the open descriptor and not the path, so the answer concerns the very file that is
    // read below.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = path + " is not a regular file";
        return false;
    }
    if (size_t(st.st_size) > limit) {
        *error = path + " is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        // The size can change while the file is read.
        if (bytes.size() + size_t(n) > limit) {
            *error = path + " is larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        bytes.append(chunk, size_t(n));
    }
    *contents = std::move(bytes);
    return true;
}

// maxBytes counts input bytes, so the output can be longer: byte 0x07 becomes the four characters
// \x07.
std::string printableConfig(const std::string& text, size_t maxBytes)
{
    std::string out;
    const size_t shown = text.size() < maxBytes ? text.size() : maxBytes;
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= 0x20 && c < 0x7f) || c == '\n' || c == '\t') {
            out += char(c);
        } else if (c == '\r') {
            out += "\\r";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    // With 2100 bytes and the default limit of 2048, the note speaks of 52 more bytes.
    if (shown < text.size())
        out += "... (" + std::to_string(text.size() - shown) + " more bytes not shown)\n";
    return out;
}

} // namespace slyremu
