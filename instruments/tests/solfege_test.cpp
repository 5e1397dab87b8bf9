/*
 * Tests the solfege keyboard: a row of buttons laid out like piano keys, whose base pitch,
 * captions and marks come from the voice list behind its manager. The fixture connects the list, a
 * recording manager and the keyboard. Tests then change options, the key or the answer's notes,
 * ask for a refresh where one is needed, and read the buttons. Input tests go the other way: they
 * press keys or the pointer on a button and read the codes that reached the manager or the focus
 * calls that reached the view.
 */
#include "instruments/solfege.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "instruments/tests/recording_manager.h"
#include "music/editvoice.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"

namespace {

// Holds one edit voice that the list owns; the plain pointer to it is valid as long as the list
// keeps it. The keyboard is declared last, so it is destroyed before the manager and the list it
// reads.
struct tSolfegeFixture {
    tCXVoiceListEdit list{true, 0, false};
    tCXEditVoice* voice = nullptr;
    tRecordingManager manager;
    tCXSolfegeKeyboard keys;

    explicit tSolfegeFixture(int width = 224)
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        voice = owned.get();
        list.Add(std::move(owned));
        (void)list.SetCurrentVoice(voice);
        manager.VoiceList = &list;
        keys.SetInstrumentManager(&manager);
        keys.SetBounds(0, 0, width, 88);
        // Builds the buttons with the list and the size already in place; a test that changes the
        // key afterwards has to call it again.
        keys.UpdateButtons();
    }
    ~tSolfegeFixture() { keys.SetInstrumentManager(nullptr); }
    tCXNoteEx* Add(int pitch, tQuestionRelation relation)
    {
        auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
        note->Relation = relation;
        // The pointer is taken before the move, since the unique_ptr is empty afterwards.
        tCXNoteEx* raw = note.get();
        voice->AddNote(std::move(note));
        return raw;
    }
};

}  // namespace

TEST(Solfege, ButtonCountsByOctavesAndTheExtraButton)
{
    struct Case { bool two; bool extra; int count; };
    // Twelve buttons per octave, plus one when option bit 1 is set: 2 x 12 + 1 = 25. The option is
    // set after the fixture built its buttons, so the count has to take it up later, even when
    // SetTwoOctaves is given false.
    for (const Case c : {Case{false, false, 12}, Case{false, true, 13}, Case{true, true, 25}, Case{true, false, 24}}) {
        tSolfegeFixture f;
        f.list.SetOptionBit(1, c.extra);
        f.keys.SetTwoOctaves(c.two);
        EXPECT_EQ(f.keys.Count(), c.count) << c.two << c.extra;
        for (int i = 0; i < f.keys.Count(); ++i)
            EXPECT_EQ(f.keys.GetButton(i)->Tag, i);
    }
}

TEST(Solfege, ButtonsAreLaidOutLikeKeys)
{
    // The expected pixels hold for 224 x 88. Buttons 0 and 2 are in the lower row and button 1 in
    // the upper one, 54 and 21 pixels from the top.
    tSolfegeFixture f(224);
    ASSERT_EQ(f.keys.Count(), 12);
    const tSolfegeButton* c = f.keys.GetButton(0);
    const tSolfegeButton* cis = f.keys.GetButton(1);
    const tSolfegeButton* d = f.keys.GetButton(2);
    EXPECT_EQ(c->Width(), 19);
    EXPECT_EQ(c->Height(), 20);
    EXPECT_EQ(c->Left(), 10);
    EXPECT_EQ(d->Left() - cis->Left(), 15);
    EXPECT_EQ(cis->Top(), 3 + 18);
    EXPECT_EQ(c->Top(), 88 - 28 - 6);
    // Positions are in the parent's coordinates.
    f.keys.SetBounds(100, 50, 224, 88);
    EXPECT_EQ(f.keys.GetButton(0)->Left(), 110);
    EXPECT_EQ(f.keys.GetButton(0)->Top(), 50 + 54);
}

TEST(Solfege, NarrowKeyboardKeepsAWidth)
{
    // Widths down to 0 leave no room for the margins and gaps, yet a button must not get a zero or
    // negative width.
    for (const int width : {0, 20, 60, 85}) {
        tSolfegeFixture f(width);
        for (int i = 0; i < f.keys.Count(); ++i)
            EXPECT_GE(f.keys.GetButton(i)->Width(), 1) << width;
    }
}

TEST(Solfege, LaBasedMinorStartsOnLa)
{
    // Declared before the fixture, so the naming style stays in force until the keyboard is gone.
    ScopedToneNaming naming;
    naming.Naming().Style = 3;   // movable do: minor is la-based
    tSolfegeFixture f;
    f.list.Key().SetModeDegree(5);
    ASSERT_TRUE(f.list.Key().IsMinorForNaming());
    // The mode changed after the fixture's own build, so the buttons have to be arranged again
    // around the new tonic.
    f.keys.UpdateButtons();
    const int tonic = f.list.Key().GetTonicPitch();
    // The first button is the tonic and the leftmost white button.
    EXPECT_EQ(f.keys.BasePitch(), tonic);
    for (int i = 1; i < f.keys.Count(); ++i)
        EXPECT_GE(f.keys.GetButton(i)->Left() + 10, f.keys.GetButton(0)->Left()) << i;
    // The raised seventh lies between the seventh and the upper la.
    const int sol = f.keys.GetButton(10)->Left();
    // Button 11 is eleven semitones above the tonic, the raised seventh of the minor scale. It has
    // to stand right of button 10 and in the upper row, which means a smaller Top.
    const int raised = f.keys.GetButton(11)->Left();
    EXPECT_GT(raised, sol);
    EXPECT_LT(f.keys.GetButton(11)->Top(), f.keys.GetButton(10)->Top());
    EXPECT_EQ(f.keys.Caption(0), ToneNaming().GetToneNameEx(9, f.list.Key().ChromaticAccidental(9), 5, &f.list.Key()));
}

TEST(Solfege, BasePitchFollowsTheAnswer)
{
    struct Case { int lowest; int shift; };
    // The base moves by whole octaves, and the cases fit the distance from 60 rounded down: 71 is
    // 11 above and gives 0, 72 gives 12, and 40 is 20 below and gives -24, not -12.
    for (const Case c : {Case{84, 24}, Case{60, 0}, Case{71, 0}, Case{72, 12}, Case{40, -24}}) {
        tSolfegeFixture f;
        const int tonic = f.keys.BasePitch();
        f.Add(c.lowest, qrSelected);
        EXPECT_EQ(f.keys.BasePitch(), tonic + c.shift) << c.lowest;
    }
    // The lower range starts an octave lower per extra octave.
    tSolfegeFixture f;
    const int tonic = f.keys.BasePitch();
    f.list.SetOptionBit(2, true);
    f.list.SetOptionBit(1, true);
    f.keys.SetTwoOctaves(true);
    // Two octaves together with the extra button take the base down 24 semitones, not 12.
    EXPECT_EQ(f.keys.BasePitch(), tonic - 24);
}

TEST(Solfege, OctaveMarksOfTwoOctaves)
{
    tSolfegeFixture f;
    f.keys.SetTwoOctaves(true);
    const std::string low = f.keys.Caption(0);
    // By default the lower octave is plain and the upper one carries the mark. Option bit 2 turns
    // this round: the lower octave gets a comma and the upper one becomes plain. The captions are
    // read straight after the option changes, with no rebuild between.
    EXPECT_EQ(f.keys.Caption(12), low + "'");
    f.list.SetOptionBit(2, true);
    EXPECT_EQ(f.keys.Caption(0), low + ",");
    EXPECT_EQ(f.keys.Caption(12), low);
}

TEST(Solfege, SamePitchTwiceFillsAndOutlines)
{
    tSolfegeFixture f;
    const int base = f.keys.BasePitch();
    f.Add(base + 4, qrCorrect);
    // The first note on a pitch fills the button; the second shows as its outline, so both results
    // can be seen on one key.
    f.Add(base + 4, qrWrong);
    f.Add(base + 7, qrSelected);
    f.keys.RefreshMarks();
    const tSolfegeButton* e = f.keys.GetButton(4);
    EXPECT_EQ(e->QuestionRelation(), qrCorrect);
    EXPECT_EQ(e->Mark(), qrWrong);
    EXPECT_TRUE(e->FrameVisible());
    EXPECT_EQ(e->FrameThickness(), 4);
    EXPECT_EQ(e->OutlineWidth(), 2);
    EXPECT_EQ(e->OutlineColor(), RelationColor(qrWrong));
    // A single note fills its button and leaves the outline mark unset.
    EXPECT_EQ(f.keys.GetButton(7)->Mark(), qrNotSelected);
    EXPECT_FALSE(f.keys.GetButton(0)->FrameVisible());
    // Clearing restores the plain frame.
    f.voice->Clear();
    f.keys.RefreshMarks();
    // The button found before Clear() is still the same object; refreshing resets marks without
    // replacing buttons.
    EXPECT_EQ(e->Mark(), qrNotSelected);
    EXPECT_EQ(e->FrameThickness(), 3);
    EXPECT_FALSE(e->FrameVisible());
}

TEST(Solfege, MessagesRefreshTheMarks)
{
    tSolfegeFixture f;
    f.Add(f.keys.BasePitch() + 2, qrSelected);
    for (const std::uint8_t code : {imRelease, imNoteMarked, imNoteUnmarked, imCursorMoved}) {
        // Wipes the relation by hand, so that the check passes only if this very message brought
        // it back from the voice.
        f.keys.GetButton(2)->SetQuestionRelation(qrNotSelected);
        f.keys.HandleMessage(f.manager, code, {});
        EXPECT_EQ(f.keys.GetButton(2)->QuestionRelation(), qrSelected) << int(code);
    }
    f.list.SetOptionBit(0, true);
    // Option bit 0 asks for two octaves, and the repaint message makes the keyboard read it and
    // grow from 12 to 24 buttons.
    f.keys.HandleMessage(f.manager, imRepaint, {});
    EXPECT_TRUE(f.keys.TwoOctaves());
    EXPECT_EQ(f.keys.Count(), 24);
}

TEST(Solfege, SpaceSendsPressAndReleaseWithTheButtonsPitch)
{
    tSolfegeFixture f;
    int key = vkSpace;
    f.keys.GetButton(5)->KeyDown(key, 0);
    ASSERT_FALSE(f.manager.Log.empty());
    EXPECT_EQ(f.manager.Log.back().code, imPress);
    EXPECT_EQ(f.manager.Log.back().note->GetPitch(), f.keys.BasePitch() + 5);
    f.keys.GetButton(5)->KeyUp(vkSpace, 0);
    EXPECT_EQ(f.manager.Log.back().code, imRelease);
}

TEST(Solfege, PointerOnAButtonSetsTheToneAndPresses)
{
    tSolfegeFixture f;
    f.keys.GetButton(3)->MouseDown(tMouseButton::Left, 1, 1);
    const std::vector<std::uint8_t> codes = f.manager.Codes();
    // The tone has to be announced before the press. One more code may stand between the two, so
    // the test looks at the third from the end and at the last.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[codes.size() - 3], imToneCreated);
    EXPECT_EQ(codes.back(), imPress);
    EXPECT_EQ(f.keys.GetTonePitch(), f.keys.BasePitch() + 3);
    f.keys.GetButton(3)->MouseUp(tMouseButton::Left, 1, 1);
    EXPECT_EQ(f.manager.Codes().back(), imRelease);
}

TEST(Solfege, TabGoesToTheTabHandler)
{
    tSolfegeFixture f;
    struct Call { int kind; bool forward; int start; };
    std::vector<Call> calls;
    f.keys.TabHandler = [&](std::uint8_t kind, bool forward, int start) { calls.push_back({kind, forward, start}); };
    int key = vkTab;
    f.keys.GetButton(7)->KeyDown(key, 0);
    // KeyDown takes the key by reference and may change it, so it is set again for the second
    // call.
    key = vkTab;
    f.keys.GetButton(2)->KeyDown(key, ssShift);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, 15);
    EXPECT_TRUE(calls[0].forward);
    EXPECT_EQ(calls[0].start, 7);
    EXPECT_FALSE(calls[1].forward);
    EXPECT_EQ(calls[1].start, 2);
}

namespace {

// Stands in for the view and notes the tag of the button that asks for the focus.
struct tFocusLog : IFramedButtonView {
    std::vector<int> focused;
    void ButtonChanged(tFramedButton&) override {}
    void TakeFocus(tFramedButton& button) override { focused.push_back(button.Tag); }
};

}  // namespace

TEST(Solfege, ArrowsMoveTheFocusByRowAndBySemitone)
{
    tSolfegeFixture f;
    tFocusLog log;
    for (int i = 0; i < f.keys.Count(); ++i)
        f.keys.GetButton(i)->SetView(&log);
    // Left and right stay within a row, so 6 goes left to 3 across the gap between the groups of
    // black keys. Up and down step by a semitone and change rows freely. At either end nothing
    // takes the focus, written as -1.
    struct Case { int from; int key; int to; };
    const Case cases[] = {
        {2, vkRight, 4}, {4, vkLeft, 2}, {1, vkRight, 3}, {6, vkLeft, 3},   // same row
        {4, vkUp, 5}, {4, vkDown, 3},                                       // semitones
        {0, vkLeft, -1}, {0, vkDown, -1}, {11, vkUp, -1}, {11, vkRight, -1},
    };
    for (const Case& c : cases) {
        log.focused.clear();
        int key = c.key;
        f.keys.GetButton(c.from)->KeyDown(key, 0);
        if (c.to == -1)
            EXPECT_TRUE(log.focused.empty()) << c.from << " " << c.key;
        else
            EXPECT_EQ(log.focused, std::vector<int>{c.to}) << c.from << " " << c.key;
    }
    log.focused.clear();
    int key = vkRight;
    // With Ctrl held, an arrow does not move the focus.
    f.keys.GetButton(2)->KeyDown(key, ssCtrl);
    EXPECT_TRUE(log.focused.empty());
    f.keys.FocusButton(9);
    EXPECT_EQ(log.focused, std::vector<int>{9});
    // The log is destroyed before the fixture, so the buttons must let go of it first.
    for (int i = 0; i < f.keys.Count(); ++i)
        f.keys.GetButton(i)->SetView(nullptr);
}
