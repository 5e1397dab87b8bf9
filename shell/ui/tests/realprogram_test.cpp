#include "shell/ui/realprogram.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QImage>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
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
#include "core/coursestates.h"
#include "core/userstore.h"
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

// The windows the program opens on the main road, answered as a newcomer
// would: the first start's configuration wizard is cancelled, the exercise
// setup window (a new user practises freely) confirmed with OK, a results
// window the test opened closed. Any other modal window is a fault: it is
// noted and closed. A timer of its own, as Qt
// does not re-enter the driver's tick while a window's loop runs inside it.
class tModalWatcher {
public:
    tModalWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(30);
    }

    std::vector<std::string> answered;   // in the order they came
    std::vector<std::string> unexpected;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            m_last = nullptr;   // a window shown again is answered again
            return;
        }
        if (modal == m_last)   // answered, not yet closed
            return;
        const QString name = modal->objectName();
        if (name == "tConfigWizard") {
            m_last = modal;
            answered.push_back("wizard");
            if (auto* cancel = modal->findChild<QAbstractButton*>("Button_Cancel"))
                QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (name == "tExSetupParentForm") {
            m_last = modal;
            answered.push_back("setup");
            if (auto* ok = modal->findChild<QAbstractButton*>("Button_Ok"))
                QTest::mouseClick(ok, Qt::LeftButton);
        } else if (name == "tUserListParentForm") {
            m_last = modal;
            answered.push_back("results");
            modal->close();
        } else {
            unexpected.push_back(std::string(modal->metaObject()->className()) + " " + name.toStdString() + " \"" +
                                 modal->windowTitle().toStdString() + "\"");
            modal->close();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
};

enum class tBackends { Test, Default };

// A run of the program on an empty data folder with the windows the
// installed program has, dialog boxes answered by the fake and the other
// windows by the watcher. Test backends: no sound and a loopback MIDI
// system; default backends: whatever the machine offers, as a newcomer's
// first start gets them.
class tProgramRun {
    bool m_application = (EnsureTestApplication(), true);   // before the timers below

public:
    explicit tProgramRun(const char* folder, tBackends backends = tBackends::Test) : m_shared(folder)
    {
        setenv("CANTORIX_SHARED_DIR", m_shared.Path().c_str(), 1);
        if (backends == tBackends::Test) {
            setenv("CANTORIX_AUDIO", "null", 1);
            m_loopback = std::make_unique<MidiPorts::LoopbackBackend>();
            m_midi = std::make_unique<MidiPorts::ScopedMidiBackend>(*m_loopback);
        } else {
            unsetenv("CANTORIX_AUDIO");
        }
        StandIns::ResetRun();
    }
    ~tProgramRun()
    {
        unsetenv("CANTORIX_SHARED_DIR");
        unsetenv("CANTORIX_AUDIO");
    }
    const std::string& Shared() const { return m_shared.Path(); }

    FakeDialogHost host;
    tModalWatcher watcher;

private:
    DialogHelpers::ScopedDialogHost m_dialogs{host};
    tProgramForms m_forms;
    TempFolder m_shared;
    std::unique_ptr<MidiPorts::LoopbackBackend> m_loopback;
    std::unique_ptr<MidiPorts::ScopedMidiBackend> m_midi;
};

// The size the main window is laid out at: the page fits, so the start of an
// exercise offers no tip about a too small window.
void MakeRoomy(tCantorixMain& main)
{
    if (main.size() != QSize(1280, 1024))
        main.resize(1280, 1024);
}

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
    // Enabled toolbar entries of the view menu as it opened: result, notes.
    std::pair<bool, bool> homeToolbars{true, true};
    std::pair<bool, bool> exerciseToolbars{false, false};
    int answerNotesBefore = -1;
    int answerNotesAfter = -1;   // after the add-interval entry "second up"
    // The status strip's exercise icon on the home screen and in the exercise.
    QImage homeIcon;
    QImage exerciseIcon;
};

QImage StripIcon(tCantorixMain& main)
{
    QWidget* icon = main.findChild<QWidget*>("PaintBox_ExerciseIcon");
    return icon != nullptr ? icon->grab().toImage() : QImage();
}

// Opens the view menu of the toolbars as the user does and reads which of
// its result and notes entries are enabled.
std::pair<bool, bool> OpenToolbarMenu(tCantorixMain& main)
{
    QMenu* toolbars = main.Menu("Menub_ViewSpeedbars");
    if (toolbars == nullptr)
        return {false, false};
    emit toolbars->aboutToShow();
    const QAction* result = main.findChild<QAction*>("Menub_ViewToolResult");
    const QAction* notes = main.findChild<QAction*>("Menub_ViewToolNotes");
    return {result != nullptr && result->isEnabled(), notes != nullptr && notes->isEnabled()};
}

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
            MakeRoomy(*main);
            break;
        case 1:
            seen.homeBefore = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -2;
            seen.homeToolbars = OpenToolbarMenu(*main);
            seen.homeIcon = StripIcon(*main);
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            break;
        case 2:
            seen.selected = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -2;
            if (QAction* ask = FindAction("Action_ExCtrl_NewQuestion"))
                ask->trigger();
            break;
        case 3:
            if (TalKernel != nullptr) {
                auto* exercise = dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise());
                seen.interval = dynamic_cast<tExIntervalID*>(TalKernel->CurrentExercise()) != nullptr;
                seen.posed = exercise != nullptr && exercise->QuestionPosed();
            }
            if (QWidget* panel = main->PageArea()->findChild<QWidget*>("Panel1"))
                seen.pageShowsPanel = panel->isVisible();
            seen.exerciseToolbars = OpenToolbarMenu(*main);
            seen.exerciseIcon = StripIcon(*main);
            if (auto* exercise = TalKernel != nullptr ? dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise()) : nullptr;
                exercise != nullptr && exercise->EditVoice() != nullptr) {
                seen.answerNotesBefore = exercise->EditVoice()->Count();
                if (auto* secondUp = main->findChild<QAction*>("Menu_AddInterval10"))
                    secondUp->trigger();
                seen.answerNotesAfter = exercise->EditVoice()->Count();
            }
            // The results window's key, pressed in the running exercise.
            main->activateWindow();
            QApplication::setActiveWindow(main);
            QTest::keyClick(main, Qt::Key_R, Qt::ControlModifier);
            break;
        default:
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
    // The home screen has no exercise and no notation; the staff answer has both.
    EXPECT_EQ(seen.homeToolbars, (std::pair<bool, bool>{false, false}));
    EXPECT_EQ(seen.exerciseToolbars, (std::pair<bool, bool>{true, true}));
    ASSERT_FALSE(seen.homeIcon.isNull());
    EXPECT_NE(seen.exerciseIcon, seen.homeIcon) << "the strip shows the exercise's icon, not the home screen's";
    EXPECT_GE(seen.answerNotesBefore, 0);
    EXPECT_EQ(seen.answerNotesAfter, seen.answerNotesBefore + 1);   // the interval entry reached the answer
    EXPECT_EQ(TalKernel, nullptr);   // freed at shutdown
    EXPECT_EQ(run.watcher.answered, (std::vector<std::string>{"wizard", "setup", "results"}));
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// The main road: interval identification, a question, the right answer on
// the on-screen piano, F8, the score in the status strip and the result in
// the user's results file after the program closed.
struct tRoad {
    int status = -1;
    bool freePractice = false;
    bool areaClicked = false;
    bool beganOnHome = false;
    int exercise = -1;
    bool pianoShown = false;
    std::vector<int> question;
    std::vector<int> entered;
    int clicked = 0;
    int primes = 0;
    int waits = 0;   // driver ticks spent waiting for the program to get there
    int answered = 0;
    int lastScore = -1;
    std::string score;
    int saved = 0;   // interval results of one question in the results files
    std::vector<std::pair<std::string, int>> boxes;   // text and flags
    std::vector<std::string> windows;
    std::vector<std::string> unexpected;
};

// A key pressed in the main window as the user does: the window is active.
void PressKey(tCantorixMain& main, Qt::Key key)
{
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    QTest::keyClick(&main, key);
}

tRoad DriveMainRoad(const char* folder, tBackends backends)
{
    tProgramRun run{folder, backends};
    run.host.defaultAnswer = DialogHelpers::idYes;   // save the results as the program closes

    tRoad road;
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr)
            return;
        auto* exercise = TalKernel != nullptr ? dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise()) : nullptr;
        // The driver also ticks inside a modal window's loop; on a loaded
        // machine a step can come before the program is ready for it.
        const auto wait = [&](int again) {
            if (++road.waits < 150)
                step = again;
        };
        switch (step++) {
        case 0:
            MakeRoomy(*main);
            break;
        case 1:
            // The home screen of a new user in free practice: interval identification, then Begin.
            if (const tUserFileList* store = UserFileList(); store != nullptr && store->CurrentUser() != nullptr)
                road.freePractice = store->CurrentUser()->CurrentMode.SetupType == ceCustomized;
            for (QAbstractButton* button : main->PageArea()->findChildren<QAbstractButton*>())
                if (button->property("Tag").toInt() == 2 && button->isVisible()) {
                    road.areaClicked = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                    break;
                }
            break;
        case 2:
            if (auto* begin = main->PageArea()->findChild<QAbstractButton*>("Button_Begin")) {
                road.beganOnHome = begin->isVisible();
                QTest::mouseClick(begin, Qt::LeftButton);
            }
            break;
        case 3:
            road.exercise = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -1;
            if (road.exercise != 2 || QApplication::activeModalWidget() != nullptr) {
                wait(3);
                break;
            }
            PressKey(*main, Qt::Key_F5);
            break;
        case 4: {
            auto* piano = main->PageArea()->findChild<tPianoWidget*>("Piano");
            if (QApplication::activeModalWidget() != nullptr || piano == nullptr || !piano->isVisible()) {
                wait(4);
                break;
            }
            road.pianoShown = piano != nullptr && piano->isVisible();
            if (piano == nullptr || exercise == nullptr || exercise->QuestionVoice() == nullptr)
                break;
            road.question.clear();
            for (int i = 0; i < exercise->QuestionVoice()->Count(); ++i)
                if (const int pitch = exercise->QuestionVoice()->Item(i)->GetPitch(); pitch > 0)
                    road.question.push_back(pitch);
            // A prime is two clicks on one key, which toggle: ask another question.
            if (road.question.size() == 2 && road.question[0] == road.question[1] && ++road.primes < 20) {
                PressKey(*main, Qt::Key_F5);
                step = 4;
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
        case 5:
            if (QApplication::activeModalWidget() != nullptr) {
                wait(5);
                break;
            }
            if (exercise != nullptr && exercise->EditVoice() != nullptr)
                for (int i = 0; i < exercise->EditVoice()->Count(); ++i)
                    road.entered.push_back(exercise->EditVoice()->Item(i)->GetPitch());
            PressKey(*main, Qt::Key_F8);   // the check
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
    road.status = RunCantorixProgram({});

    // The result reached the logged-in user's file.
    QDirIterator files(QString::fromStdString(run.Shared()), {"Res*.da6"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        std::ifstream in(files.next().toStdString(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        tResultMemoryList list;
        ParseResultEntries(bytes, -10, false, list);   // no cut-off
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetResult(i)->Header.ExerciseType == 2 && list.GetResult(i)->Header.Asked == 1)
                ++road.saved;
    }
    for (const FakeDialogHost::Box& box : run.host.boxes)
        road.boxes.emplace_back(box.message + (box.details.empty() ? "" : " | " + box.details), box.flags);
    road.windows = run.watcher.answered;
    road.unexpected = run.watcher.unexpected;
    return road;
}

void ExpectTheRoadRan(const tRoad& road)
{
    EXPECT_EQ(road.status, 0);
    EXPECT_TRUE(road.freePractice);
    EXPECT_TRUE(road.areaClicked);
    EXPECT_TRUE(road.beganOnHome);
    EXPECT_EQ(road.exercise, 2);
    EXPECT_TRUE(road.pianoShown);
    EXPECT_EQ(road.question.size(), 2u);
    EXPECT_GE(road.clicked, 1);
    EXPECT_EQ(road.entered, road.question);
    EXPECT_EQ(road.answered, 1);
    EXPECT_EQ(road.lastScore, 100);
    EXPECT_EQ(road.score.rfind("100%", 0), 0u) << road.score;
    EXPECT_EQ(road.saved, 1);
    // A first start asks its wizard, a new user's free practice its setup;
    // the only box is the save question as the program closes.
    EXPECT_EQ(road.windows, (std::vector<std::string>{"wizard", "setup"}));
    EXPECT_EQ(road.unexpected, std::vector<std::string>{});
    const std::vector<std::pair<std::string, int>> boxes{
        {"Do you want to save your changes?", DialogHelpers::mbYesNoCancel | DialogHelpers::mbIconQuestion}};
    EXPECT_EQ(road.boxes, boxes);
}

TEST(RealProgram, AnIntervalAnsweredOnThePianoIsScoredAndSaved)
{
    ExpectTheRoadRan(DriveMainRoad("main_road", tBackends::Test));
}

// The same road with the sound and MIDI systems a newcomer's first start
// gets; a machine without a sound card or sequencer must not change it.
TEST(RealProgram, TheMainRoadRunsTheSameOnTheDefaultBackends)
{
    ExpectTheRoadRan(DriveMainRoad("main_road_default", tBackends::Default));
}

// A teacher's start: the shortcut panel covers the info board as soon as the
// home screen shows, with its five entries, not only after a later rebuild.
TEST(RealProgram, ATeachersHomeScreenShowsTheShortcutPanelRightAfterLogin)
{
    tProgramRun run{"teacher_start"};
    run.host.defaultAnswer = DialogHelpers::idYes;
    // The first start makes the system user; it becomes a teacher for the next start.
    bool madeTeacher = false;
    bool activeAfterWizard = false;
    {
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            tCantorixMain* main = FindMainWindow();
            // After the first start's wizard, once the home screen is up.
            if (main == nullptr || QApplication::activeModalWidget() != nullptr || run.watcher.answered.empty() ||
                TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return;
            // The wizard hands the activation back: the first click on the page is a click, not a focus.
            activeAfterWizard = QApplication::activeWindow() == main;
            if (tUserFileList* store = UserFileList(); !madeTeacher && store != nullptr && store->CurrentUser()) {
                store->CurrentUser()->access = 2;
                store->CurrentUser()->Modified = true;
                madeTeacher = store->CurrentUser()->Save();
            }
            main->close();
        });
        driver.start(50);
        EXPECT_EQ(RunCantorixProgram({}), 0);
    }
    ASSERT_TRUE(madeTeacher);
    EXPECT_TRUE(activeAfterWizard);
    StandIns::ResetRun();

    int step = 0;
    int waits = 0;
    bool panelShown = false;
    bool debugOffered = true;
    bool homeButton = false;
    int afterHome = -1;
    std::vector<std::string> rows;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr || TalKernel == nullptr)
            return;
        const int exercise = TalKernel->CurrentExerciseNumber();
        switch (step++) {
        case 0:
            MakeRoomy(*main);
            break;
        case 1:
            if (exercise != 0) {
                step = 1;
                break;
            }
            if (QWidget* panel = main->PageArea()->findChild<QWidget*>("Panel_Teacher")) {
                panelShown = panel->isVisible();
                for (const QLabel* label : panel->findChildren<QLabel*>())
                    if (label->isVisible())
                        rows.push_back(label->text().toStdString());
            }
            // The options menu offers no entry that does nothing.
            if (const QAction* debug = main->findChild<QAction*>("Menub_DebugInfo"))
                debugOffered = debug->isVisible();
            if (const char* shots = std::getenv("CANTORIX_SHOTS"))
                main->grab().save(QString(shots) + "/teacher_home.png");
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            break;
        case 2:
            // In an exercise the status strip's home button leads back.
            if (exercise != 2) {
                if (++waits < 150)
                    step = 2;
                break;
            }
            if (auto* home = main->findChild<QAbstractButton*>("Toolb_overview")) {
                homeButton = home->isVisible() && home->isEnabled();
                if (const char* shots = std::getenv("CANTORIX_SHOTS"))
                    main->grab().save(QString(shots) + "/exercise_strip.png");
                QTest::mouseClick(home, Qt::LeftButton);
            }
            break;
        case 3:
            if (exercise != 0 && ++waits < 150) {
                step = 3;
                break;
            }
            afterHome = exercise;
            main->close();
            break;
        default:
            main->close();
            break;
        }
    });
    driver.start(50);
    EXPECT_EQ(RunCantorixProgram({}), 0);
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(debugOffered);
    EXPECT_TRUE(homeButton);
    EXPECT_EQ(afterHome, 0);
    EXPECT_EQ(rows.size(), 5u);
    for (const std::string& row : rows)
        EXPECT_FALSE(row.empty());
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

}  // namespace
