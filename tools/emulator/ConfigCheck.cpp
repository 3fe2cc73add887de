/*
 * Reads a slyr.cfg the way the compositor does, and judges it against a panel model. readConfig()
 * cuts the text into line chunks, takes the first chunk that begins with each key, and records the
 * value as written, the value it acts as, and a warning wherever the two or the spelling may
 * surprise. configFixes() then compares the acting values with those the panel needs, which are
 * the same ones idealConfig() writes out. Bad input is not rejected: it turns into a warning and a
 * fallback value.
 */
#include "ConfigCheck.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace slyremu {

namespace {

const size_t kChunk = 255; // the compositor reads lines in chunks of this many bytes

// The order matters: readConfig() treats indexes 0 and 1 as orientations and index 2 as the
// boolean.
const char* const kKeys[3] = {"OrienT", "OrienB", "RowType"};

// The file cut into the compositor's line chunks, line feeds kept, each
// as far as its first NUL.
std::vector<std::string> chunks(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        // A line of 300 bytes, line feed included, becomes chunks of 255 and 45, and the second is
        // matched against the keys as if it were a line of its own.
        if (end - at > kChunk)
            end = at + kChunk;
        // The compositor's string functions stop at a NUL byte.
        std::string chunk = text.substr(at, end - at);
        const size_t nul = chunk.find('\0');
        if (nul != std::string::npos)
            chunk.resize(nul);
        // A chunk emptied by a leading NUL is kept as well, so the index in the list still counts
        // every chunk. The bytes after the NUL are skipped up to the end of this chunk, not of the
        // text.
        out.push_back(chunk);
        at = end;
    }
    return out;
}

std::string trimmedLine(const std::string& chunk)
{
    std::string s = chunk;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Everything after the first '=', blanks dropped.
std::string valueOf(const std::string& chunk, std::string* raw)
{
    // Blanks inside the value go too, so "= 2 70" reads as 270, while raw keeps them for the
    // caller's comment check. Without '=' both results are empty.
    const size_t eq = chunk.find('=');
    if (eq == std::string::npos) {
        *raw = "";
        return "";
    }
    *raw = trimmedLine(chunk.substr(eq + 1));
    std::string v;
    for (char c : chunk.substr(eq + 1))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            v += c;
    return v;
}

// Takes the leading digits and ignores the rest: "90abc" gives 90, while "abc" and an empty value
// give 0. Values beyond the range of int are held at its limits.
int toInt(const std::string& v)
{
    errno = 0;
    const long n = std::strtol(v.c_str(), nullptr, 10);
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
}

// Stricter than toInt(): an optional sign and then nothing but digits, at least one. It tells a
// value that was written as a number from one that merely yields one.
bool isNumber(const std::string& v)
{
    size_t i = v.size() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
    if (i >= v.size())
        return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9')
            return false;
    return true;
}

bool startsWithInsensitive(const std::string& line, const char* key)
{
    const size_t n = std::strlen(key);
    if (line.size() < n)
        return false;
    // The cast matters because tolower() is undefined for a negative char, which bytes above 127
    // can be.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)line[i]) != std::tolower((unsigned char)key[i]))
            return false;
    return true;
}

// Pairs 0 with 180 and 90 with 270, in both directions.
int opposite(int degrees)
{
    return (degrees + 180) % 360;
}

} // namespace

ConfigReading readConfig(const std::string& text)
{
    ConfigReading r;
    const std::vector<std::string> lines = chunks(text);
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        const std::string key = kKeys[k];
        int found = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            // A prefix match, so "OrienTop=90" counts as OrienT and wins over a correct line
            // further down. Leading blanks or different case prevent a match.
            if (lines[i].compare(0, key.size(), key) == 0) {
                if (found < 0)
                    found = int(i);
                else
                    r.warnings.push_back("line " + std::to_string(i + 1) + " \"" +
                                         trimmedLine(lines[i]) +
                                         "\" is ignored: the first line "
                                         "with " +
                                         key + " (line " + std::to_string(found + 1) + ") wins");
            }
        }
        if (found < 0) {
            // A line that was probably meant for the key.
            for (size_t i = 0; i < lines.size(); ++i) {
                // Looks for near misses only when the key was not found. Both kinds can be
                // reported, and none of them sets a value: the fields keep what ConfigReading
                // starts with.
                std::string l = trimmedLine(lines[i]);
                size_t lead = l.find_first_not_of(" \t");
                if (lead == std::string::npos)
                    continue;
                if (lead > 0 && l.compare(lead, key.size(), key) == 0)
                    r.warnings.push_back("line " + std::to_string(i + 1) + " \"" + l +
                                         "\" is not read: a key must begin its line");
                else if (lead == 0 && startsWithInsensitive(l, key.c_str()))
                    r.warnings.push_back("line " + std::to_string(i + 1) + " \"" + l +
                                         "\" is not read: keys are case-sensitive (" + key + ")");
            }
            const char* fallback = k == 2 ? "false" : "0";
            r.warnings.push_back(key + " is missing: the compositor reads " + fallback);
            continue;
        }
        any = true;
        const std::string line = trimmedLine(lines[size_t(found)]);
        std::string raw;
        const std::string v = valueOf(lines[size_t(found)], &raw);
        const std::string where = "line " + std::to_string(found + 1) + " \"" + line + "\"";
        // The line is used all the same; the warning is for a longer name, such as "OrienTop",
        // that was hardly meant as this key.
        if (line.size() > key.size() && line[key.size()] != '=' && line[key.size()] != ' ' &&
            line[key.size()] != '\t')
            r.warnings.push_back(where + " defines " + key +
                                 ": keys match the beginning of a "
                                 "line");
        if (line.find('=') == std::string::npos)
            r.warnings.push_back(where + " has no '=': its value is empty");
        // "OrienT=90 # left" has the value "90#left". It still reads as 90, but it also draws the
        // unknown value warning below, because it is not purely a number.
        if (raw.find('#') != std::string::npos || raw.find(';') != std::string::npos)
            r.warnings.push_back(where +
                                 ": there are no comments, the whole rest of the line is "
                                 "the value \"" +
                                 v + "\"");
        if (k == 2) {
            // Four leading characters decide: "true1" is true, "True" and "1" are false. The
            // warnings below cover each value other than exactly true or false.
            r.rowType = v.compare(0, 4, "true") == 0;
            if (!r.rowType && startsWithInsensitive(v, "true"))
                r.warnings.push_back(where +
                                     " is read as false: only lower-case true is true "
                                     "(RowType=true where true is meant)");
            else if (!r.rowType && v != "false")
                r.warnings.push_back(where + ": unknown value \"" + v +
                                     "\", read as false "
                                     "(RowType is true or false)");
            else if (r.rowType && v != "true")
                r.warnings.push_back(where + ": \"" + v +
                                     "\" is read as true (it begins with "
                                     "true); write RowType=true");
            continue;
        }
        const int n = toInt(v);
        (k == 0 ? r.orienT : r.orienB) = n;
        if (!isNumber(v))
            r.warnings.push_back(where + ": unknown value \"" + v + "\", read as " +
                                 std::to_string(n) + " (" + key + " is 0, 90, 180 or 270)");
        // The value that acts as the fallback is left out of each list, since the fallback gives
        // it anyway: 0 for OrienT, 180 for OrienB.
        const bool known =
                k == 0 ? (n == 90 || n == 180 || n == 270) : (n == 0 || n == 90 || n == 270);
        // OrienT=45 acts as 0 and OrienB=45 as 180. OrienB=180 also takes the fallback, but acts
        // equals n, so it draws no warning.
        const int acts = k == 0 ? (known ? n : 0) : (known ? n : 180);
        (k == 0 ? r.topDegrees : r.bottomDegrees) = acts;
        if (acts != n)
            r.warnings.push_back(key + "=" + std::to_string(n) + " acts as " +
                                 std::to_string(acts) +
                                 ": the compositor knows only 0, 90, 180 "
                                 "and 270 and takes " +
                                 std::to_string(acts) + " for any other " + key);
    }
    // Placed in front of the three warnings about missing keys that the loop has already added, so
    // the summary is read first.
    if (!any)
        r.warnings.insert(r.warnings.begin(),
                          "no recognised key (OrienT, OrienB, RowType): the compositor reads "
                          "OrienT=0, OrienB=0, RowType=false");
    return r;
}

// For leftOnLines 90 and a row barrier this gives OrienT=90, OrienB=270 and RowType=true, one to a
// line.
std::string idealConfig(const PanelModel& panel)
{
    return "OrienT=" + std::to_string(panel.leftOnLines) +
           "\nOrienB=" + std::to_string(opposite(panel.leftOnLines)) +
           "\nRowType=" + (panel.rows ? "true" : "false") + "\n";
}

// Compares the degrees the compositor acts on, not those written: OrienB=45 acts as 180 and needs
// no fix on a panel that wants 180. An empty list means the configuration suits the panel.
std::vector<std::string> configFixes(const ConfigReading& c, const PanelModel& panel)
{
    std::vector<std::string> fixes;
    if (c.rowType != panel.rows)
        fixes.push_back(panel.rows ? "RowType=true for a row barrier"
                                   : "RowType=false for a column barrier");
    const int wantT = panel.leftOnLines;
    const int wantB = opposite(wantT);
    const std::string pair = std::to_string(wantT) + " or " + std::to_string(wantB);
    // An exact exchange, such as 180 and 0 where 0 and 180 are wanted, is one mistake and gets one
    // fix. Without the early return the two tests below would report it twice more.
    if (c.topDegrees == wantB && c.bottomDegrees == wantT) {
        fixes.push_back("swap OrienT and OrienB: OrienT=" + std::to_string(wantT) +
                        ", OrienB=" + std::to_string(wantB));
        return fixes;
    }
    if (c.topDegrees != wantT)
        fixes.push_back(
                "OrienT must be one of the two orientations where the barrier parts the "
                "eyes (" +
                pair +
                "), the one where the left eye sees the mask's lines: "
                "OrienT=" +
                std::to_string(wantT));
    if (c.bottomDegrees != wantB)
        fixes.push_back(
                "OrienB must be the other orientation where the barrier parts the eyes: "
                "OrienB=" +
                std::to_string(wantB));
    return fixes;
}

} // namespace slyremu
