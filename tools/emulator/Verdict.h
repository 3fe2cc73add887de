#ifndef SLYR_EMULATOR_VERDICT_H
#define SLYR_EMULATOR_VERDICT_H

// What an eye sees, told from the pixels alone: its picture compared with
// the application's side-by-side buffer, each half and the whole stretched
// over the eye's picture as the compositor stretches them. Works on any
// picture pair, not only the test card.

#include "Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace slyremu {

enum class Sight {
    LeftView,   // the buffer's left half
    RightView,  // its right half
    WholeFrame, // both halves side by side, as the buffer is
    Mixed,      // lines of both views
    Gaps,       // lines of one view, black between them
    Other,      // none of them: another surface covers the application's
    Nothing,    // black
    CannotTell  // too few pixels tell the two halves apart
};

// A pixel matches when every colour channel is within this many levels.
const int kChannelTolerance = 24;
// Two candidates tell an eye's pixel apart only where they differ by more
// than twice the tolerance in a channel: no pixel can match both there.
const int kApart = 2 * kChannelTolerance;
// An eye sees a picture when this share of the telling pixels match it, and
// this much more than any other.
const double kAgreement = 0.75;
const double kMargin = 0.2;
// Both views mixed: each at least this share of the telling pixels.
const double kMixedShare = 0.25;
// Fewer telling pixels than this (or than 1% of a smaller picture), in all
// or on the even or the odd lines of a direction where the eye sees both:
// cannot tell.
const size_t kMinTelling = 64;

// source: for each pixel of the eye's picture, the pixel of the viewer's
// frame (index y * width + x) that reaches it through the barrier, or
// kSeenByBoth (Panel.h) for one that tells nothing of this eye; empty when
// the eye sees the frame itself. The views are compared as the eye would
// see them through the same lines.
Sight eyeSees(const Picture& eye, const Picture& buffer,
              const std::vector<uint32_t>& source = std::vector<uint32_t>());
const char* sightText(Sight sight);

// The buffer's columns u0 to u1 (0 to 1) stretched over width x height as
// GL samples them with nearest filtering, texel centres and all.
Picture stretched(const Picture& buffer, float u0, float u1, int width, int height);

// The rule in words, for the index.
std::string verdictRule();

} // namespace slyremu

#endif
