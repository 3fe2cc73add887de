/*
 * Classifies an eye's picture by counting, pixel by pixel, how often it agrees with the buffer's
 * left half, right half and whole, each resized to the eye's size. Only pixels where these
 * candidates differ are counted, and the counts become shares tested in a fixed order: whole
 * frame, one view, both views mixed, one view with gaps. What passes no test is told apart by
 * darkness alone. The thresholds come from the header, and verdictRule puts the same constants
 * into words.
 */
#include "Verdict.h"

namespace slyremu {

namespace {

// Both halves get the same width, so an odd buffer loses its middle column: of 5 columns, the left
// half takes 0 and 1 and the right half 3 and 4.
Picture half(const Picture& buffer, bool right)
{
    const int w = buffer.width / 2;
    Picture out(w, buffer.height);
    const int x0 = right ? buffer.width - w : 0;
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < w; ++x)
            out.at(x, y) = buffer.at(x0 + x, y);
    return out;
}

bool near(uint32_t a, uint32_t b)
{
    // Stops before bit 24, so the top byte, alpha, plays no part in a match.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int(a >> shift & 0xff) - int(b >> shift & 0xff);
        if (d > kChannelTolerance || d < -kChannelTolerance)
            return false;
    }
    return true;
}

bool black(uint32_t c)
{
    return near(c, rgba(0, 0, 0));
}

} // namespace

Sight eyeSees(const Picture& eye, const Picture& buffer)
{
    if (eye.empty())
        return Sight::Nothing;
    size_t dark = 0;
    for (uint32_t c : eye.pixels)
        dark += black(c) ? 1 : 0;
    // Nine tenths black is enough, so a few stray bright pixels do not turn darkness into another
    // surface. Whole numbers keep the comparison exact.
    const bool allDark = dark * 10 >= eye.pixels.size() * 9;
    if (buffer.width < 2 || buffer.height < 1)
        return allDark ? Sight::Nothing : Sight::Other;

    const Picture refs[3] = {resized(half(buffer, false), eye.width, eye.height),
                             resized(half(buffer, true), eye.width, eye.height),
                             resized(buffer, eye.width, eye.height)};
    size_t telling = 0, views = 0, gaps = 0, parted = 0;
    size_t match[3] = {0, 0, 0};
    for (size_t i = 0; i < eye.pixels.size(); ++i) {
        const uint32_t l = refs[0].pixels[i], r = refs[1].pixels[i], w = refs[2].pixels[i];
        const bool apart = !near(l, r);
        // A pixel where the halves agree but the whole differs still counts: it can show the whole
        // frame, though not which view is seen. That is why parted is kept apart from telling.
        if (!apart && near(l, w) && near(r, w))
            continue;
        ++telling;
        parted += apart ? 1 : 0;
        bool m[3];
        for (int k = 0; k < 3; ++k) {
            m[k] = near(eye.pixels[i], refs[k].pixels[i]);
            match[k] += m[k] ? 1 : 0;
        }
        // A pixel that matches both halves counts once here, so views can be less than match[0] +
        // match[1].
        views += m[0] || m[1] ? 1 : 0;
        // Black counts as a gap only where neither view is itself dark; otherwise dark parts of
        // the content would pass for barrier lines.
        gaps += !m[0] && !m[1] && black(eye.pixels[i]) ? 1 : 0;
    }
    const double all = double(eye.pixels.size());
    // For a picture of 800 by 480 this means fewer than 3840 telling pixels. Returning here also
    // keeps t, the divisor below, above zero.
    if (telling == 0 || double(telling) < kMinTelling * all) {
        // The halves and the whole are alike: only something else can be told.
        size_t same = 0;
        for (size_t i = 0; i < eye.pixels.size(); ++i)
            same += near(eye.pixels[i], refs[2].pixels[i]) ? 1 : 0;
        if (double(same) >= kAgreement * all)
            return Sight::CannotTell;
        return allDark ? Sight::Nothing : Sight::Other;
    }
    const double t = double(telling);
    double share[3];
    for (int k = 0; k < 3; ++k)
        share[k] = double(match[k]) / t;
    // One pixel can match several candidates, so the shares may add up to more than 1 and a high
    // share alone proves little: 0.80 against 0.65 fails the margin of 0.2.
    const bool wholeWins = share[2] >= kAgreement && share[2] >= share[0] + kMargin &&
                           share[2] >= share[1] + kMargin;
    if (wholeWins)
        return Sight::WholeFrame;
    if (double(parted) < kMinTelling * all) {
        // The two views are alike: which of them an eye sees cannot be told.
        if (share[0] >= kAgreement || share[1] >= kAgreement)
            return Sight::CannotTell;
        return allDark ? Sight::Nothing : Sight::Other;
    }
    if (share[0] >= kAgreement && share[0] >= share[1] + kMargin && share[0] >= share[2] + kMargin)
        return Sight::LeftView;
    if (share[1] >= kAgreement && share[1] >= share[0] + kMargin && share[1] >= share[2] + kMargin)
        return Sight::RightView;
    // Interleaved lines of two differing views give each about 0.5, too little for a single view,
    // while together they cover nearly every telling pixel.
    if (double(views) / t >= kAgreement && share[0] >= kMargin && share[1] >= kMargin)
        return Sight::Mixed;
    // With every second line black, views and gaps are each about 0.5; both must reach the margin,
    // so neither a few dark spots nor a nearly black picture passes.
    if (double(views + gaps) / t >= kAgreement && double(views) / t >= kMargin &&
        double(gaps) / t >= kMargin)
        return Sight::Gaps;
    return allDark ? Sight::Nothing : Sight::Other;
}

const char* sightText(Sight sight)
{
    switch (sight) {
    case Sight::LeftView:
        return "the left view";
    case Sight::RightView:
        return "the right view";
    case Sight::WholeFrame:
        return "the whole side-by-side frame";
    case Sight::Mixed:
        return "both views mixed";
    case Sight::Gaps:
        return "one view with black lines between";
    case Sight::Other:
        return "another surface";
    case Sight::Nothing:
        return "nothing";
    case Sight::CannotTell:
        return "cannot tell";
    }
    return "cannot tell";
}

std::string verdictRule()
{
    return "An eye's picture is compared with the application's buffer: its left half, its right "
           "half and the whole, each stretched over the picture. A pixel matches when each colour "
           "channel is within " +
           std::to_string(kChannelTolerance) +
           " levels; only pixels where those three differ count. The eye sees one of them when " +
           std::to_string(int(kAgreement * 100)) + "% of those pixels match it and " +
           std::to_string(int(kMargin * 100)) +
           " points more than any other; \"both views mixed\" when they match the two halves "
           "in turn; \"cannot tell\" when fewer than " +
           std::to_string(int(kMinTelling * 100)) + "% of the pixels tell the halves apart.";
}

} // namespace slyremu
