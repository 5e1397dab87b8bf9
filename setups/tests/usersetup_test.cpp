/*
 * Checks that a user's stored setup text turns into a tExerciseSetupV6 on first use and is written
 * back from that object, and that without a maker the text stays untouched.
 */
#include "setups/usersetup.h"

#include <gtest/gtest.h>

#include "core/streams.h"
#include "core/users.h"

namespace {

// Puts the maker back as the test found it.
class UserSetupTest : public ::testing::Test {
protected:
    UserSetupTest() { DataAxs::InstallUserExerciseSetups(); }
    // Initialised before the constructor body runs, so it holds the maker that was set before
    // InstallUserExerciseSetups replaced it.
    ExSetupBridge::ScopedMaker m_restore{ExSetupBridge::Maker()};
};

TEST_F(UserSetupTest, ProfileTextBecomesTheUsersSetup)
{
    tExerciseSetupV6 mine(nullptr);
    // One changed flag makes this setup differ from the defaults, so a maker that skipped loading
    // the text would be noticed.
    mine.GetSetup(4)->SetControlFlagA(3, false);
    std::string text;
    mine.SaveToBase64(text);

    tUserInfo user(7);
    user.customExSetupData = text;
    tExerciseSetupV6* setup = DataAxs::UserExerciseSetup(user, nullptr);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->GetSetup(4)->Equals(*mine.GetSetup(4)));
    EXPECT_FALSE(setup->GetSetup(4)->Equals(*tExerciseSetupV6(nullptr).GetSetup(4)));
    EXPECT_EQ(user.customExSetupData, "");

    // Written back from the object.
    tMemoryStream profile;
    ASSERT_TRUE(user.WriteXml(kSectionsAll, false, false, profile, false));
    tUserInfo read(7);
    ASSERT_TRUE(read.ReadXml(false, profile, false));
    tExerciseSetupV6 back(nullptr);
    ASSERT_TRUE(back.LoadFromBase64(read.customExSetupData));
    for (int i = 1; i <= kSetupExerciseCount; ++i)
        EXPECT_TRUE(back.GetSetup(i)->Equals(*setup->GetSetup(i))) << i;
}

TEST_F(UserSetupTest, NoMakerNoSetup)
{
    const ExSetupBridge::ScopedMaker none(nullptr);
    tUserInfo user(7);
    user.customExSetupData = "kept";
    EXPECT_EQ(DataAxs::UserExerciseSetup(user, nullptr), nullptr);
    EXPECT_EQ(user.customExSetupData, "kept");
}

}  // namespace
