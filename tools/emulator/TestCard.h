#ifndef SLYR_EMULATOR_TESTCARD_H
#define SLYR_EMULATOR_TESTCARD_H

#include "Picture.h"

namespace slyremu {

// A side-by-side stereo card: the left half is the first view, a large "L"
// on red with a grid; the right half the second view, an "R" on blue. Every
// colour of the first view has more red than blue and every colour of the
// second more blue than red, so any pixel tells which view it came from.
Picture makeTestCard(int width, int height);

enum class View {
    First,
    Second,
    Unknown
};
View viewOf(uint32_t pixel);

} // namespace slyremu

#endif
