#pragma once

// One song of a song database (its stored columns, its voices as stored bytes
// and its 64-bit song ID), lists of songs, and the browser's song filter.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/streams.h"

class tCXVoiceListEdit;
class tCXVoiceListStaff;

namespace SongIds {
// The low half of the older ID form: the low 32 bits of days x 864000
// rounded to the nearest integer, ties to even. (The current form is
// OSCommon::DaysToDeciseconds.)
std::uint32_t TenthsTiesEven(double days);
// hash in the high half, tenths in the low half.
std::int64_t Compose(std::uint32_t hash, std::uint32_t tenths);
}  // namespace SongIds

class tCXSong {
public:
    tCXSong(const std::string& author, const std::string& composer, const std::string& title,
            const std::string& category, std::int32_t tempo, std::uint8_t timeSignature, bool chords,
            std::int32_t voiceCount, std::int32_t barCount);
    virtual ~tCXSong();
    tCXSong(const tCXSong&) = delete;
    tCXSong& operator=(const tCXSong&) = delete;

    // A new, unstored song (Row -1) with the same ID as source.
    static std::unique_ptr<tCXSong> CreateCopy(const tCXSong& source);
    // An empty song of that author, fields taken from an empty voice list.
    static std::unique_ptr<tCXSong> CreateNew(const std::string& author);

    // Every stored field and the voice bytes; the voice cache is rebuilt on demand.
    virtual void Assign(const tCXSong& source);

    std::int64_t GetID() const;
    // Expires when the song is freed, so a reference held elsewhere sees it go.
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }
    // GetID or the older ID form (tenths rounded ties to even).
    bool MatchesID(std::int64_t id) const;

    // The voices read from VoiceList on first use; the song keeps them. None
    // (LastStreamError tells why) when the bytes are not a readable song.
    tCXVoiceListEdit* GetVoices();
    const std::string& LastStreamError() const { return m_streamError; }
    // Stores an edited voice list as VoiceList and derives the fields from it;
    // ModTime and BlobHash stay (SaveSong sets them). False when the list
    // cannot be written (the song is then unchanged).
    bool SetVoices(const tCXVoiceListStaff& voices);
    void UpdateFromVoices(const tCXVoiceListStaff& voices);

    // "2" or, with chords, "2+" and the chord voice's name.
    std::string VoiceCountText() const;
    // Name of melody voice index (chord voices counted): the chord voice's
    // name, else "<n>." counting the non-chord voices up to it. Empty when
    // the voices cannot be read.
    std::string VoiceName(int index);

    std::string Title;
    std::string Composer;
    std::string Author;
    std::string Category;
    std::int32_t KeySignature = 0;
    std::uint8_t ScaleMode = 0;        // mode degree 0..6 (0 major, 5 minor)
    std::int32_t Tempo = 120;
    std::uint8_t TimeSignature = 4;    // time-signature preset, 0 none
    std::int32_t BarCount = 0;
    std::int32_t VoiceCount = 0;       // melody voices, chord voices not counted
    std::int32_t EditVoiceIndex = -1;
    bool Chords = false;
    double ModTime = 0;                // days since 1899-12-30
    std::uint8_t PlayInSwing = 0;
    tMemoryStream VoiceList;           // the song stream; empty when none stored
    std::int64_t Row = -1;             // -1 while not stored
    std::uint32_t BlobHash = 0;        // 0 for a song never stored

private:
    std::unique_ptr<tCXVoiceListEdit> m_voices;
    std::string m_streamError;
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>(0);
};

// A list of songs. Each entry is owned or only referred to, as it was added;
// the database's list owns all its songs, browser lists own none. The events
// run before the list lets the song go, so it is still alive in them.
class tCXSongList {
public:
    using tSongEvent = std::function<void(tCXSongList& list, tCXSong& song)>;

    tCXSongList() = default;
    ~tCXSongList();
    tCXSongList(const tCXSongList&) = delete;
    tCXSongList& operator=(const tCXSongList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    tCXSong* Items(int index) const;
    int IndexOf(const tCXSong* song) const;

    // The list takes the song over.
    tCXSong& Add(std::unique_ptr<tCXSong> song);
    // The list refers to the song; its owner keeps it alive.
    void AddRef(tCXSong& song);
    // Takes the song out without freeing it; null when it is not listed. An
    // entry that was only referred to comes back as null too.
    std::unique_ptr<tCXSong> Extract(tCXSong& song);
    // Removes the entry (freeing an owned song); false when not listed.
    bool Remove(tCXSong& song);
    void Clear();

    tCXSong* FindByRow(std::int64_t row) const;
    tCXSong* FindByID(std::int64_t id) const;
    // Appends the IDs of the songs with bars; tells the user how many were
    // left out. Returns how many were appended.
    int CollectIDs(std::vector<std::int64_t>& ids) const;

    tSongEvent OnAdded;
    tSongEvent OnExtracted;
    tSongEvent OnDeleted;

private:
    struct tEntry {
        tCXSong* song;
        bool owned;
    };
    void Free(tEntry& entry);

    std::vector<tEntry> m_items;
};

class tSongFilter {
public:
    tSongFilter() { Clear(); }
    virtual ~tSongFilter() = default;
    virtual void Clear();

    std::string Category;       // empty or the "all" text: any
    std::string Title;          // contained in the title; empty: any
    std::string Composer;       // empty or the "all" text: any
    std::int32_t VoiceCount = 0;   // 0 or less: any
    std::uint8_t Chords = 0;       // 0 any, 1 with chord symbols, other: without
};
