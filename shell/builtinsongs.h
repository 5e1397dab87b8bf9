#pragma once

// The shipped song collection in the user's song database: the collection's
// own songs that are already there are replaced, the rest imported. No Qt.

#include <string>

class tCXSongDatabase;

namespace BuiltInSongs {

// target: the program's song database (opened for the import when closed,
// and closed again). False with a reason in error when nothing was imported.
bool ImportCollection(tCXSongDatabase& target, const std::string& collection, std::string& error);

}  // namespace BuiltInSongs
