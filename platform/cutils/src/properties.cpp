#include <cutils/properties.h>
#include <hostcutils/Properties.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One store for the process stands for init's property service. What the
// service does with a request that reaches it is done here too: a "ro."
// property is set once and keeps its first value.

namespace {

std::mutex& storeLock()
{
    static std::mutex sLock;
    return sLock;
}

std::map<std::string, std::string>& store()
{
    static std::map<std::string, std::string> sStore;
    return sStore;
}

} // namespace

extern "C" {

int property_get(const char* key, char* value, const char* default_value)
{
    std::string found;
    {
        std::lock_guard<std::mutex> _l(storeLock());
        const auto it = store().find(key);
        if (it != store().end())
            found = it->second;
    }
    if (found.empty() && default_value != nullptr)
        found = default_value;
    // A set value is always shorter than the room; a default is the
    // caller's, cut to the room.
    const size_t n = std::min(found.size(), size_t(PROPERTY_VALUE_MAX - 1));
    std::memcpy(value, found.data(), n);
    value[n] = '\0';
    return int(n);
}

int property_set(const char* key, const char* value)
{
    const size_t keyLength = std::strlen(key);
    const size_t valueLength = value == nullptr ? 0 : std::strlen(value);
    if (keyLength == 0 || keyLength >= PROPERTY_KEY_MAX || valueLength >= PROPERTY_VALUE_MAX)
        return -1;
    std::lock_guard<std::mutex> _l(storeLock());
    const bool readOnly = std::strncmp(key, "ro.", 3) == 0;
    auto it = store().find(key);
    if (it == store().end())
        store().emplace(key, value == nullptr ? "" : value);
    else if (!readOnly)
        it->second = value == nullptr ? "" : value;
    return 0;
}

int property_list(void (*propfn)(const char* key, const char* value, void* cookie), void* cookie)
{
    // A copy, so that propfn may ask for or set properties itself.
    std::vector<std::pair<std::string, std::string>> all;
    {
        std::lock_guard<std::mutex> _l(storeLock());
        all.assign(store().begin(), store().end());
    }
    for (const auto& p : all)
        propfn(p.first.c_str(), p.second.c_str(), cookie);
    return 0;
}

} // extern "C"

namespace hostcutils {

void clearProperties()
{
    std::lock_guard<std::mutex> _l(storeLock());
    store().clear();
}

} // namespace hostcutils
