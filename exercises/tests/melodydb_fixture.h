#pragma once

// A small song for the song-database source and the exercises that use it:
// two bars of 4/4, a melody on stave 0 and an accompaniment below, found
// through a lookup that the fixture installs while it lives.

#include <memory>
#include <vector>

#include "exercises/melodydb.h"
#include "music/voicelists.h"

constexpr std::int64_t kSongId = 4711;

// A song of two bars of 4/4: the melody on stave 0, an accompaniment on
// stave `accompanimentStave` (the staves in between stay empty).
struct Song {
    tCXVoiceListStaff voices{true, 0};
    tDatabaseSong entry;

    explicit Song(std::vector<int> melody = {60, 62, 64, 65, 67, 69, 71, 72}, int accompanimentStave = 1)
    {
        voices.TimeSignature().SetPreset(4);
        voices.System().AddStave(kClefTreble, false);
        for (int s = 1; s <= accompanimentStave; ++s)
            voices.System().AddStave(kClefBass, false);
        AddVoice(melody, 0);
        AddVoice({48, 43, 48, 43, 41, 43, 48, 36}, accompanimentStave);
        entry = {&voices, true, 2, 96};
    }
    void AddVoice(const std::vector<int>& pitches, int stave)
    {
        auto voice = std::make_unique<tCXStaffVoice>(true);
        tCXStaffVoice& v = *voice;
        voices.Add(std::move(voice));
        v.SetStaffIndex(stave);
        v.SetVisible(true);
        tLayoutSuspender suspend(v);
        for (int pitch : pitches) {
            auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, 1, 7);
            note->SetNoteValue(4, 0, false);
            v.AddNote(std::move(note));
        }
    }
};

class FakeLookup final : public ISongLookup {
public:
    explicit FakeLookup(Song& song) : m_song(song) { SongSource::SetLookup(this); }
    ~FakeLookup() override { SongSource::SetLookup(nullptr); }
    const tDatabaseSong* FindSong(std::int64_t id) override { return id == kSongId ? &m_song.entry : nullptr; }

private:
    Song& m_song;
};

