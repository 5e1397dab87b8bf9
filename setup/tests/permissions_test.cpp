/*
 * Checks how a permission model turns a stored option block into check boxes and lists, and back
 * into a block. Each test loads a block together with an exercise's masks and a capability word,
 * then reads the model's state or the block it stores. The first longword of a block holds the
 * options left to the user, the second those switched on, and bytes from offset 8 on hold list
 * choices and numbers. Captions come from a fake menu source, so the expected item counts follow
 * from its table.
 */
#include "setup/permissions.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/langtexts.h"

using namespace ExSetupPermissions;

namespace {

class FakeMenus : public IPermissionMenus {
public:
    std::string Caption(std::string_view object) const override { return std::string(object); }
    std::vector<std::string> ItemCaptions(std::string_view menu) const override
    {
        // A menu that is not in the table gives an empty list rather than an error.
        const auto it = m_items.find(std::string(menu));
        return it == m_items.end() ? std::vector<std::string>{} : it->second;
    }
    std::vector<int> ItemTags(std::string_view menu) const override
    {
        // The tags run parallel to the captions of the same menu, so position 3, "6 s", carries 6.
        // Keep both the same length and the tags ascending: the time limit test expects the first
        // tag that reaches the stored value.
        return menu == "Menub_AnswerTimeLimit" ? std::vector<int>{0, 2, 4, 6, 10} : std::vector<int>{};
    }

private:
    std::map<std::string, std::vector<std::string>> m_items = {
        {"Menub_Autoanswer", {"off", "on", "after"}},
        {"Menub_Tonenaming", {"letters", "solfege", "numbers"}},
        {"Menub_NoteIdentification", {"absolute", "any octave", "relative"}},
        {"Menub_NoteArticulation", {"legato", "staccato", "mixed"}},
        {"Menub_ReplayQuestionLimit", {"no limit", "1", "2", "3"}},
        {"Menub_AnswerTimeLimit", {"no limit", "2 s", "4 s", "6 s", "10 s"}},
        {"Menub_MetronomeClicks", {"none", "first", "compound", "all"}},
    };
};

tWindowOptionBlock Block(std::initializer_list<int> bytes)
{
    // The block starts zeroed, so a short list leaves the remaining bytes at 0. The list must not
    // be longer than the block, as the loop has no bound of its own.
    tWindowOptionBlock block{};
    std::size_t i = 0;
    for (const int b : bytes)
        block[i++] = static_cast<std::uint8_t>(b);
    return block;
}

// Piano and guitar left to the user, buttons and click tones forced on,
// then one value in each option byte.
const tWindowOptionBlock kMixed = Block({0x06, 0, 0, 0, 0x41, 0, 0, 0, 2, 2, 1, 5, 7, 5, 1, 2, 3});

struct PermissionsTest : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    FakeMenus menus;
    // The extra list entry takes its caption from text 563, so it has to be set before a test
    // calls Load.
    void SetUp() override { texts.Texts().Set(563, "user may choose"); }
};

}  // namespace

TEST_F(PermissionsTest, LoadThenStoreGivesTheGoldenBlocks)
{
    struct Case {
        int exercise;
        tWindowOptionBlock in;
        tWindowOptionBlock out;
    };
    // Two effects to follow in kMixed: byte 13 goes from 5 to 6, the next time limit on offer, and
    // in exercises 3 and 9 option 0 leaves the on set (0x41 becomes 0x40) and turns up as bit 0 of
    // the user set.
    const Case cases[] = {
        {1, tWindowOptionBlock{}, Block({0x00, 0x80, 0x20, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0})},
        {1, kMixed, Block({0x06, 0x80, 0x20, 0x00, 0x41, 0, 0, 0, 2, 2, 1, 5, 7, 6, 1, 2, 3})},
        // Disabled options land in the user set; the hidden identification list is user-chosen.
        {3, kMixed, Block({0xB7, 0x8D, 0x60, 0x00, 0x40, 0, 0, 0, 2, 3, 1, 5, 7, 6, 0, 2, 3})},
        // Forced-on staff and key signature go to the user set; stored mode 2 reads as user may choose.
        {9, kMixed, Block({0x0F, 0x81, 0x60, 0x00, 0x40, 0, 0, 0, 2, 3, 1, 5, 7, 6, 1, 2, 3})},
    };
    for (const auto& c : cases) {
        tPermissionModel model(menus);
        model.Load(c.in, ExerciseMasks(c.exercise), 0);
        EXPECT_EQ(model.Store(), c.out) << "exercise " << c.exercise;
    }
}

TEST_F(PermissionsTest, EveryExerciseStoresItsFixedOptionsAsUserChoices)
{
    for (int exercise = 1; exercise <= 14; ++exercise) {
        const tPermissionMasks masks = ExerciseMasks(exercise);
        tPermissionModel model(menus);
        model.Load(kMixed, masks, 0);
        const tWindowOptionBlock out = model.Store();
        const std::uint32_t userSet = RecordLongword(out.data(), 0);
        const std::uint32_t onSet = RecordLongword(out.data(), 4);
        // The mask keeps bits 0 to 18, the check box options; bits 21 and 22 of the user set are
        // checked apart from them.
        const std::uint32_t fixed = (masks.ForcedOn | masks.Disabled) & 0x7FFFF;
        EXPECT_EQ(userSet & fixed, fixed) << exercise;
        EXPECT_EQ(onSet & fixed, 0u) << exercise;
        EXPECT_TRUE(userSet & (1u << 21)) << exercise;
        for (int k = 0; k < kOptionCount; ++k)
            if (masks.ForcedOn & (1u << k)) {
                // On screen a forced option is ticked and locked, although the stored block lists
                // it as a user choice and not as on.
                EXPECT_FALSE(model.Option(k).Enabled) << exercise << " " << k;
                EXPECT_EQ(model.Option(k).State, tCheckState::On) << exercise << " " << k;
            }
        // Load -> store is stable.
        tPermissionModel again(menus);
        again.Load(out, masks, 0);
        EXPECT_EQ(again.Store(), out) << exercise;
    }
}

TEST_F(PermissionsTest, AnswerIdentificationList)
{
    struct Case {
        int exercise, stored;
        bool visible;
        std::size_t items;
        int selected, storedBack;
    };
    // The menu has three modes and the list adds "user may choose" at the end, which makes four
    // items. Exercise 9 drops the last mode, so that entry moves from position 3 to 2 but is still
    // stored as 3.
    const Case cases[] = {
        {3, 0, false, 4, 3, 3},   // hidden: user may choose, bit 22
        {9, 2, true, 3, 2, 3},    // without the relative mode, 2 reads as user may choose
        {9, 1, true, 3, 1, 1},
        {9, 3, true, 3, 2, 3},
        {1, 2, true, 4, 2, 2},
        {10, 1, true, 4, 3, 3},   // shown, disabled
    };
    for (const auto& c : cases) {
        tPermissionModel model(menus);
        tWindowOptionBlock block{};
        block[9] = static_cast<std::uint8_t>(c.stored);
        model.Load(block, ExerciseMasks(c.exercise), 0);
        const tPermissionList& list = model.List(kAnswerIdentification);
        EXPECT_EQ(list.Visible, c.visible) << c.exercise;
        EXPECT_EQ(list.Items.size(), c.items) << c.exercise;
        EXPECT_EQ(list.Selected, c.selected) << c.exercise;
        const tWindowOptionBlock out = model.Store();
        EXPECT_EQ(out[9], c.storedBack) << c.exercise;
        // Bit 22 of the user set repeats what byte 9 says: it is 1 exactly when the stored choice
        // is 3.
        EXPECT_EQ((RecordLongword(out.data(), 0) >> 22) & 1u, c.storedBack == 3 ? 1u : 0u) << c.exercise;
    }
}

TEST_F(PermissionsTest, TempoAndRepeatingRhythmNeverForcedOn)
{
    tPermissionModel model(menus);
    model.Load(tWindowOptionBlock{}, ExerciseMasks(4), 2);
    // Options 9 and 10 switch between off and user choice only, so the second click is already
    // back at off, where option 13 below needs two clicks to reach on.
    for (const int k : {9, 10}) {
        ASSERT_EQ(model.Option(k).State, tCheckState::Off);
        model.Click(k);
        EXPECT_EQ(model.Option(k).State, tCheckState::UserChoice) << k;
        model.Click(k);
        EXPECT_EQ(model.Option(k).State, tCheckState::Off) << k;
    }
    model.Click(13);   // other boxes go round all three states
    model.Click(13);
    EXPECT_EQ(model.Option(13).State, tCheckState::On);
    EXPECT_TRUE(model.NewQuestionDelay().Enabled);
    model.Click(13);
    EXPECT_FALSE(model.NewQuestionDelay().Enabled);
}

TEST_F(PermissionsTest, CapabilityWordShowsAndHides)
{
    tPermissionModel model(menus);
    model.Load(tWindowOptionBlock{}, ExerciseMasks(4), 1u << 1);
    EXPECT_FALSE(model.AnswerInputGroupVisible());
    EXPECT_TRUE(model.RhythmGroupVisible());
    EXPECT_TRUE(model.Option(10).Visible);
    EXPECT_FALSE(model.Option(16).Visible);

    // The same model is loaded a second time, so this Load has to replace the visibility left by
    // the first one, in both directions.
    model.Load(tWindowOptionBlock{}, ExerciseMasks(1), (1u << 9) | (1u << 13));
    EXPECT_TRUE(model.AnswerInputGroupVisible());
    EXPECT_FALSE(model.RhythmGroupVisible());
    EXPECT_FALSE(model.Option(11).Visible);
    EXPECT_TRUE(model.Option(16).Visible);
    EXPECT_FALSE(model.Option(17).Visible);
    EXPECT_TRUE(model.Option(18).Visible);
}

TEST_F(PermissionsTest, ArticulationListLosesItsFirstModeWithoutBit3)
{
    tWindowOptionBlock block{};
    block[15] = 1;
    struct Case {
        std::uint16_t capabilities;
        std::size_t items;
        int selected;
        int stored;
    };
    // With bit 3 the stored 1 keeps its place among four items. Without it the list has three, the
    // 1 finds no item, and position 0 is selected and stored as 0.
    const Case cases[] = {{0, 3, 0, 0}, {1u << 3, 4, 1, 1}};
    for (const auto& c : cases) {
        tPermissionModel model(menus);
        model.Load(block, ExerciseMasks(1), c.capabilities);
        EXPECT_EQ(model.List(kArticulation).Items.size(), c.items);
        EXPECT_EQ(model.List(kArticulation).Selected, c.selected);
        EXPECT_EQ(model.Store()[15], c.stored);
    }
}

TEST_F(PermissionsTest, AllZeroBlockOpensForcedOffWithFirstItems)
{
    tPermissionModel model(menus);
    model.Load(tWindowOptionBlock{}, ExerciseMasks(2), 0);
    for (int k = 0; k < kOptionCount; ++k)
        EXPECT_EQ(model.Option(k).State, tCheckState::Off) << k;
    // The identification list is left out because it need not open at position 0: when hidden it
    // stands on "user may choose", as its own test shows.
    for (int l = 0; l < kListCount; ++l)
        if (l != kAnswerIdentification)
            EXPECT_EQ(model.List(static_cast<tListId>(l)).Selected, 0) << l;
    EXPECT_EQ(model.List(kMetronome).Items[0].Text, "none");
    EXPECT_EQ(model.RepeatDelay().Value, 1);   // the repetition delay is at least a second
    EXPECT_EQ(model.List(kToneNaming).Items[0].Text, "user may choose");
}

TEST_F(PermissionsTest, TimeLimitTakesTheFirstItemAtLeastTheStoredValue)
{
    struct Case {
        int stored, position, storedBack;
    };
    // A stored 3 has no item of its own and moves up to 4 at position 2. 200 lies beyond the
    // largest tag, so the last item is taken and 10 is stored back.
    const Case cases[] = {{0, 0, 0}, {3, 2, 4}, {10, 4, 10}, {200, 4, 10}};
    for (const auto& c : cases) {
        tPermissionModel model(menus);
        tWindowOptionBlock block{};
        block[13] = static_cast<std::uint8_t>(c.stored);
        model.Load(block, ExerciseMasks(1), 0);
        EXPECT_EQ(model.List(kAnswerTimeLimit).Selected, c.position) << c.stored;
        EXPECT_EQ(model.Store()[13], c.storedBack) << c.stored;
    }
}
