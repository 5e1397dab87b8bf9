/*
 * Checks the song editor in two layers: the pure SongEditRules functions by tables of input and
 * result, and tSongEditorModel by driving it as the dialog would. A model test builds a song with
 * SongOf, hands it to SetSong, calls the handlers for clicks and box changes, and reads back the
 * model's fields and its voice list. Edits stay in the model until CloseQuery(1) writes them to
 * the song, while CloseQuery(2) drops them. FakeEditorView and TempoPlayer stand in for the staff
 * control and the player and record what the model asks of them.
 */
#include "courses/songeditor.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "courses/song.h"
#include "courses/songrefedit.h"
#include "music/chordvoices.h"
#include "music/tests/note_fixtures.h"
#include "music/timesig.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

using namespace SongEditRules;

// Letter is the pitch class of the natural note and accidental counts the semitones back to it, so
// a sharp is -1 and a flat is 1.
TEST(SongEditRules, RootToneIndex)
{
    struct Case {
        const char* spelling;
        int letter, accidental, index;
    };
    // The table has 17 entries, 0 to 16. Spellings outside it, such as Cb, E# or a double flat,
    // must give -1 and not the entry that sounds the same.
    const Case cases[] = {
        {"C", 0, 0, 0},    {"C#", 0, -1, 1},  {"Db", 2, 1, 2},  {"D#", 2, -1, 4}, {"Eb", 4, 1, 5},
        {"F", 5, 0, 7},    {"Gb", 7, 1, 9},   {"A#", 9, -1, 14}, {"Bb", 11, 1, 15}, {"B", 11, 0, 16},
        {"Fb", 5, 1, -1},  {"Cb", 0, 1, -1},  {"E#", 4, -1, -1}, {"B#", 11, -1, -1}, {"Gbb", 7, 2, -1},
        {"natural sign", 4, 10, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RootToneIndex(c.letter, c.accidental), c.index) << c.spelling;
    // Choosing "Db" (entry 3) stores pitch 61 spelled flat.
    EXPECT_STREQ(RootTable()[2].Name, "Db");
    EXPECT_EQ(RootTable()[2].Pitch, 61);
    EXPECT_EQ(RootTable()[2].Accidental, 1);
    // Every entry finds itself again.
    for (int i = 0; i < 17; ++i) {
        const tRootEntry& e = RootTable()[static_cast<std::size_t>(i)];
        // Adding the accidental to the pitch gives back the natural letter: Db is 61 + 1 = 62, and
        // 62 % 12 = 2, the letter D.
        EXPECT_EQ(RootToneIndex((e.Pitch + e.Accidental) % 12, e.Accidental), i) << e.Name;
    }
}

TEST(SongEditRules, ChordSlots)
{
    const int fourFour = MusicDef::FindTimeSignaturePreset(4, 4);
    const int sixEight = MusicDef::FindTimeSignaturePreset(6, 8);
    const int fiveEight = MusicDef::FindTimeSignaturePreset(5, 8);
    ASSERT_GT(fourFour, 0);
    ASSERT_GT(sixEight, 0);
    // A 4/4 slot is one quarter of 840 ticks, and 7140 / 840 = 8.5, so the half slot at the end is
    // dropped.
    EXPECT_EQ(ChordSlotCount(7140, fourFour), 8);   // two bars and an eighth: truncated
    // In 6/8 the slot is a dotted quarter, 840 + 420 = 1260 ticks.
    EXPECT_EQ(ChordSlot(sixEight).Ticks, 1260);
    EXPECT_TRUE(ChordSlot(sixEight).Dotted);
    // Unlike the two meters asserted above, 5/8 may have no preset, and then its eighth-note slot
    // of 420 ticks goes unchecked.
    if (fiveEight > 0) {
        EXPECT_EQ(ChordSlot(fiveEight).Ticks, 420);
    }
    EXPECT_EQ(ChordSlot(0).Ticks, 3360);
    EXPECT_EQ(ChordSlot(0).NoteValue, 0);
    EXPECT_EQ(ChordSlotCount(0, fourFour), 0);
}

TEST(SongEditRules, TempoKeyAndNoteValues)
{
    struct Case {
        const char* text;
        int plays, stores;
    };
    // Playback clamps to 30 to 300, while storing keeps the number as typed, even 12 or 999. Empty
    // text is the exception: it is stored as 30, not as 0.
    for (const Case& c : {Case{"999", 300, 999}, Case{"", 30, 30}, Case{"120", 120, 120}, Case{"12", 30, 12}}) {
        EXPECT_EQ(PlaybackTempo(c.text), c.plays) << c.text;
        EXPECT_EQ(StoredTempo(c.text), c.stores) << c.text;
    }
    // Characters that aren't digits are dropped first, then the rest is cut to four digits.
    EXPECT_EQ(TempoText("12a34567"), "1234");
    // Rows 0 to 11 stand for signatures -6 to 5, so the row is the signature plus 6. A signature
    // outside that range, such as 6 or -7, falls back to row 6, the row of signature 0.
    EXPECT_EQ(KeyRow(6), 6);
    EXPECT_EQ(KeyRow(-7), 6);
    EXPECT_EQ(KeyRow(-6), 0);
    EXPECT_EQ(KeyRow(5), 11);
    EXPECT_EQ(RowSignature(KeyRow(-3)), -3);
    // These are bit masks: 254 sets bits 1 to 7, and 129 sets bits 0 and 7.
    EXPECT_EQ(AllowedNoteValues(4), 254);
    EXPECT_EQ(AllowedNoteValues(0), 129);
    // The box offers at least four rows and grows only when the song already has more voices.
    EXPECT_EQ(VoiceRowCount(1), 4);
    EXPECT_EQ(VoiceRowCount(5), 5);   // a five-voice import keeps its voices
}

// ---- the model -------------------------------------------------------------

namespace {

// The staff-control side as the editor uses it; the grand-staff rule is the
// staff control's: a voice whose range centres below middle C goes down.
struct FakeEditorView final : ISongEditorView {
    // Borrowed, not owned. EditorModelFixture points it at the model's list, and
    // AdjustStavesToRange uses it without a null test, so it must be set before the model asks for
    // that.
    tCXVoiceListEdit* voices = nullptr;
    int relayouts = 0;
    bool editMode = false;
    bool clickSelects = true;
    int noteValue = 4;
    int allowed = 0;
    void Relayout(int) override { ++relayouts; }
    void AdjustStavesToRange() override
    {
        for (tCXStaffVoice* voice : *voices) {
            // Both start at -1, and the low >= 0 test below leaves a voice without a valid range
            // where it stands.
            int high = -1, low = -1;
            voice->GetPitchRange(high, low);
            const tStave* stave = voices->System().GetStave(voice->StaffIndex());
            // A voice on pitch 43 alone gives (43 + 43) / 2 = 43, below 60, and goes down one
            // stave. One on pitch 64 stays. Without Braced nothing moves, so separate staves keep
            // their voices.
            if (stave && stave->Braced && low >= 0 && (low + high) / 2 < 60)
                voice->SetStaffIndex(voice->StaffIndex() + 1);
        }
    }
    void AssignStemDirections() override {}
    void SetClickSelectsStaff(bool on) override { clickSelects = on; }
    void SetManagerEditMode(bool on) override { editMode = on; }
    int SelectedNoteValue() const override { return noteValue; }
    void SelectNoteValue(int value) override { noteValue = value; }
    void SetAllowedNoteValues(int mask) override { allowed = mask; }
};

// Keeps the last tempo and counts the calls. It also notes the length of the chord voice at the
// moment of playing, since the model changes that voice back before Play returns.
struct TempoPlayer final : ISongPlayback {
    int tempo = 0, plays = 0, stops = 0;
    std::vector<int> chordSlotsPlayed;
    void Stop() override { ++stops; }
    void PrepareForSongs(int) override {}
    void SetTempo(int bpm, int) override { tempo = bpm; }
    void PlayVoiceList(tCXVoiceListEdit& voices, int first, int last) override
    {
        ++plays;
        // The model must pass -1 for both ends on each play, and a call with any other range fails
        // here.
        EXPECT_EQ(first, -1);
        EXPECT_EQ(last, -1);
        if (voices.ChordSymbolVoice())
            chordSlotsPlayed.push_back(voices.ChordSymbolVoice()->Count());
    }
};

// A song of voices, each a list of (pitch, note value) on its own stave with
// the clef given, in the preset.
struct VoiceSpec {
    std::uint8_t clef;
    // Pitches are MIDI numbers. Note value 4 is a quarter and 3 an eighth.
    std::vector<std::pair<int, int>> notes;
};
// Voice v goes on stave v, so the number of staves equals the number of voices. Title "Tune" and
// tempo 96 are fixed here, and later tests compare against them.
std::unique_ptr<tCXSong> SongOf(const std::vector<VoiceSpec>& voices, int preset = 4, int key = 0)
{
    auto song = std::make_unique<tCXSong>("", "Folk", "Tune", "Songs", 96, static_cast<std::uint8_t>(preset), false, 0, 0);
    tCXVoiceListEdit list(true, 0, false);
    list.TimeSignature().SetPreset(preset);
    list.Key().SetSignature(key);
    for (std::size_t v = 0; v < voices.size(); ++v) {
        list.System().AddStave(voices[v].clef, false);
        auto voice = std::make_unique<tCXStaffVoice>(true);
        voice->SetStaffIndex(static_cast<int>(v));
        for (const auto& [pitch, value] : voices[v].notes)
            voice->AddNote(MakeNote(pitch, value));
        list.Add(std::move(voice));
    }
    // EXPECT and not ASSERT, because the ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_TRUE(song->SetVoices(list));
    return song;
}

std::vector<std::pair<int, int>> Quarters(int count, int pitch)
{
    // The round brackets matter: they choose the vector constructor that takes a count and a
    // value, here count copies of the pair (pitch, 4).
    return std::vector<std::pair<int, int>>(static_cast<std::size_t>(count), {pitch, 4});
}

// A plain struct and not a gtest fixture class, so one test can hold several editors, for example
// a second one to reopen the song that the first one stored.
struct EditorModelFixture {
    EditorModelFixture() { view.voices = &model.Voices(); }
    // Without a chord line the search runs to the end and the result is the number of entries, one
    // past the last row.
    int ChordRow() const
    {
        const auto& e = model.EditVoiceEntries;
        return static_cast<int>(std::find(e.begin(), e.end(), model.ChordEntryText) - e.begin());
    }
    // Puts the chord voice's cursor on slot index and edits the chord line.
    void EditChord(int slot)
    {
        // The first call makes the chord line the edited voice. SetCursor then moves the cursor
        // behind the model's back, so the second call is needed to load the chord boxes from the
        // new slot. A failed ASSERT here leaves only this helper, not the calling test.
        model.EditVoiceChanged(ChordRow());
        ASSERT_NE(model.ChordVoice(), nullptr);
        ASSERT_TRUE(model.ChordVoice()->SetCursor(slot, false));
        model.EditVoiceChanged(ChordRow());
    }
    // Member order counts: the texts, the view and the player are built before the model that uses
    // them, and are destroyed after it.
    LangTexts::ScopedLangTexts texts;
    FakeEditorView view;
    TempoPlayer player;
    tSongEditorModel model{view, &player};
};

}  // namespace

TEST(SongEditorModel, NewSongHasOneEmptyTrebleVoiceAtTempo120)
{
    EditorModelFixture f;
    std::unique_ptr<tCXSong> song = tCXSong::CreateNew("Ann");
    ASSERT_TRUE(f.model.SetSong(*song));
    const tCXVoiceListEdit& voices = f.model.Voices();
    ASSERT_EQ(voices.Count(), 1);
    ASSERT_EQ(voices.System().Count(), 1);
    EXPECT_EQ(voices.System().GetStave(0)->Clef, kClefTreble);
    EXPECT_FALSE(voices.System().GetStave(0)->Braced);
    EXPECT_EQ(voices.CurrentVoiceIndex(), 0);
    EXPECT_EQ(f.model.Tempo(), 120);
    EXPECT_EQ(f.model.TempoText, "120");
    EXPECT_EQ(f.model.EditVoiceEntries, std::vector<std::string>{"1"});
    EXPECT_EQ(f.model.VoicesRowCount, 4);
    // The meter can be chosen only while the song holds no notes, which is the case for a new
    // song.
    EXPECT_TRUE(f.model.TimeSignatureEnabled);
    EXPECT_EQ(f.view.allowed, AllowedNoteValues(voices.TimeSignature().Preset()));
}

TEST(SongEditorModel, ChordLineComesAndGoesAroundTheMelody)
{
    EditorModelFixture f;
    // Two bars and an eighth in 4/4: 7,140 ticks give 8 one-beat slots.
    std::vector<std::pair<int, int>> melody = Quarters(8, 67);
    // The closing eighth adds 420 ticks to 8 * 840 = 6720.
    melody.push_back({69, 3});
    auto song = SongOf({{kClefTreble, melody}});
    ASSERT_TRUE(f.model.SetSong(*song));
    const tCXVoiceListEdit& voices = f.model.Voices();
    f.model.ChordsClicked(true);
    // The chord line and its harmony voice are put in front, so the melody moves from index 0 to
    // index 2.
    ASSERT_EQ(voices.Count(), 3);
    EXPECT_STREQ(voices.GetVoice(0)->ClassName(), "tChordLeadSheetVoice");
    EXPECT_STREQ(voices.GetVoice(1)->ClassName(), "tCXHarmonyVoice");
    EXPECT_FALSE(voices.GetVoice(1)->Muted);
    EXPECT_EQ(voices.GetVoice(0)->Count(), 8);
    // Three voices give two entries, because the harmony voice can't be picked for editing.
    EXPECT_EQ(f.model.EditVoiceEntries, (std::vector<std::string>{"1", f.model.ChordEntryText}));
    EXPECT_FALSE(f.view.clickSelects);
    // The song still holds its voices as they were before the click, so it serves as the reference
    // for the melody, both here and after the chords are switched off.
    EXPECT_EQ(Pitches(*voices.GetVoice(2)), Pitches(*song->GetVoices()->GetVoice(0)));
    f.model.ChordsClicked(false);
    ASSERT_EQ(voices.Count(), 1);
    EXPECT_EQ(Pitches(*voices.GetVoice(0)), Pitches(*song->GetVoices()->GetVoice(0)));
    EXPECT_EQ(f.model.EditVoiceEntries, std::vector<std::string>{"1"});
    EXPECT_TRUE(f.view.clickSelects);
}

TEST(SongEditorModel, ChordSlotsFollowTheMeter)
{
    EditorModelFixture f;
    const int sixEight = MusicDef::FindTimeSignaturePreset(6, 8);
    auto song = SongOf({{kClefTreble, Quarters(6, 64)}}, sixEight);   // 5,040 ticks: four dotted quarters
    ASSERT_TRUE(f.model.SetSong(*song));
    f.model.ChordsClicked(true);
    // This reference is held across the meter change and ClearStaff below, so the model has to
    // refill the same voice object and not replace it.
    const tCXStaffVoice& chords = *f.model.ChordVoice();
    ASSERT_EQ(chords.Count(), 4);
    for (const tCXNoteEx* slot : chords) {
        EXPECT_EQ(slot->NoteValue, 4);
        EXPECT_EQ(slot->Modifier, 1);
        EXPECT_TRUE(slot->Rest);
    }
    EXPECT_FALSE(f.model.TimeSignatureEnabled);   // the song holds notes
    // An undotted meter rebuilds the line from scratch.
    const auto entries = tSongEditorModel::TimeSignatureEntries();
    int fourFourRow = -1;
    for (int row = 0; row < static_cast<int>(entries.size()); ++row)
        if (tSongEditorModel::TimeSignatureRowPreset(row) == MusicDef::FindTimeSignaturePreset(4, 4))
            fourFourRow = row;
    ASSERT_GE(fourFourRow, 0);
    // The direct call works although TimeSignatureEnabled is false, as that flag only describes
    // the control.
    f.model.TimeSignatureChanged(fourFourRow);
    f.model.StaffMouseUp();
    // The same 5040 ticks now hold 5040 / 840 = 6 plain quarters in place of four dotted ones.
    ASSERT_EQ(chords.Count(), 6);
    EXPECT_EQ(chords.GetNote(0)->Modifier, 0);
    f.model.ClearStaff();
    EXPECT_TRUE(f.model.TimeSignatureEnabled);
    EXPECT_EQ(f.model.Voices().GetVoice(2)->Count(), 0);
}

TEST(SongEditorModel, GrandStaffAndBackKeepsTheVoicesClefs)
{
    EditorModelFixture f;
    auto song = SongOf({{kClefTreble, Quarters(4, 72)}, {kClefTreble, Quarters(4, 64)}, {kClefBass, Quarters(4, 43)}});
    ASSERT_TRUE(f.model.SetSong(*song));
    const tCXVoiceListEdit& voices = f.model.Voices();
    EXPECT_EQ(f.model.ClefRowCount, 3);
    // Type 1 is the grand staff and type 0 separate staves. Three staves shrink to one braced
    // pair, so the model must remember each voice's own clef for the way back.
    f.model.StaffTypeChanged(1);
    ASSERT_EQ(voices.System().Count(), 2);
    EXPECT_TRUE(voices.System().GetStave(0)->Braced);
    EXPECT_EQ(f.model.ClefRowCount, 2);
    EXPECT_EQ(voices.GetVoice(0)->StaffIndex(), 0);
    EXPECT_EQ(voices.GetVoice(1)->StaffIndex(), 0);
    EXPECT_EQ(voices.GetVoice(2)->StaffIndex(), 1);   // the low voice moved down
    // The clef box has only rows 0 and 1 here, so row 2 must be ignored. The same row gives the
    // alto clef further down, once the staves are separate again.
    f.model.ClefChanged(2);                             // no alto on a grand staff
    EXPECT_EQ(voices.GetVoice(0)->StaffIndex(), 0);
    f.model.StaffTypeChanged(0);
    ASSERT_EQ(voices.System().Count(), 3);
    const std::uint8_t clefs[] = {kClefTreble, kClefTreble, kClefBass};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(voices.System().GetStave(i)->Braced);
        EXPECT_EQ(voices.System().GetStave(i)->Clef, clefs[i]) << i;
        EXPECT_EQ(voices.GetVoice(i)->StaffIndex(), i);
    }
    EXPECT_EQ(f.model.ClefRowCount, 3);
    f.model.ClefChanged(2);
    EXPECT_EQ(voices.System().GetStave(0)->Clef, kClefAlto);
    // The voice count follows the box; the last stave goes with its voice.
    f.model.VoicesChanged(1);
    // The row is the number of voices minus one: row 1 leaves two and row 3 gives four.
    EXPECT_EQ(voices.Count(), 2);
    EXPECT_EQ(voices.System().Count(), 2);
    f.model.VoicesChanged(3);
    EXPECT_EQ(voices.Count(), 4);
    EXPECT_EQ(voices.System().Count(), 4);
}

TEST(SongEditorModel, ChordRootsBothWays)
{
    EditorModelFixture f;
    auto song = SongOf({{kClefTreble, Quarters(8, 67)}});
    ASSERT_TRUE(f.model.SetSong(*song));
    f.model.ChordsClicked(true);
    f.EditChord(0);
    EXPECT_TRUE(f.view.editMode);
    EXPECT_FALSE(f.model.ToolbarEnabled);
    EXPECT_TRUE(f.model.ChordControlsEnabled);
    EXPECT_EQ(f.model.RootRow, 0);   // an empty slot
    EXPECT_FALSE(f.model.QualityVisible);
    // Row 0 means no root, so a row is the table index plus one: Db has index 2 and row 3. The
    // second argument is the bass row, and 0 means no separate bass.
    f.model.ChordRootChanged(3, 0);   // "Db"
    // The pointer is read again after the quality and bass changes, so those must alter this note
    // in place.
    tCXNoteEx* chord = f.model.CursorChord();
    ASSERT_NE(chord, nullptr);
    EXPECT_FALSE(chord->Rest);
    EXPECT_EQ(chord->GetChordRootPitch(), 61);
    EXPECT_EQ(chord->GetRootAccidental().GetType(), atFlat);
    EXPECT_EQ(chord->GetChordQuality(), cqMaj);
    EXPECT_TRUE(f.model.QualityVisible);
    EXPECT_EQ(f.model.QualityRow, 0);
    // Quality rows start at 0 with cqMaj, so a row is the quality value minus one.
    f.model.ChordQualityChanged(cqMi7 - 1);
    EXPECT_EQ(chord->GetChordQuality(), cqMi7);
    // Bass row 14 is table index 13, the A. With a bass the note's own pitch becomes the bass, 69,
    // and the root is held apart, which is why GetChordRootPitch still gives 61 after storing.
    f.model.ChordRootChanged(3, 14);   // Db/A
    EXPECT_TRUE(chord->HasChordRoot());
    EXPECT_EQ(chord->GetPitch(), 69);
    // A stored F flat has no entry: the root box shows entry 0.
    ASSERT_TRUE(f.model.ChordVoice()->SetCursor(1, false));
    // The fields are set by hand because no box row can produce this spelling. Its letter is (64 +
    // 1) % 12 = 5 with accidental 1, for which RootToneIndex gives -1, hence row 0. The quality
    // box stays visible since the slot isn't a rest.
    tCXNoteEx* fFlat = f.model.CursorChord();
    fFlat->Rest = false;
    fFlat->SetPitch(64);
    fFlat->GetAccidental().SetType(atFlat);
    fFlat->ChordQuality = cqMaj;
    f.model.EditVoiceChanged(f.ChordRow());
    EXPECT_EQ(f.model.RootRow, 0);
    EXPECT_TRUE(f.model.QualityVisible);
    // Back to a melody voice: the toolbar returns, the chord boxes go.
    f.model.EditVoiceChanged(0);
    EXPECT_FALSE(f.view.editMode);
    EXPECT_TRUE(f.model.ToolbarEnabled);
    EXPECT_FALSE(f.model.RootVisible);
    ASSERT_TRUE(f.model.CloseQuery(1));
    EXPECT_TRUE(song->Chords);
    EditorModelFixture again;
    ASSERT_TRUE(again.model.SetSong(*song));
    ASSERT_TRUE(again.model.ChordsChecked);
    const tCXNoteEx* stored = again.model.ChordVoice()->GetNote(0);
    EXPECT_EQ(stored->GetChordRootPitch(), 61);
    EXPECT_EQ(stored->GetChordQuality(), cqMi7);
    EXPECT_EQ(again.model.ChordVoice()->Count(), 8);   // the stored empty runs are slots again
    EXPECT_EQ(again.model.Voices().Count(), 3);
    EXPECT_EQ(again.model.EditVoiceEntries.size(), 2u);
    // A chord voice under a cleared chords flag is still the chord line, not a melody.
    song->Chords = false;
    EditorModelFixture third;
    ASSERT_TRUE(third.model.SetSong(*song));
    EXPECT_TRUE(third.model.ChordsChecked);
    // Row 0 means one melody voice: the chord and harmony voices aren't counted.
    EXPECT_EQ(third.model.VoicesRow, 0);
    ASSERT_TRUE(third.model.CloseQuery(1));
    EXPECT_TRUE(song->Chords);
}

TEST(SongEditorModel, TempoPlaysClampedAndStoresAsTyped)
{
    struct Case {
        const char* typed;
        int plays, stores;
    };
    for (const Case& c : {Case{"999", 300, 999}, Case{"", 30, 30}, Case{"150", 150, 150}}) {
        EditorModelFixture f;
        auto song = SongOf({{kClefTreble, Quarters(4, 60)}});
        ASSERT_TRUE(f.model.SetSong(*song));
        EXPECT_EQ(f.model.TempoText, "96");
        f.model.TempoTextChanged(c.typed);
        // The player gets the clamped tempo as soon as the text changes, without a call to Play.
        EXPECT_EQ(f.player.tempo, c.plays) << c.typed;
        ASSERT_TRUE(f.model.CloseQuery(1));
        EXPECT_EQ(song->Tempo, c.stores) << c.typed;
    }
}

TEST(SongEditorModel, KeyRowsAndStoredKeysOutsideTheList)
{
    // Signature 6 has no row and is shown as row 6, yet closing must not turn it into the 0 that
    // this row stands for.
    for (const auto& [key, row] : {std::pair{6, 6}, std::pair{-6, 0}, std::pair{5, 11}}) {
        EditorModelFixture f;
        auto song = SongOf({{kClefTreble, Quarters(4, 60)}}, 4, key);
        ASSERT_TRUE(f.model.SetSong(*song));
        EXPECT_EQ(f.model.KeyRow, row) << key;
        ASSERT_TRUE(f.model.CloseQuery(1));
        EXPECT_EQ(song->KeySignature, key);   // rewritten only when another row is picked
    }
    EditorModelFixture f;
    auto song = SongOf({{kClefTreble, Quarters(4, 60)}}, 4, 6);
    ASSERT_TRUE(f.model.SetSong(*song));
    // Row 8 is signature 8 - 6 = 2, and an explicit pick does replace a stored key that has no
    // row.
    f.model.KeyChanged(8);
    ASSERT_TRUE(f.model.CloseQuery(1));
    EXPECT_EQ(song->KeySignature, 2);
}

TEST(SongEditorModel, CancelLeavesTheSongAndFiveVoicesSurviveOk)
{
    EditorModelFixture f;
    auto song = SongOf({{kClefTreble, Quarters(8, 67)}});
    // A copy taken before any edit, so the comparison after the cancel covers the whole encoded
    // voice list.
    const std::vector<std::uint8_t> bytes = song->VoiceList.Bytes();
    ASSERT_TRUE(f.model.SetSong(*song));
    f.model.Title = "Changed";
    f.model.ChordsClicked(true);
    f.model.VoicesChanged(2);
    f.model.KeyChanged(3);
    f.model.TempoTextChanged("200");
    f.model.ClearStaff();
    ASSERT_TRUE(f.model.CloseQuery(2));
    EXPECT_EQ(song->VoiceList.Bytes(), bytes);
    EXPECT_EQ(song->Title, "Tune");
    EXPECT_EQ(song->Tempo, 96);
    EXPECT_FALSE(song->Chords);

    std::vector<VoiceSpec> five;
    for (int v = 0; v < 5; ++v)
        five.push_back({kClefTreble, Quarters(4, 60 + v)});
    auto imported = SongOf(five);
    EditorModelFixture g;
    ASSERT_TRUE(g.model.SetSong(*imported));
    // The box grows to five rows so that the count can be shown. With only four, closing could not
    // keep the fifth voice.
    EXPECT_EQ(g.model.VoicesRowCount, 5);
    EXPECT_EQ(g.model.VoicesRow, 4);
    EXPECT_EQ(g.model.EditVoiceEntries.size(), 5u);
    ASSERT_TRUE(g.model.CloseQuery(1));
    EXPECT_EQ(imported->VoiceCount, 5);
    EXPECT_EQ(imported->GetVoices()->Count(), 5);
}

TEST(SongEditorModel, PlayJoinsTheChordSlotsOnlyWhilePlaying)
{
    EditorModelFixture f;
    auto song = SongOf({{kClefTreble, Quarters(8, 67)}});
    ASSERT_TRUE(f.model.SetSong(*song));
    f.model.ChordsClicked(true);
    f.model.TempoTextChanged("999");
    f.model.Play();
    ASSERT_EQ(f.player.plays, 1);
    EXPECT_EQ(f.player.tempo, 300);
    EXPECT_EQ(f.model.TempoText, "300");   // the box shows what plays
    ASSERT_EQ(f.player.chordSlotsPlayed.size(), 1u);
    // Only "fewer than 8" is required, so the test doesn't fix how far a run of empty slots is
    // joined.
    EXPECT_LT(f.player.chordSlotsPlayed[0], 8);   // empty slots joined
    EXPECT_EQ(f.model.ChordVoice()->Count(), 8);   // and split again
}

TEST(SongEditorModel, SwingBoxDrivesBitZeroOnly)
{
    auto song = SongOf({{kClefTreble, Quarters(8, 67)}});
    {
        tCXVoiceListEdit voices(true, 0, false);
        voices.Assign(*song->GetVoices());
        voices.SetSwingMode(2);   // swung sixteenths
        ASSERT_TRUE(song->SetVoices(voices));
    }
    EditorModelFixture f;
    ASSERT_TRUE(f.model.SetSong(*song));
    EXPECT_FALSE(f.model.Swing8Checked);
    f.model.Swing8Clicked(true);
    // Bit 0 is the box and bit 1 the swung sixteenths: 2 | 1 = 3 when ticked, and clearing bit 0
    // of 3 gives 2 again.
    EXPECT_EQ(f.model.Voices().SwingMode(), 3);
    ASSERT_TRUE(f.model.CloseQuery(1));
    EXPECT_EQ(song->PlayInSwing, 3);
    EditorModelFixture again;
    ASSERT_TRUE(again.model.SetSong(*song));
    EXPECT_TRUE(again.model.Swing8Checked);
    again.model.Swing8Clicked(false);
    EXPECT_EQ(again.model.Voices().SwingMode(), 2);
}

TEST(SongEditorModel, SplitBarMovesTheRestOfEveryVoiceOn)
{
    EditorModelFixture f;
    auto song = SongOf({{kClefTreble, Quarters(8, 67)}, {kClefBass, Quarters(8, 48)}});
    ASSERT_TRUE(f.model.SetSong(*song));
    tCXVoiceListEdit& voices = f.model.Voices();
    ASSERT_EQ(voices.MaxBarCount(), 2);
    voices.GetCurrentVoice()->CursorToEnd();
    f.model.SplitBar();   // the cursor stands after the last note: nothing to split
    EXPECT_EQ(voices.MaxBarCount(), 2);
    // The split divides bar 1 in two, so two bars become three. The cursor is set only in the
    // current voice, but the bass voice must be split at the same place or the two would drift
    // apart.
    ASSERT_TRUE(voices.GetCurrentVoice()->SetCursor(1, false));   // on beat 2 of bar 1
    f.model.SplitBar();
    EXPECT_EQ(voices.GetVoice(0)->BarCount(), 3);
    EXPECT_EQ(voices.GetVoice(1)->BarCount(), 3);   // every voice, not only the edited one
}
