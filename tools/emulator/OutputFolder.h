#ifndef SLYR_EMULATOR_OUTPUTFOLDER_H
#define SLYR_EMULATOR_OUTPUTFOLDER_H

// The --out folder: a run leaves in it only what it wrote. Each run lists
// the names it writes in the folder's manifest; the next run first removes
// those, so that no picture, index or slyr.cfg of an earlier run stays
// beside its own. A folder holding anything not listed is refused untouched.

#include <string>
#include <vector>

namespace slyremu {

// The emulator's exit statuses.
enum ExitStatus {
    kExitOk = 0,
    kExitFailed = 1,   // the run could not be carried out
    kExitBadInput = 2, // arguments, files or the output folder
    kExitNoConfig = 3, // --suggest-config: no configuration suits the panel
    kExitMismatch = 4, // the configuration does not match the panel: fix: lines
};

class OutputFolder {
public:
    static const char kManifest[];

    // Makes dir if need be and removes what an earlier run wrote there, but
    // never a file named in keep (the run's --config and --input). Returns
    // kExitOk, or another status with *error.
    int open(const std::string& dir, const std::vector<std::string>& keep, std::string* error);

    // A file or folder directly in the folder that this run writes.
    bool wrote(const std::string& name, std::string* error);

    const std::string& dir() const { return mDir; }
    // The folder as an absolute path, for the run's last line.
    std::string absolute() const;

private:
    bool writeManifest(std::string* error);

    std::string mDir;
    std::vector<std::string> mNames;
};

} // namespace slyremu

#endif
