#include "Verdict.h"

namespace slyremu {

namespace {

int channelGap(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int(a >> shift & 0xff) - int(b >> shift & 0xff);
        most = d > most ? d : -d > most ? -d : most;
    }
    return most;
}

bool near(uint32_t a, uint32_t b)
{
    return channelGap(a, b) <= kChannelTolerance;
}

bool apart(uint32_t a, uint32_t b)
{
    return channelGap(a, b) > kApart;
}

bool black(uint32_t c)
{
    return near(c, rgba(0, 0, 0));
}

// The candidates as the eye would get them: each reference pixel moved to
// where the barrier shows it.
Picture throughBarrier(const Picture& ref, const std::vector<uint32_t>& source)
{
    if (source.size() != ref.pixels.size())
        return ref;
    Picture out(ref.width, ref.height);
    for (size_t i = 0; i < source.size(); ++i)
        out.pixels[i] = ref.pixels[source[i] < ref.pixels.size() ? source[i] : i];
    return out;
}

struct Count {
    size_t pixels = 0; // telling pixels
    size_t first = 0;  // matching the first candidate
    size_t second = 0; // matching the second
    size_t third = 0;  // matching the third
    size_t dark = 0;   // matching neither, black
    double share(size_t n) const { return pixels ? double(n) / double(pixels) : 0; }
};

} // namespace

Picture stretched(const Picture& buffer, float u0, float u1, int width, int height)
{
    Picture out(width, height);
    if (buffer.empty())
        return out;
    // Nearest filtering takes the texel under the pixel centre's texture
    // coordinate, computed in single precision as GL does.
    std::vector<int> columns(size_t(width > 0 ? width : 0));
    for (int x = 0; x < width; ++x) {
        const float u = u0 + (u1 - u0) * ((float(x) + 0.5f) / float(width));
        int t = int(u * float(buffer.width));
        columns[size_t(x)] = t < 0 ? 0 : t >= buffer.width ? buffer.width - 1 : t;
    }
    for (int y = 0; y < height; ++y) {
        int row = int((float(y) + 0.5f) / float(height) * float(buffer.height));
        row = row < 0 ? 0 : row >= buffer.height ? buffer.height - 1 : row;
        for (int x = 0; x < width; ++x)
            out.at(x, y) = buffer.at(columns[size_t(x)], row);
    }
    return out;
}

Sight eyeSees(const Picture& eye, const Picture& buffer, const std::vector<uint32_t>& source)
{
    if (eye.empty())
        return Sight::Nothing;
    size_t darkAll = 0;
    for (uint32_t c : eye.pixels)
        darkAll += black(c) ? 1 : 0;
    const bool allDark = darkAll * 10 >= eye.pixels.size() * 9;
    if (buffer.width < 2 || buffer.height < 1)
        return allDark ? Sight::Nothing : Sight::Other;

    const Picture left =
            throughBarrier(stretched(buffer, 0.0f, 0.5f, eye.width, eye.height), source);
    const Picture right =
            throughBarrier(stretched(buffer, 0.5f, 1.0f, eye.width, eye.height), source);
    const Picture whole =
            throughBarrier(stretched(buffer, 0.0f, 1.0f, eye.width, eye.height), source);
    const size_t all = eye.pixels.size();
    const size_t enough = all / 100 < kMinTelling ? (all / 100 > 0 ? all / 100 : 1) : kMinTelling;

    // views: where the halves differ, as the eye would see them.
    // frame: where the whole differs from either half: the whole, the left
    // and the right half matched there.
    // lit: where neither half is black, so that a black pixel is a gap.
    Count views, frame, lit;
    size_t matchesView = 0;
    for (size_t i = 0; i < all; ++i) {
        const uint32_t e = eye.pixels[i], l = left.pixels[i], r = right.pixels[i],
                       w = whole.pixels[i];
        const bool isLeft = near(e, l), isRight = near(e, r);
        matchesView += isLeft || isRight ? 1 : 0;
        if (apart(l, r)) {
            ++views.pixels;
            views.first += isLeft ? 1 : 0;
            views.second += isRight ? 1 : 0;
        }
        if (apart(w, l) || apart(w, r)) {
            ++frame.pixels;
            frame.first += near(e, w) ? 1 : 0;
            frame.second += isLeft ? 1 : 0;
            frame.third += isRight ? 1 : 0;
        }
        if (!black(l) && !black(r)) {
            ++lit.pixels;
            lit.first += isLeft || isRight ? 1 : 0;
            lit.dark += !isLeft && !isRight && black(e) ? 1 : 0;
        }
    }

    // The whole before a mixture of the halves: where it matches the eye as
    // well, one picture says more than lines of two.
    const double asWhole = frame.share(frame.first);
    if (frame.pixels >= enough && asWhole >= kAgreement &&
        asWhole >= frame.share(frame.second) + kMargin &&
        asWhole >= frame.share(frame.third) + kMargin)
        return Sight::WholeFrame;
    if (views.pixels >= enough) {
        const double l = views.share(views.first), r = views.share(views.second);
        if (l >= kAgreement && l >= r + kMargin)
            return Sight::LeftView;
        if (r >= kAgreement && r >= l + kMargin)
            return Sight::RightView;
        if (l >= kMixedShare && r >= kMixedShare && l + r >= kAgreement)
            return Sight::Mixed;
    }
    // One view between black lines: told wherever the views are not black.
    const double shown = lit.share(lit.first), gaps = lit.share(lit.dark);
    if (lit.pixels >= enough && shown >= kMixedShare && gaps >= kMixedShare &&
        shown + gaps >= kAgreement)
        return Sight::Gaps;
    // The eye sees the views, but too few pixels tell which.
    if (views.pixels < enough && double(matchesView) >= kAgreement * double(all))
        return Sight::CannotTell;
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
    const std::string agreement = std::to_string(int(kAgreement * 100)) + "%";
    return "An eye's picture is compared with the application's buffer: its left half, its right "
           "half and the whole, each stretched over the picture as the compositor stretches it "
           "and seen through the same lines of the barrier. A pixel matches when each colour "
           "channel is within " +
           std::to_string(kChannelTolerance) +
           " levels; only pixels where the two halves differ by more than " +
           std::to_string(kApart) +
           " levels tell which view an eye sees (most pixels of a stereo pair are alike in "
           "both). The eye sees a view when " +
           agreement + " of those pixels match it and " + std::to_string(int(kMargin * 100)) +
           " points more than the other; the whole side-by-side frame when " + agreement +
           " of the pixels where the whole differs from both halves match it; \"both views "
           "mixed\" when each view matches at least " +
           std::to_string(int(kMixedShare * 100)) + "% of the telling pixels and together " +
           agreement +
           "; \"one view with black lines between\" when black takes the place of the views "
           "on at least " +
           std::to_string(int(kMixedShare * 100)) +
           "% of the pixels; \"neither view clearly\" (or \"covered by another surface\" "
           "behind a window) when none of these holds; \"cannot tell\" when fewer than " +
           std::to_string(kMinTelling) + " pixels (1% of a smaller picture) tell the halves apart.";
}

} // namespace slyremu
