#pragma once

// What the rhythm exercises need beyond the voices: grading a clapped or
// tapped rhythm, changing a few notes of a rhythm for a correction question,
// checking a notated rhythm, keeping the chosen rhythm elements consistent
// with the chosen time signatures, and loading the clap sample. Main thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "music/keys.h"
#include "music/playorder.h"

class tCXStaffVoice;

namespace Rytme {

// Language texts of the results.
constexpr int kTxtPerfect = 811;
constexpr int kTxtAlmostPerfect = 812;   // score 95 or more
constexpr int kTxtNotPerfect = 813;
constexpr int kTxtNotesRight = 814;      // two integers: notes right, notes scored
constexpr int kTxtAllMissed = 816;
constexpr int kTxtWrongLengths = 817;    // one integer: notes of wrong length

// Note marks (colour indexes) the scoring leaves on the notes.
constexpr std::uint8_t kMarkLate = 0;
constexpr std::uint8_t kMarkEarly = 1;
constexpr std::uint8_t kMarkWrong = 4;
constexpr std::uint8_t kMarkRight = 5;
constexpr std::uint8_t kMarkNotScored = 7;
// Release marks: right, held too long, released too early.
constexpr std::uint8_t kReleaseRight = 5;
constexpr std::uint8_t kReleaseLate = 0;
constexpr std::uint8_t kReleaseEarly = 1;
// Clap marks.
constexpr std::uint8_t kClapInTime = 3;
constexpr std::uint8_t kClapNotInTime = 4;
constexpr std::int32_t kNoClap = 32767;   // onset deviation of a note no clap matched

constexpr int kElementCount = 50;
constexpr int kTimeSignaturePresetCount = 14;
using tElementSet = std::uint64_t;        // bit n: rhythm element n, 1..50
using tTimeSignatureSet = std::uint32_t;  // bit n: time-signature preset n, 1..14

// Length in 32nd notes of element 1..50, of a preset's bar 1..14; 0 outside.
int ElementLength(int element);
int BarLength(int preset);

// Keeps elements and time signatures consistent; sender is the element the
// user has just switched (1..50) or -1.
void AdjustRhythmElements(tElementSet& elements, tTimeSignatureSet timeSignatures, int sender);

// Sets the audio output's clap sample from sound slot 0 (1 while note lengths
// are evaluated) of the program settings and caches it; nothing for an empty
// name or without a sound cache.
void LoadRhythmSound();

}  // namespace Rytme

class tBasicRhythm {
public:
    virtual ~tBasicRhythm() = default;
    // From the exercise setup's rhythm record: byte 29 corrections, clamped
    // to 1..5, and byte 30 strictness.
    void SetOptions(std::span<const std::uint8_t> rhythmRecord);

    bool EvaluateNoteLength = false;
    std::uint8_t ChangesWanted = 0;    // 1..5 once options are set
    std::int32_t ToleranceLevel = 0;   // 0 wide, 1 normal, 2 strict
};

// What the clap scoring found for one note.
struct tNoteClapResult {
    std::int32_t StartMs = 0;
    std::int32_t OnsetDeviation = Rytme::kNoClap;   // clap time minus note start
    std::int32_t MatchedClap = -1;
    std::uint8_t ReleaseMark = 0;                   // on the last note of a tie chain
    std::int32_t ReleaseDeviation = 0;
};

class tClapRhythm : public tBasicRhythm {
public:
    // Grades claps against the notes, whose start times the real-time voice
    // list has set (claps on the same time base; tempo in quarter beats per
    // minute): the score 0..100; sets
    // text unless there are no claps. Marks notes (ColourIndex) and claps.
    int ScoreClaps(tCXNoteExList& notes, tListOfClaps& claps, double tempo, std::string& text);

    // Per note of the last scoring.
    const std::vector<tNoteClapResult>& NoteResults() const { return m_results; }
    int ExtraClaps() const { return m_extraClaps; }
    int LengthErrors() const { return m_lengthErrors; }

private:
    int Score(tCXNoteExList& notes, tListOfClaps& claps, double tempo, std::string& text);
    void MatchClaps(tCXNoteExList& notes, tListOfClaps& claps);
    int ScoreReleases(tCXNoteExList& notes, tListOfClaps& claps, double tempo, int exact);

    std::vector<tNoteClapResult> m_results;
    int m_extraClaps = 0;
    int m_lengthErrors = 0;
};

class tCorrectionRhythm : public tBasicRhythm {
public:
    struct tChange {
        std::uint16_t NoteIndex = 0;
        std::uint8_t Kind = 0;   // 0 the note becomes a rest, 1 it is split in two
        bool operator==(const tChange&) const = default;
    };
    static constexpr int kMaxChanges = 5;

    // Picks changes at random (never two neighbours) and rebuilds destination
    // from the source notes with them; false with an error box when no note
    // can change (destination untouched).
    bool MakeChanges(const tCXNoteExList& source, tCXStaffVoice& destination);

    std::vector<tChange> Changes;   // sorted by note index, at most kMaxChanges
    std::uint8_t ChangeCount = 0;
};

class tNotationRhythm : public tBasicRhythm {
public:
    // Score 0..100 of the answer against the expected notes; marks the
    // expected notes and sets text.
    int CompareNotation(tCXNoteExList& expected, const tCXNoteExList& answer, std::string& text);
};
