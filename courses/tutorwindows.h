#pragma once

// The course windows the exercise kernel opens: the lesson introduction, the
// end-of-lesson verdict and the course editor's close question. The windows
// live above the kernel and install themselves here. Main thread.

class ITutorWindows {
public:
    virtual ~ITutorWindows() = default;
    // The current lesson's introduction, modal; false means back to the home screen.
    virtual bool ShowIntro() = 0;
    // The verdict on a finished lesson (score 0..100, area 1..14); true to go on.
    virtual bool ShowEndOfLesson(int averageScore, int area) = 0;
    // Asks to save the edited course and hides the editor; true when closed.
    virtual bool CloseCourseEditor() = 0;
};

namespace TutorDialogs {

// None installed: the introduction goes on, a finished lesson goes home and
// the editor closes.
ITutorWindows* Windows();
void SetWindows(ITutorWindows* windows);   // the caller keeps ownership
bool ShowIntro();
bool ShowEndOfLesson(int averageScore, int area);
bool CloseCourseEditor();

}  // namespace TutorDialogs
