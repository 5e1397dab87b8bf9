#include "core/dialoghelpers.h"

#include <gtest/gtest.h>

#include "core/tests/fake_dialog_host.h"

TEST(DialogHelpers, InfoMessageUsesInformationFlagsAndRestoresHost)
{
    FakeDialogHost fake;
    {
        DialogHelpers::ScopedDialogHost scope(fake);
        DialogHelpers::ShowInfoMessage("Error loading language file", "no such file");
        EXPECT_EQ(DialogHelpers::ShowAppMessageBox("Title", "Question", "", DialogHelpers::mbYesNo), DialogHelpers::idCancel);
    }
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].message, "Error loading language file");
    EXPECT_EQ(fake.boxes[0].details, "no such file");
    EXPECT_EQ(fake.boxes[0].flags, DialogHelpers::mbIconInformation);
    EXPECT_EQ(fake.boxes[1].message, "Question");   // the title overload drops the title
    DialogHelpers::ShowInfoMessage("after scope", "");
    EXPECT_EQ(fake.boxes.size(), 2u);
}
