#pragma once

// The logged-in user's results of one exercise (0: all) in a window of their
// own, the grid of the results view with its status bar. Modal. Main thread.

class QWidget;

namespace ResultsWindow {

void ShowUserResults(QWidget* parent, int exercise);

}  // namespace ResultsWindow
