#include "setup/ui/exsetupform.h"
#include "setup/ui/setupdialog_common.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/rhythmpageform.h"

namespace {

class PanelHost : public ILessonPageHost {
public:
    QWidget panel;
    void TakePage(QWidget& page) override { page.setParent(&panel); }
};

struct ExSetupFormTest : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    tProgramSettingsRec settings;
    tExSetupParentObject object{nullptr, settings};
    tQtSetupDialogs dialogs;
    tExerciseSetupV6 setups{nullptr};
    tToneDataV6 toneData;
    std::function<void(tExSetupParentForm&)> script;
    bool pressOk = true;

    void SetUp() override
    {
        SetupDialogUi::Hooks().Run = [this](QDialog& dialog) {
            auto& form = static_cast<tExSetupParentForm&>(dialog);
            if (script)
                script(form);
            dialog.findChild<QPushButton*>(pressOk ? "Button_Ok" : "Button2")->click();
            return dialog.result();
        };
    }
    void TearDown() override { SetupDialogUi::Hooks() = {}; }
};

}  // namespace

TEST_F(ExSetupFormTest, ExerciseZeroShowsTheChordPageOfTheFirstExercise)
{
    tExSetupParentForm form(object, dialogs);
    QWidget* shown = nullptr;
    script = [&](tExSetupParentForm& f) { shown = f.findChild<QStackedWidget*>("Panel_Upper")->currentWidget(); };
    pressOk = false;
    EXPECT_FALSE(form.Execute(0, toneData, "", setups));
    EXPECT_EQ(object.CurrentExercise(), 1);
    EXPECT_EQ(shown, &form.ChordPageWidget());
}

TEST_F(ExSetupFormTest, ThreeEightOnExerciseFourReachesTheCaller)
{
    tExSetupParentForm form(object, dialogs);
    script = [](tExSetupParentForm& f) {
        tRytmeOps& page = f.RhythmPageWidget();
        page.show();
        QTest::mouseClick(page.TimeSignatureButton(5), Qt::LeftButton);
        QTest::mouseClick(page.TimeSignatureButton(4), Qt::LeftButton);
        EXPECT_FALSE(page.ElementButton(1)->isEnabled());
    };
    ASSERT_TRUE(form.Execute(4, toneData, "", setups));
    EXPECT_TRUE(object.Changed());
    bool toneChanged = true, setupChanged = false;
    object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
    EXPECT_FALSE(toneChanged);
    EXPECT_TRUE(setupChanged);
    EXPECT_EQ(RecordWord(setups.GetRhythmSetup(4)->Record.data(), kRhTimeSignatures), 0x0020);
}

TEST_F(ExSetupFormTest, ProgressionsHideTheCompactList)
{
    tExSetupParentForm form(object, dialogs);
    bool visible = true;
    script = [&](tExSetupParentForm& f) { visible = f.CompactListAction()->isVisible(); };
    form.Execute(10, toneData, "", setups);
    EXPECT_FALSE(visible);
    form.Execute(2, toneData, "", setups);
    EXPECT_TRUE(visible);
}

TEST_F(ExSetupFormTest, APageInTheLessonPanelComesBackAtTheNextExecute)
{
    tExSetupParentForm form(object, dialogs);
    PanelHost host;
    form.SetLessonHost(&host);
    object.EditLessonSetup(1);
    EXPECT_EQ(form.ChordPageWidget().parentWidget(), &host.panel);
    form.Execute(1, toneData, "", setups);
    EXPECT_NE(form.ChordPageWidget().parentWidget(), &host.panel);
    EXPECT_EQ(form.findChild<QStackedWidget*>("Panel_Upper")->currentWidget(), &form.ChordPageWidget());
}

TEST_F(ExSetupFormTest, MelodyPageGeneratedMelodiesHideTheSongChoices)
{
    tExSetupParentForm form(object, dialogs);
    bool melodyKeyVisible = true;
    bool shownIsMelody = false;
    script = [&](tExSetupParentForm& f) {
        f.show();
        shownIsMelody = f.findChild<QStackedWidget*>("Panel_Upper")->currentWidget() == &f.MelodyPageWidget();
        auto* melodyKey = f.MelodyPageWidget().findChild<QWidget*>("RadioButton_MelodyKey");
        melodyKeyVisible = melodyKey && melodyKey->isVisible();
        auto* songs = f.MelodyPageWidget().findChild<QRadioButton*>("RadioButton_MelodyDatabase");
        songs->click();
        EXPECT_TRUE(melodyKey->isVisible());
    };
    ASSERT_TRUE(form.Execute(9, toneData, "", setups));
    EXPECT_TRUE(shownIsMelody);
    EXPECT_FALSE(melodyKeyVisible);
    EXPECT_TRUE(object.Changed());
}
