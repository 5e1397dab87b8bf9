#pragma once

// Screenshots of the answer-button panels, the text display and the custom
// controls; each writes one PNG into dir and returns false when it cannot.

#include <string>

namespace InstrumentShots {

bool WriteAnswerButtons(const std::string& dir);
bool WriteChordQuality(const std::string& dir);
bool WriteText(const std::string& dir);
bool WriteSkinButtons(const std::string& dir);
bool WriteCheckRadio(const std::string& dir);

}  // namespace InstrumentShots
