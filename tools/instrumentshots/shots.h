#pragma once

// One function per picture file; later instruments add theirs.

#include <string>

namespace InstrumentShots {

// Each writes dir + "/<name>.png" and answers whether it could.
bool WritePiano(const std::string& dir);
bool WriteImageSets(const std::string& dir);

}  // namespace InstrumentShots
