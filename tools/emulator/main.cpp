// slyr-emulator: the host emulator's main job. See --help.

#include "Advisor.h"
#include "Emulator.h"
#include "Options.h"
#include "Picture.h"
#include "TestCard.h"

#include <cstdio>
#include <string>
#include <vector>

// Runs one job per call, the first that applies: help, test card, configuration advice, then the
// emulator itself, so help wins over the others when several are asked for. Returns 2 for options
// that do not parse, 1 when the test card cannot be written and 0 after help or a written card;
// the last two jobs supply their own exit status.
int main(int argc, char** argv)
{
    // Skips the program's name, so parseOptions gets the arguments alone.
    std::vector<std::string> args(argv + 1, argv + argc);
    slyremu::Options options;
    std::string error;
    if (!slyremu::parseOptions(args, &options, &error)) {
        std::fprintf(stderr, "slyr-emulator: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(slyremu::usage(), stdout);
        return 0;
    }
    if (!options.testCard.empty()) {
        if (!slyremu::writePng(options.testCard,
                               slyremu::makeTestCard(options.width, options.height), &error)) {
            std::fprintf(stderr, "slyr-emulator: %s\n", error.c_str());
            return 1;
        }
        std::printf(
                "wrote %s: the test card, %d x %d, side by side: left view \"L\" on red, "
                "right view \"R\" on blue\n",
                options.testCard.c_str(), options.width, options.height);
        return 0;
    }
    if (options.suggestConfig)
        return slyremu::suggestConfig(options);
    // Neither path is taken from the parsed options.
    slyremu::Installation installation;
    installation.classPath = SLYR_EMULATOR_CLASS_PATH;
    installation.libraryPath = SLYR_EMULATOR_LIBRARY_PATH;
    return slyremu::runEmulator(options, installation);
}
