#include "shell/ui/realprogram.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "exercises/identification.h"
#include "exercises/kernel.h"
#include "exercises/tonesid.h"
#include "exercises/view.h"
#include "core/results.h"
#include "instruments/ui/piano.h"
#include "music/editvoice.h"
#include "platform/midiports.h"
#include "platform/tests/temp_folder.h"
#include "shell/standins.h"
#include "shell/ui/application.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/tests/test_app.h"

namespace {

QAction* FindAction(const char* objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TalMainCommon")
            return top->findChild<QAction*>(objectName);
    return nullptr;
}

// A tip the program offers on its own opens a modal window: the user closes
// it. A timer of its own, as Qt does not re-enter the driver's tick while
// the window's loop runs inside it.
class tDialogCloser {
public:
    tDialogCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible())
                    dialog->reject();
        });
        m_timer.start(30);
    }

private:
    QTimer m_timer;
};

// A run of the program on an empty data folder, without sound, with a
// loopback MIDI system, dialog boxes answered by the fake and tips closed.
class tProgramRun {
    bool m_application = (EnsureTestApplication(), true);   // before the timers below

public:
    explicit tProgramRun(const char* folder) : m_shared(folder)
    {
        setenv("CANTORIX_SHARED_DIR", m_shared.Path().c_str(), 1);
        setenv("CANTORIX_AUDIO", "null", 1);
        StandIns::ResetRun();
    }
    ~tProgramRun()
    {
        unsetenv("CANTORIX_SHARED_DIR");
        unsetenv("CANTORIX_AUDIO");
    }
    const std::string& Shared() const { return m_shared.Path(); }

    FakeDialogHost host;

private:
    DialogHelpers::ScopedDialogHost m_dialogs{host};
    TempFolder m_shared;
    MidiPorts::LoopbackBackend m_loopback;
    MidiPorts::ScopedMidiBackend m_midi{m_loopback};
    tDialogCloser m_closer;
};

tCantorixMain* FindMainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<tCantorixMain*>(top); main != nullptr && main->isVisible())
            return main;
    return nullptr;
}

// What the running program showed once interval identification asked a question.
struct tSeen {
    bool mainShown = false;
    int homeBefore = -1;
    int selected = -1;
    bool interval = false;
    bool posed = false;
    bool pageShowsPanel = false;
};

TEST(RealProgram, TheRunningWindowSelectsIntervalIdentificationAndAsksAQuestion)
{
    tProgramRun run{"real_program"};

    tSeen seen;
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr)
            return;
        seen.mainShown = true;
        switch (step++) {
        case 0:
            seen.homeBefore = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -2;
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            break;
        case 1:
            seen.selected = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -2;
            if (QAction* ask = FindAction("Action_ExCtrl_NewQuestion"))
                ask->trigger();
            break;
        default:
            if (TalKernel != nullptr) {
                auto* exercise = dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise());
                seen.interval = dynamic_cast<tExIntervalID*>(TalKernel->CurrentExercise()) != nullptr;
                seen.posed = exercise != nullptr && exercise->QuestionPosed();
            }
            if (QWidget* panel = main->PageArea()->findChild<QWidget*>("Panel1"))
                seen.pageShowsPanel = panel->isVisible();
            main->close();
            break;
        }
    });
    driver.start(50);
    const int status = RunCantorixProgram({});

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(seen.mainShown);
    EXPECT_EQ(seen.homeBefore, 0);   // the home screen first
    EXPECT_EQ(seen.selected, 2);
    EXPECT_TRUE(seen.interval);
    EXPECT_TRUE(seen.posed);
    EXPECT_TRUE(seen.pageShowsPanel);
    EXPECT_EQ(TalKernel, nullptr);   // freed at shutdown
}

// The main road: interval identification, a question, the right answer on
// the on-screen piano, F8, the score in the status strip and the result in
// the user's results file after the program closed.
struct tRoad {
    bool pianoShown = false;
    std::vector<int> question;
    std::vector<int> entered;
    int clicked = 0;
    int primes = 0;
    int answered = 0;
    int lastScore = -1;
    std::string score;
};

TEST(RealProgram, AnIntervalAnsweredOnThePianoIsScoredAndSaved)
{
    tProgramRun run{"main_road"};
    run.host.defaultAnswer = DialogHelpers::idYes;   // save the results as the program closes

    tRoad road;
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr)
            return;
        auto* exercise = TalKernel != nullptr ? dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise()) : nullptr;
        switch (step++) {
        case 0:
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            break;
        case 1:
            if (QAction* ask = FindAction("Action_ExCtrl_NewQuestion"))
                ask->trigger();
            break;
        case 2: {
            auto* piano = main->PageArea()->findChild<tPianoWidget*>("Piano");
            road.pianoShown = piano != nullptr && piano->isVisible();
            if (piano == nullptr || exercise == nullptr || exercise->QuestionVoice() == nullptr)
                break;
            road.question.clear();
            for (int i = 0; i < exercise->QuestionVoice()->Count(); ++i)
                if (const int pitch = exercise->QuestionVoice()->Item(i)->GetPitch(); pitch > 0)
                    road.question.push_back(pitch);
            // A prime is two clicks on one key, which toggle: ask another question.
            if (road.question.size() == 2 && road.question[0] == road.question[1] && ++road.primes < 20) {
                if (QAction* ask = FindAction("Action_ExCtrl_NewQuestion"))
                    ask->trigger();
                step = 2;
                break;
            }
            // A given first tone is already in the answer; a second click would take it out.
            std::vector<int> present;
            if (exercise->EditVoice() != nullptr)
                for (int i = 0; i < exercise->EditVoice()->Count(); ++i)
                    present.push_back(exercise->EditVoice()->Item(i)->GetPitch());
            for (int pitch : road.question) {
                if (std::find(present.begin(), present.end(), pitch) != present.end())
                    continue;
                // As a hand does it: the pointer comes onto the key, then clicks.
                const tRect key = piano->Piano().KeyRectOf(pitch);
                const QPoint at((key.Left + key.Right) / 2, key.Bottom - 10);
                QEnterEvent enter(at, piano->mapTo(piano->window(), at), piano->mapToGlobal(at));
                QCoreApplication::sendEvent(piano, &enter);
                QTest::mouseMove(piano, at);
                QTest::mouseClick(piano, Qt::LeftButton, {}, at);
                ++road.clicked;
            }
            break;
        }
        case 3:
            if (exercise != nullptr && exercise->EditVoice() != nullptr)
                for (int i = 0; i < exercise->EditVoice()->Count(); ++i)
                    road.entered.push_back(exercise->EditVoice()->Item(i)->GetPitch());
            if (QAction* check = FindAction("Action_ExCtrl_Button4"))
                check->trigger();
            break;
        default:
            if (exercise != nullptr) {
                road.answered = exercise->AnsweredCount;
                road.lastScore = exercise->LastScore;
            }
            if (auto* label = main->findChild<QLabel*>("Label_Score"))
                road.score = label->text().toStdString();
            main->close();
            break;
        }
    });
    driver.start(100);
    const int status = RunCantorixProgram({});

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(road.pianoShown);
    EXPECT_EQ(road.question.size(), 2u);
    EXPECT_GE(road.clicked, 1);
    EXPECT_EQ(road.entered, road.question);
    EXPECT_EQ(road.answered, 1);
    EXPECT_EQ(road.lastScore, 100);
    EXPECT_EQ(road.score.rfind("100%", 0), 0u) << road.score;

    // The result reached the logged-in user's file.
    int saved = 0;
    QDirIterator files(QString::fromStdString(run.Shared()), {"Res*.da6"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        std::ifstream in(files.next().toStdString(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        tResultMemoryList list;
        ParseResultEntries(bytes, -10, false, list);   // no cut-off
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetResult(i)->Header.ExerciseType == 2 && list.GetResult(i)->Header.Asked == 1)
                ++saved;
    }
    EXPECT_EQ(saved, 1);
}

}  // namespace
