/*
 * Passes each request to the installed window object, or gives a fixed answer when there is none.
 * The pointer is not owned, so it must be replaced or set to null before its object is destroyed.
 */
#include "courses/tutorwindows.h"

namespace {
ITutorWindows* g_windows = nullptr;
}  // namespace

ITutorWindows* TutorDialogs::Windows() { return g_windows; }

void TutorDialogs::SetWindows(ITutorWindows* windows) { g_windows = windows; }

bool TutorDialogs::ShowIntro() { return g_windows ? g_windows->ShowIntro() : true; }

bool TutorDialogs::ShowEndOfLesson(int averageScore, int area)
{
    return g_windows ? g_windows->ShowEndOfLesson(averageScore, area) : false;
}

bool TutorDialogs::CloseCourseEditor() { return g_windows ? g_windows->CloseCourseEditor() : true; }
