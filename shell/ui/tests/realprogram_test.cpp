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
#include <QPushButton>
#include <QTreeWidget>
#include <QTabWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/soundfont.h"
#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "exercises/identification.h"
#include "exercises/kernel.h"
#include "exercises/tonesid.h"
#include "exercises/view.h"
#include "core/results.h"
#include "core/coursestates.h"
#include "core/userstore.h"
#include "instruments/ui/customtuner.h"
#include "instruments/ui/piano.h"
#include "instruments/ui/staff.h"
#include "music/editvoice.h"
#include "platform/midiports.h"
#include "platform/shellcmd.h"
#include "audio/midiout.h"
#include "audio/soundfont.h"
#include "core/languages.h"
#include "core/ui/pictures.h"
#include "setups/exsetups.h"
#include "courses/song.h"
#include "courses/tutor.h"
#include "courses/tutorlesson.h"
#include "courses/ui/courseeditor.h"
#include "courses/ui/songbrowserform.h"
#include "courses/ui/songlistview.h"
#include "setup/exsetup.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/exsetupform.h"
#include "setup/ui/exsetupsongrefs.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/setupdialog_common.h"
#include "shell/kernelanswerhost.h"
#include "shell/ui/answerinstruments.h"
#include "instruments/clapmanager.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "exercises/exbase.h"
#include "setup/ui/rhythmpageform.h"
#include "shell/ui/courseeditorhost.h"
#include "users/login.h"
#include "users/tests/fakecloud.h"
#include "users/tests/fakecloudstate.h"
#include "users/ui/cloudprogress.h"
#include "setup/configwizard.h"
#include "setup/filechooser.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/application.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/tests/program_run.h"
#include "shell/ui/programwiring.h"
#include "shell/ui/answerinstruments.h"
#include "shell/ui/talmaincommon.h"
#include "shell/ui/tests/test_app.h"

namespace {

using namespace ProgramRun;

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
    // the only box is the save question as the program closes, after the
    // one that says so when the machine gave the synthesizer no audio driver.
    EXPECT_EQ(road.windows, (std::vector<std::string>{"wizard", "setup"}));
    EXPECT_EQ(road.unexpected, std::vector<std::string>{});
    std::vector<std::pair<std::string, int>> boxes;
    const std::pair<std::string, int> noDriver{
        std::string(Midi::kNoAudioDriverMessage) +
            " | No audio driver could be opened (tried: pulseaudio, jack, alsa). Sounds played "
            "through the SoundFont synthesizer are not heard.",
        DialogHelpers::mbOk | DialogHelpers::mbIconWarning};
    if (!road.boxes.empty() && road.boxes.front().first.rfind(Midi::kNoAudioDriverMessage, 0) == 0)
        boxes.push_back(noDriver);   // only where the machine has no sound server or card
    boxes.emplace_back("Do you want to save your results?", DialogHelpers::mbYesNoCancel | DialogHelpers::mbIconQuestion);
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

// What the wiring test saw of the connections in the running windows.
struct tWired {
    std::vector<std::string> missing{"not read"};
    int staffFont = -1;
    bool tunerTakesTheKernelsPlayGlyph = false;
    std::vector<std::string> tips;        // texts the tips window showed
    std::vector<std::string> captions;    // of the program settings dialog, each opening
    int secondOpeningPage = -1;           // the menu opens the page the dialog was closed on
    bool remoteCheckedAtOnce = false;
    bool noteOffSent = false;
    std::vector<std::string> opened;      // what went to the desktop to open
    bool answerAreaTipShown = false;
    bool firstTapEndsTheTimeLimit = false;
    bool setupPagesTakeTheCapabilities = false;
};

bool SameImage(const QIcon& icon, const QPixmap& picture)
{
    return !icon.isNull() && icon.pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32) ==
                                 picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every service, hook and host the program installs is set, and those the
// dialogs, the wizard and the chooser call reach the running windows.
TEST(RealProgram, EveryServiceAndHookIsConnectedAndReachesTheWindows)
{
    ASSERT_TRUE(HasTestSoundOutput());
    tProgramRun run{"wiring"};
    ShellCmd::RecordingRunner commands;
    ShellCmd::ScopedRunner scopedCommands(commands);
    tWired seen;
    run.watcher.custom = [&seen](QWidget& modal) {
        if (modal.objectName() == "Tipform") {
            if (auto* text = modal.findChild<QLabel*>())
                seen.tips.push_back(text->text().toStdString());
            modal.close();
            return true;
        }
        if (modal.objectName() != "tProgramSettings")
            return false;
        seen.captions.push_back(modal.windowTitle().toStdString());
        auto* pages = modal.findChild<QTabWidget*>("PageControl1");
        if (seen.captions.size() == 1 && pages != nullptr) {
            pages->setCurrentIndex(4);
            if (auto* remote = modal.findChild<QAbstractButton*>("CheckBox_RemoteControl"))
                remote->click();
            const QAction* action = FindAction("Action_MIDIremote");
            seen.remoteCheckedAtOnce = action != nullptr && action->isChecked();
            if (auto* noteOff = modal.findChild<QAbstractButton*>("CheckBox_SendNoteOff"); noteOff && !noteOff->isChecked())
                noteOff->click();
            if (auto* help = modal.findChild<QAbstractButton*>("Button_Help"))
                help->click();
            if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
                ok->click();
        } else if (auto* cancel = modal.findChild<QAbstractButton*>("Button_Cancel")) {
            if (pages != nullptr)
                seen.secondOpeningPage = pages->currentIndex();
            cancel->click();
        }
        return true;
    };
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr)
            return;
        switch (step++) {
        case 0:
            MakeRoomy(*main);
            break;
        case 1: {
            seen.missing = ProgramWiring::MissingConnections();
            // The wizard's notation choice changes the main staff.
            ConfigWiz::ConfigServices().SetStaffMusicFont(2);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* common = dynamic_cast<tTalMainCommon*>(top))
                    if (tStaffWidget* staff = common->AnswerInstruments().Staff())
                        seen.staffFont = staff->Staff().MusicFontStyle();
            ConfigWiz::ConfigServices().SetStaffMusicFont(1);
            tGuitarCustomTuner tuner;
            const std::vector<QPixmap> small = Pictures::LoadImageList("ImageList16x16");
            seen.tunerTakesTheKernelsPlayGlyph =
                Pictures::Index16::kPlay < static_cast<int>(small.size()) &&
                SameImage(tuner.SpeedButton1->icon(), small[static_cast<std::size_t>(Pictures::Index16::kPlay)]);
            // The chooser's course description.
            FileChooserServices().ShowTipText("A course about thirds");
            break;
        }
        case 2: {
            // The answer area offers its tip through the tips window.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* common = dynamic_cast<tTalMainCommon*>(top)) {
                    const std::size_t tipsBefore = seen.tips.size();
                    common->AnswerHost().OfferTip(8);
                    seen.answerAreaTipShown = seen.tips.size() == tipsBefore + 1;
                    // A take's first tap stops the question's time limit.
                    if (TMainTimer* limit = ExerciseViews::MainView().QuestionTimeLimitTimer) {
                        limit->SetEnabled(true);
                        tCXClapManager& clap = common->AnswerInstruments().ClapManager();
                        if (clap.OnTakeStarted)
                            clap.OnTakeStarted(clap);
                        seen.firstTapEndsTheTimeLimit = !limit->Enabled();
                    }
                    // The set-up pages ask the exercise objects for their capability words.
                    tExSetupParentObject object(TalKernel->SongDatabase(), ProgramSettingsRec);
                    tExSetupParentForm form(object, common->SetupDialogs());
                    ProgramWiring::ConnectSetupPages(form);
                    const tExerciseBaseClass* exercise = TalKernel->ExerciseList().GetExercise(1);
                    seen.setupPagesTakeTheCapabilities =
                        exercise != nullptr && exercise->OptionBits != 0 && form.ChordPageWidget().Capabilities &&
                        form.RhythmPageWidget().Capabilities && form.MelodyPageWidget().Capabilities &&
                        form.RhythmPageWidget().Capabilities(1) == exercise->OptionBits;
                }
            break;
        }
        case 3:
        case 4:
            if (QAction* settings = main->findChild<QAction*>("Menub_Programsettings"))
                settings->trigger();
            break;
        default:
            if (tMIDIOutList* outputs = MIDIOutList(); outputs != nullptr && outputs->GetOutput(0) != nullptr)
                seen.noteOffSent = outputs->GetOutput(0)->SendNoteOff();
            main->close();
            break;
        }
    });
    driver.start(50);
    const int status = RunCantorixProgram({});
    for (const auto& command : commands.commands)
        if (!command.empty())
            seen.opened.push_back(command.back());

    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen.missing, std::vector<std::string>{}) << "connections the program never made";
    EXPECT_EQ(seen.staffFont, 2);
    EXPECT_TRUE(seen.tunerTakesTheKernelsPlayGlyph);
    ASSERT_FALSE(seen.tips.empty());
    EXPECT_EQ(seen.tips.front(), "A course about thirds");
    EXPECT_TRUE(seen.answerAreaTipShown);
    EXPECT_TRUE(seen.firstTapEndsTheTimeLimit);
    EXPECT_TRUE(seen.setupPagesTakeTheCapabilities);
    ASSERT_EQ(seen.captions.size(), 2u);
    EXPECT_EQ(seen.secondOpeningPage, 4);
    EXPECT_FALSE(seen.captions[0].empty());
    EXPECT_EQ(seen.captions[0].find('&'), std::string::npos);
    EXPECT_TRUE(seen.remoteCheckedAtOnce);
    EXPECT_TRUE(seen.noteOffSent);
    std::string helpPage;
    OSCommon::HelpContextToFile(10021, helpPage);
    ASSERT_EQ(seen.opened.size(), 1u);   // the dialog's help page, in the stored language's folder
    EXPECT_EQ(seen.opened[0], OSCommon::HelpFolder + helpPage);
    EXPECT_FALSE(OSCommon::HelpFolder.empty());
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// The rhythm page in the course editor's panel (the page class has no meta-object).
tRytmeOps* RhythmPageIn(QWidget& panel)
{
    for (QWidget* child : panel.findChildren<QWidget*>())
        if (auto* page = dynamic_cast<tRytmeOps*>(child))
            return page;
    return nullptr;
}

// A song added to a course lesson in the course editor of the running
// program is copied into the course: the saved course, opened again,
// still has it.
TEST(RealProgram, ASongAddedToACourseLessonIsKeptAfterSaveAndReopen)
{
    tProgramRun run{"course_songs"};
    run.host.defaultAnswer = DialogHelpers::idYes;
    std::string picked;
    run.watcher.custom = [&picked](QWidget& modal) {
        if (modal.objectName() == "SongDatabaseForm") {
            auto& form = static_cast<tSongDatabaseForm&>(modal);
            tCXSongDatabaseListView& list = form.ListView();
            if (list.topLevelItemCount() > 0) {
                picked = list.topLevelItem(0)->text(0).toStdString();
                list.topLevelItem(0)->setCheckState(0, Qt::Checked);   // as the user ticks it
            }
            form.done(1);
            return true;
        }
        if (modal.objectName() == "SongViewerForm") {   // one song: its viewer opens at once
            modal.close();
            return true;
        }
        return false;
    };
    const std::string path = run.Shared() + "Thirds.tut";
    int added = -1;
    bool saved = false;
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr)
            return;
        switch (step++) {
        case 0:
            MakeRoomy(*main);   // the program finishes its start meanwhile
            break;
        case 1: {
            CourseEditorUi::Open(4, main);
            tTutorEditor* editor = CourseEditorUi::Editor();
            if (editor == nullptr)
                break;
            tTutor& course = editor->Course();
            course.Header.Grouping = course.Groups.Grouping = 1;
            tLessonGroup& module = course.GetGroupList(4).Add(std::make_unique<tLessonGroup>("Songs", 0, 4));
            auto lesson = std::make_unique<tTutorLesson>(4, 0);
            lesson->Name = "Clap a song";
            (void)module.AddLesson(std::move(lesson));
            editor->FillTree();
            editor->Select({4, 0, 0});
            break;
        }
        case 2:
            if (tTutorEditor* editor = CourseEditorUi::Editor())
                if (auto* songs = editor->RightPanel().findChild<QAbstractButton*>("RadioButton_MelodyDatabase")) {
                    songs->click();
                    if (tRytmeOps* page = RhythmPageIn(editor->RightPanel()))
                        if (QPushButton* add = page->SongRefs().AddButton())
                            add->click();   // the browser picks, the viewer shows
                }
            break;
        case 3:
            if (tTutorEditor* editor = CourseEditorUi::Editor()) {
                if (tRytmeOps* page = RhythmPageIn(editor->RightPanel()))
                    added = page->SongRefs().View().topLevelItemCount();
                std::ofstream(path) << "";   // Save writes over the course's own file
                editor->Course().SetFileName(path);
                saved = editor->Files().SaveCourse();
                (void)CourseEditorUi::Close();
            }
            break;
        default:
            main->close();
            break;
        }
    });
    driver.start(50);
    EXPECT_EQ(RunCantorixProgram({}), 0);

    ASSERT_FALSE(picked.empty()) << "the program's song database offers no song";
    EXPECT_EQ(added, 1);
    ASSERT_TRUE(saved);
    tTutor reopened;
    ASSERT_TRUE(reopened.LoadFromFile(path));
    const tTutorGroupList& list = reopened.GetGroupList(4);
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(list.GetGroup(0)->Count(), 1);
    tDatabaseExSetup* setup = DataAxs::AsDatabaseExSetup(list.GetGroup(0)->GetLesson(0)->Setup.get());
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->SongRefs.Count(), 1);
    ASSERT_NE(setup->SongRefs.GetReference(0).Song, nullptr);
    EXPECT_EQ(setup->SongRefs.GetReference(0).Song->Title, picked);
    EXPECT_EQ(setup->QuestionSource, 0);
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// The program's login service reaches the online service: a first cloud
// login makes the local profile from the service's answer, a later one
// (as the start-up login of a cloud user runs it, with its progress
// window) refreshes that profile. The loopback service with real TLS,
// trusted through the CA file the environment names.
TEST(RealProgram, ACloudLoginAsksTheServiceAndRefreshesTheProfile)
{
    FakeCloud::tCertificates certificates;
    FakeCloud::tService service{certificates, FakeCloud::tLeaf::Good};
    FakeCloud::tCloudState cloud;
    service.SetHandler(cloud.Handler());
    setenv("CANTORIX_CA_FILE", certificates.caFile.c_str(), 1);
    setenv("CANTORIX_CLOUD_URL", service.Url().c_str(), 1);
    unsetenv("https_proxy");
    unsetenv("HTTPS_PROXY");
    cloud.AddUser("cleo", "<firstname>Cleo</firstname><lastname>Cloud</lastname><email>c@x.example</email>");
    tProgramRun run{"cloud_login"};
    // A cloud user's login starts a synchronisation, which this test does not follow: cancelled.
    run.watcher.custom = [](QWidget& modal) {
        if (modal.objectName() != "SyncProgress")
            return false;
        modal.close();
        return true;
    };
    std::vector<int> codes;
    std::vector<std::string> names;   // the current user's first name after each login
    bool progressShown = false;
    QTimer progressProbe;
    QObject::connect(&progressProbe, &QTimer::timeout, [&progressShown] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<TSyncProgress*>(top) != nullptr && top->isVisible())
                progressShown = true;
    });
    progressProbe.start(5);
    const auto firstName = [] {
        const tUserInfo* user = UserFileList() != nullptr ? UserFileList()->CurrentUser() : nullptr;
        return user != nullptr ? user->firstname : std::string("(nobody)");
    };
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr)
            return;
        switch (step++) {
        case 0:
            codes.push_back(Login::CloudLogin("school", "cleo", "pw", true, false, false));
            names.push_back(firstName());
            cloud.AddUser("cleo", "<firstname>Clea</firstname><lastname>Cloud</lastname><email>c@x.example</email>");
            codes.push_back(Login::CloudLogin("school", "cleo", "pw", false, true, true));
            names.push_back(firstName());
            break;
        default:
            main->close();
            break;
        }
    });
    driver.start(50);
    const int status = RunCantorixProgram({});
    unsetenv("CANTORIX_CA_FILE");
    unsetenv("CANTORIX_CLOUD_URL");

    EXPECT_EQ(status, 0);
    EXPECT_EQ(codes, (std::vector<int>{Login::kCloudLoginOk, Login::kCloudLoginOk}));
    EXPECT_EQ(cloud.Count("getuser"), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Cleo", "Clea"}));
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

}  // namespace

// A teacher's start: the shortcut panel covers the info board as soon as the
// home screen shows, with its five entries, not only after a later rebuild.
TEST(RealProgram, ATeachersHomeScreenShowsTheShortcutPanelRightAfterLogin)
{
    tProgramRun run{"teacher_start"};
    run.host.defaultAnswer = DialogHelpers::idYes;
    // The first start makes the system user; it becomes a teacher for the next start.
    bool madeTeacher = false;
    bool activeAfterWizard = false;
    int activationWaits = 0;
    {
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            tCantorixMain* main = FindMainWindow();
            // After the first start's wizard, once the home screen is up.
            if (main == nullptr || QApplication::activeModalWidget() != nullptr || run.watcher.answered.empty() ||
                TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return;
            // The wizard hands the activation back: the first click on the page is a click, not a focus.
            // The activation arrives as an event, so a loaded machine may need a few more ticks.
            activeAfterWizard = QApplication::activeWindow() == main;
            if (!activeAfterWizard && ++activationWaits < 40)
                return;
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

