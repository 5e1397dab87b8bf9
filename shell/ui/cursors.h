#pragma once

// The program's own mouse cursors: the generated cursor pictures, installed by number
// in the instruments' cursor registry, which every control asks. -21 replaces the
// platform's hand cursor.

#include <string>

namespace Cursors {

inline constexpr int crHandPoint = -21;

// Installs the cursor picture of that name (any letter case) under the number; false
// when the name or its file is missing.
bool LoadCursorResource(int number, const std::string& name);

}  // namespace Cursors
