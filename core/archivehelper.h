#pragma once

// Packing files into a new zip archive (deflate) for the user-data export.
// Main thread.

#include <string>
#include <vector>

namespace ArchiveHelper {

// Creates (or replaces) the archive with the listed files, each stored under
// its bare file name. False on any writer error (a missing file, two files
// of the same name, an unwritable archive path); an existing archive is then
// left as it was.
bool ZipFilesToArchive(const std::string& archivePath, const std::vector<std::string>& files);

// Archive support is always built in.
constexpr bool IsAvailable() { return true; }

}   // namespace ArchiveHelper
