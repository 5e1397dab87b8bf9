#pragma once

// Hints for the user by number (0..12). A tip that the user switched off
// (its bit of the enabled-tip mask in the program settings cleared) is not
// shown and gives the default answer; so does every tip while no tips
// window is installed. Main thread.

namespace Tips {

// question: the tip asks Yes or No; the result is the answer.
using tTipWindow = bool (*)(int tip, bool question, bool defaultAnswer);

bool ShowTip(int tip, bool question, bool defaultAnswer);
bool TipEnabled(int tip);
// Installs the tips window (nullptr: none).
void SetTipWindow(tTipWindow window);

}  // namespace Tips
