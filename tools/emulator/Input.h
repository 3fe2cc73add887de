#ifndef SLYR_EMULATOR_INPUT_H
#define SLYR_EMULATOR_INPUT_H

// Files the user names: read whole only when they are regular files of a
// bounded size, so that a FIFO, a device or a directory cannot hang the run,
// grow without bound or pass for an empty file.

#include <cstddef>
#include <string>

namespace slyremu {

const size_t kMaxConfigBytes = 64 * 1024;
const size_t kMaxPngBytes = 64 * 1024 * 1024;

bool readRegularFile(const std::string& path, size_t limit, std::string* contents,
                     std::string* error);

// A configuration as the terminal shows it: printable ASCII, tabs and line
// ends as they are, every other byte as \xNN, cut after maxBytes with a note.
std::string printableConfig(const std::string& text, size_t maxBytes = 2048);

} // namespace slyremu

#endif
