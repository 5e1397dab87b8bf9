/*
 * Checks how voice lists share settings with the voices they hold, and what happens to the
 * pointers they keep when voices are removed, cleared or copied. The usual path is to set up a
 * list, move voices into it while keeping raw pointers, make one call, and then read back both the
 * list and its voices. The editing tests add a current voice, which has to be an edit voice, and
 * the copy tests match voices by position because a copy holds objects of its own. Tick values
 * count 840 to a quarter note.
 */
#include "music/voicelists.h"

#include <gtest/gtest.h>

#include "music/tests/note_fixtures.h"

#include <vector>

namespace {

// The list owns the voice after the move, so the returned pointer only borrows it. Notes go in
// after the voice has joined, and so under the list's settings. Pitches run from 60 to 71 and then
// start again, so the thirteenth note is 60 once more.
tCXStaffVoice* AddVoice(tCXVoiceListStaff& list, int quarters)
{
    auto voice = std::make_unique<tCXStaffVoice>(true);
    tCXStaffVoice* raw = voice.get();
    list.Add(std::move(voice));
    for (int i = 0; i < quarters; ++i)
        raw->AddNote(MakeNote(60 + i % 12));
    return raw;
}

// Starting at an index lets a test look at appended notes alone. A start at or past the end gives
// an empty vector.
std::vector<int> Durations(const tCXVoice& voice, int from)
{
    std::vector<int> out;
    for (int i = from; i < voice.Count(); ++i)
        out.push_back(voice.GetNote(i)->GetTableDurationTicks());
    return out;
}

}  // namespace

TEST(VoiceListStaff, AddedVoiceSharesTheListSettings)
{
    tCXVoiceListStaff list(true, 2);
    list.TimeSignature().SetPreset(4);
    list.SetBeatUnit(3);
    list.SetSwingMode(1);
    list.SetVoicesDisplayFlag(true);
    tCXStaffVoice* voice = AddVoice(list, 0);
    // Comparing addresses shows that the voice points at the list's own time signature, key and
    // staves, so a later change in the list reaches it without a copy. Beat unit and swing mode
    // are compared by value.
    EXPECT_EQ(voice->TimeSignature(), &list.TimeSignature());
    EXPECT_EQ(voice->Key(), &list.Key());
    EXPECT_EQ(voice->Staves(), &list.System());
    EXPECT_EQ(voice->BeatUnit(), 3);
    EXPECT_EQ(voice->SwingMode, 1);
    EXPECT_TRUE(voice->ShowFillerRests);
}

TEST(VoiceListStaff, ChordSymbolAndActiveVoiceAreForgottenWhenRemoved)
{
    tCXVoiceListStaff list(true, 0);
    auto lead = std::make_unique<tCXStaffVoice>(true);
    // The mark is set before the voice is added, because the list is expected to know its chord
    // symbol voice straight after Add.
    lead->LeadSheetMark = true;
    tCXStaffVoice* leadVoice = lead.get();
    list.Add(std::move(lead));
    EXPECT_EQ(list.ChordSymbolVoice(), leadVoice);
    list.SetActiveVoice(leadVoice);
    list.Remove(leadVoice);
    // Both remembered pointers must be null by now, or the list would go on handing out a voice it
    // no longer holds.
    EXPECT_EQ(list.ChordSymbolVoice(), nullptr);
    EXPECT_EQ(list.GetActiveVoice(), nullptr);
}

TEST(VoiceListStaff, PadVoicesToBarsCompletesAndEvensOutBars)
{
    tCXVoiceListStaff list(true, 0);
    list.TimeSignature().SetPreset(4);
    tCXStaffVoice* shorter = AddVoice(list, 10);   // 2 full bars and half of a third
    tCXStaffVoice* longer = AddVoice(list, 20);    // 5 bars
    list.PadVoicesToBars();
    EXPECT_EQ(shorter->BarCount(), 5);
    EXPECT_EQ(longer->BarCount(), 5);
    EXPECT_EQ(longer->Count(), 20);
    // The shorter voice has 10 quarters, that is 4 + 4 + 2. Two rests complete its third bar, and
    // two further bars of four rests bring it level with the five bars of the longer voice.
    ASSERT_EQ(shorter->Count(), 10 + 2 + 8);
    // The padding comes as ten quarter rests, not as one long rest per bar.
    EXPECT_EQ(Durations(*shorter, 10), std::vector<int>(10, 840));
    for (int i = 10; i < shorter->Count(); ++i)
        EXPECT_TRUE(shorter->GetNote(i)->Rest) << i;
}

TEST(VoiceListStaff, PlayTypeChoosesTheBeatUnit)
{
    struct Case {
        tPlayChoice choice;
        int beatUnit;
    };
    for (const Case c : {Case{pcHarmonic, 5}, Case{pcAscending, 4}, Case{pcDescending, 4}}) {
        tCXVoiceListStaff list(true, 0);
        // The starting value 3 differs from both expected results, so a call that changed nothing
        // would fail in each case.
        list.SetBeatUnit(3);
        // The voice joins before the play type is set, so the new beat unit has to be passed on to
        // voices already in the list.
        tCXStaffVoice* voice = AddVoice(list, 0);
        list.SetPlayType(c.choice);
        EXPECT_EQ(list.BeatUnit(), c.beatUnit);
        EXPECT_EQ(voice->BeatUnit(), c.beatUnit);
    }
}

TEST(VoiceListStaff, CurrentBarInLoop)
{
    tCXVoiceListStaff list(true, 0);
    list.TimeSignature().SetPreset(4);
    AddVoice(list, 12);   // 3 bars, none laid out
    struct Case {
        int position;
        int bar;
    };
    // Positions count from 1, and 0 or less means no bar. Above that the bar is (position - 1)
    // modulo the 3 bars: position 4 wraps to bar 0, and position 8 gives 7 % 3 = 1.
    for (const Case c : {Case{-1, -1}, Case{0, -1}, Case{1, 0}, Case{3, 2}, Case{4, 0}, Case{8, 1}}) {
        list.SetPlayPosition(c.position);
        EXPECT_EQ(list.CurrentBarInLoop(), c.bar) << c.position;
    }
}

TEST(VoiceListStaff, MelodyVoicesSkipHarmonyVoices)
{
    tCXVoiceListStaff list(true, 0);
    tCXStaffVoice* first = AddVoice(list, 0);
    list.Add(std::make_unique<tCXHarmonyVoice>(true));
    tCXStaffVoice* third = AddVoice(list, 0);
    EXPECT_EQ(list.MelodyVoiceCount(true), 2);
    // Melody indexes leave out the harmony voice, so index 1 is the third voice of the list. An
    // index past the end, such as 5, falls back to the first melody voice instead of null.
    EXPECT_EQ(list.GetMelodyVoice(1), third);
    EXPECT_EQ(list.GetMelodyVoice(5), first);
}

TEST(VoiceListStaff, AssignStavesMarksRangesAndKinds)
{
    tCXVoiceListStaff list(true, 0);
    list.TimeSignature().SetPreset(4);
    list.System().AddStave(kClefTreble, false);
    list.System().AddStave(kClefRhythm, false);
    auto melody = std::make_unique<tCXStaffVoice>(true, 0, true, false, "m");
    tCXStaffVoice* m = melody.get();
    list.Add(std::move(melody));
    m->AddNote(MakeNote(64));
    // This note sets the upper end of the pitch range and is the only one given a third argument,
    // so the Tuplets mark has to come from it.
    m->AddNote(MakeNote(72, 3, 2));
    m->AddNote(MakeNote(67));
    m->GetNote(2)->ColourIndex = 4;
    auto rhythm = std::make_unique<tCXStaffVoice>(true, 0, true, false, "r");
    rhythm->DisplayStyle = 3;
    rhythm->SetStaffIndex(1);
    list.Add(std::move(rhythm));
    // The marks are worked out by this call, so notes, colours and stave indexes must be in place
    // before it.
    list.AssignStaves(false);

    const tStaveMarks* top = list.StaveMarks(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->HighestPitch, 72);
    EXPECT_EQ(top->LowestPitch, 64);
    EXPECT_TRUE(top->Tuplets);
    EXPECT_TRUE(top->Coloured);
    EXPECT_FALSE(top->RhythmStaff);
    // The pitch range is written to the stave itself as well as to the marks.
    EXPECT_EQ(list.System().GetStave(0)->HighestPitch, 72);
    ASSERT_NE(list.StaveMarks(1), nullptr);
    EXPECT_TRUE(list.StaveMarks(1)->RhythmStaff);
    EXPECT_EQ(list.StaveMarks(2), nullptr);
}

TEST(VoiceListStaff, SetClefsGivesOtherStavesTheRhythmClef)
{
    tCXVoiceListStaff list(true, 0);
    for (int i = 0; i < 3; ++i)
        list.System().AddStave(kClefTreble, false);
    // Naming stave 1 gives it the clef and turns the other staves into rhythm staves. With -1, as
    // in the last call, no stave is singled out and all three get the same clef.
    list.SetClefs(8, kClefAlto, 1);
    EXPECT_EQ(list.System().GetStave(0)->Clef, kClefRhythm);
    EXPECT_EQ(list.System().GetStave(1)->Clef, kClefAlto);
    EXPECT_EQ(list.System().GetStave(2)->Clef, kClefRhythm);
    list.SetClefs(8, 5, 1);   // 5: chosen from the instrument code
    EXPECT_EQ(list.System().GetStave(1)->Clef, kClefBass);
    list.SetClefs(7, 0, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.System().GetStave(i)->Clef, kClefTrebleOctaveDown);
}

TEST(VoiceListStaff, AssignCopiesVoicesAsStaffVoicesAndTheSettings)
{
    tCXVoiceListStaff source(true, 3);
    source.TimeSignature().SetPreset(4);
    source.System().AddStave(kClefBass, false);
    source.Add(std::make_unique<tCXEditVoice>(true));
    tCXStaffVoice* second = AddVoice(source, 2);
    source.SetActiveVoice(second);
    source.SetSwingMode(2);

    // The copy starts with key 0 and no staves of its own, so the values checked below can only
    // have come from Assign.
    tCXVoiceListStaff copy(true, 0);
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    // The source voice was an edit voice; a plain staff list copies it as a staff voice.
    EXPECT_STREQ(copy.GetVoice(0)->ClassName(), "tCXStaffVoice");
    EXPECT_EQ(copy.GetVoice(1)->Count(), 2);
    // The active voice is carried over by position. Taking the pointer itself would leave the copy
    // referring to a voice owned by the source.
    EXPECT_EQ(copy.GetActiveVoice(), copy.GetVoice(1));
    EXPECT_EQ(copy.Key().Signature(), 3);
    EXPECT_EQ(copy.TimeSignature().Preset(), 4);
    EXPECT_EQ(copy.SwingMode(), 2);
    EXPECT_EQ(copy.System().GetStave(0)->Clef, kClefBass);
}

TEST(QuestionVoiceList, ClearVoicesKeepsMainAndGivenVoices)
{
    tCXQuestionVoiceList list(true, 0);
    tCXStaffVoice* main = AddVoice(list, 2);
    AddVoice(list, 1);
    tCXStaffVoice* kept = AddVoice(list, 3);
    kept->SetStaffIndex(2);
    AddVoice(list, 1);
    list.SetMainVoice(main);
    // The voices to drop sit at indexes 1 and 3, on either side of a kept one, so the removal has
    // to cope with indexes that shift. The second voice to keep may be null.
    list.ClearVoices(kept, nullptr);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetVoice(0), main);
    EXPECT_EQ(list.GetVoice(1), kept);
    // Kept voices survive as objects, so pointers to them stay usable, but they lose their notes,
    // and the stave index goes back to 0.
    EXPECT_TRUE(main->IsEmpty());
    EXPECT_TRUE(kept->IsEmpty());
    EXPECT_EQ(kept->StaffIndex(), 0);
}

TEST(VoiceListEdit, CurrentVoiceFollowsIndexAndDeletion)
{
    tCXVoiceListEdit list(true, 0, true);
    ASSERT_NE(list.AnswerOptions(), nullptr);
    AddVoice(list, 0);
    auto edit = std::make_unique<tCXEditVoice>(true);
    tCXEditVoice* editVoice = edit.get();
    list.Add(std::move(edit));

    EXPECT_FALSE(list.SetCurrentVoiceIndex(0));   // not an edit voice
    EXPECT_FALSE(list.SetCurrentVoiceIndex(7));
    // A refused index leaves the list without a current voice.
    EXPECT_EQ(list.CurrentVoiceIndex(), -1);
    ASSERT_TRUE(list.SetCurrentVoiceIndex(1));
    EXPECT_EQ(list.GetCurrentVoice(), editVoice);
    EXPECT_EQ(list.GetActiveVoice(), editVoice);
    list.Remove(editVoice);
    EXPECT_EQ(list.GetCurrentVoice(), nullptr);
    EXPECT_EQ(list.CurrentVoiceIndex(), -1);
}

TEST(VoiceListEdit, ChangeEventIsHandedToTheNewCurrentVoice)
{
    tCXVoiceListEdit list(true, 0, false);
    tCXEditVoice* voices[2];
    for (tCXEditVoice*& v : voices) {
        auto edit = std::make_unique<tCXEditVoice>(true);
        v = edit.get();
        list.Add(std::move(edit));
    }
    ASSERT_TRUE(list.SetCurrentVoiceIndex(0));
    int events = 0;
    // The handler is set on the voice that is current at this moment. Changing the current voice
    // moves it on, so the old voice falls silent and the new one reports.
    voices[0]->ChangeEvent = [&events](tCXEditVoice&, tCXNoteEx*, tListNotification) { ++events; };
    ASSERT_TRUE(list.SetCurrentVoiceIndex(1));
    voices[0]->AddNote(MakeNote(60));
    EXPECT_EQ(events, 0);
    voices[1]->AddNote(MakeNote(60));
    EXPECT_EQ(events, 1);
}

TEST(VoiceListEdit, CopyMakesTheCurrentVoiceAnEditVoiceAgain)
{
    tCXVoiceListEdit source(true, 0, true);
    AddVoice(source, 1);
    auto edit = std::make_unique<tCXEditVoice>(true);
    edit->SetSequential(true);
    tCXEditVoice* editVoice = edit.get();
    source.Add(std::move(edit));
    editVoice->AddNote(MakeNote(62));
    ASSERT_TRUE(source.SetCurrentVoiceIndex(1));
    source.SetOptionBit(3, true);
    auto option = std::make_unique<tCXMultiChoiceOption>();
    option->Name = "maj";
    source.AnswerOptions()->Add(std::move(option));

    // The copy is built without answer options, so Assign has to create them as well as fill them.
    tCXVoiceListEdit copy(true, 0, false);
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    // Copied voices arrive as staff voices, so a current voice here shows that the one at index 1
    // was made an edit voice again.
    ASSERT_NE(copy.GetCurrentVoice(), nullptr);
    EXPECT_EQ(copy.CurrentVoiceIndex(), 1);
    EXPECT_EQ(copy.GetCurrentVoice()->GetNote(0)->GetPitch(), 62);
    EXPECT_EQ(copy.OptionSet(), 1 << 3);
    ASSERT_NE(copy.AnswerOptions(), nullptr);
    EXPECT_EQ(copy.AnswerOptions()->GetOption(0)->Name, "maj");
}

TEST(VoiceListEdit, PitchClefOfTheCurrentStaff)
{
    struct Case {
        std::uint8_t clef;
        bool pitched;
    };
    for (const Case c : {Case{kClefTreble, true}, Case{kClefAlto, true}, Case{kClefRhythm, false},
                         Case{kClefTrebleOctaveDown, true}}) {
        tCXVoiceListEdit list(true, 0, false);
        list.System().AddStave(c.clef, false);
        list.Add(std::make_unique<tCXEditVoice>(true));
        // With no current voice there is no current staff, and the answer is false even on a
        // treble stave.
        EXPECT_FALSE(list.CurrentStaffHasPitchClef());
        ASSERT_TRUE(list.SetCurrentVoiceIndex(0));
        EXPECT_EQ(list.CurrentStaffHasPitchClef(), c.pitched) << int(c.clef);
    }
}

TEST(ChordProgVoiceList, EnabledCountUsesBitsZeroToTwenty)
{
    tCXChordProgVoiceList list(true, false);
    EXPECT_EQ(list.EnabledCount(), 0);
    list.ChordOptionMask = 0xFFFFFFFFu;
    // Bits 21 to 31 are set too but must not count, which leaves 21 of the 32.
    EXPECT_EQ(list.EnabledCount(), 21);
    list.ChordOptionMask = 0b101;
    EXPECT_EQ(list.EnabledCount(), 2);
}
