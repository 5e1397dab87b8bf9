#pragma once

// Notes and rests: the note object every voice holds, its accidentals, the
// note-value and tick arithmetic, the 16-byte stored note and the 4-byte tone
// item that packs a tone into tone-structure records.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "music/labels.h"

class tStream;

// Pitch of the written letter minus the sounding pitch: a sharp is -1.
using tAccidentalType = std::int8_t;
constexpr tAccidentalType atDoubleSharp = -2;
constexpr tAccidentalType atSharp = -1;
constexpr tAccidentalType atNoAccidental = 0;
constexpr tAccidentalType atFlat = 1;
constexpr tAccidentalType atDoubleFlat = 2;
constexpr tAccidentalType atNatural = 10;

enum tChordQuality : std::uint8_t {
    cqNone, cqMaj, cqMi, cqMb5, cqPlus, cqSus2, cqSus4, cq7, cqMi7, cqMaj7, cqMiMaj7,
    cqDim7, cq7b5, cqMi7b5, cq7s5, cqSus47, cq6, cqMi6, cq7b9, cq7s9, cq9
};
constexpr int kChordQualityCount = 21;

enum tQuestionRelation : std::uint8_t { qrNotSelected, qrPreselected, qrSelected, qrCorrect, qrWrong };

// Pitch classes 0, 2, 4, 5, 7, 9 and 11.
bool IsWhiteKey(int pitch);
bool IsMinorQuality(int quality);
// Mathematical modulo: the result lies in 0..m-1 for negative values too.
constexpr int PosMod(int value, int m) { return ((value % m) + m) % m; }
// A stored accidental byte as a valid type: -2..2 and 10 as they are, other
// values clamped the way SetFromOffset clamps.
tAccidentalType ClampAccidentalType(int value);

// One tone or chord symbol packed in four bytes.
struct tToneItem {
    std::int8_t pitch = 0;        // relative to 60 in tone structures; the root in progressions
    std::int8_t accidental = 0;   // spelling tAccidentalType
    std::uint8_t code2 = 0;       // chord-type index, or the inversion number on a second tone
    std::uint8_t code3 = 0;       // tChordQuality, or the string index of a string tone
    bool operator==(const tToneItem&) const = default;
};
constexpr int kToneItemSize = 4;

constexpr int kMaxChordTones = 12;
// Twelve tone items and the count of those in use.
struct tChordItem {
    std::array<tToneItem, kMaxChordTones> tones{};
    std::uint8_t count = 0;       // 0..12
    bool operator==(const tChordItem&) const = default;
};
constexpr int kChordItemSize = kMaxChordTones * kToneItemSize + 1;   // 49

class tCXAccidental {
public:
    // mode 0 spelling, 1 offset (sign inverted), 2 displayed
    tCXAccidental(std::uint8_t mode = 0, tAccidentalType type = atNoAccidental) : m_type(type), m_mode(mode) {}
    static tCXAccidental CreateFromOffset(std::uint8_t mode, int offset);

    tAccidentalType GetType() const { return m_type; }
    std::uint8_t GetMode() const { return m_mode; }
    std::uint8_t GetDisplayStyle() const { return m_displayStyle; }
    // A natural becomes no accidental in mode 0.
    void SetType(tAccidentalType type);
    // The type; in mode 1 negated (a natural stays 10).
    int GetOffset() const;
    // Stores an offset, clamped to -2..2 (10 kept; a natural is none in mode 0).
    void SetFromOffset(int offset);
    void SetDisplayStyle(std::uint8_t style);   // mode 2 only
    void Assign(const tCXAccidental& source);
    // Double sharp to sharp, sharp to none, flat to none, double flat to flat.
    void StepTowardNatural();

private:
    tAccidentalType m_type;
    std::uint8_t m_displayStyle = 0;
    std::uint8_t m_mode;
};

// What other code may change on anything that has a pitch; never owns it.
class IPitchedItem {
public:
    virtual ~IPitchedItem() = default;
    virtual int GetPitch() const = 0;
    virtual void SetPitch(int pitch) = 0;
    virtual int GetStaffPitch() = 0;
    virtual int GetStringIndex() const = 0;
    virtual void SetStringIndex(int index) = 0;
};

struct tNotePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const tNotePoint&) const = default;
};

// Working data of the staff-voice layout and the glyph drawing.
struct tNoteLayoutData {
    std::array<std::int32_t, 8> ints{};
    std::array<std::uint8_t, 8> bytes{};
    // Rectangles the staff layout gives the note (sheet pixels).
    tLabelRect HeadRect;     // the head glyph
    tLabelRect BoundsRect;   // head, stem, flags and dots
    tLabelRect ClickRect;    // where a pointer press finds the note
    bool operator==(const tNoteLayoutData&) const = default;
};
// Slots of tNoteLayoutData::ints the staff layout uses (slot 7 is the
// real-time start time).
constexpr int kLayoutColumnWidthSlot = 0;
constexpr int kLayoutStemEndSlot = 1;
// Slots of tNoteLayoutData::bytes.
constexpr int kLayoutAccidentalColumnSlot = 0;

// Flag-word bits.
constexpr int kNoteFlagPartialBeamForward = 0;
constexpr int kNoteFlagGenerated = 1;       // rhythm generator mark (stored)
constexpr int kNoteFlagNew = 2;
constexpr int kNoteFlagHidden = 3;
constexpr int kNoteFlagMarked = 4;
constexpr int kNoteFlagInputRest = 5;       // also: withdrawn preselection
constexpr int kNoteFlagFillerRest = 8;      // chord-symbol voice filler (stored)
// Marks of the answer input, copied by Assign and never stored.
constexpr int kNoteFlagUserMarked = 9;      // entered or confirmed by the user; rhythm correction's changed mark
constexpr int kNoteFlagDragTone = 10;       // a manager's drag tone
constexpr int kNoteFlagFixed = 11;          // given by the question

constexpr int kStoredNoteSize = 16;

class tCXNoteEx : public IPitchedItem {
public:
    tCXNoteEx(int pitch, tAccidentalType accidental, int stringIndex, int colour);
    static std::unique_ptr<tCXNoteEx> CreateCopy(const tCXNoteEx& source);
    // nullptr when the stream ends before the note is complete.
    static std::unique_ptr<tCXNoteEx> CreateFromStream(tStream& stream);
    ~tCXNoteEx() override;

    void InitDefaults();

    // Copies everything but the label, the toggled mark, stem direction and offset point.
    virtual void Assign(const tCXNoteEx& source);
    virtual bool IsPreselected() const;
    virtual void SetPreselected(bool value);
    int GetPitch() const override;              // -1 for rests and unpitched notes
    void SetPitch(int pitch) override;          // negative stores -1; -2 also marks unpitched
    int GetStringIndex() const override;
    void SetStringIndex(int index) override;
    virtual bool GetMarked() const;
    virtual void SetMarked(bool value);
    // The answer-input marks (flag-word bits 9 to 11).
    bool IsUserMarked() const { return GetFlag(kNoteFlagUserMarked); }
    void SetUserMarked(bool value) { SetFlag(kNoteFlagUserMarked, value); }
    bool IsDragToneMark() const { return GetFlag(kNoteFlagDragTone); }
    void SetDragToneMark(bool value) { SetFlag(kNoteFlagDragTone, value); }
    bool GetFixed() const { return GetFlag(kNoteFlagFixed); }
    void SetFixed(bool value) { SetFlag(kNoteFlagFixed, value); }
    // A note of the question that the user has not marked: it may not be changed.
    bool IsFixedNote() const { return GetFixed() && !IsUserMarked(); }
    // The 16-byte stored form and the label text when flagged. False when the
    // stream ends early (the note is then partly overwritten).
    [[nodiscard]] virtual bool LoadFromStream(tStream& stream);
    // Returns the bytes written.
    virtual int SaveToStream(tStream& stream);

    int GetStaffPitch() override;               // 72 for rests and unpitched notes
    tCXAccidental& GetAccidental();             // reset to none for rests and unpitched notes
    tCXAccidental& GetDisplayAccidental();
    void SetAccidentalFrom(const tCXAccidental& accidental) { m_accidental.Assign(accidental); }
    // Raw access without the rest reset, for readers that must not change the note.
    const tCXAccidental& SpellingAccidental() const { return m_accidental; }

    bool HasChordRoot() const { return ChordRoot >= 0; }
    int GetChordRootPitch() const;
    void SetRootPitch(int pitch);
    tCXAccidental& GetRootAccidental();
    void SetRootAccidental(const tCXAccidental& accidental);
    int GetRootDegree() const;
    // Slash chords: -1 removes the bass, another pitch makes or moves it.
    void SetBassPitch(int pitch);
    tChordQuality GetChordQuality() const;

    tToneItem PackChordSymbol();
    void UnpackChordSymbol(const tToneItem& item);
    void UnpackToneWithString(const tToneItem& item);

    void SetNoteValue(int value, int modifier, bool rest);
    int GetTableDurationTicks() const;
    int GetDurationTicks() const;
    double GetDurationMs(double tempo) const;
    int GetTupletCount() const;
    void SetDurationTicks(int ticks) { ExplicitDuration = ticks; }
    void SetTupletPosition(int position) { TupletPosition = position; }
    void SetBarlineAfter(int code) { BarlineCode = static_cast<std::uint8_t>(code); }
    void SetStaveIndex(int index) { StaveIndex = index; }
    bool IsToggled() const { return m_toggled; }
    void SetToggled(bool value) { if (m_toggled != value) m_toggled = value; }
    // The staff layout's results; x and y are in BasePoint.
    int ColumnWidth() const { return LayoutData.ints[kLayoutColumnWidthSlot]; }
    void SetColumnWidth(int width) { LayoutData.ints[kLayoutColumnWidthSlot] = width; }
    int StemEnd() const { return LayoutData.ints[kLayoutStemEndSlot]; }
    void SetStemEnd(int y) { LayoutData.ints[kLayoutStemEndSlot] = y; }
    int AccidentalColumn() const { return LayoutData.bytes[kLayoutAccidentalColumnSlot]; }
    void SetAccidentalColumn(int column) { LayoutData.bytes[kLayoutAccidentalColumnSlot] = static_cast<std::uint8_t>(column); }
    const tLabelRect& HeadRect() const { return LayoutData.HeadRect; }
    void SetHeadRect(const tLabelRect& r) { LayoutData.HeadRect = r; }
    const tLabelRect& BoundsRect() const { return LayoutData.BoundsRect; }
    void SetBoundsRect(const tLabelRect& r) { LayoutData.BoundsRect = r; }
    const tLabelRect& ClickRect() const { return LayoutData.ClickRect; }
    void SetClickRect(const tLabelRect& r) { LayoutData.ClickRect = r; }
    tNotePoint GetDrawPosition() const { return {BasePoint.x + OffsetPoint.x, BasePoint.y + OffsetPoint.y}; }
    bool GetFlag(int bit) const { return (FlagWord >> bit) & 1; }
    void SetFlag(int bit, bool value);

    // Creates the label on first use, else replaces its text; placeBelow goes to the label.
    void SetText(const std::string& text, bool placeBelow);
    tCXLabelNote* GetLabel() const { return m_label.get(); }

    // Plain fields (see the defaults in InitDefaults).
    bool Rest = false;
    bool Unpitched = false;
    bool Tied = false;                 // joined to the previous note of the voice
    bool GroupEnd = false;             // closes a group of tones that sound together
    std::uint8_t BarlineCode = 0;      // 0 none, 1 bar line, 2 final bar line
    std::int32_t TupletPosition = -1;  // 1-based, -1 none
    tChordQuality ChordQuality = cqNone;
    std::int8_t ChordRoot = -1;        // separate root of a slash chord, -1 none
    std::int8_t RootDegree = 0;
    std::uint32_t ChordTypeIndex = 0;
    std::int32_t ExplicitDuration = -1;   // ticks; used when 1 or more
    std::uint8_t NoteValue = 0;        // 1 32nd .. 6 whole; 0 reads as whole
    std::uint8_t Modifier = 0;         // 0 plain, 1 dotted, 2 triplet, 3 quintuplet, 4 septuplet
    std::int32_t StartTicks = 0;
    std::uint32_t BeamGroup = 0;       // stored as 16 bits
    std::int8_t Accent = 0;            // -1 weak .. 2 strong
    std::int8_t LetterStep = 0;        // 0 C .. 6 B
    std::int8_t Degree = -1;           // scale degree 0..6 in the key
    tQuestionRelation Relation = qrSelected;
    std::uint8_t ColourIndex = 7;      // 7 black, 4 red, 5 green
    std::uint16_t FlagWord = 1u << kNoteFlagNew;
    std::int32_t StaveIndex = 0;
    std::int32_t BarNumber = 0;
    bool StemDown = false;
    tNotePoint BasePoint;
    tNotePoint OffsetPoint;
    tNoteLayoutData LayoutData;
    std::array<std::uint8_t, 16> LayoutBlock{};

private:
    tCXNoteEx();   // defaults and empty accidentals
    // A copy of an accidental as the getters would give it (none for rests).
    tCXAccidental EffectiveAccidental(const tCXAccidental& accidental) const;

    std::int8_t m_pitch = 60;
    std::int32_t m_stringIndex = 1;
    tCXAccidental m_accidental{0};
    tCXAccidental m_displayAccidental{2};
    tCXAccidental m_rootAccidental{0};
    std::unique_ptr<tCXLabelNote> m_label;
    bool m_toggled = false;
};

namespace NoteDef {

constexpr int kQuarterTicks = 840;
constexpr int kWholeTicks = 3360;

// Duration-table ticks of a note value 0..6 (0 reads as 6) and modifier 0..4;
// 0 for values outside the table.
int DurationTableTicks(int noteValue, int modifier);
double TicksToMs(double ticks, double tempo);
int MsToTicks(double ms, double tempo);       // rounded half to even
bool FindNoteValueForTicks(int ticks, int& value, int& modifier);
// Letter 0..6 of a tone item, the pitch spelled with flats.
int ToneItemStep(const tToneItem& item);
// 0 major or 5 minor for the chords of a progression.
int GuessProgressionMode(const tToneItem* items, int count);
int ChordItemMode(const tChordItem& item);
int ProgressionItemMode(const tChordItem& item);
// High byte the highest, low byte the lowest pitch; 0 when empty.
std::uint16_t ChordItemPitchRange(const tChordItem& item);

// Letter step and black-key flag of a pitch class in sharp or flat spelling.
int SharpStep(int pitch);
int FlatStep(int pitch);

}  // namespace NoteDef
