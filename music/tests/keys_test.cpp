/*
 * Checks how a key places its tonic, spells pitches, names degrees and keeps its reference tones.
 * Signatures count sharps as positive and flats as negative, and degrees count from 0. Spelling is
 * tested in two ways: SpellNoteInKey starts from the degree a note carries, while ChooseAccidental
 * has just the pitch. The large table near the end shows that both agree for major scales in
 * thirteen signatures. Accidentals in force by letter position and the copying of note lists are
 * covered as well.
 */
#include "music/keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music/tonenaming.h"
#include "platform/langtexts.h"

namespace {

std::string Name(int pitch, tAccidentalType accidental)
{
    return ToneNaming().GetLetterToneName(pitch, accidental);
}

// Spells the tones of a scale by degree in the key and names them.
std::string SpellScale(tKey& key, const std::vector<int>& steps)
{
    std::string text;
    for (std::size_t d = 0; d < steps.size(); ++d) {
        // The pitch comes from the tonic plus semitones and the letter from the degree, so the key
        // has to find the accidental joining the two. In D# minor, 11 semitones up on degree 6
        // must be C##, although it sounds like D.
        tCXNoteEx note(key.GetTonicPitch() + steps[d], atNoAccidental, 1, 7);
        note.Degree = static_cast<std::int8_t>(d);
        key.SpellNoteInKey(note, false);
        text += (d ? " " : "") + Name(note.GetPitch(), note.GetAccidental().GetType());
    }
    return text;
}

}  // namespace

TEST(Key, SignatureWrapsAndTonicFollows)
{
    tKey key(0);
    key.SetSignature(8);
    // Signatures wrap by 12 to the key of the same sound: 8 - 12 = -4 and -7 + 12 = 5.
    EXPECT_EQ(key.Signature(), -4);
    key.SetSignature(-7);
    EXPECT_EQ(key.Signature(), 5);

    tKey minor(0);
    minor.SetModeDegree(5);
    EXPECT_EQ(minor.ModeOffset(), 9);
    EXPECT_EQ(minor.GetModeDegree(), 5);
    minor.SetTonicPitch(67, false);
    // With false the tonic nearest to the given pitch is taken: for 67 the A at 69 is 2 away and
    // the one at 57 is 10 away. With true it must not lie above the pitch, so 66 gives 57.
    EXPECT_EQ(minor.GetTonicPitch(), 69);
    minor.SetTonicPitch(66, true);
    EXPECT_EQ(minor.GetTonicPitch(), 57);
    minor.SetTonicPitch(63, false);   // a tie at six semitones goes up
    EXPECT_EQ(minor.GetTonicPitch(), 69);
}

TEST(Key, ChooseAccidentalEdgeCases)
{
    ScopedToneNaming naming;
    struct Case {
        int signature;
        int preference;
        bool compound;
        int pitch;
        tAccidentalType expected;
    };
    // Without a signature, preference 0 gives flats and 1 gives sharps for the black keys tried
    // here. Preference 2 with compound intervals looks at the distance from the tonic: 73 is 13
    // semitones up and flat, 75 is 15 up and sharp.
    const Case cases[] = {
        {2, 0, false, 66, atSharp},          // F sharp in D major
        {2, 0, false, 65, atNoAccidental},   // F natural in D major
        {2, 0, false, 70, atFlat},           // B flat in D major
        {0, 0, false, 61, atFlat},           // C sharp spelled D flat
        {0, 0, false, 68, atFlat},
        {0, 1, false, 61, atSharp},
        {0, 1, false, 68, atSharp},
        {0, 2, true, 75, atSharp},           // augmented ninth: D sharp
        {0, 2, true, 73, atFlat},            // minor ninth: D flat
        {-3, 0, false, 63, atFlat},          // E flat in E flat major
        {6, 0, false, 65, atSharp},          // E sharp in F sharp major
    };
    for (const auto& c : cases) {
        tKey key(0);
        key.SetSignature(c.signature);
        key.SetTonicPitch(60, false);
        key.AccidentalPreference = static_cast<std::uint8_t>(c.preference);
        key.CompoundIntervals = c.compound;
        // Moves the tonic from C to the one belonging to the signature, for example 62 for two
        // sharps, because the choice depends on the interval above it.
        if (c.signature != 0)
            key.SetTonicAtOrBelow(60 + MusicDef::MajorTonicPitchClass(c.signature));
        EXPECT_EQ(key.ChooseAccidental(c.pitch), c.expected)
            << "sig " << c.signature << " pref " << c.preference << " pitch " << c.pitch;
    }
}

TEST(Key, CustomPreferenceTable)
{
    tKey key(0);
    key.AccidentalPreference = 4;
    // Table entries are found by distance from this pitch: 61 and 73 are 1 and 13 above and share
    // an entry, while 59 lies below and has another.
    key.PreferenceReferencePitch = 60;
    EXPECT_EQ(key.ChooseAccidental(61), atFlat);   // before the first write: flats
    key.SetPreferredAccidental(61, atSharp);
    EXPECT_EQ(key.ChooseAccidental(61), atSharp);
    EXPECT_EQ(key.ChooseAccidental(73), atSharp);   // same interval class above
    EXPECT_EQ(key.GetPreferredAccidental(59), atFlat);   // below: its own entry
}

TEST(Key, SpellNoteFromAFarLetter)
{
    tKey key(0);
    tCXNoteEx note(64, atNoAccidental, 1, 7);
    note.Degree = 5;   // A
    key.SpellNoteInKey(note, false);
    // From A (69) the pitch 64 is five semitones away, too far for an accidental. F (65) reaches
    // it with one flat, whereas G (67) would need three, so the degree changes from 5 to 3.
    EXPECT_EQ(note.Degree, 3);
    EXPECT_EQ(note.GetAccidental().GetType(), atFlat);   // F flat
    // The call above has overwritten the degree, so it is set back before the other mode is tried.
    note.Degree = 5;
    key.SpellNoteInKey(note, true);
    EXPECT_EQ(note.Degree, 2);
    EXPECT_EQ(note.GetAccidental().GetType(), atNoAccidental);   // E
}

TEST(Key, DegreesAndLetters)
{
    tKey key(0);
    key.SetSignature(2);
    key.SetTonicAtOrBelow(62);
    // The accidental asked for is relative to the key's own degree. Natural on the third of D
    // major gives F# with its sharp, and flat lowers it to 65, written as F without an accidental.
    const tToneItem third = key.DegreeToPitch(2, atNatural);
    EXPECT_EQ(third.pitch, 66);
    EXPECT_EQ(third.accidental, atSharp);
    const tToneItem flatThird = key.DegreeToPitch(2, atFlat);
    EXPECT_EQ(flatThird.pitch, 65);
    EXPECT_EQ(flatThird.accidental, atNoAccidental);

    tCXNoteEx fSharp(66, atSharp, 1, 7);
    key.AssignNoteDegree(fSharp);
    EXPECT_EQ(fSharp.Degree, 2);
    EXPECT_EQ(key.PitchDegree(66), 2);
}

TEST(Key, ReferenceTonesAndSelection)
{
    tKey key(0);
    key.SelectReferenceTones(0);
    EXPECT_EQ(key.SelectedReferenceTones().Count(), 0);   // none built yet
    key.SetSignature(-1);   // F major; tonic nearest 60
    ASSERT_EQ(key.ReferenceTones().Count(), 2);
    // The F at 65 is 5 away from 60 and the one at 53 is 7 away, so the upper one is used,
    // followed by its octave.
    EXPECT_EQ(key.ReferenceTones().GetNote(0)->GetPitch(), 65);
    EXPECT_EQ(key.ReferenceTones().GetNote(1)->GetPitch(), 77);
    EXPECT_TRUE(key.ReferenceTones().GetNote(1)->GetMarked());
    key.SelectReferenceTones(32);
    ASSERT_EQ(key.SelectedReferenceTones().Count(), 1);
    // The selection holds the very same note objects, not copies, so it is valid only until the
    // reference tones are rebuilt.
    EXPECT_EQ(key.SelectedReferenceTones().GetNote(0), key.ReferenceTones().GetNote(1));
    key.SelectReferenceTones(33);
    EXPECT_EQ(key.SelectedReferenceTones().Count(), 0);
    key.SelectReferenceTones(34);
    EXPECT_EQ(key.SelectedReferenceTones().Count(), 0);
    key.SelectReferenceTones(0);
    key.SetTonicPitch(50, true);   // rebuilding drops the selection, never leaves it dangling
    EXPECT_EQ(key.SelectedReferenceTones().Count(), 0);
    // The range packs its high end above bit 8 and its low end below. The tonic at or under 50 is
    // 41, so the low end drops from 60 to 41 while 62 stays.
    EXPECT_EQ(key.GetReferenceRange((62 << 8) | 60), (62 << 8) | 41);
}

TEST(CurrentAccidentals, PositionsAndReset)
{
    // Positions count letters, seven to the octave: 60 is 5 * 7 + 0 = 35, and 61 shares it because
    // it has no letter of its own.
    EXPECT_EQ(tCXCurrentAccidentals::Position(61), 35);
    EXPECT_EQ(tCXCurrentAccidentals::Position(60), 35);
    tKey key(0);
    key.SetSignature(-2);
    tCXCurrentAccidentals current(key);
    // Positions are letters: callers pass written (staff) pitches.
    EXPECT_EQ(current.GetAccidental(71), atFlat);   // B
    EXPECT_EQ(current.GetAccidental(64), atFlat);   // E
    EXPECT_EQ(current.GetAccidental(65), atNoAccidental);
    // A change applies to one position, so the B at 83 turns natural while the B at 71 keeps the
    // flat from the signature.
    current.SetAccidental(83, atNatural);
    EXPECT_EQ(current.GetAccidental(83), atNatural);
    EXPECT_EQ(current.GetAccidental(71), atFlat);   // another octave
    // Pitches outside the table are harmless: writing does nothing and reading reports no
    // accidental.
    current.SetAccidental(-5, atSharp);   // ignored
    EXPECT_EQ(current.GetAccidental(200), atNoAccidental);
}

// Expected spellings checked once against an independent music-theory
// library; they agree for all thirteen signatures.
TEST(Key, ScalesAndKeyNamesInEverySignature)
{
    ScopedToneNaming naming;
    LangTexts::ScopedLangTexts texts;
    // Key names take the name of this tone from the language texts, so the test has to supply it.
    texts.Texts().Set(3416, "B");   // as every language file gives it
    struct Case {
        int signature;
        const char* major;
        const char* minor;
        const char* majorScale;
        const char* naturalMinor;
        const char* harmonicMinor;
    };
    const Case cases[] = {
        {-6, "Gb", "eb", "Gb Ab Bb Cb Db Eb F", "Eb F Gb Ab Bb Cb Db", "Eb F Gb Ab Bb Cb D"},
        {-5, "Db", "bb", "Db Eb F Gb Ab Bb C", "Bb C Db Eb F Gb Ab", "Bb C Db Eb F Gb A"},
        {-4, "Ab", "f", "Ab Bb C Db Eb F G", "F G Ab Bb C Db Eb", "F G Ab Bb C Db E"},
        {-3, "Eb", "c", "Eb F G Ab Bb C D", "C D Eb F G Ab Bb", "C D Eb F G Ab B"},
        {-2, "Bb", "g", "Bb C D Eb F G A", "G A Bb C D Eb F", "G A Bb C D Eb F#"},
        {-1, "F", "d", "F G A Bb C D E", "D E F G A Bb C", "D E F G A Bb C#"},
        {0, "C", "a", "C D E F G A B", "A B C D E F G", "A B C D E F G#"},
        {1, "G", "e", "G A B C D E F#", "E F# G A B C D", "E F# G A B C D#"},
        {2, "D", "b", "D E F# G A B C#", "B C# D E F# G A", "B C# D E F# G A#"},
        {3, "A", "f#", "A B C# D E F# G#", "F# G# A B C# D E", "F# G# A B C# D E#"},
        {4, "E", "c#", "E F# G# A B C# D#", "C# D# E F# G# A B", "C# D# E F# G# A B#"},
        {5, "B", "g#", "B C# D# E F# G# A#", "G# A# B C# D# E F#", "G# A# B C# D# E F##"},
        {6, "F#", "d#", "F# G# A# B C# D# E#", "D# E# F# G# A# B C#", "D# E# F# G# A# B C##"},
    };
    const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    const std::vector<int> natural = {0, 2, 3, 5, 7, 8, 10};
    // Differs from the natural form in the last step alone, 11 instead of 10, which raises the
    // seventh: A becomes A# in B minor.
    const std::vector<int> harmonic = {0, 2, 3, 5, 7, 8, 11};
    for (const auto& c : cases) {
        EXPECT_EQ(ToneNaming().GetKeyName(c.signature, false), c.major);
        EXPECT_EQ(ToneNaming().GetKeyName(c.signature, true), c.minor);

        tKey majorKey(0);
        majorKey.SetSignature(c.signature);
        EXPECT_EQ(SpellScale(majorKey, major), c.majorScale) << c.signature;
        // The key's own choice for each scale tone gives the same spelling.
        std::string chosen;
        for (const int step : major) {
            const int pitch = majorKey.GetTonicPitch() + step;
            chosen += (chosen.empty() ? "" : " ") + Name(pitch, majorKey.ChooseAccidental(pitch));
        }
        EXPECT_EQ(chosen, c.majorScale) << c.signature;

        tKey minorKey(0);
        minorKey.SetSignature(c.signature);
        minorKey.SetModeDegree(5);
        // SpellScale counts from the tonic pitch, so the tonic is placed again after the mode has
        // changed to minor.
        minorKey.SetTonicPitch(minorKey.GetTonicPitch(), false);
        EXPECT_EQ(SpellScale(minorKey, natural), c.naturalMinor) << c.signature;
        EXPECT_EQ(SpellScale(minorKey, harmonic), c.harmonicMinor) << c.signature;
    }
}

TEST(NoteList, CopyFromMakesOwnedCopies)
{
    tCXNoteExList source;
    source.Add(std::make_unique<tCXNoteEx>(60, atNoAccidental, 1, 7));
    source.Add(std::make_unique<tCXNoteEx>(64, atNoAccidental, 1, 7));
    tCXNoteExList copy;
    // This note is there to be replaced: the count of 2 below shows that copying does not append.
    copy.Add(std::make_unique<tCXNoteEx>(50, atNoAccidental, 1, 7));
    copy.CopyFrom(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.FirstNote(), source.FirstNote());
    EXPECT_EQ(copy.LastNote()->GetPitch(), 64);
    // A null source is allowed and empties the list.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.Count(), 0);
}
