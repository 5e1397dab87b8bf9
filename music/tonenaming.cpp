/*
 * Turns pitches, intervals, chord qualities and key signatures into display text. GetToneName
 * measures a pitch from the key's tonic for the relative styles, settles the accidental and passes
 * both to FormatToneName, which picks the naming method by style. An accidental is the distance
 * from the sounding pitch to its written letter, so sharps are negative and flats positive, and
 * the suffix takes the negated value. Texts come from the language table with a built-in fallback.
 * The chord suffixes form one changeable table shared by all naming objects, while ToneNaming()
 * returns the current object, which ScopedToneNaming replaces for its lifetime.
 */
#include "music/tonenaming.h"

#include <array>

#include "music/builtintones.h"
#include "core/usercase.h"
#include "music/keys.h"
#include "platform/langtexts.h"

namespace {

struct NameEntry {
    int textId;          // 0: keeps the built-in text
    const char* text;
};

// The letter of index 10 names a flat-spelled B (see GetLetterToneName).
const NameEntry kLetters[12] = {
    {3400, "C"}, {0, " "}, {3401, "D"}, {0, " "}, {3402, "E"}, {3403, "F"},
    {0, " "}, {3404, "G"}, {0, " "}, {3405, "A"}, {3416, "Bb"}, {3406, "B"},
};
const NameEntry kFixedDo[12] = {
    {3530, "do"}, {0, "??"}, {3531, "re"}, {0, "??"}, {3532, "mi"}, {3533, "fa"},
    {0, "??"}, {3534, "sol"}, {0, "??"}, {3535, "la"}, {0, "??"}, {3536, "si"},
};
// Indexed by the interval above do, not by letter. This table and the next agree on the white-key
// intervals and differ on the five between them.
const NameEntry kMovableSharps[12] = {
    {3500, "do"}, {3520, "di"}, {3501, "re"}, {3521, "ri"}, {3502, "mi"}, {3503, "fa"},
    {3523, "fi"}, {3504, "so"}, {3524, "si"}, {3505, "la"}, {3525, "li"}, {3506, "ti"},
};
const NameEntry kMovableFlats[12] = {
    {3500, "do"}, {3511, "ra"}, {3501, "re"}, {3512, "me"}, {3502, "mi"}, {3503, "fa"},
    {3514, "se"}, {3504, "so"}, {3515, "le"}, {3505, "la"}, {3516, "te"}, {3506, "ti"},
};
// Spelled with flats throughout, since GetRomanName and GetChordDegreeName take no accidental.
const char* const kRoman[12] = {"I", "bII", "II", "bIII", "III", "IV", "bV", "V", "bVI", "VI", "bVII", "VII"};
// Indexed by the suffix offset plus 2, so -2 gives "bb", 0 nothing and 2 "##".
const char* const kSuffixes[5] = {"bb", "b", "", "#", "##"};
const char* const kSuffixesMarkup[5] = {"bb", "{b}", "", "#", "##"};

// Starting texts by chord quality. UpdateChordSuffixes replaces those from cqMb5 to cq9 with names
// from the chord table, and ResetChordSuffixes brings these back.
const char* const kSuffixPlaceholders[kChordQualityCount] = {
    "", "", "xmi", "xmb5", "x+", "xsus2", "xsus4", "x7", "xmi7", "xmaj7", "xmi,maj7", "xdim7",
    "x7(b5)", "xmi7(b5)", "x7(#5)", "xsus4,7", "x6", "xmi6", "x7(b9)", "x7(#9)", "x9",
};
// Position of each quality in the predefined chord table, -1 for none. The order differs near the
// end, where 24, 26, 25 follow each other, so the index cannot be calculated from the quality.
constexpr int kChordOfQuality[kChordQualityCount] = {
    -1, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 24, 26, 25,
};
constexpr int kMinorSuffixTextId = 322;

// Built on the first call, so it exists even for a caller that runs during static initialisation.
// Callers get the table itself and may change it.
std::array<std::string, kChordQualityCount>& Suffixes()
{
    static std::array<std::string, kChordQualityCount> table = [] {
        std::array<std::string, kChordQualityCount> t;
        for (int i = 0; i < kChordQualityCount; ++i)
            t[i] = kSuffixPlaceholders[i];
        return t;
    }();
    return table;
}

// An empty translation counts as missing and gives the built-in text, so a name does not vanish in
// an incomplete language.
std::string Text(const NameEntry& entry)
{
    if (entry.textId > 0) {
        const std::string& text = LangText(entry.textId);
        if (!text.empty())
            return text;
    }
    return entry.text;
}

std::string TextOr(int textId, const char* fallback)
{
    const std::string& text = LangText(textId);
    return text.empty() ? fallback : text;
}

// Naming treats a natural sign as no accidental.
int Acc(tAccidentalType accidental) { return accidental == atNatural ? 0 : accidental; }

// Lower case for the ASCII letters; other characters are kept as they are.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

tCXToneNaming g_naming;
// Points to g_naming or to the object inside the innermost ScopedToneNaming. A reference taken
// from ToneNaming() inside a scope must not outlive that scope.
tCXToneNaming* g_current = &g_naming;

}  // namespace

tCXToneNaming& ToneNaming() { return *g_current; }

ScopedToneNaming::ScopedToneNaming() : m_previous(g_current) { g_current = &m_naming; }

// Puts back the object that was current at construction, so nested scopes must end in reverse
// order.
ScopedToneNaming::~ScopedToneNaming() { g_current = m_previous; }

int tCXToneNaming::IntervalFromReference(int pitch, const tKey* key, bool unbounded, bool compound) const
{
    int reference = 0;
    if (key) {
        // In style 3, a key without an explicit tonic is named from its major tonic, so a minor
        // key shares the syllables of its relative major. Without a key the reference stays 0,
        // which is C.
        if (Style == 3 && key->ExplicitTonic() < 0)
            reference = key->GetMajorTonicPitchClass();
        else
            reference = key->GetTonicPitch();
    }
    if (unbounded)
        return pitch - reference;
    // Keeps intervals of up to 23 semitones: pitch 76 over reference 60 stays 16 here, but becomes
    // 4 in the reduction below. Pitches under the reference are always reduced, so 60 against 62
    // gives 10.
    if (compound && pitch >= reference && pitch - reference < 24)
        return pitch - reference;
    return PosMod(pitch + 120 - reference, 12);
}

std::string tCXToneNaming::GetToneName(int pitch, tAccidentalType accidental, const tKey* key) const
{
    // A pitch of -1 stands for no note and gives empty text.
    if (pitch == -1)
        return {};
    // These styles name the pitch itself. Styles 3 to 6 go on with the interval from the tonic.
    if (Style <= 2 || Style > 6)
        return FormatToneName(Style, pitch, key, accidental);
    const bool compound = key && key->CompoundIntervals && Style == 5;
    const int interval = IntervalFromReference(pitch, key, false, compound);
    tAccidentalType a = static_cast<tAccidentalType>(Acc(accidental));
    // The note's accidental belongs to its letter, not to its place in the key. F sharp over a
    // tonic of D is interval 4, a white key counted from C, so the sharp is dropped and movable do
    // gives "mi". For a black interval without an accidental the key decides the spelling.
    if (IsWhiteKey(interval))
        a = atNoAccidental;
    else if (a == atNoAccidental && key)
        a = key->ChromaticAccidental(interval);
    return FormatToneName(Style, interval, key, a);
}

// Formats value as it stands, without measuring it from the key, so for relative styles the caller
// passes an interval. A forced 5 takes effect over styles 1 and 2, a forced 6 over styles 1 to 4;
// otherwise the current style stays.
std::string tCXToneNaming::GetToneNameEx(int value, tAccidentalType accidental, int forcedStyle, const tKey* key) const
{
    int style = Style;
    if (forcedStyle == 5 && (style == 1 || style == 2))
        style = 5;
    else if (forcedStyle == 6 && style >= 1 && style <= 4)
        style = 6;
    if (!(key && key->CompoundIntervals && style == 5))
        value = PosMod(value, 12);
    return FormatToneName(style, value, key, accidental);
}

std::string tCXToneNaming::GetAbsoluteToneName(int pitch, tAccidentalType accidental) const
{
    // Relative styles need a key, which is not given here, so they fall back to letters.
    const int style = (Style == 1 || Style == 2) ? Style : 1;
    return FormatToneName(style, pitch, nullptr, accidental);
}

std::string tCXToneNaming::GetToneNameWithOctave(int pitch, tAccidentalType accidental, const tKey* key) const
{
    std::string text = GetToneName(pitch, accidental, key);
    if (!key || key->CompoundIntervals || pitch == -1)
        return text;
    // The unreduced distance is needed here because GetToneName has folded the octave away.
    int d = IntervalFromReference(pitch, key, true, false);
    if (Style == 3 && key->ExplicitTonic() < 0)
        d = pitch - (key->GetTonicPitch() - key->ModeOffset());   // from the relative major's do
    int marks = 0;
    char mark = '\'';
    if (d >= 12) {
        // Distances 12 to 23 give one apostrophe and 24 gives two. Below the reference, -1 to -12
        // give one comma and -13 gives two; 0 to 11 have no mark.
        marks = d / 12;
    } else if (d < 0) {
        marks = (-d + 11) / 12;
        mark = ',';
    }
    text.append(static_cast<std::size_t>(marks > 13 ? 13 : marks), mark);
    return text;
}

std::string tCXToneNaming::GetNoteNameWithOctave(int pitch, bool sharps) const
{
    tAccidentalType a = atNoAccidental;
    if (!IsWhiteKey(pitch))
        a = sharps ? atSharp : atFlat;
    // Middle C, pitch 60, becomes "C4", and pitch 61 "C#4" or "Db4" depending on sharps.
    return GetLetterToneName(pitch, a) + std::to_string(pitch / 12 - 1);
}

// The meaning of value depends on the style: a pitch for 0 to 2, an interval from the tonic for 3
// to 6. The key matters to degree names alone.
std::string tCXToneNaming::FormatToneName(int style, int value, const tKey* key, tAccidentalType accidental) const
{
    switch (style) {
    case 0: case 1: return GetLetterToneName(value, accidental);
    case 2: return GetFixedDoName(value, accidental);
    case 3: case 4: return GetMovableDoName(value, accidental);
    case 5: return GetDegreeName(value, accidental, key);
    case 6: return GetRomanName(value);
    default: return "?";
    }
}

std::string tCXToneNaming::GetLetterToneName(int pitch, tAccidentalType accidental) const
{
    const int a = Acc(accidental);
    // Adding the accidental leads from the sounding pitch to its letter: pitch 61 with a sharp
    // (-1) gives index 0, "C#", and with a flat (+1) index 2, "Db".
    const int index = PosMod(pitch + 12 + a, 12);
    if (index == 11 && a > 0) {
        // A flat-spelled B takes the letter of index 10. A language whose
        // text there names B flat itself ("Bb", or "B" beside "H") has one
        // flat fewer left for the suffix; one that gives the bare letter
        // of B takes the whole suffix, so B flat never reads "Bbb".
        const std::string flatB = Text(kLetters[10]);
        if (flatB == Text(kLetters[11]))
            return flatB + GetAccidentalSuffix(-a);
        // With "Bb" as the text, pitch 69 spelled with two flats finds index 11 and adds one more
        // flat, giving "Bbb".
        return flatB + GetAccidentalSuffix(-(a - 1));
    }
    return Text(kLetters[index]) + GetAccidentalSuffix(-a);
}

std::string tCXToneNaming::GetFixedDoName(int pitch, tAccidentalType accidental) const
{
    const int a = Acc(accidental);
    // B flat needs no special case here: index 11 is plain "si" in the built-in texts and takes
    // the whole suffix.
    return Text(kFixedDo[PosMod(pitch + 12 + a, 12)]) + GetAccidentalSuffix(-a);
}

std::string tCXToneNaming::GetMovableDoName(int interval, tAccidentalType accidental) const
{
    const int index = PosMod(interval, 12);
    // The alteration is part of the syllable, so no suffix follows. Interval 6 is "fi" with a
    // sharp and "se" in all other cases, including no accidental.
    return Text(Acc(accidental) < 0 ? kMovableSharps[index] : kMovableFlats[index]);
}

std::string tCXToneNaming::GetDegreeName(int interval, tAccidentalType accidental, const tKey* key) const
{
    // With this preference only the listed intervals stay above the octave, as forms of the 9th,
    // 11th and 13th; others drop down, so 12 is named as 0 and 16 as 4.
    if (key && key->AccidentalPreference == 2 && interval >= 12) {
        switch (interval) {
        case 13: case 14: case 15: case 17: case 18: case 20: case 21: break;
        default: interval = PosMod(interval, 12); break;
        }
    }
    // Division and remainder round toward zero in C++, so a negative interval would give a wrong
    // octave and a negative class below.
    if (interval < 0)
        interval = PosMod(interval, 12);
    const int octave = interval / 12;
    const int cls = interval % 12;
    const bool black = !IsWhiteKey(cls);
    if (Acc(accidental) < 0) {
        // Each octave adds seven degrees, so interval 14, a second above the octave, gives 7 + 1 +
        // 1 = 9. Interval 6 reads "#4" here and "b5" in the flat branch.
        const int number = octave * 7 + NoteDef::SharpStep(cls) + 1;
        return (black ? GetAccidentalSuffix(1) : std::string()) + std::to_string(number);
    }
    const int number = octave * 7 + NoteDef::FlatStep(cls) + 1;
    return (black ? GetAccidentalSuffix(-1) : std::string()) + std::to_string(number);
}

std::string tCXToneNaming::GetRomanName(int interval) const { return kRoman[PosMod(interval, 12)]; }

std::string tCXToneNaming::GetAccidentalSuffix(int offset) const
{
    // Offsets beyond two sharps or flats have no table entry and give empty text.
    if (offset < -2 || offset > 2)
        return {};
    return (OptionFlag ? kSuffixesMarkup : kSuffixes)[offset + 2];
}

std::string tCXToneNaming::GetChordDegreeName(const tToneItem& item) const
{
    // Item pitches are signed, so 24 is added before the reduction; -1 becomes 23 and then 11,
    // "VII".
    std::string text = kRoman[PosMod(item.pitch + 24, 12)];
    const std::string suffix = MusicDef::ChordSuffix(item.code3);
    // With a code2 of 120 or more the numeral stands alone, whatever quality the item carries.
    if (item.code2 < 120 && !suffix.empty())
        text += " " + suffix;
    return text;
}

// Joins the chords as in "I - IV - V". The progression list stores this text as the entry's name,
// so a change of format appears there once its names are updated.
std::string tCXToneNaming::GetProgressionText(const tToneItem* items, int count) const
{
    if (!items || count < 1)
        return {};
    if (count > kMaxChordTones)
        count = kMaxChordTones;
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += " - ";
        text += GetChordDegreeName(items[i]);
    }
    return text;
}

std::string tCXToneNaming::GetChordSymbolName(tCXNoteEx& note, const tKey* key) const
{
    return GetToneName(note.GetPitch(), note.GetAccidental().GetType(), key) + MusicDef::ChordSuffix(note.GetChordQuality());
}

std::string tCXToneNaming::GetKeyName(int signature, bool minor) const
{
    // Three flats in major give tonic 3, a black key spelled "Eb"; three sharps in minor give 6,
    // written "f#" after lowering the case.
    const int tonic = MusicDef::KeyTonic(signature, minor);
    tAccidentalType a = atNoAccidental;
    if (!IsWhiteKey(tonic))
        a = signature < 1 ? atFlat : atSharp;
    const std::string name = GetLetterToneName(tonic, a);
    return minor ? LowerAscii(name) : name;
}

namespace MusicDef {

std::string ChordSuffix(int quality)
{
    if (quality < 0 || quality >= kChordQualityCount)
        return {};
    // Minor is the one suffix with a language text. A text stored for it by SetChordSuffix shows
    // only while that language text is empty.
    if (quality == cqMi)
        return TextOr(kMinorSuffixTextId, Suffixes()[cqMi].c_str());
    return Suffixes()[static_cast<std::size_t>(quality)];
}

void SetChordSuffix(int quality, const std::string& text)
{
    if (quality >= 0 && quality < kChordQualityCount)
        Suffixes()[static_cast<std::size_t>(quality)] = text;
}

int ChordForQuality(int quality)
{
    return (quality >= 0 && quality < kChordQualityCount) ? kChordOfQuality[quality] : -1;
}

// Run this after chord names have changed and before progression names are rebuilt, as those
// contain the suffixes. Quality 0 must stay outside the loop because its chord index is -1.
void UpdateChordSuffixes()
{
    const auto& chords = PredefinedTones().chords;
    for (int q = cqMb5; q <= cq9; ++q)
        Suffixes()[static_cast<std::size_t>(q)] = UserCase::Lower(chords[static_cast<std::size_t>(kChordOfQuality[q])].name);
}

void ResetChordSuffixes()
{
    for (int i = 0; i < kChordQualityCount; ++i)
        Suffixes()[static_cast<std::size_t>(i)] = kSuffixPlaceholders[i];
}

int KeyTonic(int signature, bool minor)
{
    // Each sharp raises the tonic by a fifth, 7 semitones, and each flat lowers it by one; the
    // relative minor lies 9 above. Two sharps give 14, reduced to 2 (D), or 23, reduced to 11 (B),
    // in minor.
    return PosMod(7 * signature + (minor ? 9 : 0), 12);
}

}  // namespace MusicDef

namespace NoteDef {

// Codes 0 and 7 are within the table but have empty names, the same result as a code outside it.
std::string NoteValueName(int noteValue)
{
    static const NameEntry names[8] = {
        {0, ""}, {4458, "32nd"}, {4457, "16th"}, {4456, "8th"}, {4455, "Quarter"}, {4454, "Half"}, {4453, "Whole"}, {0, ""},
    };
    return (noteValue >= 0 && noteValue < 8) ? Text(names[noteValue]) : std::string();
}

std::string WholeToneSizeName(int index)
{
    // The index counts semitones and the text gives whole tones, so index 3 reads "1 1/2".
    static const NameEntry names[5] = {{0, "0"}, {3581, "1/2"}, {3582, "1"}, {3583, "1 1/2"}, {3584, "2"}};
    return (index >= 0 && index < 5) ? Text(names[index]) : std::string();
}

std::string PlayChoiceName(int choice)
{
    static const NameEntry names[4] = {{4420, "xHarmonic"}, {4421, "xAscending"}, {4422, "xDescending"}, {4423, "xRandom"}};
    return (choice >= 0 && choice < 4) ? Text(names[choice]) : std::string();
}

}  // namespace NoteDef
