#ifndef ANDROID_SLYR_CONFIG_H
#define ANDROID_SLYR_CONFIG_H

#include <stdio.h>

namespace android {

// Reader of the compositor's key=value settings in /system/etc/slyr.cfg.
// Lives only while the compositor is constructed; each read starts again at
// the top of the file, so reads are independent of their order.
class SLyrConfig {
public:
    SLyrConfig();
    ~SLyrConfig();

    // 1 when a line begins with key; its value (blanks removed) goes to out,
    // which must hold at least 256 bytes. 0 when no line does.
    int readKey(const char* key, char* out);
    // atoi of the key's value; 0 when the key is absent.
    int readValueKey(const char* key);
    // true when the key's value begins with "true"; false when absent.
    bool readBoolKey(const char* key);

private:
    // Copies what follows the first '=' of line into out without blanks.
    // Modifies line.
    void getValue(char* line, char* out);

    FILE* mFile;

    SLyrConfig(const SLyrConfig&);
    SLyrConfig& operator=(const SLyrConfig&);
};

} // namespace android

#endif // ANDROID_SLYR_CONFIG_H
