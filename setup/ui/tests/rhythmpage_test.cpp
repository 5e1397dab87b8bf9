#include "setup/ui/rhythmpageform.h"

#include <memory>

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"
#include "setup/ui/setupdialog_common.h"

TEST(RhythmPageWidget, ThreeEightDisablesTheWholeNoteAndTheStoreKeepsIt)
{
    auto setup = std::make_unique<tRhythmExSetupV6>(static_cast<tExerciseID>(4));
    setup->SetDefaults(false);
    RhythmPage::tRytmePageModel model;
    model.Load(*setup, false);
    tQtSetupDialogs dialogs;
    tRytmeOps page(model, dialogs);
    int edits = 0;
    page.OnUserEdit = [&] { ++edits; };
    page.ShowModel();
    page.show();
    EXPECT_TRUE(page.ElementButton(1)->isEnabled());
    QTest::mouseClick(page.TimeSignatureButton(5), Qt::LeftButton);   // 3/8 on
    QTest::mouseClick(page.TimeSignatureButton(4), Qt::LeftButton);   // 4/4 off
    EXPECT_FALSE(page.ElementButton(1)->isEnabled());
    EXPECT_FALSE(page.ElementButton(2)->isChecked());
    EXPECT_TRUE(page.ElementButton(23)->isEnabled());   // dotted quarter fills 3/8
    EXPECT_EQ(edits, 2);
    model.Store(*setup);
    EXPECT_EQ(RecordWord(setup->Record.data(), kRhTimeSignatures), 0x0020);
}
