// Results that outlive the program run: interval comparison answered through
// its A and B buttons in the real program, then the program closed with Yes
// to the results question, or killed with its results still unsaved; the
// next start on the same data folder shows them in the results window.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/results.h"
#include "core/resultsjournal.h"
#include "exercises/intervalsam.h"
#include "exercises/kernel.h"
#include "music/editvoice.h"
#include "music/voicelists.h"
#include "shell/ui/tests/killed_child.h"
#include "shell/ui/tests/listener_run.h"
#include "users/ui/resultsgrid.h"


namespace ResultsRecovery {

using namespace ListenerRun;
// Over the program fixture's helpers of the same names, which a test batched with this one may bring in.
using ListenerRun::FindAction;
using ListenerRun::HandClick;
using ListenerRun::PressKey;
using ListenerRun::tModalWatcher;

// The data folder a killed child program runs on.
constexpr const char* kChildFolderVariable = "CANTORIX_TEST_KILLED_PROGRAM_FOLDER";
constexpr const char* kChildTest = "ResultsRecoveryChild.DISABLED_AnswersIntervalComparisonAndIsKilled";

tIntervalSam* Comparison()
{
    return TalKernel != nullptr && TalKernel->CurrentExerciseNumber() == 3
               ? dynamic_cast<tIntervalSam*>(TalKernel->CurrentExercise())
               : nullptr;
}

// Interval comparison chosen from the home screen, then `count` questions
// answered on the A and B buttons, right, wrong, right and so on. Step
// returns kDone once the last answer was scored.
class tComparisonAnswers {
public:
    static constexpr int kDone = 100;
    explicit tComparisonAnswers(int count) : m_count(count) {}
    // Runs once after that many answers, before the next question.
    void After(int answers, std::function<void(tCantorixMain&)> step)
    {
        m_afterCount = answers;
        m_after = std::move(step);
    }

    int Step(tCantorixMain& main, int step)
    {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tIntervalSam* exercise = Comparison();
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1280, 1024);
            if (QAction* area = FindAction("Action_Ex3_IntvComp"))
                area->trigger();
            return 1;
        case 1:
            if (exercise == nullptr || exercise->State() != 2)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2: {
            const tCXStaffVoice* voice = exercise != nullptr ? exercise->GetAnswerVoice() : nullptr;
            if (voice == nullptr || voice->Count() < 4 || exercise->Answered())
                return 2;
            // A pair played downwards is written from its upper tone.
            const bool aLarger = std::abs(voice->Item(3)->GetPitch() - voice->Item(2)->GetPitch()) <
                                 std::abs(voice->Item(1)->GetPitch() - voice->Item(0)->GetPitch());
            const bool right = m_answered % 2 == 0;
            auto* button = main.PageArea()->findChild<QAbstractButton*>(aLarger == right ? "ButtonA" : "ButtonB");
            if (button == nullptr || !button->isVisible() || !button->isEnabled())
                return 2;
            HandClick(button, button->rect().center());
            return 3;
        }
        case 3:
            if (exercise == nullptr || !exercise->Answered())
                return 3;
            if (++m_answered == m_afterCount && m_after) {
                m_after(main);
                return 4;
            }
            if (m_answered < m_count) {
                PressKey(main, Qt::Key_F5);
                return 2;
            }
            return kDone;
        case 4:
            if (Comparison() == nullptr || Comparison()->State() != 2)
                return 4;
            PressKey(main, Qt::Key_F5);
            return 2;
        default:
            return step;
        }
    }

    int Answered() const { return m_answered; }
    int Right() const { return (m_count + 1) / 2; }

private:
    int m_count;
    int m_answered = 0;
    int m_afterCount = -1;
    std::function<void(tCantorixMain&)> m_after;
};

// What the results window showed for interval comparison.
struct tRow {
    int exercise = -1;
    int asked = -1;
    int score = -1;
    bool operator==(const tRow&) const = default;
};

void PrintTo(const tRow& row, std::ostream* out)
{
    *out << "exercise " << row.exercise << " asked " << row.asked << " score " << row.score;
}

struct tRestart {
    int status = -1;
    bool resultsShown = false;
    std::vector<tRow> rows;   // the results window's
    std::vector<std::string> journals;   // left in the results folder after the close
    std::vector<std::string> unexpected;
};

std::vector<std::string> JournalsIn(const std::string& shared)
{
    std::vector<std::string> names;
    QDirIterator files(QString::fromStdString(shared), {"Running_*"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        names.push_back(QFileInfo(files.next()).fileName().toStdString());
    return names;
}

// A start on the data folder: interval comparison chosen, its results
// window opened with Ctrl+R and read, the program closed.
tRestart Restart(const std::string& shared)
{
    tRun run{"results_restart", shared};
    tRestart seen;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tUserListParentForm")
            return false;
        if (auto* results = modal.findChild<UserRslt::tUserResult*>()) {
            UserRslt::tResultsModel& model = results->Model();
            for (int row = 0; row < model.rowCount(); ++row)
                if (const tResultInfo* result = model.Result(row))
                    seen.rows.push_back({result->Header.ExerciseType, result->Header.Asked, result->Header.Score});
        }
        seen.resultsShown = true;
        // With CANTORIX_TEST_SHOTS naming a folder, the window is kept there for a person to look at.
        if (const char* shots = std::getenv("CANTORIX_TEST_SHOTS"); shots != nullptr && *shots != 0)
            (void)modal.grab().save(QString::fromUtf8(shots) + "/results_after_restart.png");
        modal.close();
        return true;
    };
    seen.status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            if (QAction* area = FindAction("Action_Ex3_IntvComp"))
                area->trigger();
            return 1;
        case 1:
            if (Comparison() == nullptr)
                return 1;
            PressKey(main, Qt::Key_R, Qt::ControlModifier);
            return 2;
        default:
            return seen.resultsShown ? -1 : 2;
        }
    });
    seen.journals = JournalsIn(shared);
    seen.unexpected = run.watcher.unexpected;
    return seen;
}

// The killed program: started by the test below in a process of its own.
TEST(ResultsRecoveryChild, DISABLED_AnswersIntervalComparisonAndIsKilled)
{
    const char* shared = std::getenv(kChildFolderVariable);
    if (shared == nullptr)
        GTEST_SKIP() << "run by AProgramKilledWithUnsavedResultsGivesThemBackAtTheNextStart";
    tRun run{"results_killed", shared};
    tComparisonAnswers answers(3);
    (void)run.Drive([&](tCantorixMain& main, int step) -> int {
        step = answers.Step(main, step);
        // The answers are scored and journalled: the process ends as a kill ends it.
        if (step == tComparisonAnswers::kDone && ActiveResultsJournal() != nullptr &&
            ActiveResultsJournal()->HasPending(3))
            ::raise(SIGKILL);
        return step;
    });
    ADD_FAILURE() << "the program was not killed; answered " << answers.Answered();
}

// A program killed with three answers not yet saved: the next start puts
// them into the user's results, which the results window shows, and leaves
// no journal behind.
TEST(ResultsRecovery, AProgramKilledWithUnsavedResultsGivesThemBackAtTheNextStart)
{
    TempFolder shared{"results_killed_folder"};
    const std::string log = shared.Path() + "child.log";
    const int status = RunChildTest(kChildTest, kChildFolderVariable, shared.Path(), log);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "see " << log;
    EXPECT_EQ(JournalsIn(shared.Path()).size(), 1u) << "the killed program's journal";

    const tRestart seen = Restart(shared.Path());
    EXPECT_EQ(seen.status, 0);
    EXPECT_TRUE(seen.resultsShown);
    EXPECT_EQ(seen.rows, (std::vector<tRow>{{3, 3, 2}})) << "three answers, two right";
    EXPECT_EQ(seen.journals, std::vector<std::string>{});
    EXPECT_EQ(seen.unexpected, std::vector<std::string>{});
}

// Interval comparison answered, the program quit, Yes to the results
// question: the next start shows the results. On the way the results may
// have been saved and reset from the menu; what was answered after that is
// saved at the close as well.
struct tSavedRoad {
    const char* name;
    const char* entry;   // a menu entry triggered after the first answer; empty: none
    std::vector<tRow> rows;
};

void PrintTo(const tSavedRoad& road, std::ostream* out) { *out << road.name; }

class ResultsSavedAtTheClose : public ::testing::TestWithParam<tSavedRoad> {};

TEST_P(ResultsSavedAtTheClose, AreThereAfterARestart)
{
    const tSavedRoad& road = GetParam();
    TempFolder folder{"results_saved_folder"};
    const std::string& shared = folder.Path();
    {
        tRun run{"results_saved", shared};
        run.host.defaultAnswer = DialogHelpers::idYes;
        tComparisonAnswers answers(3);
        if (*road.entry != 0)
            answers.After(1, [&road](tCantorixMain& main) {
                if (QAction* entry = main.findChild<QAction*>(road.entry))
                    entry->trigger();
            });
        const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
            step = answers.Step(main, step);
            return step == tComparisonAnswers::kDone ? -1 : step;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(answers.Answered(), 3);
        ASSERT_FALSE(run.host.boxes.empty());
        EXPECT_EQ(run.host.boxes.back().message, "Do you want to save your results?");
        EXPECT_EQ(run.host.boxes.size(), *road.entry != 0 ? 2u : 1u);
        EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
    }
    EXPECT_EQ(JournalsIn(shared), std::vector<std::string>{}) << "the close removes the journal";

    const tRestart seen = Restart(shared);
    EXPECT_EQ(seen.status, 0);
    EXPECT_TRUE(seen.resultsShown);
    EXPECT_EQ(seen.rows, road.rows);
    EXPECT_EQ(seen.journals, std::vector<std::string>{});
    EXPECT_EQ(seen.unexpected, std::vector<std::string>{});
}

// Interval comparison answered three times (right, wrong, right), the
// program quit with Yes to the results question; the boxes it showed.
std::vector<FakeDialogHost::Box> AnswerThreeAndSave(const std::string& shared)
{
    tRun run{"results_torn", shared};
    run.host.defaultAnswer = DialogHelpers::idYes;
    tComparisonAnswers answers(3);
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        step = answers.Step(main, step);
        return step == tComparisonAnswers::kDone ? -1 : step;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answers.Answered(), 3);
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
    return run.host.boxes;
}

// A results file whose last entry was cut half way by a power loss: the
// next start reads the user's results before it right and says what was
// lost; the new results go after the last whole entry, and the start after
// that shows both sessions.
TEST(ResultsRecovery, ATornResultsFileIsReadRightAndTakesTheNextResults)
{
    TempFolder folder{"results_torn_folder"};
    const std::string& shared = folder.Path();
    (void)AnswerThreeAndSave(shared);
    QDirIterator files(QString::fromStdString(shared), {"Res*.da6"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(files.hasNext());
    const std::string path = QFileInfo(files.next()).absoluteFilePath().toStdString();
    std::vector<char> entry;
    {
        std::ifstream in(path, std::ios::binary);
        entry.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(entry.size(), 366u);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(entry.data(), 200);   // the power went while the next one was written
    }

    const std::vector<FakeDialogHost::Box> boxes = AnswerThreeAndSave(shared);
    const std::string torn = "The results file " + path +
                             " held a result that was not written whole, as when the computer stops while a result "
                             "is stored. It was left out (200 bytes); the other results are read as before.";
    int tornBoxes = 0;
    for (const FakeDialogHost::Box& box : boxes)
        tornBoxes += box.message == torn ? 1 : 0;
    EXPECT_EQ(tornBoxes, 1) << "the loss is said once";
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().message, "Do you want to save your results?");

    const tRestart seen = Restart(shared);
    EXPECT_EQ(seen.status, 0);
    EXPECT_TRUE(seen.resultsShown);
    EXPECT_EQ(seen.rows, (std::vector<tRow>{{3, 3, 2}, {3, 3, 2}})) << "both sessions, nothing else";
    EXPECT_EQ(seen.unexpected, std::vector<std::string>{});
}

// Answers right, wrong, right.
INSTANTIATE_TEST_SUITE_P(
    IntervalComparison, ResultsSavedAtTheClose,
    ::testing::Values(tSavedRoad{"Quit", "", {{3, 3, 2}}},
                      tSavedRoad{"ResetResultsOnTheWay", "Menub_ResetResults", {{3, 1, 1}, {3, 2, 1}}}),
    [](const ::testing::TestParamInfo<tSavedRoad>& info) { return std::string(info.param.name); });

}  // namespace ResultsRecovery
