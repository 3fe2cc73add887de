#ifndef SLYR_EMULATOR_VERDICT_H
#define SLYR_EMULATOR_VERDICT_H

// What an eye sees, told from the pixels alone: its picture compared with
// the application's side-by-side buffer, each half and the whole stretched
// over the eye's picture. Works on any picture pair, not only the test card.

#include "Picture.h"

#include <string>

namespace slyremu {

enum class Sight {
    LeftView,   // the buffer's left half
    RightView,  // its right half
    WholeFrame, // both halves side by side, as the buffer is
    Mixed,      // lines of both views
    Gaps,       // lines of one view, black between them
    Other,      // none of them: another surface covers the application's
    Nothing,    // black
    CannotTell  // the two halves are too alike to tell apart
};

// A pixel matches when every colour channel is within this many levels.
const int kChannelTolerance = 24;
// An eye sees a picture when this share of the telling pixels (those where
// the candidates differ) match it, and this much more than any other.
const double kAgreement = 0.75;
const double kMargin = 0.2;
// Fewer telling pixels than this share of the picture: cannot tell.
const double kMinTelling = 0.01;

Sight eyeSees(const Picture& eye, const Picture& buffer);
const char* sightText(Sight sight);

// The tolerance in words, for the index.
std::string verdictRule();

} // namespace slyremu

#endif
