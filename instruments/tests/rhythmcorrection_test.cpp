/*
 * Checks how a cursor query from a staff reaches the rhythm correction manager and ends as a
 * changed mark and cursor in the answer voice. The fixture joins a fake staff and a fake client to
 * one manager. Click() sends the query, and the tests then read the voice and what the staff
 * recorded.
 */
#include "instruments/rhythmcorrection.h"

#include <vector>

#include <gtest/gtest.h>

#include "instruments/tests/manager_fakes.h"

namespace {

struct RhythmCorrection : ::testing::Test {
    RhythmCorrection()
    {
        manager.SetPlayer(nullptr);
        manager.Attach(&client, &answer.list);
        staff.Join(&manager);
        // Joining may already have recorded something; clearing it lets Codes() be compared with
        // the exact list of clicks.
        staff.Forget();
    }
    // The manager is declared after the staff and so destroyed first; leaving here keeps the staff
    // from holding a dead pointer.
    ~RhythmCorrection() override { staff.Join(nullptr); }

    tCXNoteEx* Click(int index, bool between)
    {
        tInsertPosition position{index, static_cast<std::uint8_t>(between ? 1 : 0)};
        // The manager must hand back the same record it was given, even when it has no edit voice.
        EXPECT_EQ(staff.Query(imCursorMoved, &position), &position);
        return staff.objects.empty() ? nullptr : staff.objects.back().Note();
    }
    bool Marked(int index) const { return answer.voice->GetNote(index)->IsUserMarked(); }

    AnswerList answer{{60, 62, 64}};
    FakeClient client;
    FakeInstrument staff{tInstrumentKind::Staff};
    tCXRhythmCorrectionManager manager;
};

TEST_F(RhythmCorrection, AClickOnANoteTogglesItsMarkAndAClickBetweenNotesOnlyMovesTheCursor)
{
    EXPECT_EQ(Click(1, false), answer.voice->GetNote(1));
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(Click(1, false), answer.voice->GetNote(1));
    EXPECT_FALSE(Marked(1));

    EXPECT_EQ(Click(2, true), nullptr);
    EXPECT_EQ(answer.voice->CursorIndex(), 2);
    EXPECT_TRUE(answer.voice->CursorGap());
    // Note 1 was toggled twice, so no mark is left.
    EXPECT_FALSE(Marked(0) || Marked(1) || Marked(2));
    EXPECT_EQ(staff.Codes(), (std::vector<int>{imCursorMoved, imCursorMoved, imCursorMoved}));

    // A read-only voice moves the cursor but keeps the marks.
    answer.voice->ReadOnly = true;
    EXPECT_EQ(Click(0, false), answer.voice->GetNote(0));
    EXPECT_FALSE(Marked(0));
    EXPECT_TRUE(client.codes.empty() || client.codes == std::vector<int>{mcAttached});
}

TEST_F(RhythmCorrection, WithoutAnEditVoiceListTheQueryChangesNothing)
{
    tCXVoiceListStaff plain(true, 0);
    manager.Attach(&client, &plain);
    EXPECT_EQ(manager.GetEditVoice(), nullptr);
    staff.Forget();
    EXPECT_EQ(Click(1, false), nullptr);
    EXPECT_TRUE(staff.Codes().empty());
    EXPECT_FALSE(Marked(1));
}

}  // namespace
