#pragma once

// The program's course editor: made on first use over the active tone data,
// with the exercise setup window in lesson mode feeding its right-hand panel,
// and installed as the editor the kernel's close question goes to. Main thread.

#include <functional>

class QWidget;
class tTutorEditor;

namespace CourseEditorUi {

// Makes the editor on first use and opens it on area (0 counts as 1). parent
// is the main window, which the try action brings to the front.
void Open(int area, QWidget* parent);
// False when the editor refuses to close (the user cancelled saving).
bool Close();
bool IsOpen();
// Called when the editor was shown or hidden; the caller sets it.
std::function<void(bool shown)>& OnShown();
// The editor once made, else null.
tTutorEditor* Editor();

}  // namespace CourseEditorUi
