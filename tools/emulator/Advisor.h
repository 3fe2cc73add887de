#ifndef SLYR_EMULATOR_ADVISOR_H
#define SLYR_EMULATOR_ADVISOR_H

#include "Options.h"

namespace slyremu {

// --suggest-config: works out from the panel model the slyr.cfg that gives
// each eye its own view wherever the barrier can part them, checks it on
// the compositor at the display's size through every orientation, and
// prints it with the reasons (or why no configuration can). Returns the
// process's exit status.
int suggestConfig(const Options& options);

} // namespace slyremu

#endif
