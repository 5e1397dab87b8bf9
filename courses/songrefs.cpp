/*
 * Makes lesson song references from songs, a song list or database IDs, points them at songs again
 * by ID, and collects the names of the voices that go with the evaluated one.
 */
#include "courses/songrefs.h"

#include "courses/song.h"
#include "courses/songdb.h"
#include "music/voicelists.h"

tLessonSongReference SongRefs::MakeReference(const tSongVoiceFlags& usedVoices, tCXSong& song)
{
    tLessonSongReference reference;
    reference.SongID = song.GetID();
    reference.UsedVoices = usedVoices;
    reference.EvalVoice = song.Chords && song.VoiceCount > 0 ? 1 : 0;
    reference.FirstBar = 0;
    // Three bars or more give 0 to 1, two bars also end at 1, one bar ends at 0; a song without
    // bars gets -1, which tSongViewerRules::Show reads as the whole song.
    reference.LastBar = song.BarCount > 2 ? 1 : song.BarCount - 1;
    reference.Song = &song;
    return reference;
}

void SongRefs::AddSongs(tLessonSongRefList& list, const tCXSongList& songs)
{
    for (int i = 0; i < songs.Count(); ++i)
        list.Add(MakeReference(kAllVoices, *songs.Items(i)));
}

void SongRefs::AddSongIDs(tLessonSongRefList& list, const std::vector<std::int64_t>& ids,
                          const tCXSongDatabase& database)
{
    // An unknown ID is skipped, so the list can grow by less than the number of IDs.
    for (const std::int64_t id : ids)
        if (tCXSong* song = database.FindSongByID(id))
            list.Add(MakeReference(kAllVoices, *song));
}

void SongRefs::AttachSongs(tLessonSongRefList& list, const tCXSongList& songs)
{
    for (int i = 0; i < list.Count(); ++i) {
        tLessonSongReference& reference = list.GetReference(i);
        reference.Song = songs.FindByID(reference.SongID);
    }
}

std::string SongRefs::GetOtherVoiceNames(const tLessonSongReference& reference)
{
    if (!reference.Song)
        return {};
    const tCXVoiceListEdit* voices = reference.Song->GetVoices();
    if (!voices)
        return {};
    const int count = std::min(voices->MelodyVoiceCount(true), kSongRefVoiceCount);
    std::string text;
    for (int v = 0; v < count; ++v)
        if (reference.UsedVoices[static_cast<std::size_t>(v)] && v != reference.EvalVoice)
            text += reference.Song->VoiceName(v) + ",";
    // Each name brought its own comma; the check is needed because pop_back on an empty string is
    // undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}
