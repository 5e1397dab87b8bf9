#pragma once

// The song-database question source: one song reference per question from
// the setup's list (through the shuffle bag), its bars of the chosen melody
// voice copied into the question voice, the accompanying voices added on
// their staves when asked to, then key, transposition into the pitch range,
// staves and clefs. Main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "setups/setuprecords.h"
#include "exercises/generators.h"

class tCXStaffVoice;
class tCXVoiceListStaff;
class tDatabaseExSetup;

// A song of the database as the source reads it. The voice list stays
// owned by whoever found the song and lives until the next lookup.
struct tDatabaseSong {
    const tCXVoiceListStaff* Voices = nullptr;
    bool HasBars = true;
    int BarCount = 0;
    int Tempo = 0;
};

// Finds the song of a reference; installed by whoever opens the song database.
class ISongLookup {
public:
    virtual ~ISongLookup() = default;
    // nullptr when the database has no such song.
    virtual const tDatabaseSong* FindSong(std::int64_t songId) = 0;
};

class tCXSongDatabase;

namespace SongSource {
ISongLookup* Lookup();
// Not owned; nullptr removes it (no song is found then).
void SetLookup(ISongLookup* lookup);

// The lookup over the program's song database: a song has bars when it has
// a time signature.
// Finds songs in the database's loaded songs; while the database is closed,
// in a read-only copy of its file read on a miss (no lock stays held).
class tDatabaseLookup final : public ISongLookup {
public:
    explicit tDatabaseLookup(tCXSongDatabase& database);
    ~tDatabaseLookup() override;
    const tDatabaseSong* FindSong(std::int64_t songId) override;

private:
    tCXSongDatabase& m_database;
    std::unique_ptr<tCXSongDatabase> m_reader;
    tDatabaseSong m_found;
};
}  // namespace SongSource

class tVGMelodyDatabase : public tVGItemSelection {
public:
    static constexpr int kMaxStaves = 16;   // staves beyond 15 are dropped

    void SetSetup(tExSetupBase* setup) override;
    // False without a reference or song, or when the song has no such voice.
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    // The tempo of the current song; 0 without one.
    int GetTempo() const override;
    // The bars of the current reference; the song's bar count whenever the
    // whole voice is copied; 1 without a reference or song. rhythm: 1 also
    // when the song has no bars, else the notes of the voice.
    virtual int GetBarCount(bool rhythm) const;
    int GetNoteCount() const;
    int GetShortestNoteValue() const { return 4; }
    bool HasBars() const;
    tDatabaseExSetup* GetDatabaseSetup() const;

    void SetClapMode(bool on) { m_clapMode = on; }
    bool ClapMode() const { return m_clapMode; }
    const tLessonSongReference* CurrentReference() const { return m_hasCurrent ? &m_current : nullptr; }

    // Copies the source's notes into target, only bars first..last unless
    // either is -1; the target keeps its shown flag, automatic layout and
    // (without the clap flag) its stave.
    void CopyBars(const tCXStaffVoice& source, tCXStaffVoice& target, int first, int last) const;
    // Semitone shifts that bring the question voice into the range in the
    // list's key; the least overstepping one when none fits.
    std::vector<int> TranspositionChoices(const tCXVoiceListStaff& songVoices, const tCXStaffVoice& question,
                                          const tCXVoiceListStaff& list) const;

    // Bars of a stored reference as signed values; -1 is the whole voice.
    static int FirstBar(const tLessonSongReference& reference);
    static int LastBar(const tLessonSongReference& reference);

private:
    const tDatabaseSong* CurrentSong() const;
    void AddAccompaniment(const tCXVoiceListStaff& song, tCXStaffVoice& question, tCXVoiceListStaff& list,
                          bool& harmonyAdded);
    void MapStaves(const tCXVoiceListStaff& song, tCXVoiceListStaff& list, std::uint16_t mask) const;

    bool m_clapMode = true;
    tLessonSongReference m_current{};
    bool m_hasCurrent = false;
    mutable tDatabaseSong m_attached;   // the current reference's own song, when it has one
};
