#include "Verdict.h"

#include "Panel.h"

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

// Tallies of one set of telling pixels: in all, and apart on even and odd
// columns and rows of the viewer's frame (the panel's rows and columns,
// turned).
enum Part {
    kAll,
    kEvenX,
    kOddX,
    kEvenY,
    kOddY,
    kTallies
};

struct Tally {
    size_t pixels = 0;
    size_t first = 0;  // matching the first candidate
    size_t second = 0; // matching the second
    size_t third = 0;  // matching the third
    size_t dark = 0;   // matching neither, black
    double share(size_t n) const { return pixels ? double(n) / double(pixels) : 0; }
};

struct Count {
    Tally part[kTallies];
    void add(size_t x, size_t y, bool first, bool second, bool third)
    {
        for (int p : {int(kAll), int(x & 1 ? kOddX : kEvenX), int(y & 1 ? kOddY : kEvenY)}) {
            Tally& t = part[p];
            ++t.pixels;
            t.first += first ? 1 : 0;
            t.second += second ? 1 : 0;
            t.third += third ? 1 : 0;
        }
    }
};

// Which lines the eye sees both kinds of: on those, lines of one view and
// lines of the other would pass for one view if the telling pixels lay on
// one kind only, so a view is named only when it wins on each kind.
struct Lines {
    bool x = false, y = false;
};

// Whether the candidate picked by pick (first, second or third) matches
// kAgreement of the telling pixels and kMargin more than each rival, in
// all and on each kind of line the eye sees both of, each with enough
// pixels. Unless margins: on each kind of line the candidate need only
// match, not beat its rivals.
template <typename Pick>
bool wins(const Count& c, const Lines& lines, size_t enough, bool margins, Pick pick)
{
    for (int p = 0; p < kTallies; ++p) {
        if ((p == kEvenX || p == kOddX) && !lines.x)
            continue;
        if ((p == kEvenY || p == kOddY) && !lines.y)
            continue;
        const Tally& t = c.part[p];
        if (t.pixels < enough)
            return false;
        size_t mine = 0, best = 0;
        pick(t, &mine, &best);
        if (t.share(mine) < kAgreement ||
            ((p == kAll || margins) && t.share(mine) < t.share(best) + kMargin))
            return false;
    }
    return true;
}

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

    // The candidates in the viewer's frame, taken where the barrier shows
    // each pixel of the eye's picture.
    const Picture left = stretched(buffer, 0.0f, 0.5f, eye.width, eye.height);
    const Picture right = stretched(buffer, 0.5f, 1.0f, eye.width, eye.height);
    const Picture whole = stretched(buffer, 0.0f, 1.0f, eye.width, eye.height);
    // Pixels both eyes see tell nothing of this one.
    const bool counted = source.size() == eye.pixels.size();
    const size_t n = eye.pixels.size();
    size_t all = 0;
    for (size_t i = 0; i < eye.pixels.size(); ++i)
        all += !counted || source[i] != kSeenByBoth ? 1 : 0;
    const size_t enough = all / 100 < kMinTelling ? (all / 100 > 0 ? all / 100 : 1) : kMinTelling;

    // views: where the halves differ, as the eye would see them.
    // frame: where the whole differs from either half: the whole, the left
    // and the right half matched there.
    // lit: where neither half is black, so that a black pixel is a gap.
    Count views, frame;
    Tally lit;
    size_t matchesView = 0, oddX = 0, oddY = 0;
    const size_t width = size_t(eye.width);
    for (size_t i = 0; i < eye.pixels.size(); ++i) {
        if (counted && source[i] == kSeenByBoth)
            continue;
        const size_t from = counted && source[i] < n ? source[i] : i;
        const size_t x = from % width, y = from / width;
        oddX += x & 1;
        oddY += y & 1;
        const uint32_t e = eye.pixels[i], l = left.pixels[from], r = right.pixels[from],
                       w = whole.pixels[from];
        const bool isLeft = near(e, l), isRight = near(e, r);
        matchesView += isLeft || isRight ? 1 : 0;
        if (apart(l, r))
            views.add(x, y, isLeft, isRight, false);
        if (apart(w, l) || apart(w, r))
            frame.add(x, y, near(e, w), isLeft, isRight);
        if (!black(l) && !black(r)) {
            ++lit.pixels;
            lit.first += isLeft || isRight ? 1 : 0;
            lit.dark += !isLeft && !isRight && black(e) ? 1 : 0;
        }
    }
    // Through the barrier an eye sees one kind of line only, in one direction.
    Lines lines;
    lines.x = oddX > 0 && oddX < all;
    lines.y = oddY > 0 && oddY < all;

    // The whole before a mixture of the halves: where it matches the eye as
    // well, one picture says more than lines of two (a 2-pixel-wide whole
    // is the left view's column beside the right view's).
    if (wins(frame, lines, enough, false, [](const Tally& t, size_t* mine, size_t* best) {
            *mine = t.first;
            *best = t.second > t.third ? t.second : t.third;
        }))
        return Sight::WholeFrame;
    if (wins(views, lines, enough, true, [](const Tally& t, size_t* mine, size_t* best) {
            *mine = t.first;
            *best = t.second;
        }))
        return Sight::LeftView;
    if (wins(views, lines, enough, true, [](const Tally& t, size_t* mine, size_t* best) {
            *mine = t.second;
            *best = t.first;
        }))
        return Sight::RightView;
    // Lines of both views: one view on the even lines and the other on the
    // odd ones, or both in good part over all the telling pixels.
    auto one = [&](const Tally& t, bool first) {
        const double mine = t.share(first ? t.first : t.second);
        const double other = t.share(first ? t.second : t.first);
        return t.pixels >= enough && mine >= kAgreement && mine >= other + kMargin;
    };
    for (int p : {int(kEvenX), int(kEvenY)}) {
        const bool kinds = p == kEvenX ? lines.x : lines.y;
        const Tally &even = views.part[p], &odd = views.part[p + 1];
        if (kinds && ((one(even, true) && one(odd, false)) || (one(even, false) && one(odd, true))))
            return Sight::Mixed;
    }
    const Tally& v = views.part[kAll];
    if (v.pixels >= enough && v.share(v.first) >= kMixedShare && v.share(v.second) >= kMixedShare &&
        v.share(v.first) + v.share(v.second) >= kAgreement)
        return Sight::Mixed;
    // One view between black lines: told wherever the views are not black.
    const double shown = lit.share(lit.first), gaps = lit.share(lit.dark);
    if (lit.pixels >= enough && shown >= kMixedShare && gaps >= kMixedShare &&
        shown + gaps >= kAgreement)
        return Sight::Gaps;
    // The eye sees the views, but too few pixels tell which: too few in
    // all, or on one kind of line.
    bool tooFew = false;
    for (int p = 0; p < kTallies; ++p)
        if (((p != kEvenX && p != kOddX) || lines.x) && ((p != kEvenY && p != kOddY) || lines.y))
            tooFew = tooFew || views.part[p].pixels < enough;
    if (tooFew && double(matchesView) >= kAgreement * double(all))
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
    const std::string mixed = std::to_string(int(kMixedShare * 100)) + "%";
    return "An eye's picture is compared with the application's buffer: its left half, its right "
           "half and the whole, each stretched over the picture as the compositor stretches it "
           "and seen through the same lines of the barrier. A pixel matches when each colour "
           "channel is within " +
           std::to_string(kChannelTolerance) +
           " levels. Only the pixels where the two halves differ by more than " +
           std::to_string(kApart) +
           " levels tell which view an eye sees (most pixels of a stereo pair are alike in "
           "both); the last row or column of an odd number, which both eyes see, tells "
           "nothing. The eye sees a view when " +
           agreement + " of the telling pixels match it and " + std::to_string(int(kMargin * 100)) +
           " points more than the other, over all of them and apart on the even and on the "
           "odd lines of each direction in which the eye sees both; the whole side-by-side "
           "frame when " +
           agreement + " of the pixels where the whole differs from a half match it, and " +
           std::to_string(int(kMargin * 100)) +
           " points more than either half; \"both views mixed\" when one view holds the even "
           "lines and the other the odd ones, or each matches at least " +
           mixed + " of the telling pixels and together " + agreement +
           "; \"one view with black lines between\" when black takes the place of the views on "
           "at least " +
           mixed +
           " of the pixels; \"neither view clearly\" (\"covered by another surface\" behind a "
           "window) when none of these holds; \"cannot tell\" when the eye sees the views but "
           "fewer than " +
           std::to_string(kMinTelling) +
           " pixels (1% of a smaller picture) tell them apart, in all or on one kind of line.";
}

} // namespace slyremu
