#include "SLyrConfig.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SLyrLog.h"

namespace android {

namespace {

const char kConfigPath[] = "/system/etc/slyr.cfg";
// fgets chunk: a longer line is split and its rest read as the next line.
const int kLineSize = 256;
const char kBlanks[] = " \n\r\t";

// atoi without its undefined result for numbers beyond int: those give the
// nearest int instead.
int toInt(const char* text)
{
    long number = strtol(text, NULL, 10);
    if (number > INT_MAX) {
        return INT_MAX;
    }
    if (number < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

// The file as a stream when it is a regular file. Opened without blocking:
// a FIFO in its place would otherwise wait for a writer and hold up the
// whole display; a directory opens too, but every read of it fails.
FILE* openRegularFile(const char* path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return NULL;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return NULL;
    }
    FILE* const file = fdopen(fd, "rb");
    if (file == NULL) {
        close(fd);
    }
    return file;
}

} // namespace

SLyrConfig::SLyrConfig()
    : mFile(NULL)
{
    mFile = openRegularFile(kConfigPath);
    if (mFile == NULL) {
        SLYR_LOGE("Open file %s failed!", kConfigPath);
    }
}

SLyrConfig::~SLyrConfig()
{
    if (mFile != NULL) {
        fclose(mFile);
        mFile = NULL;
    }
}

int SLyrConfig::readKey(const char* key, char* out)
{
    if (key == NULL || out == NULL) {
        SLYR_LOGE("readKey Error input para!");
        return 0;
    }
    if (mFile == NULL) {
        SLYR_LOGE("readKey Error key file handle");
        return 0;
    }
    rewind(mFile);
    const size_t keyLength = strlen(key);
    char line[kLineSize];
    for (;;) {
        memset(line, 0, sizeof(line));
        if (fgets(line, sizeof(line), mFile) == NULL) {
            return 0;
        }
        // strncmp stops at the chunk's NUL, so a key longer than the chunk
        // never reads past it.
        if (strncmp(line, key, keyLength) == 0) {
            getValue(line, out);
            return 1;
        }
    }
}

void SLyrConfig::getValue(char* line, char* out)
{
    // The pieces are never longer than the chunk, so out needs kLineSize.
    out[0] = '\0';
    char* value = strchr(line, '=');
    if (value == NULL) {
        return;
    }
    ++value;
    size_t length = 0;
    char* save = NULL;
    // strtok_r: strtok's hidden state would be shared with any other thread
    // of the compositor process that splits strings.
    for (char* piece = strtok_r(value, kBlanks, &save); piece != NULL;
         piece = strtok_r(NULL, kBlanks, &save)) {
        size_t n = strlen(piece);
        memcpy(out + length, piece, n);
        length += n;
    }
    out[length] = '\0';
}

int SLyrConfig::readValueKey(const char* key)
{
    char value[kLineSize];
    memset(value, 0, sizeof(value));
    if (!readKey(key, value)) {
        return 0;
    }
    int number = toInt(value);
    SLYR_LOGI("readValueKey %s is %d", key, number);
    return number;
}

bool SLyrConfig::readBoolKey(const char* key)
{
    char value[kLineSize];
    memset(value, 0, sizeof(value));
    if (!readKey(key, value)) {
        return false;
    }
    bool result = strncmp(value, "true", 4) == 0;
    SLYR_LOGI("readBoolKey %s is %s", key, result ? "true" : "false");
    return result;
}

} // namespace android
