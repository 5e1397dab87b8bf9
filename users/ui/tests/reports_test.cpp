// The report dialog offscreen, and the PDF it writes read back by qpdf and
// poppler's tools as independent readers.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QProcess>

#include <gtest/gtest.h>

#include "core/datelocale.h"
#include "core/globaltexts.h"
#include "core/programsettings.h"
#include "core/regaccess.h"
#include "core/resultfilters.h"
#include "core/results.h"
#include "core/tests/user_fixtures.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"
#include "platform/tempdir.h"
#include "users/reportdialog.h"
#include "users/reporttexts.h"
#include "users/ui/reports.h"

// Run alone, this binary's PDF test leaves a stale thread-local block of a
// library that was loaded and unloaded; the leak checker's thread scan then
// faults on it at exit. Heap blocks are still checked.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
// Without the thread-local scan, glib's per-thread blocks look unreferenced.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }

namespace {

using namespace Report;

// Output of a command line (the tools take only our own file names). QProcess
// rather than popen: a shell spawned by popen leaves the leak checker unable to
// stop the main thread at exit.
std::string Shell(const std::string& command)
{
    // Merged channels put the tools' error messages into the returned text, where a failing
    // expectation prints them.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("/bin/sh", {"-c", QString::fromStdString(command)});
    // After 60 seconds a marker text is returned instead of output. It contains none of the
    // strings the tests look for, so the searches fail and show the marker.
    if (!process.waitForFinished(60000))
        return "<did not finish>";
    std::string out = process.readAll().toStdString();
    // The output is kept and only marked, so a failing tool's own message still reaches the test
    // log.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        out += "\n<exit status not 0>";
    return out;
}

// Looks only in /usr/bin; a tool installed elsewhere on the path counts as absent and the PDF test
// is skipped.
bool Have(const char* tool) { return std::filesystem::exists(std::string("/usr/bin/") + tool); }

// Sets up a signed-in teacher and two students. Each dialog test installs its own DialogRunner,
// which receives the finished dialog in place of the modal loop, works its controls and returns,
// which counts as closing it. What the dialog stores on closing can therefore be checked only
// after the Show function has returned.
class ReportsWindowTest : public UserStoreFixture {
protected:
    ReportsWindowTest()
    {
        // A known stored placement in slot 6, the slot the student test reads back after moving
        // the dialog.
        ProgramSettingsRec.SetWindowRect(6, {40, 60, 525, 694, 0});
        teacher = Add("MILLER", "Maria", "Miller", 2);
        anna = Add("ANNA", "Anna", "Lee", 1);
        ben = Add("BEN", "Ben", "Okafor", 1);
        store.SetCurrentUser(teacher);
        texts.Texts().Set(kTxtReportTitle, "Results report");
        texts.Texts().Set(kTxtResultCount, "%d results");
        texts.Texts().Set(kTxtCorrect, "Correct");
        texts.Texts().Set(kTxtQuestions, "Questions");
        texts.Texts().Set(kTxtExported, "These files were exported:");
        GlobalTexts::Tables().ExerciseNames[2] = "Interval identification";
        GlobalTexts::Tables().ExerciseNames[4] = "Rhythm imitation";
        // Stands in for the PDF viewer: the path is recorded and success is reported at once, so
        // nothing is opened on the machine running the tests.
        tReports::OpenPdf() = [this](const std::string& path, std::function<void(bool)> shown) {
            opened.push_back(path);
            shown(true);
        };
    }
    ~ReportsWindowTest() override
    {
        // Both hooks are static and hold lambdas that refer to this fixture or to locals of the
        // test, so they must be replaced before those are gone.
        tReports::OpenPdf() = nullptr;
        DialogRunner() = [](tReports& d) { d.exec(); };
    }
    tUserInfo* Add(const std::string& name, const std::string& first, const std::string& last, std::uint8_t level)
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        user->firstname = first;
        user->lastname = last;
        user->access = level;
        // The store takes ownership; the returned pointer is the listed user and stays usable
        // while the store keeps that user.
        tUserInfo* listed = store.AddUser(std::move(user));
        EXPECT_TRUE(listed->Save());
        return listed;
    }
    // Appends one result straight to the result file. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    void AddResult(const tUserInfo& user, int exercise, double start, int score, int asked)
    {
        tResultInfo result;
        DataAxs::SetResultUserId(result.Header, user.userID);
        result.Header.ExerciseType = static_cast<std::uint8_t>(exercise);
        result.Header.StartTime = start;
        result.Header.TrainingTime = 0.004;
        result.Header.Score = static_cast<std::uint16_t>(score);
        result.Header.Asked = static_cast<std::uint16_t>(asked);
        DataAxs::SetResultLessonTitle(result.Header, "Thirds and sixths");
        ASSERT_TRUE(tResultFileList::AppendToFile(result));
    }
    template <typename T>
    static T* Child(QWidget& w, const char* name)
    {
        // The search goes through all descendants, so controls inside the group boxes are found
        // from the dialog by their object names alone. A missing one is reported by name.
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    LangTexts::ScopedLangTexts texts;
    GlobalTexts::ScopedGlobalTexts tables;
    tUserInfo* teacher = nullptr;
    tUserInfo* anna = nullptr;
    tUserInfo* ben = nullptr;
    std::vector<std::string> opened;
};

TEST(ReportPlaces, ResultsTakeTheUsersPlaceAndTopsReopenOnScreen)
{
    // Without the users group the results group moves up into its place, and the options still
    // come below the results.
    EXPECT_EQ(GroupPlaces(false).resultsTop, GroupPlaces(true).usersTop);
    EXPECT_GT(GroupPlaces(true).resultsTop, GroupPlaces(true).usersTop);
    EXPECT_GT(GroupPlaces(false).optionsTop, GroupPlaces(false).resultsTop);
    // A top edge of 0 or less is stored as 128, while 1 and above is kept. The pairs 0 and 1 pin
    // down that boundary.
    for (const auto& [top, stored] : std::initializer_list<std::pair<int, int>>{{0, 128}, {-40, 128}, {1, 1}, {300, 300}})
        EXPECT_EQ(StoredTop(top), stored) << top;
}

TEST_F(ReportsWindowTest, StudentReportHidesUsersAndSavesItsFilter)
{
    store.SetCurrentUser(anna);
    ProgramSettingsRec.SetByte(kPsStatFilterBestOnly, 1);
    // The checks sit inside the runner, so without this flag a dialog that never opened would let
    // them be skipped unnoticed.
    bool ran = false;
    DialogRunner() = [&](tReports& d) {
        ran = true;
        // Child widgets report isVisible() as false until their window is shown, so the visibility
        // checks below need this call.
        d.show();
        auto* users = Child<QGroupBox>(d, "GroupBox_Users");
        auto* results = Child<QGroupBox>(d, "GroupBox_Results");
        auto* exercises = Child<QGroupBox>(d, "GroupBox_Exercises");
        EXPECT_FALSE(users->isVisible());
        EXPECT_EQ(results->y(), exercises->y());
        EXPECT_TRUE(Child<QGroupBox>(d, "GroupBox_Options")->isVisible());
        EXPECT_FALSE(Child<QGroupBox>(d, "GroupBox_Destination")->isVisible());
        EXPECT_TRUE(Child<QPushButton>(d, "Button_Print")->isDefault());
        // Exercise 7 alone: its box checked, the All box grayed.
        EXPECT_EQ(Child<QCheckBox>(d, "CheckBox_AllExercises")->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(Child<QCheckBox>(d, "CheckBox_Exercise7")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(d, "CheckBox_Exercise2")->isChecked());
        // A click, unlike setChecked, also sends the clicked signal, so the change takes the same
        // way into the filter as a user's.
        Child<QCheckBox>(d, "CheckBox_Exercise2")->click();
        EXPECT_TRUE(d.Filter().IsExerciseSelected(2));
        // A course row and the period are stored when the dialog closes.
        auto* period = Child<QComboBox>(d, "ComboBox_ResultFilterPeriod");
        EXPECT_EQ(period->count(), 7);
        // Calls the handler directly and then checks that the combo box follows, so the test
        // covers the direction from binding to control.
        d.Binding().PeriodChange(2);
        EXPECT_EQ(period->currentIndex(), 2);
        // The filter came up with best attempts only, from the stored 1. The click turns that off,
        // and 0 is what must be stored at the end.
        Child<QCheckBox>(d, "CheckBox_ShowAllAttempts")->click();
        EXPECT_FALSE(d.Filter().BestAttemptOnly);
        // The top of -5 is above the screen, so it is stored as 128, while the left edge of 30 is
        // kept.
        d.move(30, -5);
    };
    ShowPrintReport(nullptr, 7, false, 3, anna->userID, -1, QFont());
    EXPECT_TRUE(ran);
    EXPECT_EQ(ProgramSettingsRec.WindowRect(6).Top, 128);
    EXPECT_EQ(ProgramSettingsRec.WindowRect(6).Left, 30);
    // Print mode keeps the dialog's filter as the default.
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsStatFilterBestOnly), 0);
}

// Every exercise box shows its whole name, the longest included, and the
// user labels carry one colon with the loaded texts.
TEST_F(ReportsWindowTest, ExerciseNamesAndUserLabelsShowWhole)
{
    // Exercises are numbered from 1, so the empty first entry makes the index equal to the
    // exercise number.
    const char* names[] = {"", "Chord Identification", "Interval Identification", "Interval Comparison",
                           "Rhythmic Sight-Reading", "Rhythm Imitation", "Rhythmic Dictation",
                           "Chord Inversion Identification", "Scale Identification", "Melodic Sight-Singing",
                           "Chord Progressions", "Rhythm Error Detection", "Interval Singing", "Melody Imitation",
                           "Melodic Dictation"};
    for (int e = 1; e <= 14; ++e)
        GlobalTexts::Tables().ExerciseNames[static_cast<std::size_t>(e)] = names[e];
    // One label is loaded with its colon and the other without. Both must end with exactly one:
    // "Class:" stays as it is and "Single user" becomes "Single user:".
    texts.Texts().Set(6006, "Class:");        // as the loaded table holds it
    texts.Texts().Set(kTxtSingleUser, "Single user");
    bool ran = false;
    DialogRunner() = [&](tReports& d) {
        ran = true;
        d.show();
        for (int e = 1; e <= 14; ++e) {
            auto* box = Child<QCheckBox>(d, ("CheckBox_Exercise" + std::to_string(e)).c_str());
            // A size hint wider than the box would mean that the name is cut off.
            EXPECT_LE(box->sizeHint().width(), box->width()) << names[e];
            // Catches a box that is wide enough for its name but runs past the right edge of its
            // group. Both values are in the group's coordinates.
            EXPECT_LE(box->geometry().right(), box->parentWidget()->contentsRect().right()) << names[e];
        }
        EXPECT_EQ(Child<QRadioButton>(d, "RadioButton_Class")->text().toStdString(), "Class:");
        EXPECT_EQ(Child<QRadioButton>(d, "RadioButton_SingleUser")->text().toStdString(), "Single user:");
    };
    ShowPrintReport(nullptr, 7, false, 3, teacher->userID, -1, QFont());
    EXPECT_TRUE(ran);
}

TEST_F(ReportsWindowTest, ExportModeSavesNoFilterAndWritesTheFiles)
{
    // Anna has a result, so a missing ANNA.csv later on comes from the choice of users and not
    // from a lack of data.
    AddResult(*anna, 2, 46000.5, 3, 4);
    const std::string out = folder.root + "export";
    std::filesystem::create_directories(out);
    // The registry access can be null; the folder typed into the dialog below is then the only
    // place the path is set.
    if (tOSregAccess* reg = OSregAccess())
        reg->SetExportPath(out);
    // A recognisable value that differs from the row chosen in the dialog, so the last check would
    // notice if the filter were saved.
    ProgramSettingsRec.SetWord(kPsStatFilterUserSelector, 10001);
    DialogRunner() = [&](tReports& d) {
        d.show();
        EXPECT_TRUE(Child<QGroupBox>(d, "GroupBox_Destination")->isVisible());
        EXPECT_FALSE(Child<QGroupBox>(d, "GroupBox_Options")->isVisible());
        EXPECT_TRUE(Child<QPushButton>(d, "Button_Export")->isVisible());
        EXPECT_FALSE(Child<QPushButton>(d, "Button_Print")->isVisible());
        EXPECT_TRUE(Child<QGroupBox>(d, "GroupBox_Users")->isVisible());
        Child<QLineEdit>(d, "Edit_ToFolder")->setText(QString::fromStdString(out));
        // Users row 3 (students in no class), all exercises, the whole period.
        auto* users = Child<QComboBox>(d, "ComboBox_SelectUsers");
        // Makes sure that the row chosen next exists. On failure this leaves only the runner, not
        // the test.
        ASSERT_GE(users->count(), 4);
        // The index counts from 0. The files checked after the dialog show what it selects: the
        // teacher's is written and the student's is not.
        d.Binding().SelectUsersChange(2);
        EXPECT_EQ(users->currentIndex(), 2);
        d.Binding().PeriodChange(5);
        EXPECT_TRUE(d.ExportClick());
    };
    ShowUserExerciseReport(0, true, 0, teacher->userID, -1, QFont());
    // Row 2 lists the teachers only: Users.csv and the teacher's file.
    EXPECT_TRUE(std::filesystem::exists(out + "/Users.csv"));
    EXPECT_TRUE(std::filesystem::exists(out + "/MILLER.csv"));
    EXPECT_FALSE(std::filesystem::exists(out + "/ANNA.csv"));
    // Fatal on failure, since back() on an empty list would be undefined.
    ASSERT_FALSE(host.boxes.empty());
    // The message lists the written files in order, separated by a blank, with the user list
    // first.
    EXPECT_NE(host.boxes.back().details.find("Users.csv MILLER.csv"), std::string::npos) << host.boxes.back().details;
    // Export mode leaves the stored filter as it was.
    EXPECT_EQ(ProgramSettingsRec.Word(kPsStatFilterUserSelector), 10001);
}

TEST_F(ReportsWindowTest, TeacherWithoutAChosenUserIsAsked)
{
    DialogRunner() = [&](tReports& d) {
        d.show();
        d.Binding().FilterGroupClick(kGroupSingleUser);
        // Index -1 clears the combo box, which leaves the single-user group chosen with no user in
        // it.
        Child<QComboBox>(d, "ComboBox_SingleUser")->setCurrentIndex(-1);
        // Printing must refuse by returning false. The message box and the empty list of opened
        // files checked below show that it stopped before any PDF was handed over.
        EXPECT_FALSE(d.PrintClick());
    };
    ShowPrintReport(nullptr, 0, true, 3, -1, -1, QFont());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, LangText(kTxtChooseUser));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ReportsWindowTest, FixturePdfReadsBackInOtherTools)
{
    if (!Have("qpdf") || !Have("pdfinfo") || !Have("pdftotext"))
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    // Seventy results of 3 out of 4 add up to 210/280, which is the 75% searched for in the text.
    // They also fill enough rows to need more than one page.
    for (int i = 0; i < 70; ++i)
        AddResult(*anna, 2, 45900 + i + 0.5, 3, 4);
    // For exercise 4 the score of 80 is expected as 80% and is not divided by the 10 questions
    // asked.
    AddResult(*ben, 4, 45950.5, 80, 10);
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape);
        // Emptied for each orientation, because exactly one opened file is expected per pass.
        opened.clear();
        DialogRunner() = [&](tReports& d) {
            d.show();
            // Setting the state, rather than clicking, gives the wanted orientation whatever the
            // dialog starts with on the second pass.
            Child<QCheckBox>(d, "CheckBoxLandscape")->setChecked(landscape);
            Child<QCheckBox>(d, "CheckBoxLines")->setChecked(true);
            // The total of 210/280 needs all seventy attempts, so the filter must not be left on
            // best attempts only.
            d.Binding().ShowAllAttemptsClick(true);
            d.Binding().SelectUsersChange(1);   // all students
            d.Binding().PeriodChange(5);
            EXPECT_TRUE(d.PrintClick());
        };
        ShowPrintReport(nullptr, 0, true, 0, teacher->userID, -1, QFont());
        ASSERT_EQ(opened.size(), 1u);
        const std::string& pdf = opened[0];
        // The name is the same for both orientations, so the second pass replaces the first file
        // and each one has to be examined within its own pass.
        EXPECT_EQ(pdf, Paths::PrivateTempDir() + "Results.pdf");
        const std::string check = Shell("qpdf --check '" + pdf + "' 2>&1");
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
        const std::string info = Shell("pdfinfo '" + pdf + "'");
        // A4 in points, with width and height exchanged for landscape.
        EXPECT_NE(info.find(landscape ? "842 x 595 pts" : "595 x 842 pts"), std::string::npos) << info;
        const std::size_t pages = info.find("Pages:");
        ASSERT_NE(pages, std::string::npos) << info;
        // Skips the six characters of "Pages:"; stoi passes over the blanks that follow. A
        // landscape page is lower and holds fewer rows, so the same results take three pages
        // instead of two.
        EXPECT_EQ(std::stoi(info.substr(pages + 6)), landscape ? 3 : 2) << info;
        const std::string fonts = Shell("pdffonts '" + pdf + "'");
        // An embedded subset has a prefix before its font name, so the name is searched for within
        // the output and not compared whole.
        EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
        // The layout option keeps the words of a table row on one line, and the final dash sends
        // the text to standard output.
        const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
        for (const char* expected : {"Results report", "Lee, Anna", "Okafor, Ben", "210/280", "75%", "80%",
                                     "Interval identification", "Rhythm imitation", "70 results"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        EXPECT_EQ(text.find("Miller"), std::string::npos) << "the teacher is not a student";
    }
}

}  // namespace
