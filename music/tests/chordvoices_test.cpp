/*
 * Checks how chord symbols become sounding tones. Some tests call BuildChordVoicings directly and
 * compare pitches, steps and the index at which each chord starts. Others add chord notes to a
 * chord voice and read the result from its separate harmony voice, which the chord voice keeps
 * refilling after handing it over. The rest cover saving and loading such a pair of voices and the
 * spelling of dominant sevenths in minor keys.
 */
#include "music/chordvoices.h"

#include <gtest/gtest.h>

#include <string>

#include "core/streams.h"
#include "music/keys.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

// A root of -1 stands for a chord without pitch, and a negative bass leaves the bass unset, so the
// voicing falls back to the root for its bass.
std::unique_ptr<tCXNoteEx> Chord(int root, tChordQuality quality, int degree = 0, int bass = -1)
{
    auto note = std::make_unique<tCXNoteEx>(root, atNoAccidental, 1, 7);
    note->SetNoteValue(4, 0, false);
    note->ChordQuality = quality;
    note->Degree = static_cast<std::int8_t>(degree);
    if (bass >= 0)
        note->SetBassPitch(bass);
    return note;
}

using Pitches = std::vector<int>;

// Joins the tones of all chords into one pitch list. Pass firsts to learn where each chord begins
// in it.
Pitches Voice(tCXNoteExList& chords, int reference, bool omitFifth, bool addBass, int mode,
              std::vector<int>* firsts = nullptr)
{
    std::vector<int> firstTones;
    std::vector<tVoicedTone> tones;
    tChordProgVoice::BuildChordVoicings(chords, reference, firstTones, tones, omitFifth, addBass, mode);
    if (firsts)
        *firsts = firstTones;
    Pitches pitches;
    for (const auto& tone : tones)
        pitches.push_back(tone.Pitch);
    return pitches;
}

Pitches HarmonyPitches(const tCXStaffVoice& voice)
{
    Pitches pitches;
    // Rests become -100, which cannot be mistaken for the -1 used as the pitch of a chord without
    // a root.
    for (const tCXNoteEx* note : voice)
        pitches.push_back(note->Rest ? -100 : note->GetPitch());
    return pitches;
}

class DrawOne final : public Rand::IRandom {
public:
    explicit DrawOne(int v) : value(v) {}
    // Falls back to 0 when the fixed value is not below n, so the draw stays inside the range the
    // caller asked for.
    int below(int n) override { return value < n ? value : 0; }
    int value;
};

}  // namespace

TEST(ChordVoicing, SingleChords)
{
    struct Case {
        const char* name;
        int root;
        tChordQuality quality;
        int bass;        // slash-chord bass, -1 none
        int reference;
        bool omitFifth;
        bool addBass;
        int mode;
        Pitches tones;
    };
    // With a reference, the chord tone nearest to it goes on top and the others lie below. Led to
    // 58, C puts 60 on top because it is 2 away and the next lower tone, 55, is 3 away; this gives
    // 52, 55, 60. The added bass is the root an octave lower (60 to 48), or the written bass an
    // octave lower (64 to 52). In these rows omitFifth removes the fifth from Cmi7 but not from C,
    // C7 or C7b9. C7b9 led to 65 gives up its root 60, which would sit a semitone under 61.
    const Case cases[] = {
        {"C root position with bass", 60, cqMaj, -1, 0, true, true, 0, {48, 60, 64, 67}},
        {"C root position", 60, cqMaj, -1, 0, true, false, 0, {60, 64, 67}},
        {"C led to 65", 60, cqMaj, -1, 65, true, true, 1, {48, 55, 60, 64}},
        {"C led to 58: bass two octaves down", 60, cqMaj, -1, 58, true, true, 1, {36, 52, 55, 60}},
        {"Cmi7 without fifth", 60, cqMi7, -1, 0, true, false, 0, {60, 63, 70}},
        {"Cmi7 with fifth", 60, cqMi7, -1, 0, false, false, 0, {60, 63, 67, 70}},
        {"C7 keeps its fifth", 60, cq7, -1, 0, true, false, 0, {60, 64, 67, 70}},
        {"C/E takes the written bass", 60, cqMaj, 64, 0, true, true, 0, {52, 60, 64, 67}},
        {"C7b9 led to 65 loses the crowded tone", 60, cq7b9, -1, 65, true, false, 1, {55, 58, 61, 64}},
        {"C7b9 with its top tone chosen stays", 60, cq7b9, -1, 0, true, false, 1, {60, 64, 67, 70, 73}},
        {"D without quality, bass", 62, cqNone, -1, 0, true, true, 1, {50}},
        {"D without quality", 62, cqNone, -1, 0, true, false, 1, {62}},
        {"no pitch", -1, cqMaj, -1, 0, true, true, 1, {-1}},
    };
    for (const auto& c : cases) {
        tCXNoteExList chords;
        chords.Add(Chord(c.root, c.quality, 0, c.bass));
        EXPECT_EQ(Voice(chords, c.reference, c.omitFifth, c.addBass, c.mode), c.tones) << c.name;
    }
}

TEST(ChordVoicing, StepsAndDegreesFollowTheRoot)
{
    tCXNoteExList chords;
    chords.Add(Chord(62, cqMi, 1));   // D minor on degree 1 of C major
    std::vector<int> firsts;
    std::vector<tVoicedTone> tones;
    tChordProgVoice::BuildChordVoicings(chords, 0, firsts, tones, true, true, 0);
    // Each entry holds pitch, step above the root and scale degree. Steps 0, 2 and 4 on degree 1
    // give 1, 3 and 5, and the added bass repeats the values of the root.
    EXPECT_EQ(tones, (std::vector<tVoicedTone>{{50, 0, 1}, {62, 0, 1}, {65, 2, 3}, {69, 4, 5}}));
}

TEST(ChordVoicing, ProgressionLeadsFromTheLastChord)
{
    tCXNoteExList chords;
    chords.Add(Chord(60, cqMaj));
    chords.Add(Chord(65, cqMaj));
    chords.Add(Chord(67, cqMaj));
    std::vector<int> firsts;
    // The top of G (74) becomes the reference for all chords.
    EXPECT_EQ(Voice(chords, 0, true, false, 1, &firsts), (Pitches{64, 67, 72, 65, 69, 72, 67, 71, 74}));
    // Holds the start index of each chord plus the total as a closing entry, so chord i covers the
    // tones from firsts[i] up to, but not including, firsts[i + 1].
    EXPECT_EQ(firsts, (std::vector<int>{0, 3, 6, 9}));

    // Other modes take a random tone of the last chord: here its root, 67.
    DrawOne draws(0);
    Rand::ScopedRandom scoped(draws);
    // With 67 as the reference, F could top out at 65 or 69, both 2 away; the lower one is taken,
    // giving 57, 60, 65.
    EXPECT_EQ(Voice(chords, 0, true, false, 2), (Pitches{60, 64, 67, 57, 60, 65, 59, 62, 67}));
}

TEST(ChordProgVoice, GeneratesLabelledToneGroups)
{
    LangTexts::ScopedLangTexts texts;
    ScopedToneNaming naming;
    // The voice is given the address of the key, so the key is declared first and is destroyed
    // after the voice.
    tKey key(0);
    tChordProgVoice voice(1, "Chords");
    voice.SetKey(&key);
    // Ownership passes to the test here, yet the chord voice goes on writing its tones into this
    // object. It must stay alive while chords are added, deleted or laid out.
    std::unique_ptr<tCXHarmonyVoice> harmony(voice.ReleaseHarmonyVoice());
    ASSERT_TRUE(harmony);
    EXPECT_TRUE(voice.ChordSymbolFlag());
    EXPECT_TRUE(harmony->ChordGrouping);
    EXPECT_EQ(harmony->StaffIndex(), 1);

    voice.VoicingMode = 0;
    voice.AddNote(Chord(60, cqMaj));
    auto noChord = Chord(-1, cqNone);
    // A chord without root and quality yields a single rest in the harmony, so it still takes up
    // its place there.
    voice.AddNote(std::move(noChord));
    ASSERT_EQ(HarmonyPitches(*harmony), (Pitches{48, 60, 64, 67, -100}));
    const tCXNoteEx* first = harmony->GetNote(0);
    ASSERT_NE(first->GetLabel(), nullptr);
    EXPECT_EQ(first->GetLabel()->Text, "C");
    EXPECT_TRUE(first->GetLabel()->Framed);
    EXPECT_EQ(first->GetLabel()->FrameColour, 0x5C5C5Cu);
    EXPECT_EQ(first->GetLabel()->HorzAlign, 2);
    // The chord symbol hangs on the lowest tone of the group; the tone after it has no label.
    EXPECT_EQ(harmony->GetNote(1)->GetLabel(), nullptr);
    for (int i = 0; i < 4; ++i) {
        const tCXNoteEx* tone = harmony->GetNote(i);
        // GroupEnd is set on the last of the four tones and marks where this chord stops and the
        // next one starts.
        EXPECT_EQ(tone->GroupEnd, i == 3) << i;
        EXPECT_EQ(tone->ChordQuality, cqNone) << i;
        EXPECT_EQ(tone->FlagWord, 1u << kNoteFlagNew) << i;
        EXPECT_EQ(tone->StaveIndex, 1) << i;
        EXPECT_EQ(tone->Accent, 0) << i;
    }

    // Switching the bass off and relaying regenerates.
    voice.AddBass = false;
    voice.SetLayoutOn(true);
    EXPECT_EQ(HarmonyPitches(*harmony), (Pitches{60, 64, 67, -100}));
    voice.DeleteNote(1);
    EXPECT_EQ(HarmonyPitches(*harmony), (Pitches{60, 64, 67}));
}

TEST(ChordLeadSheetVoice, AccentChangeRegeneratesWithoutLabels)
{
    tChordLeadSheetVoice voice;
    std::unique_ptr<tCXHarmonyVoice> harmony(voice.ReleaseHarmonyVoice());
    EXPECT_EQ(voice.ReferencePitch, 65);
    EXPECT_TRUE(voice.LeadSheetMark);
    EXPECT_EQ(voice.DisplayStyle, 4);
    EXPECT_EQ(harmony->DisplayStyle, 4);
    voice.AddNote(Chord(60, cqMaj));
    // Same tones as the row led to 65 in the table above, since 65 is this voice's own reference
    // pitch.
    EXPECT_EQ(HarmonyPitches(*harmony), (Pitches{48, 55, 60, 64}));
    EXPECT_EQ(harmony->GetNote(0)->Accent, -2);
    EXPECT_EQ(harmony->GetNote(0)->GetLabel(), nullptr);
    voice.SetHarmonyAccent(1);
    // Still four tones after the change: rebuilding replaces the old ones and does not append to
    // them.
    ASSERT_EQ(harmony->Count(), 4);
    for (const tCXNoteEx* tone : *harmony)
        EXPECT_EQ(tone->Accent, 1);
}

TEST(ChordLeadSheetVoice, SongStreamRoundTripRegeneratesTheHarmony)
{
    // The support object is a global setting used by the song stream, so the earlier one is
    // remembered here and put back at the end.
    SongStream::IChordVoiceSupport* previous = SongStream::ChordVoiceSupport();
    SongStream::SetChordVoiceSupport(&ChordVoices::SongStreamSupport());
    tCXVoiceListStaff list(true, 0);
    list.System().AddStave(kClefTreble, false);
    auto made = ChordVoices::SongStreamSupport().CreateLeadSheetVoice();
    // The list takes over the voice on the next line; this plain pointer remains usable for as
    // long as the list holds it.
    tCXStaffVoice* chords = made.get();
    list.Add(std::move(made));
    list.Add(ChordVoices::SongStreamSupport().HarmonyVoiceOf(*chords));
    EXPECT_EQ(ChordVoices::SongStreamSupport().HarmonyVoiceOf(*chords), nullptr);   // handed over once
    chords->AddNote(Chord(60, cqMaj));
    chords->AddNote(Chord(67, cq7, 4));

    tMemoryStream stream;
    ASSERT_EQ(list.SaveToStream(stream), tSongStreamStatus::Ok);
    // Writing leaves the position at the end of the data, so loading needs it moved back to the
    // start.
    stream.Seek(0, tSeekOrigin::soBeginning);
    tCXVoiceListStaff reloaded(true, 0);
    ASSERT_EQ(reloaded.LoadFromStream(stream), tSongStreamStatus::Ok);
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_STREQ(reloaded.GetVoice(0)->ClassName(), "tChordLeadSheetVoice");
    EXPECT_TRUE(SongStream::IsHarmonyVoice(*reloaded.GetVoice(1)));
    EXPECT_EQ(HarmonyPitches(*reloaded.GetVoice(1)), HarmonyPitches(*list.GetVoice(1)));
    // Four tones for C (bass and triad) and five for G7 (bass and four chord tones).
    EXPECT_EQ(reloaded.GetVoice(1)->Count(), 9);   // C with bass, G7 with bass
    SongStream::SetChordVoiceSupport(previous);
}

// The dominant seventh of every minor key, its root entered on the key's
// fifth degree as a progression writes it: the harmonic minor's raised
// seventh (the chord's third) carries its accidental on top of the key
// signature, every other tone is the signature's own (F# A# C# E in B minor).
TEST(ChordProgVoice, AMinorKeysDominantRaisesOnlyItsSeventhDegree)
{
    LangTexts::ScopedLangTexts texts;
    ScopedToneNaming naming;
    struct tCase {
        int signature;
        const char* tones;   // the chord's tones as written, lowest first
    };
    const tCase cases[] = {
        {-6, "Bb D F Ab"},  {-5, "F A C Eb"},   {-4, "C E G Bb"},  {-3, "G B D F"},
        {-2, "D F# A C"},   {-1, "A C# E G"},   {0, "E G# B D"},   {1, "B D# F# A"},
        {2, "F# A# C# E"},  {3, "C# E# G# B"},  {4, "G# B# D# F#"}, {5, "D# Fx A# C#"},
    };
    static const char* const kLetters = "CDEFGAB";
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.signature);
        tKey key(c.signature);
        key.SetModeDegree(5);
        tChordProgVoice voice(0, "Chords");
        voice.SetKey(&key);
        // Without the added bass each chord tone appears once, which keeps the written string and
        // the count of raised tones exact.
        voice.AddBass = false;
        voice.VoicingMode = 0;
        std::unique_ptr<tCXHarmonyVoice> harmony(voice.ReleaseHarmonyVoice());
        // Seven semitones above the tonic, folded into the octave from 48. For B minor the tonic
        // class is 11, (11 + 7) % 12 = 6, so the root is 54, F#.
        const int root = 48 + (key.GetTonicPitchClass() + 7) % 12;
        voice.AddNote(Chord(root, cq7, 4));
        std::string written;
        int raised = 0;
        for (tCXNoteEx* tone : *harmony) {
            const int step = NoteDef::SharpStep(tone->GetStaffPitch());
            // Accidental types count flats as positive, so the sign is turned: 1 is a sharp, 2 a
            // double sharp, -1 a flat.
            const int offset = -static_cast<int>(tone->GetAccidental().GetType());
            const int inKey = -static_cast<int>(key.GetKeyAccidentalAtStep(step));
            written += std::string(written.empty() ? "" : " ") + kLetters[step];
            written += offset == 2 ? "x" : offset == 1 ? "#" : offset == -1 ? "b" : offset == -2 ? "bb" : "";
            if (offset != inKey) {
                // The raise is relative to the signature, not always a sharp. In F minor the
                // signature has E flat (-1) and the chord has E natural (0); in G# minor F# (1)
                // becomes F double sharp (2).
                EXPECT_EQ(offset, inKey + 1) << "only a raise on the signature";
                ++raised;
            }
        }
        EXPECT_EQ(written, c.tones);
        EXPECT_EQ(raised, 1) << "the leading tone alone";
    }
}
