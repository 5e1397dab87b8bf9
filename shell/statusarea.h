#pragma once

// The main window's status strip and the exercise timers' rules: the total
// practice time, the answer time limit's countdown, and the strip's layout
// as a function of the widths of its parts. Main thread.

#include <span>

namespace StatusArea {

// One exercise's time values, in days.
struct tExerciseTimes {
    double accumulated = 0;
    double question = 0;
    double runStart = 0;   // 0 when not running
};
// Earlier practice of today plus every exercise's time up to now, in days.
double TotalExerciseTime(double earlierToday, std::span<const tExerciseTimes> exercises, double now);

// One tick of the answer time limit; tag holds the seconds left.
struct tLimitTick {
    int tag;
    bool refreshCounter;   // below 10 or a multiple of 5
    bool timeUp;           // tag reached 0: time up, then stop the timer
};
tLimitTick LimitTick(int tag);

// What the strip's layout reads.
struct tStatusInput {
    int group1Left = 0;           // CXFramedControl1
    int group2Left = 0;           // CXFramedControl2, the right group
    int group2Width = 0;
    int bpmOffset = 0;            // Label_BPM's left inside the right group
    bool metronomeVisible = false;
    int metronomeWidth = 0;
    bool timeLimit = false;       // the exercise's time limit is armed
    bool replayLimit = false;     // option 8 and a play limit above 0
    int timeImageWidth = 0;
    int replayImageWidth = 0;
    int resultsButtonWidth = 0;   // Toolb_Statistic
};

struct tStatusLayout {
    int group2Left, group2Width, bpmOffset;
    bool timeVisible, replayVisible;
    int replayLeft, timeLeft;   // images and labels; unused when hidden
    int group1Width;
    int resultsLeft;            // Toolb_Statistic and Toolb_HighScore
    int dividerLeft;
    int scoreLeft, scoreRight;
    int middleLeft, middleRight;
    int frame2Left;
    int frame1Right;
    int exerciseNameRight;
};
tStatusLayout LayoutStatusPanel(const tStatusInput& in);

}  // namespace StatusArea
