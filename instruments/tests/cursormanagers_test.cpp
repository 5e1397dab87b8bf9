/*
 * Checks how the managers turn clicks, scale degrees and chord qualities into notes of the current
 * voice. An instrument registers through SetInstrumentManager, reports the tone under the pointer
 * and then a press. The manager adds, removes or moves a tone as its insertion mode says, or first
 * places a cursor, and reports a code to its client. Each answer list gets its current voice
 * before it is attached. At the end, the instruments leave before the client is detached.
 */
#include "instruments/cursormanagers.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "audio/tests/player_fixture.h"
#include "instruments/framedinstrument.h"
#include "music/chordvoices.h"
#include "music/voicelists.h"

namespace {

// An instrument whose kind is chosen by the test, because the managers treat a piano, a staff, a
// guitar and answer buttons differently.
class tKeys : public tCXLimitedInstrument {
public:
    explicit tKeys(tInstrumentKind kind = tInstrumentKind::Piano) : m_kind(kind) {}
    tInstrumentKind InstrumentKind() const override { return m_kind; }
    // The range of an 88-key piano in MIDI numbers. The pitches used in the tests lie inside it.
    int GetLowestPitch() const override { return 21; }
    int GetHighestPitch() const override { return 108; }

    // Hover over a pitch, press and release, as the pointer does.
    void Click(int pitch, int string = -1)
    {
        // The hovered tone decides what is entered; a pitch of -1 takes the hover away.
        SetTonePitch(pitch);
        // The string must be known before the press, so it is set on the tone and announced with
        // imToneChanged. With the default of -1 the tone is left as it is, and Tone() is checked
        // for null first.
        if (Tone() && string >= 0) {   // as the guitar names the string of its tone
            Tone()->SetStringIndex(string);
            SendMessage(imToneChanged, Tone());
        }
        // The position can stay at 0, 0 because the tone has already been chosen above.
        MouseDown(tMouseButton::Left, 0, 0);
        MouseUp(tMouseButton::Left, 0, 0);
    }

private:
    tInstrumentKind m_kind;
};

// Keeps the codes in the order they arrive, so a test can compare a whole sequence or just the
// last one.
class tClient : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t code) override { codes.push_back(code); }
    std::vector<std::uint8_t> codes;
};

// An answer list with one current edit voice, attached to a manager.
struct tAnswer {
    tCXVoiceListEdit list{true, 0, false};
    tCXEditVoice* voice = nullptr;
    tClient client;

    tAnswer()
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        // The list becomes the owner in the next step; this pointer remains for reading the notes.
        voice = owned.get();
        list.Add(std::move(owned));
        EXPECT_TRUE(list.SetCurrentVoice(voice));
    }
    // Lists the pitches in the order the voice holds them, so the comparisons also check the
    // order.
    std::vector<int> Pitches() const
    {
        std::vector<int> pitches;
        for (const tCXNoteEx* note : *voice)
            pitches.push_back(note->GetPitch());
        return pitches;
    }
};

using Pitches = std::vector<int>;

}  // namespace

TEST(InvisibleCursorManager, ToggleOneAddsRemovesAndIgnoresTheStaff)
{
    tCXInvisibleCursorManager manager;
    tAnswer answer;
    manager.Attach(&answer.client, &answer.list);
    manager.SetToneInsertion(tiToggleOne);
    manager.SetEditMode(false);
    tKeys piano;
    tKeys staff(tInstrumentKind::Staff);
    piano.SetInstrumentManager(&manager);
    staff.SetInstrumentManager(&manager);

    piano.Click(60);
    EXPECT_EQ(answer.Pitches(), (Pitches{60}));
    ASSERT_FALSE(answer.client.codes.empty());
    // Just the last code is compared, so other reports before the insertion would not matter.
    EXPECT_EQ(answer.client.codes.back(), mcNoteInserted);

    piano.Click(64);
    EXPECT_EQ(answer.Pitches(), (Pitches{60, 64}));

    // Takes the hover off the piano, so its tone is no longer current when the staff is clicked.
    piano.SetTonePitch(-1);
    staff.Click(60);   // present already: the staff changes nothing
    EXPECT_EQ(answer.Pitches(), (Pitches{60, 64}));
    staff.SetTonePitch(-1);

    // Without this, the last code could be left over from an earlier click.
    answer.client.codes.clear();
    piano.Click(60);
    EXPECT_EQ(answer.Pitches(), (Pitches{64}));
    ASSERT_FALSE(answer.client.codes.empty());
    // A removal by toggling is reported as mcNoteReplaced; there is no note inserted to report.
    EXPECT_EQ(answer.client.codes.back(), mcNoteReplaced);
    piano.SetInstrumentManager(nullptr);
    staff.SetInstrumentManager(nullptr);
    // The answer is declared after the manager and so destroyed before it. The manager must let go
    // of the client and list while they still exist.
    manager.Detach(&answer.client);
}

TEST(InvisibleCursorManager, ToggleTwoEntersAUnisonThenRemovesBoth)
{
    tCXInvisibleCursorManager manager;
    tAnswer answer;
    manager.Attach(&answer.client, &answer.list);
    manager.SetToneInsertion(tiToggleTwo);
    manager.SetEditMode(false);
    tKeys piano;
    piano.SetInstrumentManager(&manager);

    // The number of equal tones goes 0, 1, 2 and back to 0: two clicks add, and the third removes
    // both at once.
    piano.Click(62);
    EXPECT_EQ(answer.Pitches(), (Pitches{62}));
    piano.Click(62);
    EXPECT_EQ(answer.Pitches(), (Pitches{62, 62}));
    piano.Click(62);
    EXPECT_TRUE(answer.Pitches().empty());
    piano.SetInstrumentManager(nullptr);
    manager.Detach(&answer.client);
}

TEST(InvisibleCursorManager, GuitarMovesTheToneToAnotherString)
{
    tCXInvisibleCursorManager manager;
    tAnswer answer;
    manager.Attach(&answer.client, &answer.list);
    manager.SetToneInsertion(tiToggleOne);
    manager.SetEditMode(false);
    tKeys guitar(tInstrumentKind::Guitar);
    guitar.SetInstrumentManager(&manager);

    guitar.Click(64, 1);
    ASSERT_EQ(answer.Pitches(), (Pitches{64}));
    EXPECT_EQ(answer.voice->GetNote(0)->GetStringIndex(), 1);
    // With tiToggleOne a second click on the same piano key removes the tone. Here the pitch is
    // the same but the string differs, so the tone stays and its string index changes from 1 to 2.
    guitar.Click(64, 2);
    ASSERT_EQ(answer.Pitches(), (Pitches{64}));   // moved, not removed
    EXPECT_EQ(answer.voice->GetNote(0)->GetStringIndex(), 2);
    guitar.SetInstrumentManager(nullptr);
    manager.Detach(&answer.client);
}

TEST(InvisibleCursorManager, ScaleDegreesToggleAndInputRestartClears)
{
    tCXInvisibleCursorManager manager;
    tAnswer answer;
    manager.Attach(&answer.client, &answer.list);
    manager.SetToneInsertion(tiToggleOne);
    manager.SetEditMode(false);
    tKeys piano;
    piano.SetInstrumentManager(&manager);

    // Degrees count from 0, so 2 is the third tone of the scale: 60 + 4 = 64. Entering it again
    // removes it, as a second click on the key would.
    manager.EnterScaleDegree(2);   // E in C major
    EXPECT_EQ(answer.Pitches(), (Pitches{64}));
    manager.EnterScaleDegree(2);
    EXPECT_TRUE(answer.Pitches().empty());

    // Puts a tone into the voice, so that the restart has something to clear.
    piano.Click(60);
    answer.client.codes.clear();
    piano.SendMessage(imInputRestart, {});
    EXPECT_TRUE(answer.Pitches().empty());
    // The restart is reported as a single code, with no separate report for the removed tone.
    EXPECT_EQ(answer.client.codes, (std::vector<std::uint8_t>{mcAnswerRestarted}));
    piano.SetInstrumentManager(nullptr);
    manager.Detach(&answer.client);
}

// A tone given in the answer (the reference tone of an identification
// question) stays when its key is clicked or its degree entered, in every
// insertion mode; the tones the user entered beside it toggle as before.
TEST(InvisibleCursorManager, AGivenToneStaysWhenItsKeyIsClicked)
{
    for (const tToneInsertion mode : {tiToggleOne, tiToggleTwo}) {
        tCXInvisibleCursorManager manager;
        tAnswer answer;
        manager.Attach(&answer.client, &answer.list);
        manager.SetToneInsertion(mode);
        manager.SetEditMode(false);
        tKeys piano;
        piano.SetInstrumentManager(&manager);
        auto given = std::make_unique<tCXNoteEx>(60, atNoAccidental, -1, 7);
        // qrPreselected marks the tone as given. It is set before the note is moved into the
        // voice, since the pointer is empty afterwards.
        given->Relation = qrPreselected;
        answer.voice->AddNote(std::move(given));

        // The given tone is the lower of the two, so it is expected at index 0. The null check
        // turns an empty voice into a failed test with its step named instead of a crash.
        const auto givenStays = [&](const char* step) {
            const tCXNoteEx* first = answer.voice->Count() > 0 ? answer.voice->GetNote(0) : nullptr;
            EXPECT_TRUE(first != nullptr && first->GetPitch() == 60 && first->Relation == qrPreselected)
                << int(mode) << " " << step;
        };
        piano.Click(64);
        EXPECT_EQ(answer.Pitches(), (Pitches{60, 64})) << int(mode);
        // Three clicks cover the whole cycle of tiToggleTwo, whose third click would remove both
        // tones of a unison.
        for (int i = 0; i < 3; ++i) {
            piano.Click(60);
            givenStays("clicked");
        }
        manager.EnterScaleDegree(0);   // C in C major
        givenStays("degree entered");
        manager.EnterScaleDegree(0);
        givenStays("degree entered again");
        // The exact list is compared for tiToggleOne only. In the other mode a second 60 may stand
        // beside the given one, so there the checks cover the given tone and the single 64.
        if (mode == tiToggleOne)
            EXPECT_EQ(answer.Pitches(), (Pitches{60, 64}));
        const Pitches after = answer.Pitches();
        EXPECT_EQ(std::count(after.begin(), after.end(), 64), 1) << int(mode);
        piano.SetInstrumentManager(nullptr);
        manager.Detach(&answer.client);
    }
}

TEST(VisibleCursorManager, FirstStaffClickMovesTheCursorSecondPressEnters)
{
    tCXVisibleCursorManager manager;
    tAnswer answer;
    answer.list.System().AddStave(0, false);   // a treble staff: pitched
    answer.voice->SetSequential(true);
    manager.Attach(&answer.client, &answer.list);
    manager.SetToneInsertion(tiUnlimited);
    manager.SetEditMode(false);
    tKeys staff(tInstrumentKind::Staff);
    staff.SetInstrumentManager(&manager);

    // The query takes an untyped pointer, so the positions must be named tInsertPosition objects
    // whose address can be passed.
    tInsertPosition elsewhere{0, 0, -1};
    tInsertPosition at{0, 1, -1};
    (void)manager.InstrumentQuery(staff, imCursorMoved, &elsewhere);   // another position
    // SameSpot decides what the next click does: false, and the click just places the cursor;
    // true, and it enters the note.
    EXPECT_FALSE(manager.SameSpot());
    staff.Click(67);
    EXPECT_TRUE(answer.Pitches().empty());   // the first click only placed the cursor

    // The hover is cleared first, so the second click sets the tone afresh.
    staff.SetTonePitch(-1);
    (void)manager.InstrumentQuery(staff, imCursorMoved, &at);   // the same spot again
    EXPECT_TRUE(manager.SameSpot());
    staff.Click(67);
    EXPECT_EQ(answer.Pitches(), (Pitches{67}));
    staff.SetInstrumentManager(nullptr);
    manager.Detach(&answer.client);
}

TEST(SongEditManager, SplitBarAllowedInsideABarOnly)
{
    tCXSongEditManager manager;
    tAnswer song;
    song.list.System().AddStave(0, false);
    song.list.TimeSignature().SetPreset(MusicDef::FindTimeSignaturePreset(4, 4));
    song.voice->SetSequential(true);
    // Four quarters, note value 4, fill exactly one 4/4 bar, so the bar has three places inside
    // it.
    for (int i = 0; i < 4; ++i) {
        auto note = std::make_unique<tCXNoteEx>(60 + i, atNoAccidental, -1, 7);
        note->SetNoteValue(4, 0, false);
        song.voice->Add(std::move(note));
    }
    for (int i = 0; i < 4; ++i)
        song.voice->GetNote(i)->StartTicks = i * NoteDef::kQuarterTicks;   // 4/4: beats 1 to 4
    // The list is set directly instead of through Attach, because this test has no client; the
    // result comes through OnSplitBarAllowed.
    manager.SetVoiceList(&song.list);
    manager.SetEditMode(false);
    std::vector<bool> reports;
    manager.OnSplitBarAllowed = [&reports](tCXSongEditManager&, bool allowed) { reports.push_back(allowed); };
    tKeys staff(tInstrumentKind::Staff);
    staff.SetInstrumentManager(&manager);

    tInsertPosition beforeBeat2{1, 1, -1};
    (void)manager.InstrumentQuery(staff, imCursorMoved, &beforeBeat2);
    // Before note 0 the cursor is at tick 0, the start of the bar, where nothing can be split off.
    // Before note 1 it is one quarter into the bar, so the first report is true.
    tInsertPosition beforeBeat1{0, 1, -1};
    (void)manager.InstrumentQuery(staff, imCursorMoved, &beforeBeat1);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    staff.SetInstrumentManager(nullptr);
}

namespace {

struct ChordProgManagerTest : PlayerTest {};

// Tells whether the track holds an event whose text begins with "on". A match further inside the
// text does not count, and an empty track gives false.
bool HasNoteOn(const std::vector<std::string>& track)
{
    for (const std::string& e : track)
        if (e.rfind("on", 0) == 0)
            return true;
    return false;
}

}  // namespace

TEST_F(ChordProgManagerTest, QualityQueryReplacesTheChordCallsTheClientAndPlaysTheBar)
{
    tCXChordProgVoiceList list(true, false);
    list.System().AddStave(0, false);
    list.TimeSignature().SetPreset(MusicDef::FindTimeSignaturePreset(4, 4));
    auto owned = std::make_unique<tChordProgVoice>(0, "chords");
    tChordProgVoice* chords = owned.get();
    list.Add(std::move(owned));
    ASSERT_TRUE(list.SetCurrentVoice(chords));
    for (int root : {60, 65}) {
        auto chord = std::make_unique<tCXNoteEx>(root, atNoAccidental, -1, 7);
        chord->ChordQuality = cqMaj;
        // A whole note, so each chord fills a bar and the second chord lies in the next one.
        chord->SetNoteValue(6, 0, false);
        chords->Add(std::move(chord));
    }
    chords->RebuildChords();

    tCXChordProgManager manager;
    manager.SetPlayer(player.get());
    tClient client;
    manager.Attach(&client, &list);
    manager.SetEditMode(false);
    tKeys buttons(tInstrumentKind::AnswerButtons);
    buttons.SetInstrumentManager(&manager);
    // The cursor chooses the chord that the query changes: index 0, on the chord itself and not in
    // a gap.
    ASSERT_TRUE(chords->SetCursorPos({0, false}));

    client.codes.clear();
    // A variable is needed because the query receives the address of the quality, one byte wide.
    std::uint8_t quality = cqMi7;
    (void)manager.InstrumentQuery(buttons, imChordQualityChanged, &quality);
    ASSERT_EQ(chords->Count(), 2);
    EXPECT_EQ(chords->GetNote(0)->ChordQuality, cqMi7);
    // The chord away from the cursor keeps its quality, and the count above shows that the first
    // was replaced and not added to.
    EXPECT_EQ(chords->GetNote(1)->ChordQuality, cqMaj);
    EXPECT_EQ(client.codes, (std::vector<std::uint8_t>{mcChordsChanged}));
    EXPECT_TRUE(HasNoteOn(TrackText(1)));
    buttons.SetInstrumentManager(nullptr);
    manager.Detach(&client);
}

// A progression answered chord by chord: the root by its scale degree and
// the quality on its button, in either order; the cursor goes on once the
// chord has both, so V + Major and then Minor + I fill the two places.
TEST_F(ChordProgManagerTest, TheCursorGoesOnOnceTheChordHasRootAndQuality)
{
    tCXChordProgVoiceList list(true, false);
    list.System().AddStave(0, false);
    list.TimeSignature().SetPreset(MusicDef::FindTimeSignaturePreset(4, 4));
    auto owned = std::make_unique<tChordProgVoice>(0, "chords");
    tChordProgVoice* chords = owned.get();
    list.Add(std::move(owned));
    ASSERT_TRUE(list.SetCurrentVoice(chords));
    for (int i = 0; i < 2; ++i) {
        // Pitch -1 and cqNone make an empty place, with neither root nor quality, that the answer
        // will fill.
        auto place = std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7);
        place->ChordQuality = cqNone;
        place->SetNoteValue(4, 0, false);
        place->SetFlag(5, true);
        chords->Add(std::move(place));
    }
    tCXChordProgManager manager;
    manager.SetPlayer(player.get());
    tClient client;
    manager.Attach(&client, &list);
    manager.SetEditMode(false);
    tKeys buttons(tInstrumentKind::AnswerButtons);
    buttons.SetInstrumentManager(&manager);
    ASSERT_TRUE(chords->SetCursorPos({0, false}));
    // The quality is a parameter taken by value, so the query can be given the address of this
    // copy.
    auto quality = [&](std::uint8_t q) { (void)manager.InstrumentQuery(buttons, imChordQualityChanged, &q); };

    manager.EnterScaleDegree(4);   // V: G in C major
    // Either half alone leaves the cursor where it is; the half that completes the chord moves it
    // on.
    EXPECT_EQ(chords->CursorIndex(), 0) << "the quality is still to come";
    quality(cqMaj);
    EXPECT_EQ(chords->CursorIndex(), 1);
    // The cursor stands on the second place itself. In a gap, the next entry would not be aimed at
    // that place.
    EXPECT_FALSE(chords->CursorGap());
    // The second chord is answered in the opposite order, quality before root.
    quality(cqMi);
    EXPECT_EQ(chords->CursorIndex(), 1) << "the root is still to come";
    manager.EnterScaleDegree(0);   // I
    // The two places were filled; no chords were added beside them.
    ASSERT_EQ(chords->Count(), 2);
    // The remainder by 12 compares the tone without its octave: G is 7 and C is 0.
    EXPECT_EQ(chords->GetNote(0)->GetPitch() % 12, 7);
    EXPECT_EQ(chords->GetNote(0)->ChordQuality, cqMaj);
    EXPECT_EQ(chords->GetNote(1)->GetPitch() % 12, 0);
    EXPECT_EQ(chords->GetNote(1)->ChordQuality, cqMi);
    buttons.SetInstrumentManager(nullptr);
    manager.Detach(&client);
}

// The staff writes no chords, but it leaves the manager like any instrument:
// a staff that moved on to another manager is no longer registered.
TEST(ChordProgManager, AStaffThatLeavesIsNoLongerRegistered)
{
    tCXChordProgManager manager;
    tKeys staff(tInstrumentKind::Staff);
    staff.SetInstrumentManager(&manager);
    ASSERT_TRUE(manager.IsRegistered(staff));
    tCXVisibleCursorManager next;
    // Joining the next manager is enough; the staff is not told separately to leave the first one.
    staff.SetInstrumentManager(&next);
    EXPECT_FALSE(manager.IsRegistered(staff));
    EXPECT_TRUE(next.IsRegistered(staff));
    // The second manager is declared after the staff and so destroyed before it, which is why the
    // staff must leave it here.
    staff.SetInstrumentManager(nullptr);
}
