/*
 * Checks instrument profiles from the single settings record up to the whole profile list: byte
 * layout, pitch folding, string tunings, display names, roles and the program changes sent to an
 * output. Two small fakes stand in for the MIDI output and its selection, so the tests can read
 * back what a profile sent. The list tests address profiles by position: string instruments start
 * at index 6 and the custom one is last, at 19. A change to that order therefore breaks the
 * indices as well as the casts that rest on them.
 */
#include "music/profiles.h"

#include <gtest/gtest.h>

#include "music/midiservices.h"
#include "music/tonenaming.h"
#include "platform/langtexts.h"

namespace {

// Keeps program changes in the order they arrive. ListPrograms replaces the caller's list instead
// of appending, so a test can tell by a vanished entry that the call got through.
class RecordingOutput final : public MidiServices::IProgramOutput {
public:
    struct Change {
        int channel;
        int program;
        // Needed so that whole vectors of changes can be compared in one expectation.
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    std::vector<int> listedBanks;

    void ProgramChange(int channel, int program) override { changes.push_back({channel, program}); }
    void ListPrograms(int bank, std::vector<std::string>& names) override
    {
        listedBanks.push_back(bank);
        names = {"Program of bank " + std::to_string(bank)};
    }
};

// A null output means that none is selected. The pointer is read at each call, so a test can
// switch outputs between two steps without installing the services again.
class Selection final : public MidiServices::IOutputSelection {
public:
    MidiServices::IProgramOutput* output = nullptr;
    MidiServices::IProgramOutput* PitchOutput() override { return output; }
};

using Strings = std::vector<int>;

// Reads every slot up to kMaxStrings and not just StringCount() of them, so a stale pitch behind
// the last string makes the comparison fail.
Strings OpenStrings(const tCXStringProfile& profile)
{
    Strings pitches;
    for (int i = 0; i < kMaxStrings; ++i)
        pitches.push_back(profile.OpenString(i));
    return pitches;
}

}  // namespace

TEST(PlaybackSettings, RecordIsTenLittleEndianBytes)
{
    EXPECT_EQ(kPlaybackSettingsRecordSize, 10);
    const PlaybackSettingsRecord record{9, 127, -3, 39, 128};
    // The filler differs from every expected byte, so a byte that was not written would show.
    std::vector<std::uint8_t> bytes(10, 0xEE);
    WritePlaybackSettings(record, bytes);
    // Each field takes two bytes, low byte first. -3 is 0xFFFD in 16 bits and so becomes FD FF.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{9, 0, 127, 0, 0xFD, 0xFF, 39, 0, 128, 0}));
    EXPECT_EQ(ReadPlaybackSettings(bytes), record);
    // A short image is neither read nor written past its end.
    std::vector<std::uint8_t> shortImage(9, 1);
    WritePlaybackSettings(record, shortImage);
    EXPECT_EQ(shortImage, std::vector<std::uint8_t>(9, 1));
    EXPECT_EQ(ReadPlaybackSettings(shortImage), PlaybackSettingsRecord{});
}

TEST(Profile, FoldingKeepsThePitchClass)
{
    struct Case { int in, out; };
    // Pitches move by whole octaves until they just fit. Those too high land in 116 to 127 (200 -
    // 7 * 12 = 116), those too low in 0 to 11 (-25 + 3 * 12 = 11).
    const Case cases[] = {{0, 0}, {127, 127}, {128, 116}, {130, 118}, {140, 116}, {200, 116},
                          {-1, 11}, {-12, 0}, {-13, 11}, {-25, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(ProfilesUnit::FoldIntoMidiRange(c.in), c.out) << c.in;
}

TEST(Profile, VelocityTranspositionAndFrequency)
{
    tCXProfile piano(spPiano, PlaybackSettingsRecord{0, 0, 95, 60, 0});
    EXPECT_EQ(piano.Name, "xspPiano");
    // The results fit ten units per step around the base velocity 95, held within 10 to 127: 95 +
    // 50 is cut to 127, 95 - 90 = 5 is raised to 10, and 95 + 30 = 125 passes unchanged.
    EXPECT_EQ(piano.NoteVelocity(5), 127);
    EXPECT_EQ(piano.NoteVelocity(-9), 10);
    EXPECT_EQ(piano.NoteVelocity(0), 95);
    EXPECT_EQ(piano.NoteVelocity(3), 125);
    EXPECT_FLOAT_EQ(piano.FrequencyToWritten(440.0f), 440.0f);
    piano.Transposition = 5;
    EXPECT_EQ(piano.ToSounding(125), 118);
    EXPECT_EQ(piano.ToWritten(3), 10);
    EXPECT_EQ(piano.ToSounding(60), 65);
    piano.Transposition = 12;
    // The written frequency undoes the transposition: twelve semitones up halve it, twelve down
    // double it.
    EXPECT_FLOAT_EQ(piano.FrequencyToWritten(440.0f), 220.0f);
    piano.Transposition = -12;
    EXPECT_FLOAT_EQ(piano.FrequencyToWritten(440.0f), 880.0f);
}

TEST(Profile, AssignCopiesAllButTheBank)
{
    tCXProfile source(spClapSustained, PlaybackSettingsRecord{8, 3, 110, 61, 128});
    source.Transposition = 4;
    tCXProfile target(spPiano);
    target.Assign(source);
    // The source has bank 128, but the target still shows its own 0; the other four fields are
    // taken over.
    EXPECT_EQ(target.GetSettingsRecord(), (PlaybackSettingsRecord{8, 3, 110, 61, 0}));
    EXPECT_EQ(target.SoundProfile, spClapSustained);
    EXPECT_EQ(target.Name, "xspClapSustained");
    EXPECT_EQ(target.Transposition, 4);
}

TEST(Profile, RhythmSoundsAreMetronomesAndTheShortClap)
{
    // Walks the enum by number, so it depends on the rhythm sounds being neighbours, from
    // spMetronome to spClap. A new sound placed between them would be expected to count as a
    // rhythm sound.
    for (int id = spPiano; id <= spNone; ++id) {
        const tCXProfile profile(static_cast<tSoundProfile>(id));
        EXPECT_EQ(profile.IsRhythmSound(), id >= spMetronome && id <= spClap) << id;
    }
}

TEST(StringProfile, CountsOpenStringsAndOctaves)
{
    struct Case {
        tSoundProfile id;
        tStringScheme scheme;
        int count;
        Strings strings;
    };
    // Each row gives the string count and all eight slots. Slots behind the last string read 0,
    // and with stNone every slot does.
    const Case cases[] = {
        {spGuitar, stGuitar6Str, 6, {40, 45, 50, 55, 59, 64, 0, 0}},
        {spGuitar, stGuitar6StrDropD, 6, {38, 45, 50, 55, 59, 64, 0, 0}},
        {spGuitar, stGuitar7Str, 7, {47, 52, 57, 62, 67, 71, 76, 0}},
        {spGuitar, stGuitar7StrDropA, 7, {45, 52, 57, 62, 67, 71, 76, 0}},
        {spBass, stBass4Str, 4, {28, 33, 38, 43, 0, 0, 0, 0}},
        {spBass, stBass5Str, 5, {23, 28, 33, 38, 43, 0, 0, 0}},
        {spBass, stBass5StrJazz, 5, {28, 33, 38, 43, 48, 0, 0, 0}},
        {spBass, stBass6Str, 6, {23, 28, 33, 38, 43, 48, 0, 0}},
        {spViolin, stViolin, 4, {55, 62, 69, 76, 0, 0, 0, 0}},
        {spCello, stCello, 4, {36, 43, 50, 57, 0, 0, 0, 0}},
        {spMandolin, stMandolin, 4, {55, 62, 69, 76, 0, 0, 0, 0}},
        {spBanjo, stBanjoTenor, 4, {48, 55, 62, 69, 0, 0, 0, 0}},
        {spBanjo, stBanjoPlectrum, 4, {50, 55, 59, 52, 0, 0, 0, 0}},
        {spGuitar, stNone, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const tCXStringProfile profile(c.id, c.scheme, true, false);
        EXPECT_EQ(profile.StringCount(), c.count) << int(c.scheme);
        EXPECT_EQ(OpenStrings(profile), c.strings) << int(c.scheme);
        // Indices outside the eight slots also give 0, so callers get the same answer for a
        // missing string and a bad index.
        EXPECT_EQ(profile.OpenString(-1), 0);
        EXPECT_EQ(profile.OpenString(8), 0);
    }

    const tCXStringProfile guitar(spGuitar, stGuitar6Str, true, false);
    // The guitar is written an octave above its sound, so 40 becomes 52 and back. Going down from
    // 5 would give -7, which folds up to 5 again. The violin below has no such shift.
    EXPECT_EQ(guitar.SoundingToWritten(40), 52);
    EXPECT_EQ(guitar.WrittenToSounding(52), 40);
    EXPECT_EQ(guitar.WrittenToSounding(5), 5);   // folded back up
    const tCXStringProfile violin(spViolin, stViolin, true, false);
    EXPECT_EQ(violin.SoundingToWritten(40), 40);
    EXPECT_EQ(violin.WrittenToSounding(52), 52);
    EXPECT_FALSE(violin.ShowDotInlays);   // bowed: never dots
}

TEST(StringProfile, InlaysAndDrawnFrets)
{
    const tCXStringProfile guitar(spGuitar, stGuitar6Str, true, false);
    const tCXStringProfile mandolin(spMandolin, stMandolin, true, false);
    const tCXStringProfile cello(spCello, stCello, true, false);
    const tCXCustomStringProfile custom;
    struct Case { int fret, guitar, mandolin; };
    // Kind 2 marks the octave frets 0, 12 and 24, kind 1 the other marked frets, and 0 means no
    // inlay. The mandolin has its mark at 10 where the guitar has it at 9, and fret 22 repeats
    // this an octave higher.
    const Case cases[] = {{0, 2, 2}, {3, 1, 1}, {5, 1, 1}, {7, 1, 1}, {9, 1, 0},
                          {10, 0, 1}, {12, 2, 2}, {15, 1, 1}, {22, 0, 1}, {24, 2, 2}, {1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(guitar.InlayKind(c.fret), c.guitar) << c.fret;
        EXPECT_EQ(custom.InlayKind(c.fret), c.guitar) << c.fret;
        EXPECT_EQ(mandolin.InlayKind(c.fret), c.mandolin) << c.fret;
        EXPECT_EQ(cello.InlayKind(c.fret), 0) << c.fret;
    }
    // Bit n stands for fret n. The guitar value has bits 1 to 24 set and bit 0, the open string,
    // clear; the cello has only frets 2, 4, 5 and 7.
    EXPECT_EQ(guitar.DrawnFrets(), 0x1FFFFFEu);
    EXPECT_EQ(cello.DrawnFrets(), (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7));
}

TEST(StringProfile, DisplayNames)
{
    // Both scopes are declared before the profiles, so they are in force when the list is built
    // and still there when it is destroyed.
    LangTexts::ScopedLangTexts texts;
    ScopedToneNaming naming;
    tCXProfiles profiles;
    const auto* seven = static_cast<tCXStringProfile*>(profiles.GetProfile(8));
    ASSERT_EQ(seven->StringScheme, stGuitar7Str);
    EXPECT_EQ(seven->GetDisplayName(), "xspGuitar x7 string (stGuitar7Str - BEADGBE)");
    const auto* violin = static_cast<tCXStringProfile*>(profiles.GetProfile(14));
    // The violin's name carries no string count, unlike the guitar's, but keeps the scheme and its
    // tuning.
    EXPECT_EQ(violin->GetDisplayName(), "xspViolin (stViolin - GDAE)");

    // Language texts replace the placeholders; all guitar schemes share the name.
    profiles.SetProfileName(spGuitar, "Guitar");
    profiles.SetSchemeName(stGuitar7Str, "7-string");
    ProfilesUnit::StringCountFormat() = "%d-str.";
    EXPECT_EQ(seven->GetDisplayName(), "Guitar 7-str. (7-string - BEADGBE)");
    EXPECT_EQ(profiles.GetProfile(6)->Name, "Guitar");
    // The format is set through ProfilesUnit and not on this profile list, so the test puts back
    // the text that its first expectation relied on.
    ProfilesUnit::StringCountFormat() = "x%d string";
    EXPECT_EQ(profiles.CustomStringInstrument->GetDisplayName(), "xspCustomString...");
}

TEST(CustomProfile, StringCountGrowsFromTheLastStringAndClamps)
{
    tCXCustomStringProfile custom;
    EXPECT_EQ(custom.StringCount(), 6);
    EXPECT_EQ(custom.OctaveTransposition(), -12);
    EXPECT_TRUE(custom.ShowDotInlays);
    custom.SetStringCount(8);
    // Two strings are added to six, and each new slot copies the last pitch, 64.
    EXPECT_EQ(OpenStrings(custom), (Strings{40, 45, 50, 55, 59, 64, 64, 64}));
    custom.SetStringCount(4);
    EXPECT_EQ(OpenStrings(custom), (Strings{40, 45, 50, 55, 0, 0, 0, 0}));
    custom.SetStringCount(12);
    EXPECT_EQ(custom.StringCount(), 8);
    // 12 is clamped to 8. The new slots copy 55, the last string left after the cut to four; the
    // earlier 59 and 64 do not come back, because shrinking cleared them.
    EXPECT_EQ(OpenStrings(custom), (Strings{40, 45, 50, 55, 55, 55, 55, 55}));
    custom.SetStringCount(-3);
    // A negative count is clamped to 0, which clears every slot.
    EXPECT_EQ(custom.StringCount(), 0);
    custom.SetOpenString(8, 70);    // ignored
    custom.SetOpenString(-1, 70);   // ignored
    EXPECT_EQ(OpenStrings(custom), (Strings(8, 0)));
}

TEST(CustomProfile, ConstructorCountsAllEightStrings)
{
    const tCXCustomStringProfile eight(PlaybackSettingsRecord{1, 24, 95, 60, 0}, false, true, true, true, 0,
                                       {30, 35, 40, 45, 50, 55, 59, 64});
    EXPECT_EQ(eight.StringCount(), 8);
    EXPECT_EQ(eight.SoundProfile, spCustomString);
    const tCXCustomStringProfile gap(PlaybackSettingsRecord{}, false, true, true, true, 0,
                                     {40, 45, 0, 55, 59, 64, 0, 0});
    EXPECT_EQ(gap.StringCount(), 2);   // leading strings only
}

TEST(CustomProfile, AssignFromAStringProfile)
{
    tCXStringProfile bass(spBass, PlaybackSettingsRecord{1, 33, 95, 60, 0}, stBass5Str, true, true);
    bass.ShowFrets = false;
    tCXCustomStringProfile custom;
    // Set before Assign to a value of its own, so that overwriting it would be noticed.
    custom.DrawnFretSet = 0x6;
    custom.Assign(bass);
    EXPECT_EQ(custom.StringCount(), 5);
    EXPECT_EQ(OpenStrings(custom), (Strings{23, 28, 33, 38, 43, 0, 0, 0}));
    EXPECT_EQ(custom.OctaveTransposition(), -12);
    // The source's ShowFrets arrives in CustomShowFrets, a separate field of the custom profile.
    EXPECT_FALSE(custom.CustomShowFrets);
    EXPECT_TRUE(custom.ShowStringTuning);
    EXPECT_TRUE(custom.LeftHanded);
    EXPECT_EQ(custom.Program, 33);
    EXPECT_EQ(custom.DrawnFretSet, 0x6u);   // not copied

    tCXCustomStringProfile copy;
    // Covers the other kind of source, where the strings and the fret flag come from a custom
    // profile.
    copy.Assign(custom);
    EXPECT_EQ(OpenStrings(copy), OpenStrings(custom));
    EXPECT_FALSE(copy.CustomShowFrets);
}

TEST(ProfileList, BuiltInDefaults)
{
    tCXProfiles profiles;
    // Stops the test here on a wrong count, since the lines below dereference profiles by index.
    ASSERT_EQ(profiles.Count(), 20);
    EXPECT_EQ(profiles.GetProfile(20), nullptr);
    EXPECT_EQ(profiles.GetProfile(-1), nullptr);
    struct Case {
        int index;
        tSoundProfile id;
        PlaybackSettingsRecord record;
    };
    const Case cases[] = {
        {0, spPiano, {0, 0, 95, 60, 0}},          {1, spChords, {0, 0, 95, 60, 0}},
        {2, spMetronome, {9, 0, 110, 37, 128}},   {3, spMetronomeBeat, {9, 0, 125, 56, 128}},
        {4, spClap, {9, 0, 110, 39, 128}},        {5, spClapSustained, {8, 0, 110, 60, 0}},
        {6, spGuitar, {1, 24, 95, 60, 0}},        {9, spGuitar, {1, 24, 95, 60, 0}},
        {10, spBass, {1, 33, 95, 60, 0}},         {14, spViolin, {1, 40, 95, 60, 0}},
        {15, spCello, {1, 42, 95, 60, 0}},        {16, spMandolin, {1, 105, 95, 60, 0}},
        {18, spBanjo, {1, 105, 95, 60, 0}},       {19, spCustomString, {1, 24, 95, 60, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profiles.GetProfile(c.index)->SoundProfile, c.id) << c.index;
        EXPECT_EQ(profiles.GetProfile(c.index)->GetSettingsRecord(), c.record) << c.index;
    }
    EXPECT_EQ(profiles.PlaybackProfile, profiles.GetProfile(0));
    EXPECT_EQ(profiles.PianoProfile, profiles.GetProfile(0));
    EXPECT_EQ(profiles.ChordsProfile, profiles.GetProfile(1));
    EXPECT_EQ(profiles.StringInstrument, profiles.GetProfile(6));
    EXPECT_EQ(profiles.CustomStringInstrument, profiles.GetProfile(19));
    // The records above use channels 0, 1, 8 and 9, so 2 is the lowest unused one.
    EXPECT_EQ(profiles.FirstFreeChannel(), 2);
    EXPECT_FALSE(static_cast<tCXStringProfile*>(profiles.GetProfile(14))->ShowDotInlays);
    EXPECT_TRUE(static_cast<tCXStringProfile*>(profiles.GetProfile(6))->ShowDotInlays);

    // Sixteen of the twenty profiles are enough to occupy every MIDI channel. The answer 0 is then
    // a fallback, so it does not by itself mean that channel 0 is free.
    for (int channel = 0; channel < 16; ++channel)
        profiles.GetProfile(channel)->Channel = static_cast<std::int16_t>(channel);
    EXPECT_EQ(profiles.FirstFreeChannel(), 0);   // all used
}

TEST(ProfileList, RolesTranspositionAndFlags)
{
    tCXProfiles profiles;
    EXPECT_EQ(profiles.ProfileForRole(0), profiles.PlaybackProfile);
    // An unknown role falls back to the same profile as role 0.
    EXPECT_EQ(profiles.ProfileForRole(7), profiles.PlaybackProfile);
    EXPECT_EQ(profiles.ProfileForRole(1), profiles.PianoProfile);
    EXPECT_EQ(profiles.ProfileForRole(2), profiles.StringInstrument);
    EXPECT_EQ(profiles.ProfileForRole(3), profiles.ClapProfile);
    // This flag alone switches role 3 from the short clap to the sustained one.
    profiles.EvaluateNoteLength = true;
    EXPECT_EQ(profiles.ProfileForRole(3), profiles.SustainedClapProfile);

    // The shift reaches pitched sounds only. Metronomes and the short clap stay at 0, which
    // matches IsRhythmSound, while the sustained clap is moved like an instrument.
    profiles.SetTranspose(2);
    EXPECT_EQ(profiles.MetronomeProfile->Transposition, 0);
    EXPECT_EQ(profiles.MetronomeBeatProfile->Transposition, 0);
    EXPECT_EQ(profiles.ClapProfile->Transposition, 0);
    EXPECT_EQ(profiles.SustainedClapProfile->Transposition, 2);
    EXPECT_EQ(profiles.CustomStringInstrument->Transposition, 2);
    EXPECT_EQ(profiles.Transposition, 2);

    profiles.SetShowDotInlays(true);
    profiles.SetLeftHanded(true);
    // Starts at 6 because the cast holds only for string profiles. Dots were requested for all of
    // them, yet bowed instruments must still refuse them.
    for (int i = 6; i < profiles.Count(); ++i) {
        const auto* string = static_cast<tCXStringProfile*>(profiles.GetProfile(i));
        EXPECT_EQ(string->ShowDotInlays, !string->IsBowed()) << i;
        EXPECT_TRUE(string->LeftHanded) << i;
    }
}

TEST(ProfileList, StringPlaybackSetsProgramsOfTheCurrentKindOnly)
{
    tCXProfiles profiles;
    profiles.SelectStringInstrument(stBass5Str);
    ASSERT_EQ(profiles.StringInstrument, profiles.GetProfile(11));
    // Channel, velocity and bank go to all string profiles, but the program only to those of the
    // selected kind. The record's note 70 is dropped: every profile keeps 60.
    profiles.SetStringSettings(PlaybackSettingsRecord{3, 34, 80, 70, 128});
    for (int i = 6; i < profiles.Count(); ++i) {
        const auto* profile = profiles.GetProfile(i);
        EXPECT_EQ(profile->Channel, 3) << i;
        EXPECT_EQ(profile->Velocity, 80) << i;
        EXPECT_EQ(profile->Bank, 128) << i;
        EXPECT_EQ(profile->Note, 60) << i;
        if (profile->SoundProfile == spBass) {
            EXPECT_EQ(profile->Program, 34) << i;
        } else {
            EXPECT_NE(profile->Program, 34) << i;
        }
    }
    // Index 10 is a bass other than the selected one at 11, so the program follows the kind of
    // instrument and not the single selection.
    EXPECT_EQ(profiles.GetProfile(10)->Program, 34);
    EXPECT_EQ(profiles.GetProfile(6)->Program, 24);
    EXPECT_EQ(profiles.CustomStringInstrument->Program, 24);
    EXPECT_EQ(profiles.PianoProfile->Channel, 0);
}

TEST(ProfileList, ProgramChangesGoToTheSelectedOutput)
{
    RecordingOutput output;
    Selection selection;
    MidiServices::ScopedServices services(&selection, nullptr);
    tCXProfiles profiles;

    profiles.SelectStringInstrument(stCello);   // no output selected: nothing sent
    EXPECT_TRUE(output.changes.empty());

    selection.output = &output;
    profiles.SelectStringInstrument(stViolin);
    profiles.SelectStringInstrument(stCustom);
    EXPECT_EQ(profiles.StringInstrument, profiles.CustomStringInstrument);
    profiles.SelectStringInstrument(stNone);
    EXPECT_EQ(profiles.StringInstrument, nullptr);
    // Only the violin and the custom instrument appear. The cello was chosen while no output was
    // set and is not sent later, and stNone clears the selection without sending anything.
    EXPECT_EQ(output.changes, (std::vector<RecordingOutput::Change>{{1, 40}, {1, 24}}));

    std::vector<std::string> names{"kept"};
    profiles.MetronomeProfile->ListPrograms(names);
    // The request carries the profile's own bank, 128 for the metronome.
    EXPECT_EQ(names, std::vector<std::string>{"Program of bank 128"});
    selection.output = nullptr;
    names = {"kept"};
    profiles.PianoProfile->ListPrograms(names);
    // Without an output the caller's list is left as it was, not emptied.
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}
