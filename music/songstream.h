#pragma once

// The stored form of a song (the song stream): a 12-byte header, the staves
// with their optional labels and every voice that is not a harmony voice, each
// as a kind byte, a 12-byte record, its name and its notes. The song database
// keeps these bytes and hashes them, so the layout never changes. Little-endian,
// no chunk framing. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

class tCXStaffVoice;
class tStream;

constexpr std::uint8_t kSongStreamFormatId = 60;
constexpr int kSongHeaderSize = 12;
constexpr int kSongStaveRecordSize = 2;    // clef, flags; a label string may follow
constexpr int kSongVoiceRecordSize = 12;   // after the kind byte; a name string may follow
constexpr int kMaxSongVoices = 255;        // counts are single bytes
constexpr int kMaxSongStaves = 255;

// Stave flags.
constexpr std::uint8_t kSongStaveBraced = 0x01;
constexpr std::uint8_t kSongStaveLabelled = 0x02;

// Voice kinds.
constexpr std::uint8_t kSongVoiceStaff = 0;
constexpr std::uint8_t kSongVoiceChord = 1;   // a chord-progression (lead-sheet) voice

enum class tSongStreamStatus {
    Ok,
    NotASong,       // first byte not the format id; nothing read, list unchanged
    Damaged,        // short or inconsistent stream; list unchanged
    NewerVersion,   // unknown voice kind; the voices before it were added
    TooManyItems,   // more than 255 voices or staves to save; nothing written
    WriteFailed,    // the stream took fewer bytes than written
};

namespace SongStream {

// The text shown for a stream from a newer program version.
extern const char* const kNewerVersionText;

// Chord-progression voices are built in a higher file of this library; the
// song stream reaches them through this interface so that it does not depend
// on their header.
class IChordVoiceSupport {
public:
    virtual ~IChordVoiceSupport() = default;
    // A new owning lead-sheet chord voice (kind 1), or nullptr when unavailable.
    virtual std::unique_ptr<tCXStaffVoice> CreateLeadSheetVoice() = 0;
    // The generated harmony voice that belongs to a chord voice; nullptr when none.
    virtual tCXStaffVoice* HarmonyVoiceOf(tCXStaffVoice& chordVoice) = 0;
};

// The installed support; the chord voices' own until another is installed
// (tests). nullptr restores that default. Main thread.
IChordVoiceSupport* ChordVoiceSupport();
void SetChordVoiceSupport(IChordVoiceSupport* support);

// A chord-progression or lead-sheet voice, by its class.
bool IsChordProgVoice(const tCXStaffVoice& voice);
// The generated chord tones of a chord voice, never stored.
bool IsHarmonyVoice(const tCXStaffVoice& voice);

// The voice record with its name (no kind byte, no notes). False when the
// stream took fewer bytes, or when a field does not fit its byte.
[[nodiscard]] bool SaveVoiceRecord(tStream& stream, const tCXStaffVoice& voice);

}  // namespace SongStream
