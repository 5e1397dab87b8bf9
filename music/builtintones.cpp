/*
 * Turns text rows of built-in intervals, chords, inversions, progressions and scales into one
 * shared table. The first call to PredefinedTones parses the rows through BuildTable and adds
 * placeholder names with SetBuiltInNames; later calls return the same mutable object.
 * ApplyLanguageTexts overwrites names in place by text number, and ResetNames puts the
 * placeholders back. The code here changes only names after the build, and a row's position is its
 * id, which the chord voices rely on too.
 */
#include "music/builtintones.h"

#include <cstdlib>
#include <sstream>

#include "platform/langtexts.h"

namespace {

// The number in tones is the sounding pitch itself and the suffix only tells its spelling: 63b is
// pitch 63 written as a flat, not 62. A row with an empty name stays unnamed until TakeText finds
// a text for its textId.
struct NamedTones {
    const char* tones;   // "60 63b 66b 69bb": pitches with b, bb, # or ## spelling
    const char* name;
    int textId;
};

// Row order is a contract: DefinitionForQuality in the chord voices returns these positions and
// kInversions refers to them, so row 9 has to stay 60 64 67 71. The size is fixed too; a missing
// row would leave null pointers for ParseTones to read.
const NamedTones kChords[kBuiltInChords] = {
    {"60 64 67", "xMajor", 3000},
    {"60 63b 67", "xMinor", 3002},
    {"60 63b 66b", "xmb5", 3004},
    {"60 64 66b", "xb5", 3060},
    {"60 64 68#", "+", 3006},
    {"60 62 67", "xsus2", 3007},
    {"60 65 67", "xsus4", 3008},
    {"60 64 67 70b", "x7", 3010},
    {"60 63b 67 70b", "xmi7", 3018},
    {"60 64 67 71", "xmaj7", 3014},
    {"60 63b 67 71", "xmi,maj7", 3026},
    {"60 63b 66b 69bb", "xdim7", 3022},
    {"60 64 66b 70b", "x7(b5)", 3028},
    {"60 63b 66b 70b", "xmi7(b5)", 3020},
    {"60 64 68# 70b", "x7(#5)", 3030},
    {"60 65 67 70b", "x7(sus4)", 3016},
    {"60 64 67 69", "x6", 3012},
    {"60 63b 67 69", "xmi6", 3024},
    {"60 64 67 69 71", "", 3048},
    {"60 64 67 71 74", "", 3050},
    {"60 64 67 69 71 74", "", 3052},
    {"60 63b 67 69 74", "", 3054},
    {"60 63b 67 71 74", "", 3056},
    {"60 63b 67 69 71 74", "", 3058},
    {"60 64 67 70b 73b", "", 3040},
    {"60 64 67 70b 74", "", 3042},
    {"60 64 67 70b 75#", "", 3044},
    {"60 63b 67 70b 74", "", 3046},
};

// chord is a row of kChords; inversion tells which chord tone is lowest, 0 being the root.
struct Inversion {
    int chord;
    int inversion;
    const char* tones;
};

// The octave is chosen row by row and does not follow from chord and inversion: the third
// inversion of row 9 drops its seventh to 59, while that of row 8 starts on 70 and lifts the other
// tones.
const Inversion kInversions[kBuiltInInversions] = {
    {0, 0, "60 64 67"}, {0, 1, "64 67 72"}, {0, 2, "67 72 76"},
    {1, 0, "60 63b 67"}, {1, 1, "63b 67 72"}, {1, 2, "67 72 75b"},
    {2, 0, "60 63b 66b"}, {2, 1, "63b 66b 72"}, {2, 2, "66b 72 75b"},
    {9, 0, "60 64 67 71"}, {9, 1, "64 67 71 72"}, {9, 2, "67 71 72 76"}, {9, 3, "59 60 64 67"},
    {7, 0, "60 64 67 70b"}, {7, 1, "64 67 70b 72"}, {7, 2, "67 70b 72 76"}, {7, 3, "58b 60 64 67"},
    {8, 0, "60 63b 67 70b"}, {8, 1, "63b 67 70b 72"}, {8, 2, "67 70b 72 75b"}, {8, 3, "70b 72 75b 79"},
    {13, 0, "60 63b 66b 70b"}, {13, 1, "63b 66b 70b 72"}, {13, 2, "66b 70b 72 75b"}, {13, 3, "70b 72 75b 78b"},
    {4, 0, "60 64 68#"},
};

// "root/chord-type/quality" per chord.
const char* const kProgressions[kBuiltInProgressions] = {
    "67/0/1 60/0/1", "67/0/1 60/1/2", "67/6/7 60/0/1", "67/6/7 60/1/2",
    "59/10/11 60/0/1", "59/10/11 60/1/2", "67/1/2 60/1/2",
    "65/0/1 67/0/1 60/0/1", "65/1/2 67/0/1 60/0/1", "62/1/2 67/0/1 60/0/1",
    "62/7/8 67/6/7 60/8/9", "62/7/8 67/6/7 60/7/8",
    "62/12/13 67/23/18 60/8/9", "62/12/13 67/23/18 60/7/8",
    "62/12/13 61b/11/12 60/8/9", "62/12/13 61b/11/12 60/7/8",
    "65/0/1 60/0/1", "65/1/2 60/0/1", "65/0/1 60/1/2", "65/1/2 60/1/2",
    "60/0/1 65/0/1 60/0/1", "67/0/1 65/0/1 60/0/1", "64/1/2 65/0/1 60/0/1",
    "62/1/2 60/0/1", "64/1/2 60/0/1", "69/1/2 60/0/1",
    "61b/11/12 60/8/9", "61b/11/12 60/1/2",
    "63b/0/1 60/0/1", "63b/0/1 60/1/2", "68b/0/1 60/0/1", "68b/0/1 60/1/2",
    "60/0/1 69/1/2 65/0/1 67/0/1 60/0/1",
    "60/1/2 56b/0/1 58b/0/1 60/1/2",
    "60/1/2 56b/0/1 53/1/2 55/0/1 60/1/2",
};

// Each scale ends on the octave of its first tone, whatever root it starts on. The chromatic row
// is the exception: it stops at 71 with twelve tones and has no closing 72.
const NamedTones kScales[kBuiltInScales] = {
    {"60 62 64 65 67 69 71 72", "xIonian (major)", 3300},
    {"62 64 65 67 69 71 72 74", "xDorian", 3302},
    {"64 65 67 69 71 72 74 76", "xPhrygian", 3304},
    {"65 67 69 71 72 74 76 77", "xLydian", 3306},
    {"67 69 71 72 74 76 77 79", "xMixolydian", 3308},
    {"57 59 60 62 64 65 67 69", "xAeolian (minor)", 3310},
    {"59 60 62 64 65 67 69 71", "xLocrian", 3312},
    {"57 59 60 62 64 65 68# 69", "xHarmonic minor", 3314},
    {"57 59 60 62 64 66# 68# 69", "xMelodic minor", 3316},
    {"60 62 64 66# 68# 70# 72", "xWholetone", 3318},
    {"60 61# 62 63# 64 65 66# 67 68# 69 70# 71", "xChromatic", 3320},
    {"60 62 64 67 69 72", "xMajor pentatonic", 3324},
    {"57 60 62 64 67 69", "xMinor pentatonic", 3326},
    {"60 63b 65 66# 67 70b 72", "xBlues", 3322},
    {"60 62 64 65 67 68b 69 71 72", "xMajor bebop", 3328},
    {"67 69 71 72 74 76 77 78# 79", "xDominant bebop", 3329},
    {"62 64 65 66# 67 69 71 72 74", "xMinor bebop", 3330},
    {"59 60 62 64 65 68# 69 71", "xLocrian #6", 3332},
    {"60 62 64 65 68# 69 71 72", "xIonian #5", 3334},
    {"62 64 65 68# 69 71 72 74", "xDorian #4", 3336},
    {"67 68b 71 72 74 75b 77 79", "xMixolydian b9,b13", 3338},
    {"65 68# 69 71 72 74 76 77", "xLydian #2", 3340},
    {"56# 57 59 60 62 64 65 68#", "xAltered b7", 3342},
    {"62 63b 65 67 69 71 72 74", "xPhrygian #6", 3344},
    {"65 67 69 71 73# 74 76 77", "xLydian #5", 3346},
    {"65 67 69 71 72 74 75b 77", "xLydian b7", 3348},
    {"67 69 71 72 74 75b 77 79", "xMixolydian b13", 3350},
    {"59 61# 62 64 65 67 69 71", "xLocrian #2", 3352},
    {"56# 57 59 60 62 64 66# 68#", "xAltered", 3354},
    {"60 62 63# 65 66# 68# 69 71 72", "xDim 1-\u00bd", 3356},
    {"60 61b 63b 64 66b 67 69 70b 72", "xDim \u00bd-1", 3358},
};

const char* const kIntervalNames[24] = {
    "1", "b2", "2", "b3", "3", "4", "b5", "5", "b6", "6", "b7", "7",
    "8", "b9", "9", "b10", "10", "11", "b12", "12", "b13", "13", "b14", "14",
};

const char* const kInversionNames[kInversionNameCount] = {
    "xRoot", "x1.Inv", "x2.inv", "x3.inv", "x4.inv", "x5.inv",
};

// One tone written as "63b": the pitch, then its spelling.
tToneItem ParseTone(const std::string& word)
{
    tToneItem item;
    item.pitch = static_cast<std::int8_t>(std::atoi(word.c_str()));
    // Double signs are tested before single ones because a search for b also finds bb; in the
    // other order 69bb would come out as a plain flat. Without a sign the default accidental of
    // tToneItem stays.
    if (word.find("bb") != std::string::npos)
        item.accidental = atDoubleFlat;
    else if (word.find('b') != std::string::npos)
        item.accidental = atFlat;
    else if (word.find("##") != std::string::npos)
        item.accidental = atDoubleSharp;
    else if (word.find('#') != std::string::npos)
        item.accidental = atSharp;
    return item;
}

tChordItem ParseTones(const char* text)
{
    tChordItem chord;
    std::istringstream in(text);
    std::string word;
    while (in >> word && chord.count < kMaxChordTones)
        chord.tones[chord.count++] = ParseTone(word);
    return chord;
}

// Each word becomes one tone item that stands for a whole chord: 62/7/8 is cut at the slashes into
// pitch 62, code2 7 and code3 8. Both slashes must be present.
tChordItem ParseProgression(const char* text)
{
    tChordItem chord;
    std::istringstream in(text);
    std::string word;
    while (in >> word && chord.count < kMaxChordTones) {
        const auto first = word.find('/');
        const auto second = word.find('/', first + 1);
        tToneItem item = ParseTone(word.substr(0, first));
        item.code2 = static_cast<std::uint8_t>(std::atoi(word.substr(first + 1, second - first - 1).c_str()));
        item.code3 = static_cast<std::uint8_t>(std::atoi(word.substr(second + 1).c_str()));
        chord.tones[chord.count++] = item;
    }
    return chord;
}

// Expects 0 to 36, the ids of the interval table. Past two octaves the names repeat: 31 takes
// entry 31 - 24 = 7 and becomes "2 Octaves + 5".
std::string IntervalName(int i)
{
    if (i < 24)
        return kIntervalNames[i];
    if (i == 24)
        return "2 Octaves";
    if (i < 36)
        return std::string("2 Octaves + ") + kIntervalNames[i - 24];
    return "3 Octaves";
}

tPredefinedTones BuildTable()
{
    tPredefinedTones t;
    for (int i = 0; i < kBuiltInIntervals; ++i) {
        auto& chord = t.intervals[i].chord;
        chord.count = 2;
        chord.tones[0].pitch = 60;
        chord.tones[1].pitch = static_cast<std::int8_t>(60 + i);
        // The remainder folds wide intervals into one octave, so 15 is treated like 3 and pitch 75
        // is spelled as a flat.
        switch (i % 12) {
        case 1: case 3: case 6: case 8: case 10: chord.tones[1].accidental = atFlat; break;
        default: break;
        }
    }
    for (int i = 0; i < kBuiltInChords; ++i)
        t.chords[i].chord = ParseTones(kChords[i].tones);
    for (int i = 0; i < kBuiltInInversions; ++i) {
        auto& chord = t.inversions[i].chord;
        chord = ParseTones(kInversions[i].tones);
        // An inversion carries its origin in code2 of its first two tones, chord row first, then
        // inversion number. This has to follow ParseTones, whose result replaces the whole chord.
        chord.tones[0].code2 = static_cast<std::uint8_t>(kInversions[i].chord);
        chord.tones[1].code2 = static_cast<std::uint8_t>(kInversions[i].inversion);
    }
    for (int i = 0; i < kBuiltInProgressions; ++i)
        t.progressions[i].chord = ParseProgression(kProgressions[i]);
    for (int i = 0; i < kBuiltInScales; ++i)
        t.scales[i].chord = ParseTones(kScales[i].tones);
    return t;
}

// Writes every name in the table, so texts from an earlier language load vanish. Inversions,
// progressions and the two sing formats have no placeholder and become empty.
void SetBuiltInNames(tPredefinedTones& t)
{
    for (int i = 0; i < kBuiltInIntervals; ++i)
        t.intervals[i].name = IntervalName(i);
    for (int i = 0; i < kBuiltInChords; ++i)
        t.chords[i].name = kChords[i].name;
    for (auto& inversion : t.inversions)
        inversion.name.clear();
    for (auto& progression : t.progressions)
        progression.name.clear();
    for (int i = 0; i < kBuiltInScales; ++i)
        t.scales[i].name = kScales[i].name;
    for (int i = 0; i < kInversionNameCount; ++i)
        t.inversionNames[i] = kInversionNames[i];
    t.singAscendingFormat.clear();
    t.singDescendingFormat.clear();
}

// A text number of 0 or an empty text leaves the name as it was.
void TakeText(std::string& name, int textId)
{
    if (textId <= 0)
        return;
    const std::string& text = LangText(textId);
    if (!text.empty())
        name = text;
}

}  // namespace

tPredefinedTones& PredefinedTones()
{
    static tPredefinedTones table = [] {
        tPredefinedTones t = BuildTable();
        SetBuiltInNames(t);
        return t;
    }();
    return table;
}

namespace BuiltinTones {

// Ids 0 to 24 have texts, numbered in steps of two: id 7 gives 3100 + 14 = 3114. The wider
// intervals get 0 and keep the names IntervalName composes.
int IntervalTextId(int id) { return (id >= 0 && id <= 24) ? 3100 + 2 * id : 0; }

int ChordTextId(int id) { return (id >= 0 && id < kBuiltInChords) ? kChords[id].textId : 0; }

int ScaleTextId(int id) { return (id >= 0 && id < kBuiltInScales) ? kScales[id].textId : 0; }

int InversionNameTextId(int index) { return (index >= 0 && index < kInversionNameCount) ? 1510 + index : 0; }

// Does not reset first: where the new language lacks a text, the name from the previous load stays
// unless ResetNames ran before.
void ApplyLanguageTexts()
{
    auto& t = PredefinedTones();
    for (int i = 0; i < kBuiltInIntervals; ++i)
        TakeText(t.intervals[i].name, IntervalTextId(i));
    for (int i = 0; i < kBuiltInChords; ++i)
        TakeText(t.chords[i].name, ChordTextId(i));
    for (int i = 0; i < kBuiltInScales; ++i)
        TakeText(t.scales[i].name, ScaleTextId(i));
    for (int i = 0; i < kInversionNameCount; ++i)
        TakeText(t.inversionNames[i], InversionNameTextId(i));
    TakeText(t.singAscendingFormat, kSingAscendingTextId);
    TakeText(t.singDescendingFormat, kSingDescendingTextId);
}

// Also clears generated inversion and progression names, which stay empty until they are generated
// again.
void ResetNames() { SetBuiltInNames(PredefinedTones()); }

}  // namespace BuiltinTones
