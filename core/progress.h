#pragma once

// The small always-on-top progress window for long start-up and statistics
// work, shown through the installed dialog host. Main thread only.

#include <string_view>

namespace Progress {

// Shows the window (created on first use) with text and a marquee bar, and
// processes pending events so that it is visible at once.
void ShowProgressText(std::string_view text);
// For callers that know the amount of work: the bar runs 0..maximum.
void SetProgress(int maximum, int position);
void HideProgress();

}  // namespace Progress
