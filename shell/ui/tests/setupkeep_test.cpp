// The exercise setup window's choices survive a restart: what a user picks
// on the chord page is kept in the user's setup and shown again next time.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "setups/usersetup.h"
#include "core/users.h"
#include "core/userstore.h"
#include "exercises/kernel.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/tests/program_script.h"

namespace {

using namespace ProgramScript;

// A step that reaches chord identification's setup window as a user does:
// the exercise chosen on the home screen and begun (a new user's start
// opens the window), else the window opened from the menu once the
// exercise runs. Done when the window is up.
tScript::tStep OpenChordSetupWindow()
{
    auto phase = std::make_shared<int>(0);
    return [phase] {
        if (Modal("tExSetupParentForm") != nullptr)
            return true;
        if (QWidget* tip = Modal("Tipform")) {
            tip->close();
            return false;
        }
        tCantorixMain* main = MainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr)
            return false;
        if (*phase == 0) {
            if (main->size() != QSize(1280, 1024))
                main->resize(1280, 1024);
            for (QAbstractButton* button : main->PageArea()->findChildren<QAbstractButton*>())
                if (button->property("Tag").toInt() == 1 && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    *phase = 1;
                    break;
                }
        } else if (*phase == 1) {
            auto* begin = main->PageArea()->findChild<QAbstractButton*>("Button_Begin");
            if (begin != nullptr && begin->isVisible() && begin->isEnabled()) {
                Later([begin = QPointer<QAbstractButton>(begin)] {
                    if (begin != nullptr)
                        QTest::mouseClick(begin, Qt::LeftButton);
                });
                *phase = 2;
            }
        } else if (*phase == 2 && TalKernel != nullptr && TalKernel->CurrentExerciseNumber() == 1) {
            QAction* action = CommonAction("Action_ExSetup");
            if (action != nullptr && action->isEnabled()) {
                Later([action] { action->trigger(); });
                *phase = 3;
            }
        }
        return false;
    };
}

// The visible combo box of the chord page, or null.
QComboBox* ChordPageCombo(QWidget* setupWindow, const char* objectName)
{
    if (setupWindow == nullptr)
        return nullptr;
    for (QComboBox* combo : setupWindow->findChildren<QComboBox*>(objectName))
        if (combo->isVisible())
            return combo;
    return nullptr;
}

// Picks the entry as a click in the open list does: the box shows it and
// reports the choice.
bool Pick(QComboBox* combo, const QString& text)
{
    const int index = combo != nullptr ? combo->findText(text) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

struct tSeen {
    std::string range;
    int voicing = -1;
    int storedRangeKind = -1;
    int storedVoicing = -1;
};

// The chord identification setup window's pitch range and voicing as shown,
// and what the user's stored setup holds.
tSeen LookAtChordPage(QWidget* setupWindow)
{
    tSeen seen;
    if (QComboBox* range = ChordPageCombo(setupWindow, "ComboBox_PitchRange"))
        seen.range = range->currentText().toStdString();
    if (QComboBox* voicing = ChordPageCombo(setupWindow, "ComboBox_Inversions"))
        seen.voicing = voicing->currentIndex();
    if (tUserFileList* store = UserFileList(); store != nullptr && store->CurrentUser() != nullptr)
        if (tExerciseSetupV6* setups = DataAxs::UserExerciseSetup(*store->CurrentUser(), nullptr))
            if (tChordExSetupV6* chords = setups->GetChordSetup(1)) {
                seen.storedRangeKind = chords->RangeKind;
                seen.storedVoicing = chords->Record[21];   // the voicing byte
            }
    return seen;
}

TEST(SetupKeep, ChordPageChoicesAreShownAgainAfterARestart)
{
    TempFolder shared{"setupkeep_chordpage"};
    // First start: pick "Two octaves" and the third voicing, confirm with OK.
    bool picked = false;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("open the setup window", OpenChordSetupWindow());
        script.Add("pick range and voicing", [&] {
            QWidget* form = Modal("tExSetupParentForm");
            QComboBox* voicing = ChordPageCombo(form, "ComboBox_Inversions");
            if (form == nullptr || voicing == nullptr || voicing->count() < 3)
                return false;
            picked = Pick(ChordPageCombo(form, "ComboBox_PitchRange"), "Two octaves") &&
                     Pick(voicing, voicing->itemText(2));
            Click(form, "Button_Ok");
            return true;
        });
        script.Add("window closed", [] {
            if (QWidget* tip = Modal("Tipform"))
                tip->close();
            return Modal("tExSetupParentForm") == nullptr;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_TRUE(script.finished);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    ASSERT_TRUE(picked);

    // Second start on the same data folder: the window shows both again.
    tSeen seen;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("open the setup window again", OpenChordSetupWindow());
        script.Add("look", [&] {
            QWidget* form = Modal("tExSetupParentForm");
            if (form == nullptr || ChordPageCombo(form, "ComboBox_PitchRange") == nullptr)
                return false;
            seen = LookAtChordPage(form);
            Shot(form, "setupkeep_chordpage");
            Click(form, "Button2");   // Cancel
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_TRUE(script.finished);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_EQ(seen.range, "Two octaves");
    EXPECT_EQ(seen.storedRangeKind, 1);
    EXPECT_EQ(seen.voicing, 2);
    EXPECT_EQ(seen.storedVoicing, 2);
}

}  // namespace
