/*
 * Exercises the property calls of cutils against a process-local store that each test opens for
 * its own scope, so the tests share no properties. Both tests read back through one helper that
 * hands over the text together with the length property_get reported. The first test covers
 * reading with and without a default; the second covers which sets are accepted, then lists the
 * store to check what they left behind.
 */
#include <cutils/properties.h>
#include <hostcutils/Properties.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

std::string get(const char* key, const char* fallback, int* length)
{
    char value[PROPERTY_VALUE_MAX];
    // Filled with 'x' and no terminator, so an empty result can only come from property_get
    // writing the terminator itself.
    std::memset(value, 'x', sizeof value);
    *length = property_get(key, value, fallback);
    return value;
}

// What a reader finds: the value, else the default, else nothing; the
// length returned is the length of what was copied.
TEST(PropertiesTest, GetGivesTheValueOrTheDefault)
{
    const hostcutils::ScopedProperties store;
    ASSERT_EQ(0, property_set("debug.sf.showupdates", "1"));
    ASSERT_EQ(0, property_set("debug.empty", ""));
    // A property set to "" reads like an unset one: "debug.empty" with "dflt" gives "dflt" and
    // length 4, and with a null default it gives "" and length 0.
    const struct {
        const char* key;
        const char* fallback;
        std::string value;
    } cases[] = {
            {"debug.sf.showupdates", "0", "1"},    {"debug.sf.showupdates", nullptr, "1"},
            {"debug.unset", "stencil", "stencil"}, {"debug.unset", nullptr, ""},
            {"debug.empty", "dflt", "dflt"},       {"debug.empty", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " default " + (c.fallback ? c.fallback : "null"));
        int length = -1;
        EXPECT_EQ(c.value, get(c.key, c.fallback, &length));
        EXPECT_EQ(int(c.value.size()), length);
    }
}

// The property service's own rules: a "ro." property keeps its first value
// (and the request still counts as sent); names and values that do not fit
// the store are not sent at all.
TEST(PropertiesTest, SetFollowsThePropertyServicesRules)
{
    const hostcutils::ScopedProperties store;
    // PROPERTY_VALUE_MAX counts the terminating NUL, so the longest value has one character less;
    // adding one more "v" makes it too long.
    const std::string longest(PROPERTY_VALUE_MAX - 1, 'v');
    const struct {
        const char* what;
        std::string key, value;
        int result;
        std::string after;
    } cases[] = {
            {"a new ro. property", "ro.slyr.interleave", "one-pass", 0, "one-pass"},
            {"ro. set again keeps the first", "ro.slyr.interleave", "stencil", 0, "one-pass"},
            {"other names change", "persist.a", "1", 0, "1"},
            {"and change again", "persist.a", "2", 0, "2"},
            {"the longest value", "debug.long", longest, 0, longest},
            {"a value too long", "debug.toolong", longest + "v", -1, ""},
            {"the longest name", std::string(PROPERTY_KEY_MAX - 1, 'k'), "1", 0, "1"},
            {"a name too long", std::string(PROPERTY_KEY_MAX, 'k'), "1", -1, ""},
            {"no name", "", "1", -1, ""},
    };
    // The rows share one store and must run in this order: the second "ro." row needs the value
    // the first one left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, property_set(c.key.c_str(), c.value.c_str()));
        int length = -1;
        EXPECT_EQ(c.after, get(c.key.c_str(), nullptr, &length));
    }

    std::map<std::string, std::string> listed;
    property_list(
            [](const char* key, const char* value, void* cookie) {
                (*static_cast<std::map<std::string, std::string>*>(cookie))[key] = value;
            },
            &listed);
    // Six sets were accepted but they name four properties, and the refused names must not appear
    // at all.
    const std::map<std::string, std::string> expected = {
            {"ro.slyr.interleave", "one-pass"},
            {"persist.a", "2"},
            {"debug.long", longest},
            {std::string(PROPERTY_KEY_MAX - 1, 'k'), "1"}};
    EXPECT_EQ(expected, listed);
}

} // namespace
