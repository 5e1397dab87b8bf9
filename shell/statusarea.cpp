/*
 * Computes practice times, countdown ticks and the status strip's layout from plain values,
 * without touching any window. The caller applies each result and passes the changed values in
 * again next time: the new tag to LimitTick, the moved right group to LayoutStatusPanel.
 */
#include "shell/statusarea.h"

namespace StatusArea {

double TotalExerciseTime(double earlierToday, std::span<const tExerciseTimes> exercises, double now)
{
    double total = earlierToday;
    for (const tExerciseTimes& e : exercises) {
        total += e.accumulated + e.question;
        // Without this test a stopped exercise would add the whole of now.
        if (e.runStart > 0)
            total += now - e.runStart;
    }
    return total;
}

tLimitTick LimitTick(int tag)
{
    --tag;
    // From 12 the tag becomes 11 without a refresh, from 11 it becomes 10 with one, and from 1 it
    // becomes 0 and time is up.
    return {tag, tag < 10 || tag % 5 == 0, tag <= 0};
}

tStatusLayout LayoutStatusPanel(const tStatusInput& in)
{
    tStatusLayout out{};
    out.group2Left = in.group2Left;
    out.group2Width = in.group2Width;
    out.bpmOffset = in.bpmOffset;
    // The right group keeps its children anchored right: widening moves
    // them away from its left edge, which is how the state is read back.
    const int m = in.metronomeWidth + 8;
    // The offset doubles as the state, so repeated calls do not widen twice: with a metronome
    // width of 60, an offset of 10 becomes 78 and counts as widened. The narrow offset must
    // therefore not exceed 50.
    const bool widened = in.bpmOffset > 50;
    if (in.metronomeVisible && !widened) {
        out.group2Left -= m;
        out.group2Width += m;
        out.bpmOffset += m;
    } else if (!in.metronomeVisible && widened) {
        out.group2Left += m;
        out.group2Width -= m;
        out.bpmOffset -= m;
    }
    // x is the right edge of the space still free and moves left by each visible part and a gap of
    // 8.
    int x = out.group2Left - 8;
    out.timeVisible = in.timeLimit;
    out.replayVisible = in.replayLimit;
    if (in.replayLimit) {
        x -= in.replayImageWidth;
        out.replayLeft = x;
        x -= 8;
    }
    if (in.timeLimit) {
        x -= in.timeImageWidth;
        out.timeLeft = x;
        x -= 8;
    }
    out.group1Width = x - in.group1Left + 5;
    x = x - 3 - in.resultsButtonWidth;
    out.resultsLeft = x;
    x -= 8;
    const int l = in.group1Left;
    // For l = 10 and x = 410, w is 280 and h 140: the divider stands at 290, the score spans 298
    // to 402 and the middle part 158 to 282.
    const int w = ((x - l) * 7) / 10;
    const int h = w / 2;
    out.dividerLeft = l + w;
    out.scoreLeft = out.dividerLeft + 8;
    out.scoreRight = x - 8;
    out.middleLeft = l + h + 8;
    out.middleRight = out.scoreLeft - 16;
    out.frame2Left = out.middleLeft - 4;
    out.frame1Right = out.middleLeft - 16;
    out.exerciseNameRight = out.frame1Right - 3;
    return out;
}

}  // namespace StatusArea
