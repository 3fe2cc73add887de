// Fuzzes the configuration reader: arbitrary file contents (or no file) and
// a few reads chosen by the input, each answer and each log line checked
// against a model of the file format.
//
// Input, as FuzzedDataProvider takes it: from the back a set-up byte, the
// number of reads and one byte per read; from the front the keys that reads
// ask for; the rest is the file. With set-up bit 4, the bytes 0x80-0x8f of
// the file stand for tokens (keys, long runs that reach the 255-byte chunk
// boundary, NUL, CR LF) so that short inputs reach the interesting lines.

#include <SLyrConfig.h>

#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzDeviceRoot.h"

namespace {

const size_t kMaxInput = 8192;
const size_t kMaxFile = 64 * 1024;
const size_t kMaxKey = 300;
const size_t kOutSize = 256;
const char kPath[] = "/system/etc/slyr.cfg";

void check(bool ok, const char* what)
{
    fuzzsupport::check(ok, "config fuzzer", what);
}

std::string token(unsigned char c)
{
    switch (c) {
    case 0x80:
        return "OrienT";
    case 0x81:
        return "OrienB";
    case 0x82:
        return "RowType";
    case 0x83:
        return "=";
    case 0x84:
        return "true";
    case 0x85:
        return "\r\n";
    case 0x86:
        return std::string(64, ' ');
    case 0x87:
        return std::string(200, 'x');
    case 0x88:
        return std::string(254, 'y'); // one short of a full chunk
    case 0x89:
        return std::string(249, 'z'); // "OrienT" then straddles the boundary
    case 0x8a:
        return "2147483648";
    case 0x8b:
        return "\t";
    case 0x8c:
        return std::string(1, '\0');
    case 0x8d:
        return "-90";
    case 0x8e:
        return "Orien";
    case 0x8f:
        return "\v\f";
    default:
        return std::string(1, static_cast<char>(c));
    }
}

std::string expand(const std::string& raw)
{
    std::string out;
    for (unsigned char c : raw) {
        out += token(c);
        if (out.size() >= kMaxFile)
            break;
    }
    return out;
}

// ---- model of the file format ----

// The chunks that fgets with a 256-byte buffer delivers.
std::vector<std::string> chunks(const std::string& file)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = std::min(pos + 255, file.size());
        size_t nl = file.find('\n', pos);
        if (nl != std::string::npos && nl < end)
            end = nl + 1;
        out.push_back(file.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// The value of the first chunk that begins with key, as the reader sees a
// chunk: a C string.
bool modelValue(const std::vector<std::string>& file, const std::string& key, std::string* value)
{
    for (const std::string& chunk : file) {
        std::string line = chunk.substr(0, chunk.find('\0'));
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size())
            continue;
        value->clear();
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            for (char c : line.substr(eq + 1))
                if (!std::strchr(" \t\r\n", c))
                    *value += c;
        return true;
    }
    return false;
}

// atoi, with numbers beyond int giving the nearest int.
int modelInt(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i])))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

const char kTag[] = "SLyrSurfaceFlinger";

std::string info(const std::string& text)
{
    return std::string("I/") + kTag + ": [HALVORIX] " + text;
}
std::string error(const std::string& text)
{
    return std::string("E/") + kTag + ": [HALVORIX] " + text;
}

enum Read {
    READ_KEY,
    READ_VALUE,
    READ_BOOL,
    READ_KEY_NULL_OUT
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    fuzzsupport::ensureDeviceRoot("config");
    hostlog::clear();

    FuzzedDataProvider in(data, size);
    uint8_t setup = in.ConsumeIntegral<uint8_t>();
    bool present = (setup & 0x0f) != 0x0f;
    bool tokens = (setup & 0x10) != 0;
    int reads = in.ConsumeIntegralInRange<int>(1, 8);

    struct Op {
        Read read;
        bool nullKey;
        std::string key;
    };
    static const char* const kKeys[] = {"OrienT", "OrienB", "RowType", "Orien", ""};
    std::vector<Op> ops;
    for (int i = 0; i < reads; ++i) {
        uint8_t sel = in.ConsumeIntegral<uint8_t>();
        Op op{static_cast<Read>(sel & 3), false, ""};
        unsigned choice = (sel >> 2) % 7;
        if (choice < 5)
            op.key = kKeys[choice];
        else if (choice == 5)
            op.key = in.ConsumeRandomLengthString(kMaxKey);
        else
            op.nullKey = true;
        ops.push_back(op);
    }
    std::string raw = in.ConsumeRemainingBytesAsString();
    std::string file = tokens ? expand(raw) : raw;

    std::string host = hostdevice::hostPath(kPath);
    if (present)
        check(hostdevice::writeFile(kPath, file), "cannot write the file");
    else
        std::remove(host.c_str());

    std::vector<std::string> expected;
    std::vector<std::string> fileChunks = chunks(file);
    {
        android::SLyrConfig config;
        if (!present)
            expected.push_back(error("Open file /system/etc/slyr.cfg failed!"));
        for (const Op& op : ops) {
            // The key as the reader sees it: up to its first NUL.
            std::string key = op.key.c_str();
            const char* keyArg = op.nullKey ? nullptr : op.key.c_str();
            std::string value;
            bool found = false;
            if (op.nullKey || op.read == READ_KEY_NULL_OUT) {
                expected.push_back(error("readKey Error input para!"));
            } else if (!present) {
                expected.push_back(error("readKey Error key file handle"));
            } else {
                found = modelValue(fileChunks, key, &value);
            }
            switch (op.read) {
            case READ_KEY:
            case READ_KEY_NULL_OUT: {
                // Exactly the documented size, on the heap, so ASan sees any overrun.
                std::unique_ptr<char[]> out;
                if (op.read == READ_KEY) {
                    out.reset(new char[kOutSize]);
                    std::memset(out.get(), 'u', kOutSize - 1);
                    out[kOutSize - 1] = '\0';
                }
                int result = config.readKey(keyArg, out.get());
                check(result == (found ? 1 : 0), "readKey found the wrong line");
                if (found) {
                    check(value.size() < kOutSize, "model value too long");
                    check(std::strcmp(out.get(), value.c_str()) == 0,
                          "readKey gave the wrong value");
                } else if (out) {
                    check(std::strlen(out.get()) == kOutSize - 1 && out[0] == 'u',
                          "readKey wrote to out without a key");
                }
                break;
            }
            case READ_VALUE: {
                int result = config.readValueKey(keyArg);
                int want = found ? modelInt(value) : 0;
                check(result == want, "readValueKey gave the wrong number");
                if (found)
                    expected.push_back(info("readValueKey " + key + " is " + std::to_string(want)));
                break;
            }
            case READ_BOOL: {
                bool result = config.readBoolKey(keyArg);
                bool want = found && value.compare(0, 4, "true") == 0;
                check(result == want, "readBoolKey gave the wrong value");
                if (found)
                    expected.push_back(
                            info("readBoolKey " + key + " is " + (want ? "true" : "false")));
                break;
            }
            }
        }
    }

    std::vector<hostlog::Entry> log = hostlog::entries();
    check(log.size() == expected.size(), "wrong number of log lines");
    for (size_t i = 0; i < log.size(); ++i)
        check(log[i].logcat() == expected[i], "wrong log line");
    return 0;
}
