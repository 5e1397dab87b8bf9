#pragma once

// The operations of lesson song references that need the songs themselves:
// references made from songs, songs attached to references, voice names.
// Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "setups/setuprecords.h"

class tCXSong;
class tCXSongList;
class tCXSongDatabase;

namespace SongRefs {

// All eight voices used.
inline constexpr tSongVoiceFlags kAllVoices{true, true, true, true, true, true, true, true};

// A reference to the song: the evaluated voice is 1 for a song with chord
// symbols and a melody voice, else 0; bars 0 to 1 (to the last bar of a
// shorter song).
tLessonSongReference MakeReference(const tSongVoiceFlags& usedVoices, tCXSong& song);
// One reference with all voices used per song of the list.
void AddSongs(tLessonSongRefList& list, const tCXSongList& songs);
// One reference with all voices used per ID found in the database.
void AddSongIDs(tLessonSongRefList& list, const std::vector<std::int64_t>& ids, const tCXSongDatabase& database);
// Every reference's song := the list's song with its ID, or null.
void AttachSongs(tLessonSongRefList& list, const tCXSongList& songs);
// The names of the used voices other than the evaluated one, joined by ",".
std::string GetOtherVoiceNames(const tLessonSongReference& reference);

}  // namespace SongRefs
