// The identification areas in the running program: what their staff shows
// after an answer, as a listener sees it.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QPushButton>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/identification.h"
#include "exercises/intervalsam.h"
#include "exercises/tonesid.h"
#include "instruments/ui/answerbuttons.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "shell/ui/tests/listener_run.h"

namespace {

using namespace ListenerRun;

// Ticks only the named play style in the exercise setup window and confirms it.
bool PlayOnly(QWidget& modal, const QString& style)
{
    if (modal.objectName() != "tExSetupParentForm")
        return false;
    for (auto* box : modal.findChildren<QAbstractButton*>()) {
        const QString text = box->text().remove('&');
        if (!box->isCheckable() || !text.startsWith("Play "))
            continue;
        if ((text == style) != box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton);
    }
    if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
        QTest::mouseClick(ok, Qt::LeftButton);
    return true;
}

// Interval comparison played downwards in the running program: each pair
// is written with its upper tone first, as it sounds, and after the answer
// the A and B buttons show the intervals' names whole.
TEST(Identification, AComparisonPlayedDownIsWrittenDownAndItsNamesFitTheButtons)
{
    ListenerRun::tRun run{"ident_comparison"};
    run.watcher.take = [](QWidget& modal) { return PlayOnly(modal, "Play Melodically Down"); };
    struct tSeen {
        std::vector<int> pitches;
        std::vector<std::string> captions;
        std::vector<bool> fits;
    };
    std::vector<tSeen> seen;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        auto* ex = TalKernel ? dynamic_cast<tIntervalSam*>(TalKernel->CurrentExercise()) : nullptr;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            if (QAction* area = FindAction("Action_Ex3_IntvComp"))
                area->trigger();
            return 1;
        case 1:
            if (ex == nullptr)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2: {
            auto* a = main.findChild<QPushButton*>("ButtonA");
            if (ex->GetAnswerVoice() == nullptr || ex->GetAnswerVoice()->Count() < 4 || a == nullptr || !a->isVisible())
                return 2;
            QTest::mouseClick(a, Qt::LeftButton);
            return 3;
        }
        default: {
            if (!ex->Answered())
                return 3;
            tSeen round;
            for (int i = 0; i < ex->GetAnswerVoice()->Count(); ++i)
                round.pitches.push_back(ex->GetAnswerVoice()->Item(i)->GetPitch());
            for (const char* name : {"ButtonA", "ButtonB"}) {
                auto* button = main.findChild<QPushButton*>(name);
                round.captions.push_back(button->text().toStdString());
                round.fits.push_back(QFontMetrics(button->font()).horizontalAdvance(button->text()) <= button->width() - 6);
            }
            seen.push_back(round);
            if (seen.size() < 6) {
                PressKey(main, Qt::Key_F5);
                return 2;
            }
            return -1;
        }
        }
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(seen.size(), 6u);
    bool long_name = false;
    bool downwards = false;
    for (const tSeen& round : seen) {
        ASSERT_EQ(round.pitches.size(), 4u);
        // A unison has no top; every other pair starts on its upper tone.
        EXPECT_GE(round.pitches[0], round.pitches[1]) << "interval A from the top";
        EXPECT_GE(round.pitches[2], round.pitches[3]) << "interval B from the top";
        downwards = downwards || round.pitches[0] > round.pitches[1] || round.pitches[2] > round.pitches[3];
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(round.fits[i]) << round.captions[i];
            long_name = long_name || round.captions[i].size() >= 14;
        }
    }
    EXPECT_TRUE(long_name) << "a long name such as Perfect unison was shown";
    EXPECT_TRUE(downwards);
}

// Options > Preferences… opens the program settings window under the
// entry's name, without the entry's ellipsis and not just the program's name.
TEST(Identification, TheSettingsWindowIsTitledAfterItsMenuEntry)
{
    ListenerRun::tRun run{"ident_settings_title"};
    std::string title;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tProgramSettings")
            return false;
        title = modal.windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(&modal))
            dialog->reject();
        return true;
    };
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        if (step == 0) {
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0 || run.watcher.answered.empty())
                return 0;
            if (auto* entry = main.findChild<QAction*>("Menub_Programsettings")) {
                entry->trigger();
                return 1;
            }
            return 0;
        }
        return title.empty() ? step : -1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(title, "Preferences");
}

}  // namespace
