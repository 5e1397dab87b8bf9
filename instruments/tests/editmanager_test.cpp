/*
 * Drives an edit voice manager through fake instruments and checks what reaches the answer's
 * voice, the other instruments, the client, the toolbar and the MIDI output. The fixture joins
 * three instruments to one manager and gives it the player. A test then usually attaches an answer
 * list, sets the insertion mode and cursor, and sends presses, played notes or clicks in an
 * instrument's name. The results are read as recorded message codes, client codes and voice
 * contents. Those records accumulate, so they are cleared just before the step under test.
 */
#include "instruments/editmanager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/tests/player_fixture.h"
#include "instruments/tests/manager_fakes.h"
#include "music/answeroptions.h"

using Codes = std::vector<int>;

namespace {

// Starts the drag on a press that may enter, as the cursor managers do.
class PressEntersManager : public tCXEditVoiceManager {
public:
    // The drag state is set before the base class handles the same message, so that the base
    // already finds a pressed drag when it processes the press. A press without a note, from an
    // unregistered sender or at a cursor that can't take an entry goes to the base with the state
    // unchanged.
    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override
    {
        if ((code == imPress || code == imLimitedPress) && object.Note() && IsRegistered(sender) && CanEnterAtCursor())
            SetDragState(kDragPressed);
        tCXEditVoiceManager::HandleMessage(sender, code, object);
    }
};

// Three kinds of instrument are joined because their tones are treated differently: the piano
// names a sounding pitch, the staff a written letter that the key signature may alter, and the
// keyboard hands over played notes that the manager must enter or free.
struct EditManagerTest : PlayerTest {
    FakeToolbar toolbar;   // outlives the manager's connection
    std::unique_ptr<PressEntersManager> manager = std::make_unique<PressEntersManager>();
    FakeInstrument piano{tInstrumentKind::Piano};
    FakeInstrument staff{tInstrumentKind::Staff};
    FakeInstrument keyboard{tInstrumentKind::MidiKeyboard};
    FakeClient client;

    void SetUp() override
    {
        PlayerTest::SetUp();
        manager->SetPlayer(player.get());
        for (FakeInstrument* i : {&piano, &staff, &keyboard})
            i->Join(manager.get());
    }
    void TearDown() override
    {
        // The manager was given a plain pointer to the player, so it goes before the base fixture
        // is torn down. The fake instruments are members and still alive here, which lets the
        // manager part from them.
        manager.reset();
        PlayerTest::TearDown();
    }
    // With gap false the cursor stands on the note at that index, with gap true in the space
    // before it. The codes caused by the setup itself are dropped last, so a test can compare
    // complete lists from here on.
    void AttachTo(AnswerList& answer, tToneInsertion mode, int cursor, bool gap)
    {
        manager->Attach(&client, &answer.list);
        manager->SetEditMode(false);
        manager->SetToneInsertion(mode);
        (void)answer.voice->SetCursor(cursor, gap);
        for (FakeInstrument* i : {&piano, &staff, &keyboard})
            i->Forget();
        client.codes.clear();
    }
    // A press and release of pitch on the instrument, the tone then cleared.
    void Click(FakeInstrument& instrument, int pitch, std::uint8_t press = imPress)
    {
        instrument.SetTone(pitch);
        instrument.Send(press, instrument.tone.get());
        // The release has to match the kind of press: a limited press is ended by a limited
        // release.
        instrument.Send(press == imPress ? imRelease : imLimitedRelease, instrument.tone.get());
        instrument.ClearTone();
    }
    std::vector<std::uint32_t> Sent() const
    {
        std::vector<std::uint32_t> got;
        for (const auto& s : out->sent)
            got.push_back(s.message);
        return got;
    }
};

std::unique_ptr<tCXNoteEx> Tone(int pitch) { return std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7); }

// A copy of the values a test compares, not a pointer to the note, so a list taken before an edit
// stays usable after the voice has replaced or freed its notes.
struct NoteText {
    int pitch;
    int value;
    int accidental;
    bool operator==(const NoteText&) const = default;
};

std::vector<NoteText> Texts(const tCXEditVoice& voice)
{
    std::vector<NoteText> out;
    for (const tCXNoteEx* note : voice)
        out.push_back({note->GetPitch(), note->NoteValue, note->SpellingAccidental().GetType()});
    return out;
}

}  // namespace

TEST_F(EditManagerTest, RightDragBroadcastsPressAndReleaseWithTheDragTone)
{
    staff.Forget();
    piano.SetTone(60);
    piano.Send(imLimitedPress, piano.tone.get());
    piano.SetTone(62);
    piano.Send(imLimitedRelease, piano.tone.get());
    EXPECT_EQ(staff.Codes(), (Codes{imToneCreated, imToneChanged, imPress, imToneLeaving, imToneChanged, imRelease}));
    // Index 4 is the second imToneChanged, sent when the piano moved from 60 to 62. It carries the
    // manager's own drag tone and not the piano's note.
    EXPECT_EQ(staff.objects[4].Note(), manager->GetDragTone());
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 62);
    EXPECT_EQ(manager->PressOwner(), nullptr);
}

TEST_F(EditManagerTest, NonePressAndReleaseOnTheCursorNoteLeavesTheVoice)
{
    AnswerList answer({60, 62, 64});
    AttachTo(answer, tiNone, 1, false);
    const std::vector<NoteText> before = Texts(*answer.voice);
    staff.SetTone(65);
    staff.Send(imPress, staff.tone.get());
    staff.Send(imNoteClicked, answer.voice->GetNote(1));
    EXPECT_EQ(manager->GetDragState(), kDragPressed);
    EXPECT_EQ(answer.voice->GetNote(1), manager->GetDragTone());   // the live preview
    staff.Send(imRelease, staff.tone.get());
    // In this mode the drag tone is just a preview. The client is told of two replacements and an
    // insertion, although the voice ends with the same pitches, values and accidentals as before
    // the press.
    EXPECT_EQ(client.codes, (Codes{mcNoteReplaced, mcNoteReplaced, mcNoteInserted}));
    EXPECT_EQ(Texts(*answer.voice), before);
    // The drag tone must be out of the voice after the release, since the manager goes on using it
    // for the hover that follows.
    EXPECT_EQ(answer.voice->IndexOf(manager->GetDragTone()), -1);
    EXPECT_EQ(manager->GetDragState(), kDragHover);
}

TEST_F(EditManagerTest, UnlimitedCommitIsUndoneInOneStep)
{
    struct Case {
        int cursor;
        bool gap;
        std::vector<int> after;
        Codes codes;
    };
    // Entering 67 at cursor 1 shows the difference the gap makes: on the note it takes the place
    // of 62, in the gap it goes in before 62. Cursor 3 in the gap is the end of the three notes,
    // so 67 is appended.
    const Case cases[] = {
        {1, false, {60, 67, 64}, {mcNoteReplaced, mcNoteInserted}},
        // The entry replaces the drag tone that stood in for it.
        {1, true, {60, 67, 62, 64}, {mcNoteReplaced, mcNoteInserted}},
        {3, true, {60, 62, 64, 67}, {mcNoteReplaced, mcNoteInserted}},
    };
    for (const Case& c : cases) {
        AnswerList answer({60, 62, 64});
        AttachTo(answer, tiUnlimited, c.cursor, c.gap);
        const std::vector<NoteText> before = Texts(*answer.voice);
        Click(piano, 67);
        EXPECT_EQ(answer.Pitches(), c.after) << c.cursor;
        EXPECT_EQ(client.codes, c.codes) << c.cursor;
        const tCXNoteEx* entered = answer.voice->GetNote(std::min(c.cursor, 3));
        EXPECT_TRUE(entered->IsUserMarked() || !entered->IsDragToneMark());
        EXPECT_FALSE(entered->IsDragToneMark());
        client.codes.clear();
        // The press and the release together count as one undo step. In the first case this single
        // call takes out 67 and brings 62 back, and the client hears one mcUndone instead of the
        // separate changes.
        EXPECT_TRUE(manager->Undo());
        EXPECT_EQ(Texts(*answer.voice), before) << c.cursor;
        EXPECT_EQ(client.codes, (Codes{mcUndone}));
        manager->Detach(&client);
    }
}

TEST_F(EditManagerTest, EndDragDiscardsInThePressOwnersName)
{
    AnswerList answer({60, 62});
    AttachTo(answer, tiUnlimited, 2, true);
    piano.SetTone(65);
    piano.Send(imPress, piano.tone.get());
    ASSERT_EQ(manager->GetDragState(), kDragPressed);
    EXPECT_FALSE(manager->Undo());   // not during a drag
    staff.Forget();
    // Passing false throws the pending tone away. The staff still gets an imRelease, although the
    // piano never sent one, so that listeners don't stay in the pressed state.
    manager->EndDrag(false);
    EXPECT_EQ(staff.Codes(), (Codes{imToneLeaving, imToneRemoved, imRelease}));
    EXPECT_EQ(manager->GetDragState(), kDragIdle);
    EXPECT_EQ(manager->PressOwner(), nullptr);
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 62}));
}

TEST_F(EditManagerTest, PlayedNotesAreEnteredOrFreed)
{
    AnswerList answer({60});
    AttachTo(answer, tiUnlimited, 1, true);
    // SendOwned hands the note itself over, so each path through the manager has to end with the
    // voice owning it or with the note freed. Here it goes into the gap at the end and is spelled
    // by the key.
    keyboard.SendOwned(imTonePlayed, Tone(61));
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 61}));
    const tCXNoteEx* entered = answer.voice->GetNote(1);
    EXPECT_TRUE(entered->IsUserMarked());
    EXPECT_FALSE(entered->GetFixed());
    EXPECT_EQ(entered->SpellingAccidental().GetType(), answer.list.Key().ChooseAccidental(61));
    EXPECT_EQ(client.codes, (Codes{mcNoteInserted}));
    EXPECT_EQ(staff.Codes(), (Codes{imNoteMarked, imTonePlayed}));

    // A read-only voice takes nothing: the note is freed, nothing is broadcast.
    answer.voice->ReadOnly = true;
    staff.Forget();
    keyboard.SendOwned(imTonePlayed, Tone(62));
    EXPECT_TRUE(staff.Codes().empty());
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 61}));

    // Neither does a fixed note at the cursor.
    answer.voice->ReadOnly = false;
    answer.voice->GetNote(0)->SetFixed(true);
    (void)answer.voice->SetCursor(0, false);
    keyboard.SendOwned(imTonePlayed, Tone(63));
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 61}));

    // Dropped by the capture rule: freed as well.
    piano.SetTone(70);
    // The piano now holds the press, so the note played on the keyboard meanwhile is not taken.
    piano.Send(imPress, piano.tone.get());
    keyboard.SendOwned(imTonePlayed, Tone(64));
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 61}));
}

TEST_F(EditManagerTest, PlayedToneSpelling)
{
    // On the piano the pitch is fixed and the chosen accidental decides the spelling alone. It is
    // used if the pitch less the offset is a natural note: 65 - 1 = 64 is E, so 65 becomes E
    // sharp, and 64 + 1 = 65 is F, so 64 becomes F flat. 62 - 1 = 61 is no natural, so the sharp
    // is dropped and D stays plain.
    struct Case {
        int chosen;   // semitones of the chosen accidental
        int pitch;
        int accidental;
    };
    const Case cases[] = {
        {1, 65, atSharp},         // E sharp
        {1, 64, atNoAccidental},  // E
        {2, 66, atDoubleSharp},   // E double sharp
        {1, 62, atNoAccidental},  // D
        {-1, 64, atFlat},         // F flat
        {0, 61, 99},              // the key's choice
        {0, 70, 99},
    };
    AnswerList answer;
    AttachTo(answer, tiNone, 0, true);
    for (const Case& c : cases) {
        // 99 marks a case whose spelling is left to the key, so the expected value is asked from
        // the same key the manager uses.
        const int expected = c.accidental == 99 ? answer.list.Key().ChooseAccidental(c.pitch) : c.accidental;
        manager->Accidental().SetFromOffset(c.chosen);
        piano.SetTone(c.pitch);
        EXPECT_EQ(manager->GetDragTone()->GetPitch(), c.pitch) << c.chosen << " " << c.pitch;
        EXPECT_EQ(manager->GetDragTone()->SpellingAccidental().GetType(), expected) << c.chosen << " " << c.pitch;
        EXPECT_EQ(piano.tone->SpellingAccidental().GetType(), expected);   // written back
        piano.ClearTone();
    }
}

TEST_F(EditManagerTest, StaffLetterTakesTheKeySignature)
{
    AnswerList answer({}, 1);   // G major: F sharp
    AttachTo(answer, tiNone, 0, true);
    // A staff tone names the letter and not the sound. The F at 65 is raised to 66 by the key, and
    // the new pitch is written back to the staff's own tone. On the piano, 65 would have stayed
    // 65.
    staff.SetTone(65);
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 66);
    EXPECT_EQ(manager->GetDragTone()->SpellingAccidental().GetType(), atSharp);
    EXPECT_EQ(staff.tone->GetPitch(), 66);
    staff.ClearTone();
    manager->Accidental().SetFromOffset(-1);   // flat chosen on the letter E
    staff.SetTone(64);
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 63);
    EXPECT_EQ(manager->GetDragTone()->SpellingAccidental().GetType(), atFlat);
}

TEST_F(EditManagerTest, SharpOnThePianoEntersENaturalAndIsResetAfterTheRelease)
{
    AnswerList answer;
    AttachTo(answer, tiUnlimited, 0, true);
    manager->ConnectToolbar(&toolbar);
    toolbar.ClickAccidental(1);
    EXPECT_EQ(toolbar.checkedAccidental, atSharp);
    Click(piano, 64);
    ASSERT_EQ(answer.voice->Count(), 1);
    EXPECT_EQ(answer.voice->GetNote(0)->GetPitch(), 64);
    EXPECT_EQ(answer.voice->GetNote(0)->SpellingAccidental().GetType(), atNoAccidental);
    // A chosen accidental holds for one entry. After the release both the toolbar button and the
    // manager's own setting are back to none, and the two must agree.
    EXPECT_EQ(toolbar.checkedAccidental, atNoAccidental);
    EXPECT_EQ(manager->Accidental().GetType(), atNoAccidental);
    manager->ConnectToolbar(nullptr);
    // Disconnecting has to clear the callbacks, or the toolbar could still call into a manager it
    // no longer belongs to.
    EXPECT_FALSE(toolbar.cb.NoteValue);
}

TEST_F(EditManagerTest, ToolbarDrivesTheDragToneAndRightClicks)
{
    AnswerList answer;
    answer.voice->SetInputMask(0x7E);
    AttachTo(answer, tiNone, 0, true);
    manager->ConnectToolbar(&toolbar);
    EXPECT_EQ(toolbar.allowed, 0x7E);
    EXPECT_TRUE(toolbar.accidentalsEnabled);
    toolbar.SelectNoteValue(4);
    EXPECT_EQ(manager->GetDragTone()->NoteValue, 4);
    staff.Forget();
    staff.Send(imRightClick);
    // A right click steps down to the next allowed note value. Bit n of the mask stands for value
    // n, so 0x7E allows 1 to 6 and 4 steps to 3. The style change is broadcast ahead of the click
    // itself.
    EXPECT_EQ(manager->GetDragTone()->NoteValue, 3);
    EXPECT_EQ(staff.Codes(), (Codes{imDragToneStyleChanged, imRightClick}));

    // The tie empties the mask: no value below is asked for.
    toolbar.SetTie(true);
    EXPECT_TRUE(manager->TieOption());
    EXPECT_TRUE(manager->GetDragTone()->Tied);
    const int asked = toolbar.previousAsked;
    staff.Send(imRightClick);
    EXPECT_EQ(toolbar.previousAsked, asked);
    EXPECT_EQ(manager->GetDragTone()->NoteValue, 3);
    manager->ConnectToolbar(nullptr);
}

TEST_F(EditManagerTest, DragToneSoundsWithThePlaybackRole)
{
    profiles.PianoProfile->Channel = 3;
    profiles.StringInstrument->Channel = 4;
    player->SelectProfile(0);
    const int defaultChannel = profiles.ProfileForRole(0)->Channel;
    FakeInstrument guitar(tInstrumentKind::Guitar);
    guitar.Join(manager.get());
    struct Case {
        FakeInstrument* instrument;
        int channel;
    };
    const Case cases[] = {{&piano, 3}, {&guitar, 4}, {&staff, defaultChannel}};
    for (const Case& c : cases) {
        out->sent.clear();
        Click(*c.instrument, 60);
        // Note On at the press; Note Off at the release and again when the tone is removed.
        const std::vector<std::uint32_t> sent = Sent();
        ASSERT_EQ(sent.size(), 3u) << c.channel;
        // The low byte is the MIDI status with the channel in its lower four bits: channel 3 gives
        // 0x93 for Note On and 0x83 for Note Off. The next byte is the pitch, which must be equal
        // in both, or the sounding note would not be ended.
        EXPECT_EQ(sent[0] & 0xFF, 0x90u + c.channel);
        for (std::size_t i = 1; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i] & 0xFF, 0x80u + c.channel);
            EXPECT_EQ((sent[0] >> 8) & 0x7F, (sent[i] >> 8) & 0x7F);
        }
    }
    // Without sound nothing goes out.
    manager->SetSoundOn(false);
    out->sent.clear();
    Click(piano, 62);
    EXPECT_TRUE(out->sent.empty());
}

TEST_F(EditManagerTest, OptionWithSecondOptionPlaysTwoVoices)
{
    tCXMultiChoiceOption option;
    option.Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{60, 0, 0, 0}));
    option.Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{64, 0, 0, 0}));
    option.SecondOption = std::make_unique<tCXMultiChoiceOption>();
    option.SecondOption->Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{69, 0, 0, 0}));
    option.SecondOption->Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{67, 0, 0, 0}));
    AnswerList answer;
    // Up, then the second voice down (the melodic-minor form).
    const tPlayType upThenSecond(pcAscending, 1, 0, 2);
    answer.list.PlayType().Assign(&upThenSecond);
    AttachTo(answer, tiNone, 0, true);
    player->SelectProfile(0);
    manager->PlayOption(option);
    std::vector<std::string> ons;
    // The notes may be spread over several tracks, so all are searched. Looking for a space from
    // index 3 skips the one after "on", which cuts each event down to the form "on 60". The sort
    // then makes the comparison independent of track order.
    for (int track = 0; track < player->BufferPlayer().TrackCount(); ++track)
        for (const std::string& e : TrackText(track))
            if (e.rfind("on", 0) == 0)
                ons.push_back(e.substr(0, e.find(' ', 3)));
    std::sort(ons.begin(), ons.end());
    EXPECT_EQ(ons, (std::vector<std::string>{"on 60", "on 64", "on 67", "on 69"}));
}

TEST_F(EditManagerTest, ChosenOptionFillsTheVoiceOrJustPlays)
{
    tCXMultiChoiceOption option;
    option.Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{60, 0, 0, 0}));
    option.Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{63, 1, 0, 0}));
    AnswerList answer({50, 52});
    AttachTo(answer, tiNone, 0, true);
    manager->ResetNoteInput(7);   // the eraser is selected: entry takes the whole note
    staff.Send(imAnswerChanged, &option);
    // The option replaces the old 50 and 52 completely. The selected value 7 is the eraser and no
    // note length, so both notes are entered with value 6.
    EXPECT_EQ(Texts(*answer.voice), (std::vector<NoteText>{{60, 6, 0}, {63, 6, atFlat}}));
    EXPECT_EQ(client.codes, (Codes{mcNoteInserted, mcNoteInserted, mcAnswerChanged}));
    EXPECT_EQ(staff.Codes().back(), imAnswerChanged);

    // A read-only voice can't be filled, so choosing the same option leaves its two notes alone
    // and sends them to the player.
    answer.voice->ReadOnly = true;
    out->sent.clear();
    staff.Send(imAnswerChanged, &option);
    EXPECT_EQ(answer.voice->Count(), 2);
    EXPECT_GT(player->BufferPlayer().LongestTrackLength(), 0);   // played instead
}

TEST_F(EditManagerTest, RemovalWithTheEraser)
{
    AnswerList answer({60, 62, 64});
    AttachTo(answer, tiNone, 1, false);
    manager->ResetNoteInput(7);
    staff.SetTone(62);
    // With the eraser selected the click on the note is enough, with no press or release around
    // it. The client hears of the removal as mcNoteReplaced, and it can be undone like an entry.
    staff.Send(imNoteClicked, answer.voice->GetNote(1));
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 64}));
    EXPECT_EQ(client.codes, (Codes{mcNoteReplaced}));
    EXPECT_TRUE(staff.objects.back().IsNone());   // the broadcast carries no object
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 62, 64}));

    // A note of the question is not erased.
    answer.voice->GetNote(0)->SetFixed(true);
    (void)answer.voice->SetCursor(0, false);
    client.codes.clear();
    staff.Send(imNoteClicked, answer.voice->GetNote(0));
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 62, 64}));
    EXPECT_TRUE(client.codes.empty());
}

TEST_F(EditManagerTest, CursorQueryBroadcastsOnlyWithoutAnotherPress)
{
    AnswerList answer({60, 62});
    AttachTo(answer, tiNone, 1, false);
    tInsertPosition position{0, 0};
    piano.SetTone(70);
    piano.Send(imPress, piano.tone.get());
    staff.Forget();
    // The query is answered with the pointer it was given even while the piano holds the press;
    // just the broadcast is held back. Once the piano has released, the broadcast goes out with
    // the note at the cursor.
    EXPECT_EQ(staff.Query(imCursorMoved, &position), &position);
    EXPECT_TRUE(staff.Codes().empty());
    piano.Send(imRelease, piano.tone.get());
    staff.Forget();
    staff.Query(imCursorMoved, &position);
    EXPECT_EQ(staff.Codes(), (Codes{imCursorMoved}));
    EXPECT_EQ(staff.objects.back().Note(), answer.voice->GetNote(1));
}

TEST_F(EditManagerTest, NotifyEventFollowsTheTarget)
{
    AnswerList a;
    AnswerList b;
    int calls = 0;
    manager->Attach(&client, &a.list);
    manager->SetOnEditVoiceNotify([&](tCXEditVoice&, tCXNoteEx*, tListNotification) { ++calls; });
    EXPECT_TRUE(a.voice->ChangeEvent);
    // The handler is set once on the manager and moves with the target: attaching b has to unhook
    // it from a, or changes in a voice no longer edited would still be reported.
    manager->Attach(&client, &b.list);
    EXPECT_FALSE(a.voice->ChangeEvent);
    EXPECT_TRUE(b.voice->ChangeEvent);
    manager->Detach(&client);
    EXPECT_FALSE(b.voice->ChangeEvent);
}

TEST_F(EditManagerTest, EditModeSwitchesAnswerButtons)
{
    AnswerList answer;
    manager->Attach(&client, &answer.list);
    EXPECT_EQ(manager->GetToneInsertion(), tiNone);   // locked at creation
    piano.Forget();
    manager->SetEditMode(false);
    // Setting the mode it already has broadcasts nothing, so three calls give two codes.
    manager->SetEditMode(false);
    manager->SetEditMode(true);
    EXPECT_EQ(piano.Codes(), (Codes{imSelectModeOff, imSelectModeOn}));
    EXPECT_FALSE(answer.voice->NoteInputMode() == false);
}

TEST_F(EditManagerTest, PitchRangeReadsNotSetAbove127)
{
    staff.Forget();
    manager->SetPitchRange(255, 40);
    // A limit above 127 lies outside the MIDI notes and reads back as -1, for not set. 255 becomes
    // -1 while 40 is kept, and the pair is announced with one broadcast.
    EXPECT_EQ(manager->LowPitch(), -1);
    EXPECT_EQ(manager->HighPitch(), 40);
    EXPECT_EQ(staff.Codes(), (Codes{imPitchRangeChanged}));
}

TEST_F(EditManagerTest, StaffJoiningGetsTheRegistrationDirectly)
{
    FakeInstrument second(tInstrumentKind::Staff);
    FakeInstrument text(tInstrumentKind::Text);
    // An instrument also receives the broadcast of its own joining. The last two codes of the
    // second staff come from the text instrument that joins after it.
    second.Join(manager.get());
    text.Join(manager.get());
    // Besides the broadcast of its registration, a staff gets 18 directly.
    EXPECT_EQ(second.Codes(), (Codes{imRegister, imRegister, imManagerAttached, imRegister, imManagerAttached}));
    EXPECT_EQ(text.Codes(), (Codes{imRegister, imManagerAttached}));
}

TEST_F(EditManagerTest, MidDragClearingAndDestroyingAreSafe)
{
    {
        AnswerList answer({60, 62, 64});
        AttachTo(answer, tiUnlimited, 1, false);
        piano.SetTone(67);
        piano.Send(imPress, piano.tone.get());
        // The press has already put the drag tone in the place of 62, so the voice is cleared
        // while it contains a note that belongs to the manager. The release must then neither
        // enter 67 nor bring 62 back.
        answer.voice->Clear();   // the voice must not free the drag tone
        EXPECT_NE(manager->GetDragTone(), nullptr);
        piano.Send(imRelease, piano.tone.get());
        piano.ClearTone();
        EXPECT_EQ(answer.voice->Count(), 0);   // nothing of the old content comes back
        EXPECT_EQ(manager->GetDragState(), kDragIdle);
        manager->Detach(&client);
    }
    {
        AnswerList answer({60, 62, 64});
        AttachTo(answer, tiUnlimited, 1, false);
        // Held by pointer so that it can be destroyed while its press is still open. The manager
        // has to forget it as press owner, yet keep the replaced note until the detach returns it.
        auto guitar = std::make_unique<FakeInstrument>(tInstrumentKind::Guitar);
        guitar->Join(manager.get());
        guitar->SetTone(67);
        guitar->Send(imPress, guitar->tone.get());
        guitar.reset();   // the press owner goes away mid-drag
        EXPECT_EQ(manager->PressOwner(), nullptr);
        manager->Detach(&client);   // the voice gets its note back
        EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 62, 64}));
    }
    {
        AnswerList answer({60, 62, 64});
        AttachTo(answer, tiUnlimited, 1, false);
        piano.SetTone(67);
        piano.Send(imPress, piano.tone.get());
        // Destroying the manager in mid-drag must put 62 back and clear the instruments' pointers
        // to it. The second reset in TearDown then finds an empty pointer and does nothing.
        manager.reset();
        EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 62, 64}));
        EXPECT_EQ(piano.manager, nullptr);
    }
}

TEST_F(EditManagerTest, TieToNext)
{
    AnswerList answer({60, 60, 62});
    manager->Attach(&client, &answer.list);
    // A tie needs a next note of the same pitch that is not a rest: 60 to 60 can be tied, 60 to 62
    // can't, and the last note has nothing to tie to.
    EXPECT_TRUE(manager->CanTieToNext(answer.voice->GetNote(0)));
    EXPECT_FALSE(manager->CanTieToNext(answer.voice->GetNote(1)));
    EXPECT_FALSE(manager->CanTieToNext(answer.voice->GetNote(2)));
    answer.voice->GetNote(1)->Rest = true;
    EXPECT_FALSE(manager->CanTieToNext(answer.voice->GetNote(0)));
}

TEST_F(EditManagerTest, PointerAccidentalRespellsTheWrittenTone)
{
    AnswerList answer;
    AttachTo(answer, tiNone, 0, true);
    staff.SetTone(64);
    piano.Forget();
    tCXAccidental flat(0, atFlat);
    staff.Send(imMouseAccidental, &flat);
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 63);
    EXPECT_EQ(manager->GetDragTone()->SpellingAccidental().GetType(), atFlat);
    EXPECT_EQ(piano.Codes(), (Codes{imToneLeaving, imToneChanged, imMouseAccidental}));
    // From the letter E again, not from the E flat.
    tCXAccidental sharp(0, atSharp);
    staff.Send(imMouseAccidental, &sharp);
    // The sharp gives 64 + 1 = 65. Counted from the flattened 63 it would have been 64, so the
    // manager must remember the letter as first written.
    EXPECT_EQ(manager->GetDragTone()->GetPitch(), 65);
    EXPECT_EQ(manager->GetDragTone()->SpellingAccidental().GetType(), atSharp);
}

TEST_F(EditManagerTest, HoverMarksWhatTheEraserWouldRemove)
{
    AnswerList answer({60, 62});
    AttachTo(answer, tiNone, 0, true);
    tCXNoteEx* first = answer.voice->GetNote(0);
    tCXNoteEx* second = answer.voice->GetNote(1);
    second->SetFixed(true);
    // The marking depends on the eraser being selected, since it shows what a click would take
    // away.
    manager->ResetNoteInput(7);
    staff.Send(imHoverNoteChanged, first);
    EXPECT_TRUE(first->IsUserMarked());
    EXPECT_EQ(manager->HoveredNote(), first);
    staff.Send(imHoverNoteChanged, tImObject());
    EXPECT_FALSE(first->IsUserMarked());
    EXPECT_EQ(manager->HoveredNote(), nullptr);
    staff.Send(imHoverNoteChanged, second);   // fixed notes are never marked
    EXPECT_FALSE(second->IsUserMarked());
    // A note removed meanwhile is not touched when the pointer leaves.
    staff.Send(imHoverNoteChanged, first);
    (void)answer.voice->DeleteNote(0);
    // The pointer in first must not be followed any more after the deletion, so just the manager's
    // hovered note is checked.
    staff.Send(imHoverNoteChanged, tImObject());
    EXPECT_EQ(manager->HoveredNote(), nullptr);
}

TEST_F(EditManagerTest, OneToneModeStepsTheCursorAfterPlayedNotes)
{
    AnswerList answer({60, 62, 64});
    AttachTo(answer, tiNone, 0, false);
    // In this mode the cursor moves on after a played note. 65 replaces 60 at index 0, the cursor
    // steps into the gap before 62, and 67 is inserted there, which makes four notes out of three.
    manager->MidiInputMode = 1;
    keyboard.SendOwned(imTonePlayed, Tone(65));
    keyboard.SendOwned(imTonePlayed, Tone(67));
    // The step leaves the replaced note for the gap after it.
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{65, 67, 62, 64}));
    EXPECT_EQ(client.codes, (Codes{mcNoteReplaced, mcNoteInserted, mcNoteInserted}));
    // Undo takes back one entry at a time and gives a replaced note back.
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{65, 62, 64}));
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 62, 64}));
}

TEST_F(EditManagerTest, NoEraserValueEntersTheVoice)
{
    AnswerList answer;
    answer.voice->SetInputMask(0x3E);   // up to the half note
    AttachTo(answer, tiUnlimited, 0, true);
    manager->ResetNoteInput(7);
    keyboard.SendOwned(imTonePlayed, Tone(60));   // without a toolbar: the whole note
    manager->ConnectToolbar(&toolbar);
    toolbar.SelectNoteValue(7);
    // 0x3E allows values 1 to 5 and 0x80 adds 7, the eraser. Value 6 stays out, so the search down
    // from 7 ends at 5, the value expected for the second note.
    toolbar.allowed = 0x3E | 0x80;
    toolbar.SelectNoteValue(7);
    ASSERT_TRUE(manager->IsEraser());
    (void)answer.voice->CursorToEnd();
    Click(piano, 62);   // the value below the eraser that the mask allows
    ASSERT_EQ(answer.voice->Count(), 2);
    EXPECT_EQ(answer.voice->GetNote(0)->NoteValue, 6);
    EXPECT_EQ(answer.voice->GetNote(1)->NoteValue, 5);
    manager->ConnectToolbar(nullptr);
}
