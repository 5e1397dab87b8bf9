#pragma once

// The verdict on a finished course lesson: which of the next, the same and
// an earlier lesson is offered and proposed, the texts that say so, and the
// move the chosen answer makes in the user's course state. Main thread.

#include <string>

class tFileTutor;
class tUserInfo;

struct tLessonChoiceState {
    bool Visible = true;
    bool Enabled = true;
    std::string Caption;
    std::string Hint;
};

class tEndLessonRules {
public:
    // Reads the user's position in the area's list and fills every field
    // below. False, with the repeat choice selected and nothing to move, when
    // the area holds no lesson at all.
    bool Prepare(tFileTutor& course, tUserInfo* user, int score, int area);
    // Moves the user's course state by the chosen answer (+1 next, -1 the
    // previous choice's target, 0 nothing); true when it moved.
    bool Apply(tFileTutor& course, tUserInfo* user, int chosen) const;
    // The choice that gets the focus first (+1, 0, -1), or 2 for Continue.
    int FirstFocus() const;

    tLessonChoiceState Next, Repeat, Previous;
    int Selected = 0;              // +1 next, 0 repeat, -1 previous
    std::string Header;            // the bold verdict line
    std::string Advice;
    int Module = -1;
    int Lesson = 0;
    int Target = -1;               // lesson of the module the previous choice goes to
    bool LastInModule = false;
    bool LastInCourse = false;     // also when no later module holds a lesson
    bool First = false;
    bool UpgradeMet = false;
    bool PassMet = false;
};
