#pragma once

// The fixed-layout records of the exercise setups (chord 49 bytes, rhythm
// 53, melody 130), the two blocks they share (root-and-key 16 bytes,
// window options 17 bytes), their defaults, and the song references that
// rhythm and melody setups carry. Records are held as their stored bytes and
// read and written by offset. Main thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/coursestates.h"
#include "music/notes.h"

class tStream;

constexpr int kSetupExerciseCount = 14;

constexpr std::uint8_t kSetupKindChord = 1;
constexpr std::uint8_t kSetupKindRhythm = 2;
constexpr std::uint8_t kSetupKindMelody = 3;
// 1 chord, 2 rhythm, 3 melody; 0 for exercises without a setup.
std::uint8_t SetupKindOf(int exercise);

constexpr int kRootKeyBlockSize = 16;
constexpr int kWindowOptionBlockSize = 17;
constexpr int kChordRecordSize = 49;
constexpr int kRhythmRecordSize = 53;
constexpr int kMelodyRecordSize = 130;
constexpr int kSelectionFlagCount = 120;

using tRootKeyBlock = std::array<std::uint8_t, kRootKeyBlockSize>;
using tWindowOptionBlock = std::array<std::uint8_t, kWindowOptionBlockSize>;
using tChordRecord = std::array<std::uint8_t, kChordRecordSize>;
using tRhythmRecord = std::array<std::uint8_t, kRhythmRecordSize>;
using tMelodyRecord = std::array<std::uint8_t, kMelodyRecordSize>;

// Chord record offsets.
constexpr int kChPlayModes = 0;
constexpr int kChRootMode = 3;
constexpr int kChRootKey = 4;
constexpr int kChTonic = 20;
constexpr int kChRangeKind = 23;
constexpr int kChRangeLow = 24;
constexpr int kChRangeHigh = 25;
constexpr int kChBaseTonePlace = 26;
constexpr int kChBaseToneDistance = 27;
constexpr int kChWindowOptions = 28;
constexpr int kChOptionsC = 45;

// Rhythm record offsets.
constexpr int kRhTimeSignatures = 0;
constexpr int kRhNoteValues = 2;
constexpr int kRhExtraNoteValues = 7;
constexpr int kRhPatternGroups = 12;
constexpr int kRhBars = 28;
constexpr int kRhCorrections = 29;
constexpr int kRhStrictness = 30;
constexpr int kRhOptions = 32;
constexpr int kRhTempo = 34;
constexpr int kRhWindowOptions = 36;
constexpr int kRhythmOptionTies = 1;
// A rhythm stream body of at least this size carries the song part.
constexpr std::uint32_t kRhythmSizeWithSongs = 58;

// Melody record offsets.
constexpr int kMeToneCount = 0;
constexpr int kMeScaleNumber = 3;
constexpr int kMeRootKey = 4;
constexpr int kMeNoteValues = 20;
constexpr int kMeTimeSignatures = 26;
constexpr int kMeTonic = 44;
constexpr int kMeRhythms = 45;
constexpr int kMeBars = 46;
constexpr int kMeProgression = 48;
constexpr int kMeWindowOptions = 52;
constexpr int kMeTempo = 69;
constexpr int kMeQuestionSource = 71;
constexpr int kMeScaleSource = 72;
constexpr int kMeRootMode = 73;
constexpr int kMeRangeKind = 74;
constexpr int kMeRangeLow = 75;
constexpr int kMeRangeHigh = 76;
constexpr int kMeScale = 77;
constexpr int kMeFlagWord = 126;

const tChordRecord& DefaultChordRecord();
const tRhythmRecord& DefaultRhythmRecord();
const tMelodyRecord& DefaultMelodyRecord();
const tWindowOptionBlock& DefaultWindowOptionBlock();
// All twelve keys, random order, keys chosen, root of the key.
const tRootKeyBlock& BuiltInRootKeyBlock();

// Little-endian fields inside a record.
std::uint16_t RecordWord(const std::uint8_t* record, int offset);
void SetRecordWord(std::uint8_t* record, int offset, std::uint16_t value);
std::uint32_t RecordLongword(const std::uint8_t* record, int offset);
void SetRecordLongword(std::uint8_t* record, int offset, std::uint32_t value);

// The 49-byte form of a tone structure: twelve 4-byte tone items, the count.
void ChordItemToBytes(const tChordItem& item, std::uint8_t* out);
tChordItem ChordItemFromBytes(const std::uint8_t* in);

namespace DataAxs {
// Sets or clears bit n (0..31) of a 32-bit set.
void SetFlagBit(std::uint32_t& set, int bit, bool on);
// Bit n mod 32 of the word at byte 32 + 4 x (n div 32); options below 16 only
// are used, higher ones that would reach the tempo are ignored.
void SetRhythmOptionFlag(tRhythmRecord& record, int option, bool on);
bool RhythmOptionFlag(const tRhythmRecord& record, int option);
// True when any of bytes 7 to 11 is not zero.
bool RhythmRecordHasExtras(const tRhythmRecord& record);
}  // namespace DataAxs

class tCXSong;   // a song of a song database (courses/); never owned here

// The song attached to a reference, not owned. It reads as null once the
// song is freed: a database reloading or deleting its songs does not leave
// the setups that referred to them pointing at freed memory.
class tSongLink {
public:
    tSongLink() = default;
    tSongLink(std::nullptr_t) {}
    // A template so that only its users need the complete song type.
    template <class TSong>
    tSongLink(TSong* song)
    {
        Set(song);
    }
    template <class TSong>
    tSongLink& operator=(TSong* song)
    {
        Set(song);
        return *this;
    }
    tSongLink& operator=(std::nullptr_t)
    {
        m_song = nullptr;
        m_lifetime.reset();
        return *this;
    }
    tCXSong* get() const { return m_lifetime.expired() ? nullptr : m_song; }
    operator tCXSong*() const { return get(); }
    tCXSong* operator->() const { return get(); }
    tCXSong& operator*() const { return *get(); }

private:
    template <class TSong>
    void Set(TSong* song)
    {
        m_song = song;
        m_lifetime = song ? song->Lifetime() : std::weak_ptr<const void>();
    }

    tCXSong* m_song = nullptr;
    std::weak_ptr<const void> m_lifetime;
};

constexpr int kSongRefVoiceCount = 8;
using tSongVoiceFlags = std::array<bool, kSongRefVoiceCount>;

// One song used by a rhythm or melody setup (14 bytes stored): which song,
// which of its voices play, which voice is evaluated, which bars are used.
struct tLessonSongReference {
    tLessonSongReference() = default;
    // usedVoiceMask bit v: voice v is used; the evaluated voice always is.
    tLessonSongReference(std::int64_t songId, std::uint8_t usedVoiceMask, std::uint8_t evalVoice,
                         std::int32_t firstBar, std::int32_t lastBar);

    // Used voices := flags, with the evaluated voice forced to used.
    void SetVoiceFlags(const tSongVoiceFlags& flags);
    // Evaluated voice := voice (0..7, others ignored), and marked used.
    void SetEvaluatedVoice(int voice);
    // Bit v set when voice v is used.
    std::uint8_t UsedVoiceMask() const;
    // Everything stored is equal; the song pointer is not compared.
    bool SameAs(const tLessonSongReference& other) const;
    bool operator==(const tLessonSongReference& other) const { return SameAs(other); }

    std::int64_t SongID = 0;
    tSongVoiceFlags UsedVoices{};
    std::uint8_t EvalVoice = 0;        // 0..7
    std::int32_t FirstBar = 0;         // stored as signed 16 bits; -1 and -1: the whole song
    std::int32_t LastBar = 0;
    tSongLink Song;                    // attached by resolving; not owned, not stored
};
constexpr int kSongReferenceSize = 14;

// What the setups need of the song database (implemented above them).
class ISongDatabase {
public:
    virtual ~ISongDatabase() = default;
    virtual bool Open(bool keepSongList) = 0;
    virtual void Close(bool keepSongList) = 0;
    // Attaches the song of the reference and renews its ID; false when missing.
    virtual bool ResolveSong(tLessonSongReference& reference) = 0;
    // Tells the user that count references were dropped.
    virtual void ReportMissingSongs(int count) = 0;
};

class tLessonSongRefList {
public:
    int Count() const { return static_cast<int>(m_refs.size()); }
    const tLessonSongReference& GetReference(int index) const { return m_refs[static_cast<std::size_t>(index)]; }
    tLessonSongReference& GetReference(int index) { return m_refs[static_cast<std::size_t>(index)]; }
    void Add(const tLessonSongReference& reference) { m_refs.push_back(reference); }
    void Clear() { m_refs.clear(); }
    // Count, then that many references; false (list empty) when the stream
    // holds fewer than the count says. An evaluated voice above 7 (a damaged
    // file) reads as 0.
    bool LoadFromStream(tStream& stream);
    int SaveToStream(tStream& stream) const;   // 4 + 14 x count
    void Assign(const tLessonSongRefList& other) { m_refs = other.m_refs; }
    // Same count and each pair SameAs, in order.
    bool SameAs(const tLessonSongRefList& other) const { return m_refs == other.m_refs; }
    // The first reference with exactly that ID, or null.
    const tLessonSongReference* FindByID(std::int64_t id) const;
    // Appends every reference's song ID that ids lacks.
    void CollectSongIDs(std::vector<std::int64_t>& ids) const;
    // Every reference: no voice used but the evaluated one.
    void ResetVoiceFlags();
    // Drops references to missing songs (reported once with their number),
    // keeping the order; true when none was dropped.
    bool ResolveSongs(ISongDatabase& database);
    // References to oldId: removed (each with a box telling of one missing
    // song), or pointed at newId. Returns how many.
    int ReplaceSongID(bool remove, std::int64_t oldId, std::int64_t newId);

private:
    std::vector<tLessonSongReference> m_refs;
};
