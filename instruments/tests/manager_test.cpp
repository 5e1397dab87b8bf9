/*
 * Drives a manager with fake instruments and a fake client and compares the exact codes that reach
 * them. A message passes from an instrument to the manager, which either drops it or broadcasts it
 * to the registered instruments, the sender included. The press owner, the attached client and the
 * voice list are the shared state that decides this. Several cases destroy an instrument or the
 * manager in the middle of a broadcast, which it has to survive.
 */
#include "instruments/manager.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "instruments/tests/manager_fakes.h"

using Codes = std::vector<int>;

namespace {

// The manager is declared first and so destroyed last, since the instruments' destructors still
// call it. It is held by pointer so that a test can destroy it earlier.
struct BasicManagerTest : ::testing::Test {
    std::unique_ptr<tCXBasicManager> manager = std::make_unique<tCXBasicManager>();
    FakeInstrument piano{tInstrumentKind::Piano};
    FakeInstrument staff{tInstrumentKind::Staff};

    void SetUp() override
    {
        manager->SetPlayer(nullptr);
        piano.Join(manager.get());
        staff.Join(manager.get());
        // Joining sends messages that reach instruments already registered, so the logs are
        // emptied only after both have joined.
        piano.Forget();
        staff.Forget();
    }
};

}  // namespace

TEST(InstrumentKinds, RangeExternalAndPlaybackRole)
{
    struct Case {
        tInstrumentKind kind;
        bool limited;
        bool external;
        int role;
    };
    // Only the first four kinds have a limited range and only the last two are external. Piano and
    // guitar have playback roles of their own; the other kinds get 0.
    const Case cases[] = {
        {tInstrumentKind::Piano, true, false, 1},         {tInstrumentKind::Guitar, true, false, 2},
        {tInstrumentKind::SolfegeKeys, true, false, 0},   {tInstrumentKind::AnswerButtons, true, false, 0},
        {tInstrumentKind::Staff, false, false, 0},        {tInstrumentKind::Text, false, false, 0},
        {tInstrumentKind::MidiKeyboard, false, true, 0},  {tInstrumentKind::Microphone, false, true, 0},
    };
    for (const Case& c : cases) {
        const FakeInstrument instrument(c.kind);
        EXPECT_EQ(instrument.IsRangeLimited(), c.limited) << static_cast<int>(c.kind);
        EXPECT_EQ(instrument.IsExternal(), c.external) << static_cast<int>(c.kind);
        EXPECT_EQ(instrument.PlaybackRole(), c.role) << static_cast<int>(c.kind);
    }
}

TEST(MessageObject, AnswersOnlyForItsKind)
{
    tCXNoteEx note(60, atNoAccidental, -1, 7);
    const tImObject object(&note);
    EXPECT_EQ(object.Note(), &note);
    EXPECT_EQ(object.Accidental(), nullptr);
    EXPECT_EQ(object.Option(), nullptr);
    // A null pointer counts as no object, even though it has a type.
    EXPECT_TRUE(tImObject(static_cast<tCXNoteEx*>(nullptr)).IsNone());
}

TEST_F(BasicManagerTest, PressOwnerHoldsTheInputUntilItReleases)
{
    // The first press takes the input. The staff's press, played note and tone change are then
    // dropped before the broadcast, so both logs show just the piano's press and the refresh.
    piano.Send(imPress);
    staff.Send(imPress);
    staff.SendOwned(imTonePlayed, std::make_unique<tCXNoteEx>(62, atNoAccidental, -1, 7));   // freed, not kept
    staff.Send(imToneChanged);
    EXPECT_EQ(manager->PressOwner(), &piano);
    manager->Refresh(false);
    EXPECT_EQ(piano.Codes(), (Codes{imPress, imRepaint}));
    EXPECT_EQ(staff.Codes(), (Codes{imPress, imRepaint}));

    // Repaint and marking messages of the other instrument still pass.
    staff.Send(imRepaint);
    staff.Send(imNoteMarked);
    // The release from the owner frees the input and is itself broadcast, so it shows up in the
    // piano's log too. After it the staff can take over.
    piano.Send(imLimitedRelease);
    EXPECT_EQ(manager->PressOwner(), nullptr);
    staff.Send(imPress);
    EXPECT_EQ(manager->PressOwner(), &staff);
    EXPECT_EQ(piano.Codes(), (Codes{imPress, imRepaint, imRepaint, imNoteMarked, imLimitedRelease, imPress}));
}

TEST_F(BasicManagerTest, UnregisteringIsNotBroadcastAndSilencesTheInstrument)
{
    // The piano hears nothing of this, and the staff's next repaint is dropped because it is no
    // longer registered. The one repaint in the log is the piano's own.
    staff.Send(imUnregister);
    staff.Send(imRepaint);
    piano.Send(imRepaint);
    EXPECT_EQ(piano.Codes(), (Codes{imRepaint}));
    EXPECT_TRUE(staff.Codes().empty());
    EXPECT_FALSE(manager->IsRegistered(staff));

    // Instruments of another manager are ignored, and their code-4 notes freed.
    FakeInstrument stranger(tInstrumentKind::MidiKeyboard);
    // Setting the pointer directly skips the registration that Join would do, so this instrument
    // can send without being known.
    stranger.manager = manager.get();
    stranger.SendOwned(imTonePlayed, std::make_unique<tCXNoteEx>(64, atNoAccidental, -1, 7));
    stranger.Send(imPress);
    EXPECT_EQ(piano.Codes(), (Codes{imRepaint}));
    // Cleared so that the destructor does not report the removal of an instrument that was never
    // registered.
    stranger.manager = nullptr;
}

TEST_F(BasicManagerTest, SecondAttachDetachesTheFirstClientWhileTheOldTargetStays)
{
    FakeClient first;
    FakeClient second;
    tCXVoiceListBase listA;
    tCXVoiceListBase listB;
    manager->Attach(&first, &listA);
    EXPECT_EQ(first.codes, (Codes{mcAttached}));
    piano.Forget();
    // The order is: detach the first client, attach the second, then switch the list. Both calls
    // therefore still see listA, and the instruments get a single repaint for the whole change.
    manager->Attach(&second, &listB);
    EXPECT_EQ(first.codes, (Codes{mcAttached, mcDetached}));
    EXPECT_EQ(first.listsSeen.back(), &listA);
    EXPECT_EQ(second.codes, (Codes{mcAttached}));
    EXPECT_EQ(second.listsSeen.back(), &listA);   // the target changes after the calls
    EXPECT_EQ(manager->GetVoiceList(), &listB);
    EXPECT_EQ(piano.Codes(), (Codes{imRepaint}));
    // Detaching also clears the voice list.
    manager->Detach(&second);
    EXPECT_EQ(second.codes, (Codes{mcAttached, mcDetached}));
    EXPECT_EQ(manager->GetVoiceList(), nullptr);
}

TEST_F(BasicManagerTest, AnswerChangedCallsTheClientAndIsBroadcast)
{
    FakeClient client;
    manager->Attach(&client, nullptr);
    piano.Forget();
    staff.Send(imAnswerChanged);
    EXPECT_EQ(client.codes, (Codes{mcAttached, mcAnswerChanged}));
    EXPECT_EQ(piano.Codes(), (Codes{imAnswerChanged}));
    // With true, the refresh sends the answer change after the repaint; with false it sends the
    // repaint only.
    manager->Refresh(true);
    EXPECT_EQ(piano.Codes(), (Codes{imAnswerChanged, imRepaint, imAnswerChanged}));
    // The client is a local and dies before the fixture's manager, which would otherwise still
    // call it on destruction.
    manager->Detach(&client);
}

TEST_F(BasicManagerTest, UnpitchedNotesReachTheStaffButNotTheRangeLimited)
{
    tCXNoteEx rhythm(60, atNoAccidental, -1, 7);
    rhythm.Unpitched = true;
    // The note is filtered by receiver, not by sender: the staff gets its own message back, while
    // the range-limited piano is skipped.
    staff.Send(imToneChanged, &rhythm);
    EXPECT_TRUE(piano.Codes().empty());
    EXPECT_EQ(staff.Codes(), (Codes{imToneChanged}));
}

TEST_F(BasicManagerTest, CurrentNoteIndexGoesStraightToStaffAndText)
{
    FakeInstrument text(tInstrumentKind::Text);
    text.Join(manager.get());
    text.Forget();
    tCXVoiceListBase list;
    manager->Attach(nullptr, &list);
    piano.Forget();
    staff.Forget();
    text.Forget();
    // The piano now holds the input, yet the index change below still reaches staff and text.
    piano.Send(imPress);   // no filter either
    manager->SetCurrentNoteIndex(3);
    // Setting the same index again sends nothing, so the logs hold one change message.
    manager->SetCurrentNoteIndex(3);
    EXPECT_EQ(list.CurrentNoteIndex, 3);
    EXPECT_EQ(staff.Codes(), (Codes{imPress, imCurrentNoteChanged}));
    EXPECT_EQ(text.Codes(), (Codes{imPress, imCurrentNoteChanged}));
    EXPECT_EQ(piano.Codes(), (Codes{imPress}));
}

TEST(StandaloneManager, HasNoClientAndKeepsItsList)
{
    tCXStandaloneManager manager;
    FakeClient client;
    tCXVoiceListBase own;
    tCXVoiceListBase other;
    manager.SetVoiceList(&own);
    // Attach and Detach leave this manager as it was: the client gets no call and the list set
    // above stays.
    manager.Attach(&client, &other);
    manager.Detach(&client);
    EXPECT_TRUE(client.codes.empty());
    EXPECT_EQ(manager.GetVoiceList(), &own);
}

TEST_F(BasicManagerTest, DestroyingTheManagerTellsClientOnceAndInstruments)
{
    FakeClient client;
    manager->Attach(&client, nullptr);
    // The client hears of the detachment exactly once. The instruments lose their manager pointer,
    // so their own destructors later call nothing.
    manager.reset();
    EXPECT_EQ(client.codes, (Codes{mcAttached, mcDetached}));
    EXPECT_EQ(piano.destroyedNotices, 1);
    EXPECT_EQ(staff.destroyedNotices, 1);
    EXPECT_EQ(piano.manager, nullptr);
}

TEST_F(BasicManagerTest, BroadcastSkipsInstrumentsDestroyedOnTheWay)
{
    // Joins last, so its turn in the broadcast comes after the piano's. The hook destroys it in
    // between, its destructor removes it from the manager during the loop, and the broadcast must
    // not touch it afterwards.
    auto late = std::make_unique<FakeInstrument>(tInstrumentKind::Text);
    late->Join(manager.get());
    staff.Forget();
    piano.onMessage = [&](std::uint8_t code, tImObject) {
        if (code == imRepaint)
            late.reset();
    };
    manager->Refresh(false);
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(staff.Codes(), (Codes{imRepaint}));
    EXPECT_EQ(manager->Instruments().size(), 2u);
}

TEST_F(BasicManagerTest, ManagerDestroyedDuringItsBroadcast)
{
    piano.onMessage = [&](std::uint8_t code, tImObject) {
        if (code == imRepaint)
            manager.reset();
    };
    // The manager is gone by the time the piano's hook returns. The loop has to stop there without
    // using its own members, which is why the staff receives nothing.
    piano.Send(imRepaint);
    EXPECT_EQ(manager, nullptr);
    EXPECT_TRUE(staff.Codes().empty());
}

TEST_F(BasicManagerTest, DestroyedPressOwnerReleasesTheInput)
{
    auto keyboard = std::make_unique<FakeInstrument>(tInstrumentKind::MidiKeyboard);
    keyboard->Join(manager.get());
    keyboard->Send(imPress);
    // The destructor reports the removal while the keyboard still holds the input. Without a
    // release at that point, no other instrument could press again.
    keyboard.reset();
    EXPECT_EQ(manager->PressOwner(), nullptr);
    piano.Forget();
    staff.Send(imPress);
    EXPECT_EQ(piano.Codes(), (Codes{imPress}));
}
