#pragma once

// A MusicXML score stored as a new song of a song database, as the song
// browser's batch import stores each file. Main thread.

#include <cstdint>
#include <string>

class tCXSongDatabase;
class tMusicXMLImporter;

namespace MusicXml {

// Imports the score and, when it imports (result 0 or 1), saves it at once
// as a new song with the score's title, composer and tempo; category is set
// unless empty. Returns the result code; an exception on the way, or a song
// that cannot be stored, counts as 7. importer keeps the messages.
std::uint8_t ImportMusicXmlSong(tCXSongDatabase& database, const std::string& fileName, const std::string& category,
                                tMusicXMLImporter& importer);

}  // namespace MusicXml
