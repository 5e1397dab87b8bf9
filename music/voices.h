#pragma once

// Voices: ordered lists of notes drawn on one staff and played as one line.
// The staff voice derives each note's start tick, bar number, bar lines,
// beams, stems, swing timing and accent from its notes and the time signature
// of its voice list, and splits itself over a braced two-staff system.

#include <cstdint>
#include <functional>
#include <string>

#include "music/keys.h"
#include "music/notes.h"
#include "music/sheetlayout.h"
#include "music/timesig.h"

namespace VoicesUnit {
// Voice-name texts by name kind 2 melody .. 6 bass; the shell fills them from
// the language texts at start-up. Other kinds read empty. Main thread.
void SetVoiceKindName(int kind, const std::string& text);
std::string VoiceKindName(int kind);
}  // namespace VoicesUnit

class tCXVoice : public tCXNoteExList {
public:
    // The name is not stored.
    explicit tCXVoice(bool ownsNotes, const std::string& name = {});
    tCXVoice(bool ownsNotes, int kind, bool sorted, const std::string& name);

    virtual const char* ClassName() const { return "tCXVoice"; }

    int AddNote(std::unique_ptr<tCXNoteEx> note) { return Add(std::move(note)); }
    int AddNote(tCXNoteEx* note) { return Add(note); }
    void InsertNote(int index, std::unique_ptr<tCXNoteEx> note) { Insert(index, std::move(note)); }
    void InsertNote(int index, tCXNoteEx* note) { Insert(index, note); }
    // Frees the note when the voice owns its notes; false for a bad index.
    bool DeleteNote(int index) { return Delete(index); }
    int RemoveNote(tCXNoteEx* note) { return Remove(note); }
    // Takes the note out without freeing it (the caller then owns an owned note); nullptr when absent.
    virtual tCXNoteEx* ExtractNote(tCXNoteEx* note) { return Extract(note); }
    // Appends a new note unpacked from a tone item and returns it.
    tCXNoteEx* AddToneItem(const tToneItem& item);

    // Bubble sort by pitch of first..last (clamped); true when notes moved.
    virtual bool SortRange(int first, int last);
    // The same sort, calling exchanged(j) after notes j and j + 1 swapped places.
    bool SortRangeReporting(int first, int last, const std::function<void(int)>& exchanged);
    bool Sorted() const { return m_sorted; }
    // Switching on sorts the whole voice.
    void SetSorted(bool on);

    int DurationTicksOfRange(int first, int last) const;
    // Over the notes with a pitch; -1 each when none.
    void GetPitchRange(int& highest, int& lowest) const;
    int LowestPitch() const;
    std::uint16_t PitchRangePacked() const;   // low byte lowest, next byte highest
    int LowestNoteValue() const;              // 0 when empty
    int BarCount() const;                     // 0 when empty

    virtual void DebugText(const std::string& name, std::string& text) const;
    // Copies the notes; from a voice also its sorted flag and kind.
    void CopyFrom(const tCXNoteExList* source) override;
    void Assign(const tCXNoteExList* source) { CopyFrom(source); }

    bool Descending = false;          // sort order when sorted
    std::uint8_t Kind = 0;
    std::uint8_t DisplayStyle = 0;    // 0 normal, 3 rhythm, 4 lead-sheet chords
    bool Muted = false;               // left out when the player schedules the voice

protected:
    void Notify(tCXNoteEx* note, tListNotification action) override;

private:
    bool m_sorted = false;
};

// What the layout pass found wrong in the voice's data.
enum class tLayoutError : std::uint8_t {
    None,
    StaffMissing,   // the staff index names no stave of the system (a damaged song)
};

class tCXStaffVoice : public tCXVoice {
public:
    explicit tCXStaffVoice(bool ownsNotes, const std::string& name = {});
    tCXStaffVoice(bool ownsNotes, int kind, bool visible, bool sorted, const std::string& name);
    static std::unique_ptr<tCXStaffVoice> CreateOnStaff(bool ownsNotes, int kind, bool visible, bool sorted,
                                                        int staffIndex, bool chordGrouping, int stemMode,
                                                        int colourMark, const std::string& name);

    const char* ClassName() const override { return "tCXStaffVoice"; }

    virtual void ResetDisplayDefaults();
    bool LayoutOn() const { return m_layoutOn; }
    // Switching on runs the layout pass.
    virtual void SetLayoutOn(bool on);
    int StemMode() const { return m_stemMode; }
    void SetStemMode(int mode);   // 0 up, 1 down, 2 automatic
    const tTimeSignature* TimeSignature() const { return m_timeSignature; }
    // Not owned; the voice list keeps it alive.
    void SetTimeSignature(const tTimeSignature* signature);
    bool HasTimeSignature() const { return m_timeSignature && m_timeSignature->Preset() != 0; }
    const tKey* Key() const { return m_key; }
    void SetKey(const tKey* key) { m_key = key; }
    tSystem* Staves() const { return m_staves; }
    void SetStaves(tSystem* staves) { m_staves = staves; }
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool on);
    int StaffIndex() const { return m_staffIndex; }
    virtual void SetStaffIndex(int index) { m_staffIndex = index; }
    bool ChordSymbolFlag() const { return m_chordSymbolFlag; }
    virtual void SetChordSymbolFlag(bool on) { m_chordSymbolFlag = on; }
    int BeatUnit() const { return m_beatUnit; }
    // Notes without a note value get the plain duration of the new code.
    void SetBeatUnit(int code);
    // The stave at the staff index; nullptr without a system or outside it.
    tStave* GetStaff() const;
    void GetVoiceName(std::string& name) const;
    int FindNoteByBar(int bar) const;
    int FindNoteAtTick(int tick) const;

    void Clear() override;
    void CopyFrom(const tCXNoteExList* source) override;
    void DebugText(const std::string& name, std::string& text) const override;

    // The layout pass; runs the steps below in order.
    virtual void UpdateLayout();
    virtual void ComputeStartTicks();
    virtual void ComputeBarNumbers();
    void ComputeBeams();
    void ComputeStems();
    void ApplySwing(bool reset);
    void ApplyRestVisibility();
    void ComputeAccents();
    // Staff placement before drawing, with the grand-staff split.
    void MapToStaves(const tSystem& system);
    // Of the latest layout pass.
    tLayoutError LastLayoutError() const { return m_layoutError; }

    // Inserts rests worth ticks at index along the beat groups; the index moves
    // past them unless keepIndex. extraFlags are or-ed into every rest's flag
    // word. Returns the ticks left unfilled (a tail no rest value matches).
    int FillWithRests(int& index, int ticks, bool keepIndex, std::uint16_t extraFlags);
    // Moves the music that starts at tick into the next bar.
    void SplitAtTick(int tick);
    void AbsorbFollowingRests();
    // Joins each run of rests within a bar into one rest of the value that
    // fills it; a run no single value fills is refilled along the beat
    // groups. Tuplet rests end a run; every later start tick stays.
    void MergeRests();
    void SplitLongNotes();
    void Transpose(int semitones);

    bool ChordGrouping = false;       // only a note with group end advances time
    std::uint8_t ColourMark = 0;
    bool LeadSheetMark = false;
    std::uint8_t SwingMode = 0;       // bit 0 eighths, bit 1 sixteenths
    bool StaffMapping = true;
    bool GrandStaffSplit = true;
    bool AccentsOn = true;
    std::uint8_t NameKind = 0;        // 0 none, 1 own name, 2..6 from the name texts
    std::string Name;
    bool ShowFillerRests = false;
    // What the staff reads when it draws and takes input.
    bool Hidden = false;              // laid out but not drawn
    bool ShowIntervalSteps = false;   // step texts between neighbouring notes
    bool RepeatedLetter = false;      // no accidental on a repeated letter inside a chord
    bool FixedPitch = false;          // notes keep their pitch under the pointer
    bool CursorShown = false;         // the staff shows the input cursor

protected:
    void Notify(tCXNoteEx* note, tListNotification action) override;
    void SetLayoutError(tLayoutError error) { m_layoutError = error; }

private:
    void UnbeamSingle(int from, std::uint32_t group);
    void TurnPartialBeamsFromRests();
    void ComputeAutoStems(const tStave& stave);
    void SplitBarOverGrandStaff(int first, int last, int lowerStave);

    bool m_layoutOn = true;
    std::uint8_t m_stemMode = 2;
    std::int32_t m_staffIndex = 0;
    std::uint8_t m_beatUnit = 4;      // quarter
    bool m_visible = false;
    bool m_chordSymbolFlag = false;
    const tTimeSignature* m_timeSignature = nullptr;
    const tKey* m_key = nullptr;
    tSystem* m_staves = nullptr;
    tLayoutError m_layoutError = tLayoutError::None;
};

// Switches a voice's layout off for a bulk change and restores the previous
// state at scope exit, so that the layout pass runs once.
class tLayoutSuspender {
public:
    explicit tLayoutSuspender(tCXStaffVoice& voice) : m_voice(voice), m_was(voice.LayoutOn())
    {
        voice.SetLayoutOn(false);
    }
    ~tLayoutSuspender() { m_voice.SetLayoutOn(m_was); }
    tLayoutSuspender(const tLayoutSuspender&) = delete;
    tLayoutSuspender& operator=(const tLayoutSuspender&) = delete;

private:
    tCXStaffVoice& m_voice;
    bool m_was;
};

// The chord tones a chord-progression voice generates; never stored.
class tCXHarmonyVoice : public tCXStaffVoice {
public:
    using tCXStaffVoice::tCXStaffVoice;
    const char* ClassName() const override { return "tCXHarmonyVoice"; }
    // Start ticks, bar numbers and swing only, with or without a time signature.
    void UpdateLayout() override;
};
