/*
 * Turns what the two eyes were found to see into a sentence, a reason and a verdict on whether the
 * panel is showing the stereo it could. The sentence comes from the pair of sights, the reason
 * from the first condition in the situation that explains it. The verdict is worked out separately
 * from the same flags, so a step can carry a reason without being wrong, as when stereo is off.
 * Nothing is kept between calls: the result depends on the arguments alone.
 */
#include "Words.h"

namespace slyremu {

namespace {

std::string sightWords(Sight sight, bool covered)
{
    // Something other than the views, with nothing covering them: say no more.
    return sight == Sight::Other && !covered ? "neither view clearly" : sightText(sight);
}

// The tests run from the most specific pair to the general one, and the first that fits gives the
// text.
std::string eyesText(Sight left, Sight right, bool covered)
{
    if (left == Sight::LeftView && right == Sight::RightView)
        return "left eye: the left view, right eye: the right view";
    if (left == Sight::RightView && right == Sight::LeftView)
        return "views exchanged: the left eye sees the right view and the right eye the left view";
    // Must come before the equality test: one undecided eye is enough to withhold a statement
    // about both, and two undecided eyes would otherwise be reported as a shared sight.
    if (left == Sight::CannotTell || right == Sight::CannotTell)
        return "cannot tell: too few pixels tell the two halves of the picture apart";
    if (left == right) {
        if (left == Sight::LeftView || left == Sight::RightView)
            return std::string("both eyes: one view, ") + sightText(left);
        if (left == Sight::Other && covered)
            return "both eyes: covered by another surface";
        return "both eyes: " + sightWords(left, covered);
    }
    return "left eye: " + sightWords(left, covered) + ", right eye: " + sightWords(right, covered);
}

std::string degreesText(int degrees)
{
    return std::to_string(degrees) + "\u00b0";
}

} // namespace

// The barrier works at one angle and at that angle turned by half a circle: with leftOnLines 270,
// (270 + 180) % 360 = 90, so 270 and 90 return true, 0 and 180 false. The comparison is exact, so
// degrees has to be given as 0 to 359; 360 does not count as 0.
bool barrierParts(const PanelModel& panel, int degrees)
{
    return degrees == panel.leftOnLines || degrees == (panel.leftOnLines + 180) % 360;
}

StepVerdict judgeStep(Sight left, Sight right, const Situation& s)
{
    StepVerdict v;
    v.eyes = eyesText(left, right, s.covered);
    // Not on any display: nothing of the stereo surface is to be judged.
    const bool away = s.covered || s.removed;
    const bool parts = barrierParts(s.panel, s.held);
    // Both 0 (last accepted off) and -1 (nothing accepted yet) count as not interleaving; only the
    // reason below tells them apart.
    const bool barrier = s.driverInterleave == 1;
    const bool asked = s.hasLayer && s.on == 1 && s.type == 3;
    const bool configured = s.held == s.config.topDegrees || s.held == s.config.bottomDegrees;
    const bool swapped = s.swap == 1;
    const bool exchanged = left == Sight::RightView && right == Sight::LeftView;
    const bool own = left == Sight::LeftView && right == Sight::RightView;

    // Order matters: a cause further up makes those below it irrelevant, so only the first is
    // named. Without a layer, for instance, its on and type values mean nothing.
    std::string why;
    if (!s.hasLayer)
        why = "no application surface";
    else if (s.covered)
        why = "a 2D window covers the stereo surface";
    else if (s.removed)
        why = "the window manager removed the stereo surface; its application still holds it";
    else if (s.on != 1)
        why = "stereo off";
    else if (s.type != 3)
        why = "single-view output, type " + std::to_string(s.type);
    else if (!barrier)
        why = !s.devicePresent          ? "the panel is not interleaving: no device"
              : s.driverInterleave == 0 ? "the panel is not interleaving: its driver last accepted "
                                          "interleave off"
                                        : "the panel is not interleaving: its driver has accepted "
                                          "no interleave on";
    else if (!parts)
        why = "held at " + degreesText(s.held) + " the barrier does not part the eyes";
    else if (!configured)
        why = "held at " + degreesText(s.held) +
              ", an orientation the configuration does not interleave at: one view is drawn";
    else if (s.config.rowType != s.panel.rows)
        why = s.panel.rows ? "interleaved by columns, behind a barrier along the rows"
                           : "interleaved by rows, behind a barrier along the columns";
    // These explain the order of the views, and only when nothing above has explained the step
    // already. The plain good case, own views with swap 0, leaves why empty and gets no
    // parenthesis.
    if (exchanged && swapped && why.empty())
        why = "as the application asked: swap 1";
    else if (own && swapped && why.empty())
        why = "only because the configuration exchanges back the views that the application asked "
              "to exchange (swap 1)";
    else if (exchanged && why.empty())
        why = "the configuration does not match the panel";
    if (!why.empty())
        v.eyes += " (" + why + ")";

    if (left == Sight::CannotTell || right == Sight::CannotTell) {
        // Nothing to judge by: the input's two views are alike.
    } else if (asked && !away && parts && barrier) {
        // With swap 1 the application wants the views exchanged, so left eye on the right view is
        // then the correct result. The same sights with swap 0 are wrong.
        const bool right3d = swapped ? exchanged : own;
        if (!right3d) {
            v.wrong = true;
            v.fixes = configFixes(s.config, s.panel);
            if (v.fixes.empty())
                v.note = "no setting of slyr.cfg mends this at this display size (see "
                         "--suggest-config)";
        }
    } else if (asked && !away && !parts && configured && barrier) {
        // Interleaved where the barrier cannot part the eyes: both get both views.
        v.wrong = true;
        v.fixes = configFixes(s.config, s.panel);
    } else if (asked && !away && parts && !barrier) {
        // Wrong whatever the eyes see, since the barrier could part them but the panel is not
        // interleaving. The cause lies with the device or its driver, so a note is given and fixes
        // stays empty.
        v.wrong = true;
        v.note = !s.devicePresent ? "/dev/panel3d is absent: no request of the compositor can "
                                    "reach the panel"
                 : s.interleaveOnSent
                         ? "the panel's driver did not take interleave on (0x4800); the compositor "
                           "sends it again only when its interleave state changes"
                         : "interleave on (0x4800) was never sent: the compositor takes the panel "
                           "for interleaving since boot, where that state is assumed, not sent, "
                           "and sends a request only when its interleave state changes";
    }
    return v;
}

} // namespace slyremu
