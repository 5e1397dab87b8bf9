/*
 * Checks how pitches, chords and keys are spelled as text. The naming object has a Style that
 * selects letters, syllables, numbers or Roman numerals, and it combines the pitch, the requested
 * accidental and, for the styles that need one, a key. Note letters and chord suffixes come from
 * language texts, which the fixture overrides for one test at a time. Suffixes are derived from
 * these texts in a separate step, so a changed text has to be applied and the suffixes updated
 * before they are read. The later tests concentrate on B flat, whose text differs between
 * languages.
 */
#include "music/tonenaming.h"

#include <gtest/gtest.h>

#include "music/builtintones.h"
#include "music/keys.h"
#include "platform/langtexts.h"

namespace {

struct NamingFixture : ::testing::Test {
    ScopedToneNaming naming;
    LangTexts::ScopedLangTexts texts;
    // Refers into naming, so it must be declared after it.
    tCXToneNaming& n = naming.Naming();
    // The letter a language file gives a flat-spelled B.
    void SetUp() override { texts.Texts().Set(3416, "B"); }
    // Suffixes and built-in names are shared between tests and are not restored by the scoped
    // members.
    void TearDown() override { MusicDef::ResetChordSuffixes(); BuiltinTones::ResetNames(); }
};

}  // namespace

TEST_F(NamingFixture, NamesInEveryStyle)
{
    tKey aMinor(0);
    // Degree 5 with tonic 69 makes A minor, which shares its signature with C major. Style 3 still
    // calls A "la", while style 4 counts from the tonic and calls it "do".
    aMinor.SetModeDegree(5);
    aMinor.SetTonicPitch(69, false);
    tKey cMajor(0);
    cMajor.SetTonicPitch(60, false);
    tKey extensions(0);
    extensions.SetTonicPitch(60, false);
    extensions.AccidentalPreference = 2;
    // Intervals beyond the octave keep their compound number: 75 is 15 semitones above 60 and
    // reads "#9". The fifth is an exception, since 79 stays "5".
    extensions.CompoundIntervals = true;

    struct Case {
        int style;
        int pitch;
        tAccidentalType accidental;
        const tKey* key;
        const char* expected;
    };
    const Case cases[] = {
        {1, 61, atSharp, nullptr, "C#"},
        {1, 61, atFlat, nullptr, "Db"},
        {1, 60, atNoAccidental, nullptr, "C"},
        {1, 70, atFlat, nullptr, "Bb"},          // never "Bbb"
        {1, 69, atDoubleFlat, nullptr, "Bbb"},   // B double flat
        {1, 71, atNoAccidental, nullptr, "B"},
        {1, 60, atSharp, nullptr, "B#"},
        {1, 64, atFlat, nullptr, "Fb"},
        {1, 62, atNatural, nullptr, "D"},
        {2, 61, atSharp, nullptr, "do#"},
        {2, 61, atNoAccidental, nullptr, "??"},
        {2, 67, atNoAccidental, nullptr, "sol"},
        {3, 69, atNoAccidental, &aMinor, "la"},
        {3, 72, atNoAccidental, &aMinor, "do"},
        {4, 69, atNoAccidental, &aMinor, "do"},
        {4, 61, atSharp, &cMajor, "di"},
        {4, 61, atNoAccidental, &cMajor, "ra"},   // the key decides: flats
        {5, 63, atNoAccidental, &cMajor, "b3"},
        {5, 75, atSharp, &extensions, "#9"},
        {5, 79, atNoAccidental, &extensions, "5"},
        {5, 80, atNoAccidental, &extensions, "b13"},
        {6, 70, atNoAccidental, &cMajor, "bVII"},
        {7, 60, atNoAccidental, nullptr, "?"},
        {1, -1, atNoAccidental, nullptr, ""},
    };
    for (const auto& c : cases) {
        n.Style = static_cast<std::uint8_t>(c.style);
        EXPECT_EQ(n.GetToneName(c.pitch, c.accidental, c.key), c.expected) << "style " << c.style << " pitch " << c.pitch;
    }
}

TEST_F(NamingFixture, OptionFlagMarksSingleFlatsForOneCall)
{
    n.Style = 1;
    tKey key(0);
    // The last argument puts a single flat in braces; a double flat stays as it is. The flag
    // behind it is cleared again by the call, so the next name is plain.
    EXPECT_EQ(key.GetToneName(63, atFlat, true), "E{b}");
    EXPECT_EQ(key.GetToneName(62, atDoubleFlat, true), "Ebb");
    EXPECT_FALSE(n.OptionFlag);
    EXPECT_EQ(key.GetToneName(63, atFlat, false), "Eb");
}

TEST_F(NamingFixture, OctaveMarks)
{
    n.Style = 4;
    tKey key(0);
    key.SetTonicPitch(60, false);
    struct Case {
        int pitch;
        const char* expected;
    };
    // The octave from 60 to 71 has no mark. Above it each octave adds an apostrophe, below it a
    // comma: 96 is three octaves up, 47 is in the second octave down and 0 is five down.
    for (const auto& c : {Case{71, "ti"}, Case{72, "do'"}, Case{59, "ti,"}, Case{48, "do,"}, Case{47, "ti,,"}, Case{96, "do'''"}})
        EXPECT_EQ(n.GetToneNameWithOctave(c.pitch, atNoAccidental, &key), c.expected) << c.pitch;
    EXPECT_EQ(n.GetToneNameWithOctave(0, atNoAccidental, &key), "do,,,,,");
    // Octave numbers follow the convention in which pitch 60 is C4.
    EXPECT_EQ(n.GetNoteNameWithOctave(61, true), "C#4");
    EXPECT_EQ(n.GetNoteNameWithOctave(21, true), "A0");
}

TEST_F(NamingFixture, ForcedStyles)
{
    tKey key(0);
    key.SetTonicPitch(60, false);
    n.Style = 2;
    // The pitch is given relative to the tonic, and the third argument overrides the current
    // style. 19 is an octave plus 7, and the Roman numeral drops the octave.
    EXPECT_EQ(n.GetToneNameEx(7, atNoAccidental, 5, &key), "5");
    EXPECT_EQ(n.GetToneNameEx(19, atNoAccidental, 6, &key), "V");
    n.Style = 0;
    EXPECT_EQ(n.GetToneNameEx(7, atNoAccidental, 5, &key), "G");   // style 0 is never replaced
    EXPECT_EQ(n.GetAbsoluteToneName(66, atSharp), "F#");
}

TEST_F(NamingFixture, ChordAndProgressionNames)
{
    // Each entry names its degree by semitones above the tonic: 7 is V and 0 is I. A major chord
    // has an empty suffix, so the last one is a bare "I".
    const tToneItem dominant[] = {{7, 0, 6, cq7}, {0, 0, 0, cqMaj}};
    EXPECT_EQ(n.GetProgressionText(dominant, 2), "V " + MusicDef::ChordSuffix(cq7) + " - I");
    EXPECT_EQ(n.GetProgressionText(dominant, 0), "");
    // A chord-type index of 120 or more drops the suffix.
    EXPECT_EQ(n.GetChordDegreeName({2, 0, 120, cqMi7}), "II");

    texts.Texts().Set(322, "m");
    texts.Texts().Set(3010, "Seventh");
    // The suffix is built from the applied names and not from the text table, so this call comes
    // before UpdateChordSuffixes.
    BuiltinTones::ApplyLanguageTexts();
    MusicDef::UpdateChordSuffixes();
    EXPECT_EQ(MusicDef::ChordSuffix(cqMi), "m");
    // The chord name is turned to lower case for use as a suffix. The Cyrillic text further down
    // shows that this covers more than ASCII.
    EXPECT_EQ(MusicDef::ChordSuffix(cq7), "seventh");
    texts.Texts().Set(3010, "\u0421\u0415\u041f\u0422");   // any language's capitals
    BuiltinTones::ApplyLanguageTexts();
    MusicDef::UpdateChordSuffixes();
    EXPECT_EQ(MusicDef::ChordSuffix(cq7), "\u0441\u0435\u043f\u0442");
    EXPECT_EQ(MusicDef::ChordSuffix(cqMaj), "");
    // An unknown quality has no suffix.
    EXPECT_EQ(MusicDef::ChordSuffix(99), "");

    tKey key(0);
    // The pitch is spelled with its own flat as "Bb", and the quality adds the "m" that text 322
    // set above.
    tCXNoteEx symbol(70, atFlat, 1, 7);
    symbol.ChordQuality = cqMi;
    EXPECT_EQ(n.GetChordSymbolName(symbol, &key), "Bbm");
}

// A flat-spelled B takes the bare letter from text 3416 and then its flat
// suffix, so the built-in default of that text must be the letter alone.
TEST_F(NamingFixture, FlatBIsNamedOnceWithTheDefaultTexts)
{
    // Removes the letter that SetUp put in, so that the built-in default is what gets tested.
    texts.Texts().Reset();
    EXPECT_EQ(LangText(3416), "B");
    EXPECT_EQ(n.GetKeyName(-2, false), "Bb");
    // A minor key is written in lower case, so five flats give "bb" for B flat minor.
    EXPECT_EQ(n.GetKeyName(-5, true), "bb");
    EXPECT_EQ(n.GetNoteNameWithOctave(70, false), "Bb4");
}

// Whatever a language gives for the flat-spelled B (its name of B flat, or
// the bare letter), B flat is named with one flat, and key names that a key
// list shows as major/minor read as such.
TEST_F(NamingFixture, FlatBWithEveryLanguageTextForIt)
{
    struct Case {
        const char* flatB;     // text 3416
        const char* naturalB;  // text 3406
        const char* bFlat;
        const char* bDoubleFlat;
        const char* keys;      // signatures -2 and -5, major/minor
    };
    // The last two rows have the same text for the flat-spelled B and differ only in the natural
    // one. Where natural B is "H", the letter "B" already means B flat, so a double flat adds one
    // sign and not two. In the first row the text carries its own flat, which must not be doubled.
    const Case cases[] = {
        {"Bb", "B", "Bb", "Bbb", "Bb/g Db/bb"},   // the English table
        {"B", "B", "Bb", "Bbb", "Bb/g Db/bb"},    // the bare letter
        {"B", "H", "B", "Bb", "B/g Db/b"},        // B flat has its own name
    };
    for (const Case& c : cases) {
        texts.Texts().Set(3416, c.flatB);
        texts.Texts().Set(3406, c.naturalB);
        n.Style = 1;
        EXPECT_EQ(n.GetToneName(70, atFlat, nullptr), c.bFlat) << c.flatB;
        EXPECT_EQ(n.GetToneName(69, atDoubleFlat, nullptr), c.bDoubleFlat) << c.flatB;
        EXPECT_EQ(n.GetToneName(71, atNoAccidental, nullptr), c.naturalB) << c.flatB;
        // Pitch 70 with a sharp is built on A, so neither text has any influence on it.
        EXPECT_EQ(n.GetToneName(70, atSharp, nullptr), "A#") << c.flatB;
        const std::string keys = n.GetKeyName(-2, false) + "/" + n.GetKeyName(-2, true) + " " +
                                 n.GetKeyName(-5, false) + "/" + n.GetKeyName(-5, true);
        EXPECT_EQ(keys, c.keys) << c.flatB;
    }
}

TEST_F(NamingFixture, LanguageTextsReplaceNames)
{
    texts.Texts().Set(3400, "Do");
    n.Style = 1;
    // The text replaces the letter only; the accidental sign is still added after it.
    EXPECT_EQ(n.GetToneName(61, atSharp, nullptr), "Do#");
    EXPECT_EQ(NoteDef::NoteValueName(4), "Quarter");
    EXPECT_EQ(NoteDef::NoteValueName(9), "");
    // The size is counted in semitones, two to a whole tone, so 3 gives one and a half.
    EXPECT_EQ(NoteDef::WholeToneSizeName(3), "1 1/2");
    EXPECT_EQ(NoteDef::PlayChoiceName(3), "xRandom");
}
