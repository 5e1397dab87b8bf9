#pragma once

// The program's own mouse cursors: drawn in code, registered under their
// resource names when the modules start, installed by number in the cursor
// table. -21 replaces the platform's hand cursor.

#include <QCursor>

#include <optional>
#include <string>

namespace Cursors {

inline constexpr int crHandPoint = -21;

// Registers the eight cursor images (idempotent).
void RegisterCursorImages();
// Installs the image of that name (any letter case) under the number.
bool LoadCursorResource(int number, const std::string& name);
// The installed cursor of a number; none when nothing is installed.
std::optional<QCursor> Cursor(int number);

}  // namespace Cursors
