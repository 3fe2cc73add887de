// Device calls made from inside a shared library.
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {

// Reads the file into buf (NUL-terminated); the number of bytes, or -1.
int deviceCallerRead(const char* path, char* buf, int size)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return -1;
    int n = static_cast<int>(std::fread(buf, 1, static_cast<size_t>(size - 1), f));
    buf[n] = '\0';
    std::fclose(f);
    return n;
}

// Opens the panel, sends one request, closes: 0 when all three succeeded.
int deviceCallerPanel(unsigned long request)
{
    int fd = open("/dev/panel3d", O_RDWR);
    if (fd < 0)
        return -1;
    int r = ioctl(fd, request, 0);
    return close(fd) == 0 && r == 0 ? 0 : -1;
}

} // extern "C"
