/*
 * Holds the behaviour of notes and their accidentals, plus helpers for tick lengths, staff steps
 * and chord lists. A note keeps one pitch with its accidental and, for a chord over another bass,
 * a separate root; the root getters fall back to the note's own values when there is no such root.
 * Rest and Unpitched override the stored pitch, so reads go through getters that hide it. Saving
 * writes a fixed 16-byte record, followed by the label text if there is one, and loading clamps
 * those bytes before the duration table or chord code can use them.
 */
#include "music/notes.h"

#include <algorithm>
#include <cmath>

#include "core/streams.h"

namespace {

// [modifier][note value 1..6]; the dotted 32nd has no tick length and reads 1.
constexpr int kDurationTable[5][6] = {
    {105, 210, 420, 840, 1680, 3360},
    {1, 315, 630, 1260, 2520, 5040},
    {70, 140, 280, 560, 1120, 2240},
    {84, 168, 336, 672, 1344, 2688},
    {60, 120, 240, 480, 960, 1920},
};

// Staff step (0 to 6) for each semitone above C. The two tables differ only on black keys:
// semitone 1 is step 0 when spelled as a sharp and step 1 when spelled as a flat.
constexpr int kSharpSteps[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int kFlatSteps[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

// Stored-flag bits of the 16-byte form.
constexpr std::uint16_t kStoredRest = 1;
constexpr std::uint16_t kStoredTied = 2;
constexpr std::uint16_t kStoredGenerated = 4;
constexpr std::uint16_t kStoredGroupEnd = 8;
constexpr std::uint16_t kStoredText = 16;
// The record's only trace of a separate root's spelling; the loader rebuilds the root accidental
// from this bit and the root pitch.
constexpr std::uint16_t kStoredRootSharp = 32;
constexpr std::uint16_t kStoredFiller = 64;

}  // namespace

bool IsWhiteKey(int pitch)
{
    switch (PosMod(pitch, 12)) {
    case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
    default: return false;
    }
}

bool IsMinorQuality(int quality)
{
    switch (quality) {
    case cqMi: case cqMb5: case cqMi7: case cqMiMaj7: case cqDim7: case cqMi7b5: case cqMi6: return true;
    default: return false;
    }
}

// Natural is tested apart from the range -2 to 2, so that it passes unchanged. Other values go to
// the nearer end: 3 gives a double flat, -3 a double sharp.
tAccidentalType ClampAccidentalType(int value)
{
    if (value == atNatural || (value >= -2 && value <= 2))
        return static_cast<tAccidentalType>(value);
    return value > 2 ? atDoubleFlat : atDoubleSharp;
}

// ---- tCXAccidental ----

tCXAccidental tCXAccidental::CreateFromOffset(std::uint8_t mode, int offset)
{
    tCXAccidental a(mode);
    a.SetFromOffset(offset);
    return a;
}

// Mode 0 cannot hold a natural and stores it as no accidental, so code reading a mode 0 accidental
// never has to handle that marker.
void tCXAccidental::SetType(tAccidentalType type)
{
    m_type = (m_mode == 0 && type == atNatural) ? atNoAccidental : type;
}

// The offset leads from the sounding pitch to the written natural, so a sharp is -1 and a flat 1.
// Mode 1 stores the opposite sign, which is turned back here; natural is a marker rather than a
// distance and is never negated.
int tCXAccidental::GetOffset() const
{
    if (m_mode == 1 && m_type != atNatural)
        return -m_type;
    return m_type;
}

// Inverse of GetOffset. In mode 1 an offset of -1 is stored as type 1 and reads back as -1. The
// sign is flipped before clamping, so the limits apply to the stored type.
void tCXAccidental::SetFromOffset(int offset)
{
    if (m_mode == 1 && offset != atNatural)
        offset = -offset;
    if (m_mode == 0 && offset == atNatural)
        offset = atNoAccidental;
    m_type = ClampAccidentalType(offset);
}

void tCXAccidental::SetDisplayStyle(std::uint8_t style)
{
    if (m_mode == 2)
        m_displayStyle = style;
}

void tCXAccidental::Assign(const tCXAccidental& source)
{
    // The mode is copied first because SetType decides by it whether a natural may be kept. The
    // target therefore takes over the source's mode as well as its type.
    m_mode = source.m_mode;
    SetType(source.m_type);
    m_displayStyle = source.m_displayStyle;
}

void tCXAccidental::StepTowardNatural()
{
    if (m_type == atNatural || m_type == atNoAccidental)
        return;
    // Working on the offset rather than the type makes the step the same in every mode: a double
    // sharp goes from -2 to -1, a double flat from 2 to 1.
    const int offset = GetOffset();
    SetFromOffset(offset > 0 ? offset - 1 : offset + 1);
}

// ---- tCXNoteEx ----

tCXNoteEx::tCXNoteEx() = default;

tCXNoteEx::tCXNoteEx(int pitch, tAccidentalType accidental, int stringIndex, int colour)
    : m_accidental(0, accidental), m_displayAccidental(2, accidental)
{
    SetPitch(pitch);
    SetStringIndex(stringIndex);
    ColourIndex = static_cast<std::uint8_t>(colour);
}

tCXNoteEx::~tCXNoteEx() = default;

std::unique_ptr<tCXNoteEx> tCXNoteEx::CreateCopy(const tCXNoteEx& source)
{
    std::unique_ptr<tCXNoteEx> note(new tCXNoteEx());
    note->Assign(source);
    return note;
}

// Gives nullptr when the fixed record cannot be read in full, so callers must test the result.
std::unique_ptr<tCXNoteEx> tCXNoteEx::CreateFromStream(tStream& stream)
{
    std::unique_ptr<tCXNoteEx> note(new tCXNoteEx());
    if (!note->LoadFromStream(stream))
        return nullptr;
    return note;
}

// -1 marks "not set" in several fields: ChordRoot means no separate root, and ExplicitDuration
// means the length comes from the table.
void tCXNoteEx::InitDefaults()
{
    m_pitch = 60;
    m_stringIndex = 1;
    m_accidental = tCXAccidental(0);
    m_displayAccidental = tCXAccidental(2);
    m_rootAccidental = tCXAccidental(0);
    m_label.reset();
    m_toggled = false;
    Rest = Unpitched = Tied = GroupEnd = StemDown = false;
    BarlineCode = 0;
    TupletPosition = -1;
    ChordQuality = cqNone;
    ChordRoot = -1;
    RootDegree = 0;
    ChordTypeIndex = 0;
    ExplicitDuration = -1;
    NoteValue = Modifier = 0;
    StartTicks = 0;
    BeamGroup = 0;
    Accent = LetterStep = 0;
    Degree = -1;
    Relation = qrSelected;
    ColourIndex = 7;
    FlagWord = 1u << kNoteFlagNew;
    StaveIndex = BarNumber = 0;
    BasePoint = OffsetPoint = {};
    LayoutData = {};
    LayoutBlock = {};
}

// Const counterpart of GetAccidental: it blanks a copy for rests and unpitched notes, so that
// Assign can read its source without changing it.
tCXAccidental tCXNoteEx::EffectiveAccidental(const tCXAccidental& accidental) const
{
    tCXAccidental a = accidental;
    if (Rest || Unpitched)
        a.SetType(atNoAccidental);
    return a;
}

// Copies what the getters report, not the raw fields: a rest arrives with pitch -1, string -1 and
// no accidental. The text label is not copied.
void tCXNoteEx::Assign(const tCXNoteEx& source)
{
    // Rest, unpitched and chord root first: the accidental getters depend on them.
    const tCXNoteEx& src = source;
    SetPitch(src.GetPitch());
    Rest = src.Rest;
    Unpitched = src.Unpitched;
    SetStringIndex(src.GetStringIndex());
    ChordQuality = src.GetChordQuality();
    ChordRoot = src.ChordRoot;
    // ChordRoot is already copied, so the target picks the matching slot. Without a separate root
    // this writes the note's own accidental, which is set again below.
    GetRootAccidental().Assign(src.HasChordRoot() ? src.m_rootAccidental : src.EffectiveAccidental(src.m_accidental));
    RootDegree = static_cast<std::int8_t>(src.GetRootDegree());
    GetAccidental().Assign(src.EffectiveAccidental(src.m_accidental));
    ChordTypeIndex = src.ChordTypeIndex;
    LetterStep = src.LetterStep;
    NoteValue = src.NoteValue;
    Relation = src.Relation;
    Modifier = src.Modifier;
    LayoutData = src.LayoutData;
    TupletPosition = src.TupletPosition;
    BarNumber = src.BarNumber;
    StaveIndex = src.StaveIndex;
    BarlineCode = src.BarlineCode;
    BeamGroup = src.BeamGroup;
    BasePoint = src.BasePoint;
    LayoutBlock = src.LayoutBlock;
    Accent = src.Accent;
    StartTicks = src.StartTicks;
    // Fixes the effective length in the copy. A plain quarter read from the table arrives as an
    // explicit 840, and a later SetNoteValue on the copy then leaves its ticks unchanged.
    ExplicitDuration = src.GetDurationTicks();
    ColourIndex = src.ColourIndex;
    GetDisplayAccidental().Assign(src.EffectiveAccidental(src.m_displayAccidental));
    FlagWord = src.FlagWord;
    Tied = src.Tied;
    Degree = src.Degree;
    GroupEnd = src.GroupEnd;
}

bool tCXNoteEx::IsPreselected() const
{
    return Relation == qrPreselected && !GetFlag(kNoteFlagInputRest);
}

// Switching off leaves Relation at qrPreselected and raises the input-rest flag instead;
// IsPreselected needs both conditions, so it then reports false.
void tCXNoteEx::SetPreselected(bool value)
{
    if (value == IsPreselected())
        return;
    if (value) {
        Relation = qrPreselected;
        SetFlag(kNoteFlagInputRest, false);
    } else {
        SetFlag(kNoteFlagInputRest, true);
    }
}

// A rest keeps its stored pitch, which shows again once Rest is cleared.
int tCXNoteEx::GetPitch() const
{
    return (Rest || Unpitched) ? -1 : m_pitch;
}

// Any negative pitch is stored as -1, and -2 also marks the note unpitched. A pitch of 0 or more
// does not clear Rest or Unpitched, so GetPitch stays at -1 until those are reset.
void tCXNoteEx::SetPitch(int pitch)
{
    if (pitch == m_pitch)
        return;
    if (pitch < 0) {
        m_pitch = -1;
        if (pitch == -2)
            Unpitched = true;
    } else {
        m_pitch = static_cast<std::int8_t>(pitch > 127 ? 127 : pitch);
    }
}

int tCXNoteEx::GetStringIndex() const
{
    return GetPitch() == -1 ? -1 : m_stringIndex;
}

void tCXNoteEx::SetStringIndex(int index) { m_stringIndex = index; }

bool tCXNoteEx::GetMarked() const { return GetFlag(kNoteFlagMarked); }

void tCXNoteEx::SetMarked(bool value) { SetFlag(kNoteFlagMarked, value); }

// Pitch of the written natural, which decides the staff position: 61 spelled as a sharp gives 61 -
// 1 = 60, spelled as a flat 61 + 1 = 62. Notes without a pitch use the fixed position 72.
int tCXNoteEx::GetStaffPitch()
{
    const int pitch = GetPitch();
    if (pitch == -1)
        return 72;
    return pitch + GetAccidental().GetOffset();
}

// Not a pure read: on a rest or unpitched note it erases the stored accidental, which does not
// come back when the flag is cleared later.
tCXAccidental& tCXNoteEx::GetAccidental()
{
    if (Rest || Unpitched)
        m_accidental.SetType(atNoAccidental);
    return m_accidental;
}

tCXAccidental& tCXNoteEx::GetDisplayAccidental()
{
    if (Rest || Unpitched)
        m_displayAccidental.SetType(atNoAccidental);
    return m_displayAccidental;
}

int tCXNoteEx::GetChordRootPitch() const
{
    return HasChordRoot() ? ChordRoot : GetPitch();
}

void tCXNoteEx::SetRootPitch(int pitch)
{
    if (HasChordRoot())
        ChordRoot = static_cast<std::int8_t>(pitch < 0 ? -1 : (pitch > 127 ? 127 : pitch));
    else
        SetPitch(pitch);
}

// Returns a reference to whichever accidental is in force, so writing through it changes the
// note's own accidental when there is no separate root.
tCXAccidental& tCXNoteEx::GetRootAccidental()
{
    return HasChordRoot() ? m_rootAccidental : GetAccidental();
}

void tCXNoteEx::SetRootAccidental(const tCXAccidental& accidental)
{
    GetRootAccidental().Assign(accidental);
}

int tCXNoteEx::GetRootDegree() const
{
    return HasChordRoot() ? RootDegree : Degree;
}

// With a bass set, the note's pitch is the bass and ChordRoot holds the root. From pitch 60, a
// bass of 67 gives root 60 and pitch 67; -1 then moves 60 back into the pitch and drops the root.
void tCXNoteEx::SetBassPitch(int pitch)
{
    if (pitch == -1) {
        if (!HasChordRoot())
            return;
        SetPitch(ChordRoot);
        m_accidental.Assign(m_rootAccidental);
        Degree = RootDegree;
        ChordRoot = -1;
        return;
    }
    // Only the first bass moves the pitch into the root, and it must do so before SetPitch
    // overwrites it. A later bass replaces the pitch and keeps the root.
    if (!HasChordRoot()) {
        ChordRoot = static_cast<std::int8_t>(m_pitch < 0 ? -1 : m_pitch);
        m_rootAccidental.Assign(GetAccidental());
        RootDegree = Degree;
    }
    SetPitch(pitch);
}

tChordQuality tCXNoteEx::GetChordQuality() const
{
    return Unpitched ? cqNone : ChordQuality;
}

// Here code3 carries the chord quality, whereas UnpackToneWithString reads the same field as a
// string index, so an item must be unpacked by the method that fits its kind.
tToneItem tCXNoteEx::PackChordSymbol()
{
    tToneItem item;
    item.pitch = static_cast<std::int8_t>(GetPitch());
    item.accidental = GetAccidental().GetType();
    item.code2 = static_cast<std::uint8_t>(ChordTypeIndex);
    item.code3 = GetChordQuality();
    return item;
}

void tCXNoteEx::UnpackChordSymbol(const tToneItem& item)
{
    SetPitch(item.pitch);
    m_accidental.SetType(ClampAccidentalType(item.accidental));
    ChordTypeIndex = item.code2;
    ChordQuality = item.code3 < kChordQualityCount ? static_cast<tChordQuality>(item.code3) : cqNone;
}

void tCXNoteEx::UnpackToneWithString(const tToneItem& item)
{
    SetPitch(item.pitch);
    m_accidental.SetFromOffset(item.accidental);
    ChordTypeIndex = item.code2;
    SetStringIndex(item.code3);
}

void tCXNoteEx::SetNoteValue(int value, int modifier, bool rest)
{
    NoteValue = static_cast<std::uint8_t>(value);
    Modifier = static_cast<std::uint8_t>(modifier);
    Rest = rest;
}

int tCXNoteEx::GetTableDurationTicks() const
{
    return NoteDef::DurationTableTicks(NoteValue, Modifier);
}

// An explicit length of 1 tick or more wins; 0 and negative values fall back to the note value and
// modifier.
int tCXNoteEx::GetDurationTicks() const
{
    return ExplicitDuration >= 1 ? ExplicitDuration : GetTableDurationTicks();
}

double tCXNoteEx::GetDurationMs(double tempo) const
{
    return NoteDef::TicksToMs(GetDurationTicks(), tempo);
}

// Matches the duration table: modifier 2 puts three notes in the time of two (840 to 560), 3 five
// in the time of four (672), and 4 seven in the time of four (480). Modifier 1 is the dot and
// counts as 1.
int tCXNoteEx::GetTupletCount() const
{
    switch (Modifier) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 7;
    default: return 1;
    }
}

void tCXNoteEx::SetFlag(int bit, bool value)
{
    if (bit < 0 || bit > 15)
        return;
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    FlagWord = value ? (FlagWord | mask) : (FlagWord & ~mask);
}

void tCXNoteEx::SetText(const std::string& text, bool placeBelow)
{
    if (!m_label)
        m_label = std::make_unique<tCXLabelNote>(text);
    else
        m_label->SetText(text);
    m_label->PlaceBelow = placeBelow;
}

// Multi-byte values are stored low byte first, and byte 6 stays zero. Only the low 16 bits of
// BeamGroup are kept; the string index, Degree and ExplicitDuration are not stored.
int tCXNoteEx::SaveToStream(tStream& stream)
{
    std::uint16_t flags = 0;
    if (Rest) flags |= kStoredRest;
    if (Tied) flags |= kStoredTied;
    if (GetFlag(kNoteFlagGenerated)) flags |= kStoredGenerated;
    if (GroupEnd) flags |= kStoredGroupEnd;
    if (m_label) flags |= kStoredText;
    if (GetRootAccidental().GetOffset() == -1) flags |= kStoredRootSharp;
    if (GetFlag(kNoteFlagFillerRest)) flags |= kStoredFiller;

    std::uint8_t b[kStoredNoteSize] = {};
    b[0] = static_cast<std::uint8_t>(m_pitch);
    b[1] = static_cast<std::uint8_t>(m_accidental.GetType());
    b[2] = NoteValue;
    b[3] = Modifier;
    b[4] = ChordQuality;
    b[5] = static_cast<std::uint8_t>(ChordRoot);
    b[7] = static_cast<std::uint8_t>(Accent);
    b[8] = static_cast<std::uint8_t>(BeamGroup & 0xFF);
    b[9] = static_cast<std::uint8_t>((BeamGroup >> 8) & 0xFF);
    const auto start = static_cast<std::uint32_t>(StartTicks);
    for (int i = 0; i < 4; ++i)
        b[10 + i] = static_cast<std::uint8_t>(start >> (8 * i));
    b[14] = static_cast<std::uint8_t>(flags & 0xFF);
    b[15] = static_cast<std::uint8_t>(flags >> 8);

    int written = static_cast<int>(stream.Write(b, sizeof b));
    if (m_label)
        written += OSCommon::WriteString16(stream, m_label->Text);
    return written;
}

// A short read returns false before any field is touched. The label text, if flagged, follows the
// record directly and has to be read to leave the stream at its end.
bool tCXNoteEx::LoadFromStream(tStream& stream)
{
    std::uint8_t b[kStoredNoteSize];
    if (!stream.ReadExact(b, sizeof b))
        return false;

    // Every byte comes from a file: out-of-range values are clamped so that no
    // table is ever indexed with them.
    m_pitch = static_cast<std::int8_t>(b[0]);
    m_accidental.SetType(ClampAccidentalType(static_cast<std::int8_t>(b[1])));
    NoteValue = b[2] <= 6 ? b[2] : 0;
    Modifier = b[3] <= 4 ? b[3] : 0;
    ChordQuality = b[4] < kChordQualityCount ? static_cast<tChordQuality>(b[4]) : cqNone;
    ChordRoot = static_cast<std::int8_t>(b[5]) < 0 ? -1 : static_cast<std::int8_t>(b[5]);
    const std::uint16_t flags = static_cast<std::uint16_t>(b[14] | (b[15] << 8));

    m_rootAccidental.SetType(atNoAccidental);
    // Only a black-key root needs an accidental: 61 becomes a sharp (-1) if the bit is set,
    // otherwise a flat (1). Other spellings of a separate root are not preserved.
    if (HasChordRoot() && !IsWhiteKey(ChordRoot))
        m_rootAccidental.SetFromOffset((flags & kStoredRootSharp) ? -1 : 1);

    const int accent = static_cast<std::int8_t>(b[7]);
    Accent = static_cast<std::int8_t>(accent < -1 ? -1 : (accent > 2 ? 2 : accent));
    BeamGroup = static_cast<std::uint32_t>(b[8] | (b[9] << 8));
    std::uint32_t start = 0;
    for (int i = 0; i < 4; ++i)
        start |= static_cast<std::uint32_t>(b[10 + i]) << (8 * i);
    StartTicks = static_cast<std::int32_t>(start);
    Rest = (flags & kStoredRest) != 0;
    Tied = (flags & kStoredTied) != 0;
    SetFlag(kNoteFlagGenerated, (flags & kStoredGenerated) != 0);
    SetFlag(kNoteFlagFillerRest, (flags & kStoredFiller) != 0);
    GroupEnd = (flags & kStoredGroupEnd) != 0;
    // Unpitched has no bit of its own and is derived, so Rest must be known first. Any negative
    // pitch byte thus ends up as a rest or an unpitched note, and GetPitch reports -1 for it.
    Unpitched = !Rest && m_pitch < 0;

    if (flags & kStoredText) {
        std::string text;
        (void)OSCommon::ReadString16(stream, text);   // an unreadable length gives an empty text
        // The side of the label is not stored, so loaded labels are placed below.
        SetText(text, true);
    }
    return true;
}

// ---- NoteDef ----

namespace NoteDef {

// Note value 0 counts as a whole note. Other values outside 1 to 6, or modifiers outside 0 to 4,
// give 0 ticks instead of indexing past the table.
int DurationTableTicks(int noteValue, int modifier)
{
    if (noteValue == 0)
        noteValue = 6;
    if (noteValue < 1 || noteValue > 6 || modifier < 0 || modifier > 4)
        return 0;
    return kDurationTable[modifier][noteValue - 1];
}

// Tempo is in quarters per minute and must not be zero: at 120, kQuarterTicks ticks last 500 ms.
double TicksToMs(double ticks, double tempo)
{
    return ticks * (60000.0 / kQuarterTicks) / tempo;
}

int MsToTicks(double ms, double tempo)
{
    return static_cast<int>(std::nearbyint(ms * tempo / (60000.0 / kQuarterTicks)));
}

// Exact match only: 560 gives value 4 with modifier 2. On false, value and modifier are left as
// they were.
bool FindNoteValueForTicks(int ticks, int& value, int& modifier)
{
    for (int v = 1; v <= 6; ++v)
        for (int m = 0; m <= 4; ++m)
            if (kDurationTable[m][v - 1] == ticks) {
                value = v;
                modifier = m;
                return true;
            }
    return false;
}

int SharpStep(int pitch) { return kSharpSteps[PosMod(pitch, 12)]; }

int FlatStep(int pitch) { return kFlatSteps[PosMod(pitch, 12)]; }

// The accidental turns the pitch into its written natural before the lookup: 61 with -1 gives step
// 0, with 1 step 1. Adding 24, two octaves, leaves the step unchanged.
int ToneItemStep(const tToneItem& item)
{
    return FlatStep(item.pitch + item.accidental + 24);
}

// Scores each chord by its root relative to C and returns 5 for a negative total, otherwise 0,
// which also covers ties and empty input. Minor chords on 2, 4 and 9 and non-minor ones on 0 and 3
// add 1; the opposite qualities subtract 1. The items' code3 must be a chord quality.
int GuessProgressionMode(const tToneItem* items, int count)
{
    // Accepts roots given as 0 to 11 or in the octave from 60, so 69 and 9 both count as 9.
    auto rootOf = [](const tToneItem& item) { return item.pitch > 30 ? item.pitch - 60 : item.pitch; };
    auto vote = [](int root, int quality) {
        const bool minor = IsMinorQuality(quality);
        if (root == 2 || root == 4 || root == 9)
            return minor ? 1 : -1;
        if (root == 0 || root == 3)
            return minor ? -1 : 1;
        return 0;
    };
    if (!items || count < 1)
        return 0;
    if (count > kMaxChordTones)
        count = kMaxChordTones;
    int score = 0;
    for (int i = 0; i < count; ++i)
        score += vote(rootOf(items[i]), items[i].code3);
    // A closing chord on root 0 counts twice. Minor chords on 60, 65 and 60 score -1, 0 and -1,
    // then -1 more, giving -3 and the result 5.
    const tToneItem& last = items[count - 1];
    if (rootOf(last) == 0)
        score += IsMinorQuality(last.code3) ? -1 : 1;
    return score < 0 ? 5 : 0;
}

int ChordItemMode(const tChordItem& item)
{
    return GuessProgressionMode(item.tones.data(), item.count);
}

int ProgressionItemMode(const tChordItem& item)
{
    return ChordItemMode(item);
}

// Highest pitch in the high byte, lowest in the low byte: 60, 64 and 67 give 0x433C. An item
// without tones gives 0.
std::uint16_t ChordItemPitchRange(const tChordItem& item)
{
    const int count = item.count > kMaxChordTones ? kMaxChordTones : item.count;
    if (count == 0)
        return 0;
    int low = item.tones[0].pitch;
    int high = low;
    for (int i = 1; i < count; ++i) {
        low = std::min<int>(low, item.tones[i].pitch);
        high = std::max<int>(high, item.tones[i].pitch);
    }
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(high) << 8) | static_cast<std::uint8_t>(low));
}

}  // namespace NoteDef
