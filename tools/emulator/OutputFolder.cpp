/*
 * Prepares the folder a run writes to and keeps its manifest, the list of names that belong to the
 * emulator. open comes first: it refuses a folder with unlisted entries, clears what the old
 * manifest names and starts a new one. After that wrote adds each name, and it is meant to be
 * called before the file itself is created. mNames is the list in memory, and writeManifest puts
 * the whole of it on disk.
 */
#include "OutputFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace slyremu {

const char OutputFolder::kManifest[] = ".slyr-emulator";

namespace {

// A name of the manifest is one entry of the folder itself, nothing above it.
bool plainName(const std::string& name)
{
    // The name is later joined to the root and given to remove_all, so "..", "a/b" or an empty
    // line must not get through.
    return !name.empty() && name != "." && name != ".." && name != OutputFolder::kManifest &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Whether path is entry or lies inside it.
bool within(const fs::path& path, const fs::path& entry)
{
    // Compares whole path components, so /out/ab is not within /out/a, though its text begins the
    // same way. Equal paths count as within.
    auto p = path.begin();
    for (auto e = entry.begin(); e != entry.end(); ++e, ++p)
        if (p == path.end() || *p != *e)
            return false;
    return true;
}

} // namespace

int OutputFolder::open(const std::string& dir, const std::vector<std::string>& keep,
                       std::string* error)
{
    mDir = dir;
    mNames.clear();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        *error = "cannot create " + dir + ": " + ec.message();
        return kExitFailed;
    }
    // Both sides are made canonical so that relative names, ".." and symbolic links compare by the
    // place they lead to.
    const fs::path root = fs::weakly_canonical(dir, ec);
    std::vector<fs::path> kept;
    for (const std::string& k : keep)
        if (!k.empty())
            kept.push_back(fs::weakly_canonical(k, ec));

    // A missing manifest simply yields an empty list. An empty folder is then accepted, and one
    // with entries is refused.
    std::vector<std::string> listed;
    std::ifstream manifest(fs::path(dir) / kManifest);
    for (std::string line; std::getline(manifest, line);)
        if (plainName(line))
            listed.push_back(line);

    // Refused before anything is removed.
    std::vector<std::string> foreign;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != kManifest && std::find(listed.begin(), listed.end(), name) == listed.end())
            foreign.push_back(name);
    }
    if (ec) {
        *error = "cannot read " + dir + ": " + ec.message();
        return kExitFailed;
    }
    if (!foreign.empty()) {
        std::sort(foreign.begin(), foreign.end());
        std::string names;
        // Names three entries at most: with five foreign ones the message ends in "and 2 more".
        for (size_t i = 0; i < foreign.size() && i < 3; ++i)
            names += (i ? ", " : "") + foreign[i];
        if (foreign.size() > 3)
            names += " and " + std::to_string(foreign.size() - 3) + " more";
        *error = "--out " + dir + " holds files this emulator did not write (" + names +
                 "): give a new or empty folder, or one that an earlier run wrote";
        return kExitBadInput;
    }
    for (const std::string& name : listed) {
        const fs::path entry = root / name;
        bool holdsKept = false;
        for (const fs::path& k : kept)
            holdsKept = holdsKept || within(k, entry);
        // An entry is kept whole: if the input is tour/a.png in this folder, all of tour stays.
        // Its name goes into the new manifest, or the next run would refuse the folder over it.
        if (holdsKept) {
            mNames.push_back(name); // still this folder's, not written again
            continue;
        }
        // A listed name that no longer exists is no error for remove_all.
        fs::remove_all(entry, ec);
        if (ec) {
            *error = "cannot remove " + entry.string() + " of an earlier run: " + ec.message();
            return kExitFailed;
        }
    }
    return writeManifest(error) ? kExitOk : kExitFailed;
}

bool OutputFolder::wrote(const std::string& name, std::string* error)
{
    // A name already listed needs no second line and no rewrite of the manifest.
    if (std::find(mNames.begin(), mNames.end(), name) != mNames.end())
        return true;
    mNames.push_back(name);
    return writeManifest(error);
}

std::string OutputFolder::absolute() const
{
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(mDir, ec), ec);
    return p.empty() ? mDir : p.string();
}

bool OutputFolder::writeManifest(std::string* error)
{
    // Listed before the file is written: an interrupted run's files are
    // still found as its own by the next.
    const fs::path path = fs::path(mDir) / kManifest;
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& n : mNames)
        out << n << "\n";
    // Closing flushes the buffer, so a write that fails only then still shows in the stream's
    // state below.
    out.close();
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace slyremu
