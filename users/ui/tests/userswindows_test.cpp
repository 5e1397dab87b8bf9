// The user windows offscreen: what a fault would show in a property or a pixel.

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMimeData>
#include <QComboBox>
#include <QUrl>
#include <QWheelEvent>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/globaltexts.h"
#include "core/commonoptions.h"
#include "core/programsettings.h"
#include "core/results.h"
#include "core/tests/user_fixtures.h"
#include "core/userlists.h"
#include "core/datelocale.h"
#include "core/ui/dateedit.h"
#include "core/languages.h"
#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/shellcmd.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"
#include "users/ui/classadmin.h"
#include "users/ui/deletedialog.h"
#include "users/ui/exportimport.h"
#include "users/ui/studentoverview.h"
#include "users/ui/logindialog.h"
#include "users/ui/resultsgrid.h"
#include "users/ui/scorebar.h"
#include "users/ui/usereditor.h"

namespace {

// Drives the user windows without a screen and checks what their controls, pixels and stored data
// show afterwards. Tests usually add users through the fixture, make one of them the current user,
// prepare a window and find its controls by object name. Clicks, keys and other events are then
// delivered directly, and message boxes and file dialogs are answered by a fake host. The result
// filter, class list, column tables and some settings are global, so tests that change them put
// them back, and a class list must outlive the windows using it.
class UsersWindowsTest : public UserStoreFixture {
protected:
    // Adds a user to the store and saves it. The first name equals the login name and the last
    // name is "Lee", so Add("ANNA", 1) is later reported as "ANNA Lee". The store owns the user;
    // callers just borrow the pointer.
    tUserInfo* Add(const std::string& name, std::uint8_t level, const std::string& password = {})
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        user->firstname = name;
        user->lastname = "Lee";
        user->access = level;
        // Without this call the user has no password at all, which the login test needs for its
        // second user.
        if (!password.empty())
            user->SetPassword(password);
        tUserInfo* listed = store.AddUser(std::move(user));
        // A failed save is reported without leaving the function, since the fatal form of the
        // check cannot be used where a value is returned.
        EXPECT_TRUE(listed->Save());
        return listed;
    }
    LangTexts::ScopedLangTexts texts;
};

TEST_F(UsersWindowsTest, LoginHidesThePasswordRowForAUserWithoutOne)
{
    // Starts from default settings, so nothing an earlier test left there can shape the dialog.
    CommonSettingsRec = {};
    Add("anna", 1, "pw");
    Add("ben", 1);
    Login::tUserLoginDialog dialog;
    // The dialog has to be on show before visibility is tested, because a Qt widget counts as
    // visible only while its parents are shown.
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>("Edit_Username");
    auto* password = dialog.findChild<QLineEdit*>("Edit_Password");
    ASSERT_TRUE(name && password);
    // keyClicks types into whatever is already in the field, so it is emptied before a name is
    // entered.
    name->clear();
    QTest::keyClicks(name, "anna");
    EXPECT_TRUE(password->isVisible());
    // Leaves a character in the password field. Without it the later check for an empty field
    // would pass even if switching to ben cleared nothing.
    QTest::keyClicks(password, "x");
    name->clear();
    QTest::keyClicks(name, "ben");
    EXPECT_FALSE(password->isVisible());
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(dialog.findChild<QProgressBar*>("ProgressBar_Login")->isVisible());
    dialog.hide();
}

// Takes the editor's cloud requests and answers none of them, so the form stays busy until the
// test itself ends the check. Only the GetUser calls are counted.
class SilentConnector : public UserEditor::IEditorConnector {
public:
    int gets = 0;
    void SetCredentials(const std::string&, const std::string&, const std::string&) override {}
    void GetUser(const std::string&) override { ++gets; }
    void EditUser(const std::string&) override {}
    void CheckAccount() override {}
    void CancelAll() override {}
    void ShowLoginProblem(bool) override {}
    void ShowCloudError(int, tWebConnectResult) override {}
};

TEST_F(UsersWindowsTest, EditorIsLockedWhileBusyAndShowsMixedRightsGreyed)
{
    tUserInfo* self = Add("ANNA", 1, "pw");
    self->ProfileKind = 1;
    store.SetCurrentUser(self);
    SilentConnector connector;
    UserEditor::tAddUserForm form(&connector);
    form.PrepareEdit(*self, false);
    form.show();
    auto* ok = form.findChild<QPushButton*>("Button_AddOk");
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    auto* progress = form.findChild<QProgressBar*>("ProgressBar");
    auto* password = form.findChild<QLineEdit*>("Edit_Password");
    ASSERT_TRUE(ok && pages && progress && password);
    EXPECT_TRUE(ok->isEnabled());
    // The stored hash never reaches the window.
    EXPECT_EQ(password->text().toStdString().find("pbkdf2"), std::string::npos);
    // The field must hold something all the same, because this user does have a password.
    EXPECT_FALSE(password->text().isEmpty());

    // Starting a check must send one request and lock the form at once: the OK button and the
    // pages are disabled and the progress bar appears.
    form.Cloud().StartCloudCheck(true, "school", "anna", "pw");
    EXPECT_EQ(connector.gets, 1);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(pages->isEnabled());
    EXPECT_TRUE(progress->isVisible());
    // The same call with false ends the busy state, and the OK button must come back without any
    // answer from the connector.
    form.Cloud().StartCloudCheck(false, "", "", "");
    EXPECT_TRUE(ok->isEnabled());

    // Opens the form for the rights of two students together. The 2 stands for a right they do not
    // share, and it must appear as a partly checked box.
    form.PrepareStudentRights("Anna, Ben", {2, 0});
    auto* chords = form.findChild<QCheckBox*>("CheckBox_AllowEditChords");
    EXPECT_EQ(chords->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(pages->isTabVisible(0));
    // Read before any click: the mixed value has to come back unchanged, or merely opening and
    // confirming the form would overwrite differing rights.
    EXPECT_EQ(form.StudentRights(), (std::array<std::uint8_t, 2>{2, 0}));
    // One click turns the mixed state into a definite choice, so the first value may no longer be
    // 2.
    chords->click();
    EXPECT_NE(form.StudentRights()[0], 2);
    form.hide();
}

// The address hint tells a student who sees the address; a teacher is told nothing.
TEST_F(UsersWindowsTest, EditorTellsOnlyAStudentWhoSeesTheAddress)
{
    tUserInfo* teacher = Add("TINA", 2, "pw");
    tUserInfo* student = Add("ANNA", 1, "pw");
    teacher->ProfileKind = 1;
    store.SetCurrentUser(teacher);
    SilentConnector connector;
    UserEditor::tAddUserForm form(&connector);
    // The same form serves both users, teacher first. The hint must therefore be switched on by
    // the second PrepareEdit and not just be left over from construction.
    for (const auto& [user, shown] : {std::pair{teacher, false}, std::pair{student, true}}) {
        form.PrepareEdit(*user, false);
        // Shown anew for each user, as the hint could not count as visible inside a hidden form.
        form.show();
        auto* hint = form.findChild<QLabel*>("Label_Email2");
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->isVisible(), shown) << user->username;
        form.hide();
    }
}

TEST(ScoreBarPixels, FillColourByMarksAndNothingInANarrowCell)
{
    struct Case {
        int correct;
        QRgb colour;
    };
    // The marks are 80 for the upper limit and 50 for the lower. 80 of 100 just reaches the upper
    // one and is green, 49 falls just short of the lower one and is red, and 60 lies between them
    // and is orange.
    const Case cases[] = {{80, qRgb(0x37, 0xD5, 0x4A)}, {49, qRgb(0xFF, 0, 0)}, {60, qRgb(0xFD, 0x79, 0x0C)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.correct);
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        UserRslt::DrawScoreBar(painter, {c.correct, 100, 80, 50, true, true}, QRect(0, 0, 200, 20), false);
        // Painting has to be finished before the image is read.
        painter.end();
        // This pixel must lie in the fill even for the shortest bar, 49 of 100, and away from the
        // strokes of the percentage.
        EXPECT_EQ(image.pixel(54, 10), c.colour);
    }
    QImage narrow(79, 20, QImage::Format_RGB32);
    narrow.fill(Qt::white);
    QPainter painter(&narrow);
    // The cell is 32 pixels wide although the image is wider. One right answer of one would give a
    // full bar, so a pixel that is still white shows that nothing was drawn.
    UserRslt::DrawScoreBar(painter, {1, 1, 80, 50, false, true}, QRect(0, 0, 32, 20), false);
    painter.end();
    EXPECT_EQ(narrow.pixel(10, 10), qRgb(255, 255, 255));
}

namespace {

// Gives the brightness of a colour from 0 for black to 1 for white. Each channel is first turned
// from its stored value into linear light; the three weights add up to 1. Pure red gives 0.2126.
double RelativeLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The order of the two colours does not matter, as the brighter one is always divided by the
// darker. Equal colours give 1, and black against white gives 1.05 / 0.05 = 21. Pure red against
// white gives 1.05 / 0.2626, about 4.0, and would miss the limit of 4.5.
double Contrast(QRgb a, QRgb b)
{
    const double x = RelativeLuminance(a);
    const double y = RelativeLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

// The percentage on a bar reads clearly over the fill and beside it, in
// each of the three colours: its strongest strokes stand out from what lies
// behind them at least as much as ordinary text does (contrast 4.5).
TEST(ScoreBarPixels, ThePercentageReadsOverAndBesideTheFill)
{
    struct Case {
        int correct;
        bool over, beside;
    };
    // The flags say where strokes must be found. At 90 and 65 the text lies over the fill, at 20
    // it lies beside it, and at 50 the end of the fill cuts through it, so both sides are checked.
    // A side without a flag may hold too few strokes to judge.
    const Case cases[] = {{90, true, false}, {50, true, true}, {20, false, true}, {65, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.correct);
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = painter.font();
        // A size in pixels keeps the text the same height whatever the screen resolution. The
        // metrics below are taken from this same font.
        font.setPixelSize(12);
        painter.setFont(font);
        UserRslt::DrawScoreBar(painter, {c.correct, 100, 80, 50, true, true}, QRect(0, 0, 200, 20), false);
        painter.end();
        const QFontMetrics metrics(font);
        // Works out the rectangles of the bar just painted. The marks, cell and font must match
        // those of the drawing call, or the pixels below would be sorted to the wrong side of the
        // fill's edge.
        const UserRslt::tScoreBar bar = UserRslt::LayoutScoreBar(
            {c.correct, 100, 80, 50, true, true}, {0, 0, 200, 20}, false,
            [&](std::string_view t) { return metrics.horizontalAdvance(QString::fromUtf8(t.data(), static_cast<int>(t.size()))); },
            metrics.height());
        // The fill colour is taken from its top row near the left edge, where no stroke of the
        // text is expected.
        const QRgb fill = image.pixel(bar.fill.left + 1, bar.fill.top);
        double over = 0;
        double beside = 0;
        // Leaves out a one-pixel rim of the inner area so that its edge is not taken for a stroke.
        // The largest contrast counts because the smoothed edges of letters are paler than their
        // cores.
        for (int y = bar.inside.top + 1; y < bar.inside.bottom - 1; ++y)
            for (int x = bar.inside.left + 1; x < bar.inside.right - 1; ++x) {
                // Behind a stroke lies the fill as far as it reaches, else the white.
                if (x < bar.fill.right)
                    over = std::max(over, Contrast(image.pixel(x, y), fill));
                else
                    beside = std::max(beside, Contrast(image.pixel(x, y), qRgb(255, 255, 255)));
            }
        if (c.over)
            EXPECT_GE(over, 4.5);
        if (c.beside)
            EXPECT_GE(beside, 4.5);
    }
}

TEST_F(UsersWindowsTest, GridPaintsTheTotalBarAndMarksADamagedRow)
{
    tUserInfo* self = Add("ANNA", 1);
    store.SetCurrentUser(self);
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, self->userID);
    r.Header.ExerciseType = 2;
    // Day 46000 at 0.4 of the day, which is 09:36. That is two days before the fixed today below,
    // and the period chosen for the filter must include it.
    r.Header.StartTime = 46000.4;
    // 9 of 10 is 90 percent, above the upgrade level of 80, so the bar has to be green when its
    // pixel is read.
    r.Header.Score = 9;
    r.Header.Asked = 10;
    r.Header.UpgradeLevel = 80;
    r.Header.DowngradeLevel = 50;
    ASSERT_TRUE(tResultFileList::AppendToFile(r));
    // Pins today for the filter; otherwise the result would drop out of the period as the real
    // date moves on.
    DataAxs::ScopedResultFilterToday today(46002.0);
    const tResultFilter kept = ResultFilter();
    UserRslt::tUserResult grid;
    // Wide enough to bring the columns into the viewport, since the pixels are later read from a
    // picture of just that area.
    grid.resize(1600, 200);
    grid.Filtered().Filter().SetPeriod(5);
    grid.RefreshResults(self, self, 2);
    grid.show();
    QTableView* table = grid.Grid();
    // Stops here if the result was not listed, because what follows reads row 0.
    ASSERT_EQ(grid.Filtered().Count(), 1);
    // The column is looked up by its kind because its position depends on which columns are
    // visible. Kind 7 is the one that draws the bar.
    int totalColumn = -1;
    for (int c = 0; c < grid.Model().columnCount(); ++c)
        if (grid.Model().Kind(c) == 7)
            totalColumn = c;
    ASSERT_GE(totalColumn, 0);
    // visualRect answers in viewport coordinates, so the picture must be taken of the viewport and
    // not of the whole table with its headers.
    const QRect cell = table->visualRect(grid.Model().index(0, totalColumn));
    const QImage shot = table->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(cell.left() + 55, cell.center().y()), qRgb(0x37, 0xD5, 0x4A));
    // The activity cell shows the exercise's icon before its name, with no painter installed.
    int activityColumn = -1;
    for (int c = 0; c < grid.Model().columnCount(); ++c)
        if (grid.Model().Kind(c) == 11)
            activityColumn = c;
    ASSERT_GE(activityColumn, 0);
    const QRect activity = table->visualRect(grid.Model().index(0, activityColumn));
    // A pixel in the bottom left corner, outside the square searched below, serves as the
    // background colour.
    const QRgb background = shot.pixel(activity.left() + 1, activity.bottom() - 1);
    // Counts the pixels that differ from the background in a square of 16 by 16 at the left of the
    // cell. More than 20 of the 256 must differ, so a few stray pixels do not pass for an icon.
    int iconInk = 0;
    for (int x = activity.left() + 3; x < activity.left() + 19; ++x)
        for (int y = activity.top() + 1; y < activity.top() + 17; ++y)
            iconInk += shot.pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(iconInk, 20) << "the exercise's icon";
    // The area's name and every title fit their columns, whatever width was stored.
    const QFontMetrics cellFont(table->font());
    const QString area = QString::fromStdString(GlobalTexts::Tables().ExerciseNames[2]);
    // The 20 pixels added to the text width leave room for the icon, which ends 19 pixels from the
    // left edge.
    EXPECT_GE(activity.width(), 20 + cellFont.horizontalAdvance(area)) << area.toStdString();
    const QFontMetrics headerFont(table->horizontalHeader()->font());
    for (int c = 0; c < grid.Model().columnCount(); ++c) {
        const QString title = grid.Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GE(table->columnWidth(c), headerFont.horizontalAdvance(title)) << title.toStdString();
    }
    EXPECT_EQ(grid.Model().data(grid.Model().index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

    // Changes the loaded result in memory. The model must read the state afresh whenever it is
    // asked for a colour, as the grid is not refreshed in between.
    grid.Filtered().GetResult(0)->CheckState = 0;
    EXPECT_EQ(grid.Model().data(grid.Model().index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    grid.hide();
    ResultFilter() = kept;
}

// Plays the overview for the delete dialog with fixed answers: it is visible, lists two rows and
// has a selection from 1 to 2. The user list is an empty one owned by this object, so the host
// must outlive the dialog.
class OverviewStandIn : public DelResult::IDeleteHost {
public:
    tUserFilteredList list;
    bool TeacherFormsCreated() const override { return true; }
    bool OverviewVisible() const override { return true; }
    int OverviewListedRows() const override { return 2; }
    int SelectionTop() const override { return 1; }
    int SelectionBottom() const override { return 2; }
    tUserFilteredList* UserFilteredList() override { return &list; }
    std::string DeleteActionCaption() const override { return "Delete results"; }
    std::string AllUsersCaption() const override { return "All users"; }
    // Reports that nothing was deleted and touches no results.
    bool DeleteResultsBefore(const std::vector<std::string>&, bool, double) override { return false; }
};

TEST_F(UsersWindowsTest, DeleteDialogFromTheMainWindowIsShorterWithTheDateGroupOnly)
{
    tUserInfo* teacher = Add("T", 2);
    Add("S", 1);
    store.SetCurrentUser(teacher);
    tClassList classes(folder.data);
    SetClassList(&classes);
    OverviewStandIn overview;
    DelResult::tDeleteDialogForm dialog(overview);
    // The last argument tells whether the dialog is opened for the overview. With true it offers
    // the choice of users above the date group.
    dialog.Prepare(teacher, nullptr, true);
    dialog.show();
    // Kept to compare with the height after the second Prepare.
    const int full = dialog.height();
    auto* deleteFor = dialog.findChild<QGroupBox*>("GroupBox_DeleteFor");
    auto* date = dialog.findChild<QGroupBox*>("GroupBox_Date");
    EXPECT_TRUE(deleteFor->isVisible());
    EXPECT_TRUE(dialog.findChild<QWidget*>("RadioButton_SelectedUsers")->isVisible());
    EXPECT_GT(date->y(), deleteFor->geometry().bottom());

    // Prepared again while still on show, so the dialog has to rearrange itself and cannot rely on
    // being built anew.
    dialog.Prepare(teacher, nullptr, false);
    EXPECT_FALSE(deleteFor->isVisible());
    EXPECT_LT(dialog.height(), full);
    // The date group moves up to the place of the hidden group instead of leaving a gap.
    EXPECT_EQ(date->y(), deleteFor->y());
    auto* close = dialog.findChild<QPushButton*>("Button_Close");
    // The Close button has to move along: it must stay inside the shorter dialog and still lie
    // below the date group.
    EXPECT_LE(close->geometry().bottom(), dialog.height());
    EXPECT_GT(close->y(), date->geometry().bottom());
    dialog.hide();
    SetClassList(nullptr);
}

TEST_F(UsersWindowsTest, ClassAdministrationHidesLocalCommandsInCloudMode)
{
    tUserInfo* teacher = Add("T", 2);
    teacher->cloudaccess = 2;
    store.SetCurrentUser(teacher);
    tClassList classes(folder.data);
    tClassInfo local;
    local.SetName("Strings");
    // The first id is the local one and the second the cloud one. Strings has 3 and 0 and so
    // exists only locally; Choir has 0 and 12 and exists only in the cloud.
    local.SetIds(3, 0);
    tClassInfo cloud;
    cloud.SetName("Choir");
    cloud.SetIds(0, 12);
    ASSERT_TRUE(classes.SaveClassRecord(local));
    ASSERT_TRUE(classes.SaveClassRecord(cloud));
    SetClassList(&classes);
    const char* localOnly[] = {"Button_NewClass", "Button_DeleteClass", "Button_AddRemove", "Speedbutton_RenameClass"};
    for (const bool cloudMode : {false, true}) {
        SCOPED_TRACE(cloudMode);
        // Set before the form is built, which is done anew for each mode.
        teacher->SetOption(uoEnableCloudSync, cloudMode);
        // The callback stands for choosing a course and answers that none was chosen.
        ClassAdmin::tClassMaintenanceForm form(classes, [](std::string&) { return false; });
        form.show();
        form.Start();
        for (const char* name : localOnly)
            EXPECT_EQ(form.findChild<QWidget*>(name)->isVisible(), !cloudMode) << name;
        EXPECT_TRUE(form.findChild<QWidget*>("SpeedButton_AssignCourse")->isVisible());
        auto* list = form.findChild<QListWidget*>("ListBox_Classes");
        // Both classes are stored, yet the list must hold just the one that belongs to the current
        // mode.
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), cloudMode ? "Choir" : "Strings");
        form.hide();
    }
    // The list is a local object, so the global pointer is cleared before it goes.
    SetClassList(nullptr);
}

// A user with only a first name ("root" on a fresh system) is named without a
// trailing blank; the archive chooser is titled as the import it serves.
TEST_F(UsersWindowsTest, ExportNamesAUserWithoutALastNameCleanlyAndTheChooserIsTitledImport)
{
    texts.Texts().Set(4028, "The data of %s were exported.");
    texts.Texts().Set(4002, "Import");
    // A marker text: if the chooser took its title from number 11, the last comparison would show
    // "Add SoundFont" instead of "Import".
    texts.Texts().Set(11, "Add SoundFont");
    tUserInfo* root = Add("ROOT", 3);
    // Add has set the names to "ROOT" and "Lee"; they are replaced in memory after the save, so
    // the message must be built from the live user.
    root->firstname = "root";
    root->lastname.clear();
    store.SetCurrentUser(root);
    ExpImp::tExportImport dialog;
    dialog.Prepare(true, false);
    dialog.show();
    // The answer is queued before the click, because the click returns only after the export has
    // asked for its file and finished.
    host.fileAnswers = {{folder.root + "root.cxz"}};
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button_Export"), Qt::LeftButton);
    ASSERT_FALSE(host.boxes.empty());
    // A blank kept for the missing last name would show here as two spaces before "were".
    EXPECT_EQ(host.boxes.back().message, "The data of root were exported.");
    EXPECT_TRUE(std::filesystem::exists(folder.root + "root.cxz"));

    // With false as its first argument the same dialog is prepared for importing.
    dialog.Prepare(false, false);
    QTest::mouseClick(dialog.findChild<QPushButton*>("SpeedButton2"), Qt::LeftButton);
    ASSERT_FALSE(host.fileRequests.empty());
    EXPECT_FALSE(host.fileRequests.back().save);
    EXPECT_EQ(host.fileRequests.back().title, "Import");
    dialog.hide();
}

TEST_F(UsersWindowsTest, ExportDialogLocksCombosForAStudentAndOpensADroppedArchive)
{
    texts.Texts().Set(ExpImp::kTxtFileProblem, "Not an export file");
    texts.Texts().Set(4032, "Found %s");
    tUserInfo* student = Add("ANNA", 1);
    // A second user makes the lock matter: there is now somebody else's data that a student could
    // otherwise pick.
    Add("BEN", 1);
    store.SetCurrentUser(student);
    ExpImp::tExportImport dialog;
    dialog.Prepare(true, false);
    dialog.show();
    EXPECT_FALSE(dialog.findChild<QComboBox*>("ComboBox_FromUser")->isEnabled());
    dialog.Prepare(false, false);
    EXPECT_FALSE(dialog.findChild<QComboBox*>("ComboBox2")->isEnabled());

    std::uint8_t parts = 0;
    const std::string archive = folder.root + "anna.cxz";
    // Writes a real archive, so the accepted drop below is read from true content.
    ASSERT_TRUE(ExpImp::ExportUser(*student, false, archive, parts));
    const std::string other = folder.root + "anna.zip";
    // The copy has the same bytes and differs only in the ending of its name, so a refusal must
    // come from the name.
    std::filesystem::copy_file(archive, other);
    // Sends the two events of a drop directly to the dialog and returns the text it then shows.
    // The drag must switch the highlight on and the drop must switch it off, whether or not the
    // file is accepted.
    auto drop = [&](const std::string& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        EXPECT_TRUE(dialog.DropHighlighted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &dropped);
        EXPECT_FALSE(dialog.DropHighlighted());
        return dialog.findChild<QLabel*>("Label5")->text().toStdString();
    };
    EXPECT_EQ(drop(archive), "Found ANNA Lee");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("Button_Import")->isEnabled());
    EXPECT_EQ(drop(other), "Not an export file");
    // The archive dropped before had enabled this button, so a refused file must also take that
    // back.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("Button_Import")->isEnabled());
    dialog.hide();
}

TEST_F(UsersWindowsTest, ExportDialogHelpOpensItsPage)
{
    store.SetCurrentUser(Add("ANNA", 1));
    // Records the commands that would open the help page, so no viewer is started.
    ShellCmd::RecordingRunner runner;
    const ShellCmd::ScopedRunner scope(runner);
    const std::string keptFolder = OSCommon::HelpFolder;
    OSCommon::HelpFolder = folder.root;
    ExpImp::tExportImport dialog;
    dialog.Prepare(true, false);
    dialog.findChild<QPushButton*>("Button_Help")->click();
    // Put back before the checks, so that a failing one cannot leave the changed folder to later
    // tests.
    OSCommon::HelpFolder = keptFolder;
    std::string page;
    // The expected page comes from the same lookup by help number. The test thus fixes the number,
    // 10036, and not the name of the page.
    OSCommon::HelpContextToFile(10036, page);
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.commands[0].back(), folder.root + page);
}

// Counts the paints of one widget.
class tPaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base method answers false, so the event still reaches the widget and the label is
        // painted as usual.
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(UsersWindowsTest, ExportDialogPaintsItsBusyLabelBeforeTheWorkStarts)
{
    store.SetCurrentUser(Add("ANNA", 1));
    // A host of its own without queued file answers; inside this test it hides the fixture's host.
    FakeDialogHost host;   // the file dialog is cancelled
    const DialogHelpers::ScopedDialogHost scope(host);
    ExpImp::tExportImport dialog;
    dialog.Prepare(true, false);
    dialog.show();
    // Lets the first painting of the dialog finish before the counter is installed.
    QApplication::processEvents();
    auto* busy = dialog.findChild<QLabel*>("Label7");
    ASSERT_NE(busy, nullptr);
    tPaintCounter counter;
    busy->installEventFilter(&counter);
    // The click returns only when the export command is over, and no event loop runs here in
    // between. A paint counted by then must have been made by the command itself.
    dialog.findChild<QPushButton*>("Button_Export")->click();
    EXPECT_EQ(host.fileRequests.size(), 1u);
    EXPECT_GT(counter.paints, 0) << "the busy label was never painted";
    EXPECT_FALSE(busy->isVisible());
    dialog.hide();
}

TEST_F(UsersWindowsTest, OverviewShowsTheControlsOfItsModeAndKeepsOpenOnReturn)
{
    tUserInfo* teacher = Add("T", 2);
    Add("S", 1);
    store.SetCurrentUser(teacher);
    tClassList classes(folder.data);
    SetClassList(&classes);
    DataAxs::ScopedResultFilterToday today(46000.0);
    const tResultFilter kept = ResultFilter();
    UserListCommon::tUserListParentForm form;
    form.show();
    struct Case {
        int mode;
        bool detailed;
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{3, false}}) {
        // Detailed statistics are mode 2 inside the form although they are requested as mode 1
        // with a flag. The three cases thus cover the modes 1, 2 and 3.
        const int mode = c.mode == 1 && c.detailed ? 2 : c.mode;
        SCOPED_TRACE(mode);
        form.PrepareOverview(c.mode, 0, c.detailed);
        // The expected visibility comes from the form's own mode table, so this checks that the
        // controls follow the table and not that the table is right.
        const UserListCommon::tModeControls t = UserListCommon::ApplyModeTable(mode, true, true);
        EXPECT_EQ(form.findChild<QWidget*>("Label_UserCount")->isVisible(), t.userCount);
        EXPECT_EQ(form.findChild<QWidget*>("Toolbar_Exercise")->isVisible(), t.exerciseBar);
        EXPECT_EQ(form.findChild<QWidget*>("Toolbar_UserSelect")->isVisible(), t.userSelect);
        EXPECT_EQ(form.findChild<QWidget*>("Toolbar_UserEdit")->isVisible(), t.userEdit);
        EXPECT_EQ(form.findChild<QWidget*>("Toolbar_DateSelect")->isVisible(), t.dateAndCourse);
        EXPECT_EQ(form.findChild<QWidget*>("Panel_Lower")->isVisible(), t.lowerPane);
        EXPECT_EQ(form.findChild<QWidget*>("Panel_Splitter")->isVisible(), t.lowerPane);
        // A menu is itself visible only while it is open; its entry in the menu bar is represented
        // by menuAction.
        EXPECT_EQ(form.findChild<QMenu*>("Menub_exercise")->menuAction()->isVisible(), t.exerciseBar);
    }
    // Detailed results: the splitter stays between the tools and the status bar.
    form.PrepareOverview(1, 0, true);
    // Asks for a position near the top that the tools already occupy; the splitter must stop at
    // their lower edge, and at 40 or more in any case.
    form.SetSplitterPercent(1);
    const int toolBottom = form.findChild<QWidget*>("TopDock")->geometry().bottom();
    EXPECT_GE(form.findChild<QWidget*>("Panel_Splitter")->y(), std::max(40, toolBottom));
    // The other extreme: at 100 percent the splitter must still end above the status bar.
    form.SetSplitterPercent(100);
    EXPECT_LE(form.findChild<QWidget*>("Panel_Splitter")->y() + 6, form.findChild<QWidget*>("Panel_Statusbar")->y());

    // Return in a date picker applies the dates and keeps the window.
    auto* picker = form.findChild<QWidget*>("DateTimePicker1");
    // Return may not travel on to the window, where a dialog would take it for its default button
    // and close.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    EXPECT_TRUE(form.isVisible());
    // Period kind 6 is the one that uses the dates entered by hand.
    EXPECT_EQ(ResultFilter().PeriodKind, 6);

    // With cloud sync, no new or deleted users in user maintenance.
    teacher->SetOption(uoEnableCloudSync, true);
    teacher->cloudaccess = 2;
    // Prepared again because the option was changed after the form had last been set up. The
    // toolbar buttons and the matching menu entries must both be disabled.
    form.PrepareOverview(3, 0, false);
    EXPECT_FALSE(form.findChild<QPushButton*>("Toolb_User_New")->isEnabled());
    EXPECT_FALSE(form.findChild<QPushButton*>("Toolb_User_Delete")->isEnabled());
    EXPECT_FALSE(form.findChild<QAction*>("TBXItem16")->isEnabled());
    EXPECT_FALSE(form.findChild<QAction*>("TBXItem15")->isEnabled());
    form.hide();
    ResultFilter() = kept;
    SetClassList(nullptr);
}

TEST_F(UsersWindowsTest, OverviewUserCommandsReachTheirRulesOnlyForTeachers)
{
    tUserInfo* teacher = Add("T", 2);
    tUserInfo* anna = Add("Anna", 1);
    tUserInfo* ben = Add("Ben", 1);
    store.SetCurrentUser(teacher);
    tClassList classes(folder.data);
    SetClassList(&classes);
    DataAxs::ScopedResultFilterToday today(46000.0);
    const tResultFilter kept = ResultFilter();
    // The user filter is read from the stored settings; this value makes the teacher and both
    // students appear.
    ProgramSettingsRec.SetSmallInt(kPsStatFilterUserSelector, UserListCommon::kTagAllUsers);
    const std::string course = folder.root + "intervals.tut";
    std::ofstream(course) << "x";
    std::vector<std::string> chooserStarts;
    int editorsShown = 0;
    // Replaces the running of the user editor by a count. The real editor would wait for input and
    // hold up the test.
    UserListCommon::tUserListParentForm::EditorRunner() = [&](UserEditor::tAddUserForm&, const std::function<bool()>&) {
        ++editorsShown;
        return false;
    };
    {
        UserListCommon::tUserListParentForm form;
        // Plays the course chooser: it notes the path it was opened with, puts the prepared file
        // in its place and reports a choice.
        form.OnChooseCourse = [&](std::string& path) {
            chooserStarts.push_back(path);
            path = course;
            return true;
        };
        form.show();
        ASSERT_TRUE(form.PrepareOverview(1, 3, false));
        auto* grid = form.findChild<QTableView*>("DrawGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 3);
        // Selects whole rows from first to last, both included, replacing the earlier selection.
        const auto rows = [grid](int first, int last) {
            const QAbstractItemModel* m = grid->model();
            grid->selectionModel()->select(QItemSelection(m->index(first, 0), m->index(last, m->columnCount() - 1)),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        // Rows are sorted by name: Anna, Ben, T. A double-click with one
        // exercise assigns a course to the selected rows.
        rows(0, 1);
        EXPECT_EQ(form.SelectedRange(), (std::pair<int, int>{0, 1}));
        form.UsersDoubleClick();
        // The chooser opens once for the whole selection, and its answer goes to both students.
        // The teacher in row 2 was not selected and keeps an empty path.
        EXPECT_EQ(chooserStarts.size(), 1u);
        EXPECT_EQ(anna->CurrentMode.TeacherQueuePath, course);
        EXPECT_EQ(ben->CurrentMode.TeacherQueuePath, course);
        EXPECT_TRUE(teacher->CurrentMode.TeacherQueuePath.empty());
        // The wheel moves one row and stays within the users.
        const auto wheel = [grid](int delta) {
            // A delta of 120 is one notch of the wheel, turned away from the user when positive.
            QWheelEvent event(QPointF(5, 5), grid->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &event);
            return grid->currentIndex().row();
        };
        // From row 0 a notch upwards stays at 0; three notches downwards then give 1, 2 and again
        // 2, the last of the three users.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        EXPECT_EQ(wheel(120), 0);
        EXPECT_EQ(wheel(-120), 1);
        EXPECT_EQ(wheel(-120), 2);
        EXPECT_EQ(wheel(-120), 2);
        EXPECT_EQ(form.Controller().Selected, teacher);
        // With all exercises it opens the properties instead.
        ASSERT_TRUE(form.PrepareOverview(1, 0, false));
        rows(0, 0);
        form.UsersDoubleClick();
        EXPECT_EQ(editorsShown, 1);
        EXPECT_EQ(chooserStarts.size(), 1u);

        // The logged-in user is never deleted; two Yes answers delete another.
        ASSERT_TRUE(form.PrepareOverview(3, 0, false));
        // Row 2 is the teacher who is logged in. The attempt must end in one message box with all
        // three users still there.
        rows(2, 2);
        form.findChild<QPushButton*>("Toolb_User_Delete")->click();
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(store.Count(), 3);
        rows(1, 1);
        // Deleting asks twice, so two answers are queued before the click. Ben is gone afterwards,
        // and his pointer may not be used from here on.
        host.answers = {DialogHelpers::idYes, DialogHelpers::idYes};
        form.findChild<QPushButton*>("Toolb_User_Delete")->click();
        EXPECT_EQ(store.Count(), 2);
        EXPECT_EQ(form.Controller().Users.Count(), 2);

        // A student who reaches the teacher commands changes nothing.
        store.SetCurrentUser(anna);
        const std::size_t boxes = host.boxes.size();
        rows(0, 0);
        form.AssignCourseClick(true);
        form.findChild<QAction*>("TBXItem17")->trigger();
        form.findChild<QPushButton*>("Toolb_User_Properties")->click();
        form.findChild<QPushButton*>("Toolb_User_New")->click();
        form.findChild<QPushButton*>("Toolb_User_Delete")->click();
        form.findChild<QPushButton*>("Toolb_User_DeleteResults")->click();
        // No message, chooser or editor may appear, and the users and Anna's course must be as
        // before.
        EXPECT_EQ(host.boxes.size(), boxes);
        EXPECT_EQ(chooserStarts.size(), 1u);
        EXPECT_EQ(editorsShown, 1);
        EXPECT_EQ(store.Count(), 2);
        EXPECT_EQ(anna->CurrentMode.TeacherQueuePath, course);
        // Her own results stay open to her: the dialog for her alone, no choice of users.
        form.PrepareUserResults(0);
        bool shown = false;
        // Starts with the wrong answer, so the test also fails if the dialog is never found.
        bool usersOffered = true;
        // Queued before the click because the delete dialog is modal and holds up this function.
        // The timer runs inside the dialog's own event loop, reads the group's visibility while
        // the dialog is still open and then closes it.
        QTimer::singleShot(0, &form, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->objectName() == "tDeleteDialog") {
                shown = true;
                usersOffered = dialog->findChild<QWidget*>("GroupBox_DeleteFor")->isVisible();
                dialog->close();
            }
        });
        form.DeleteResultsClick();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(usersOffered);
        form.hide();
    }
    // The runner is shared by all forms and the one set above refers to a local counter, so one
    // that really runs the editor is put back.
    UserListCommon::tUserListParentForm::EditorRunner() = [](UserEditor::tAddUserForm&, const std::function<bool()>& run) {
        return run();
    };
    ResultFilter() = kept;
    SetClassList(nullptr);
}

TEST_F(UsersWindowsTest, OverviewInfoPanelFollowsTheSelectionAndColumnChecksTheGrid)
{
    tUserInfo* teacher = Add("T", 2);
    tUserInfo* anna = Add("Anna", 1);
    store.SetCurrentUser(teacher);
    tClassList classes(folder.data);
    SetClassList(&classes);
    DataAxs::ScopedResultFilterToday today(46000.0);
    const tResultFilter kept = ResultFilter();
    // The user columns are a global table; this test starts from the defaults and returns the kept
    // copy at the end.
    const UserList::tUserColumnTable columns = UserList::UserColumns();
    UserList::UserColumns() = UserList::DefaultUserColumns();
    ProgramSettingsRec.SetSmallInt(kPsStatFilterUserSelector, UserListCommon::kTagAllUsers);
    {
        UserListCommon::tUserListParentForm form;
        form.show();
        ASSERT_TRUE(form.PrepareOverview(1, 0, false));
        EXPECT_TRUE(form.InfoPanelShown());
        auto* grid = form.findChild<QTableView*>("DrawGrid1");
        // The rows are sorted by name, so Anna is row 0 and the teacher T row 1. The panel must
        // follow the current row in both directions of the comparison.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        EXPECT_EQ(form.findChild<QLabel*>("Label_NameValue")->text().toStdString(), anna->GetFullName());
        grid->setCurrentIndex(grid->model()->index(1, 1));
        EXPECT_EQ(form.findChild<QLabel*>("Label_NameValue")->text().toStdString(), teacher->GetFullName());
        // Silver lines rule off the column groups only: after Name, not inside the last-result group.
        {
            const QImage shot = grid->viewport()->grab().toImage();
            // Measured in the middle of the first row, away from the lines between rows.
            const int y = grid->rowViewportPosition(0) + grid->rowHeight(0) / 2;
            // The last pixel that still belongs to the column, which is where a dividing line is
            // drawn.
            const auto rightEdge = [grid](int column) {
                return grid->columnViewportPosition(column) + grid->columnWidth(column) - 1;
            };
            EXPECT_EQ(shot.pixelColor(rightEdge(1), y), QColor(0xC0, 0xC0, 0xC0));
            EXPECT_NE(shot.pixelColor(rightEdge(2), y), QColor(0xC0, 0xC0, 0xC0));
        }
        form.findChild<QAction*>("TBXItem25")->trigger();
        EXPECT_FALSE(form.InfoPanelShown());
        // Remembered because the menu entry changes a stored setting, which is put back right
        // after the check.
        const std::uint8_t locked = ProgramSettingsRec.Byte(kPsToolbarsLocked);
        form.findChild<QAction*>("TBXItem33")->trigger();
        EXPECT_NE(ProgramSettingsRec.Byte(kPsToolbarsLocked), locked);
        ProgramSettingsRec.SetByte(kPsToolbarsLocked, locked);
        // Unchecking the last-result group takes its three columns out of the grid.
        const int before = grid->model()->columnCount();
        // The count is compared with the one before, so the test does not depend on how many
        // columns are shown by default.
        form.findChild<QAction*>("TBXItem29")->trigger();
        EXPECT_EQ(grid->model()->columnCount(), before - 3);
        // The View and Results menus offer the combos' entries.
        auto* students = form.findChild<QAction*>("Menub_Userfilter_Allstudents");
        ASSERT_NE(students, nullptr);
        students->trigger();
        // Lets queued work finish before the form is read. The menu choice must change the filter,
        // the list and the combo box alike.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Controller().UserFilterTag, UserListCommon::kTagAllStudents);
        EXPECT_EQ(form.Controller().Users.Count(), 1);
        EXPECT_EQ(form.findChild<QComboBox*>("ComboBox_UserFilter")->currentIndex(), 1);
        ASSERT_NE(form.findChild<QAction*>("Menub_AllTutors"), nullptr);
        EXPECT_TRUE(form.findChild<QAction*>("Menub_AllTutors")->isChecked());
        EXPECT_TRUE(form.findChild<QMenu*>("Menub_Results")->actions().contains(
            form.findChild<QAction*>("Action_ViewAllAttempts")));
        form.findChild<QAction*>("Menub_Userfilter_Allusers")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Controller().Users.Count(), 2);
        // The detailed-results choice is kept and opens the next statistics in mode 2.
        form.findChild<QAction*>("Action_showUserListResults")->trigger();
        EXPECT_EQ(form.Controller().Mode, 2);
        int shownMode = -1;
        bool shownLower = false;
        // ShowOverview returns only when the window is closed. The timer reads the state while it
        // is open and then rejects the form to let the test go on.
        QTimer::singleShot(0, &form, [&] {
            shownMode = form.Controller().Mode;
            shownLower = form.findChild<QWidget*>("Panel_Lower")->isVisible();
            form.reject();
        });
        // No detailed flag is passed here, so mode 2 can come only from the choice made through
        // the menu entry above.
        form.ShowOverview(1, 0);
        EXPECT_EQ(shownMode, 2);
        EXPECT_TRUE(shownLower);
        // The form was closed by the rejection and is shown again for the last checks.
        form.show();
        // User maintenance has no information panel.
        form.ShowInfoPanel(true);
        ASSERT_TRUE(form.PrepareOverview(3, 0, false));
        EXPECT_FALSE(form.InfoPanelShown());
        // Ends the maintenance view, which has its own set of columns, before the kept table is
        // written back.
        form.FinishOverview();
        form.hide();
    }
    UserList::UserColumns() = columns;
    ResultFilter() = kept;
    SetClassList(nullptr);
}

TEST_F(UsersWindowsTest, OverviewPlacementsRoundTripAndStudentsGetNoTeacherModes)
{
    tUserInfo* teacher = Add("T", 2);
    tUserInfo* student = Add("S", 1);
    tClassList classes(folder.data);
    SetClassList(&classes);
    DataAxs::ScopedResultFilterToday today(46000.0);
    const tResultFilter kept = ResultFilter();
    // A student reaching a teacher mode changes nothing; own results stay open.
    store.SetCurrentUser(student);
    {
        UserListCommon::tUserListParentForm form;
        const int mode = form.Controller().Mode;
        // The refusal must leave the mode as it was, not just return false.
        EXPECT_FALSE(form.PrepareOverview(3, 0, false));
        EXPECT_EQ(form.Controller().Mode, mode);
        form.PrepareUserResults(0);
        EXPECT_EQ(form.Controller().Mode, 0);
    }
    store.SetCurrentUser(teacher);
    {
        // User maintenance shows Name, Course, Class and Username; closing it gives the earlier columns back.
        UserList::UserColumns()[2].visible = true;
        UserList::UserColumns()[10].visible = false;
        const UserList::tUserColumnTable before = UserList::UserColumns();
        UserListCommon::tUserListParentForm form;
        ASSERT_TRUE(form.PrepareOverview(3, 0, false));
        EXPECT_EQ(UserList::UserColumnOrder(UserList::UserColumns()), (std::vector<int>{0, 1, 10, 8, 9}));
        form.FinishOverview();
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(UserList::UserColumns()[k].visible, before[k].visible) << k;
    }
    for (const int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        {
            UserListCommon::tUserListParentForm form;
            // The numbers depend on the kind, giving a width of 702 for 2 and 703 for 3. Two kinds
            // that shared one stored place would be noticed.
            form.setGeometry(30 + kind, 40, 700 + kind, 500);
            form.SetSplitterPercent(30 + kind);
            // With false the placement is written and with true it is read back.
            form.StoreWindowPlacement(false, kind);
        }
        // A new form, so the values must come from the settings and not from the window that
        // stored them.
        UserListCommon::tUserListParentForm again;
        again.StoreWindowPlacement(true, kind);
        EXPECT_EQ(again.geometry(), QRect(30 + kind, 40, 700 + kind, 500));
        EXPECT_EQ(again.SplitterPercent(), 30 + kind);
    }
    EXPECT_NE(ProgramSettingsRec.WindowRect(2).Width(), ProgramSettingsRec.WindowRect(3).Width());
    ResultFilter() = kept;
    SetClassList(nullptr);
}

TEST_F(UsersWindowsTest, OwnResultsWithADamagedEntryTellItOnce)
{
    texts.Texts().Set(4526, "A result is damaged");
    tUserInfo* self = Add("ANNA", 2);   // a teacher's results are checked on reading
    store.SetCurrentUser(self);
    DataAxs::ScopedResultFilterToday today(46002.0);
    const tResultFilter kept = ResultFilter();
    ResultFilter().SetPeriod(5);
    // Two entries on the two days before the fixed today, both inside the chosen period, so a
    // message for each entry would be counted twice.
    for (double start : {46000.2, 46001.2}) {
        tResultInfo r;
        DataAxs::SetResultUserId(r.Header, self->userID);
        r.Header.ExerciseType = 2;
        r.Header.StartTime = start;
        r.Header.Asked = 2;
        ASSERT_TRUE(tResultFileList::AppendToFile(r));
    }
    // Spoil both entries' stored check values.
    const std::string path = DataAxs::GetResultFilePath(self->userID);
    std::vector<char> bytes;
    {
        // The inner block closes the file before it is written again.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // An entry takes 366 bytes; the check makes sure that both are there before bytes inside them
    // are changed.
    ASSERT_GE(bytes.size(), 2u * 366u);
    // Flipping one bit is sure to change the byte, whatever it holds. The second entry has its
    // byte at 366 + 30 = 396.
    bytes[30] ^= 1;
    bytes[366 + 30] ^= 1;
    // The stream is a temporary that closes at the end of the statement, so the changed bytes are
    // in the file before the window reads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    UserListCommon::tUserListParentForm form;
    form.PrepareUserResults(0);
    // Counts the boxes with this text and ignores others, so an unrelated message does not disturb
    // the result.
    std::size_t told = 0;
    for (const auto& box : host.boxes)
        told += box.message == "A result is damaged" ? 1 : 0;
    EXPECT_EQ(told, 1u);
    ResultFilter() = kept;
}

// A filter that was never loaded (or a stored end of 0) has no end date; the
// own-results window then shows today as the end, not a day of 1899.
TEST_F(UsersWindowsTest, OwnResultsShowTodayAsTheEndOfAFilterWithoutOne)
{
    tUserInfo* self = Add("ANNA", 1);
    store.SetCurrentUser(self);
    DataAxs::ScopedResultFilterToday today(46002.0);
    const tResultFilter kept = ResultFilter();
    struct Case {
        std::uint8_t period;
        double to;
        double shown;
    };
    // An end of 0 and one of -1 both count as missing and give today, 46002. The real end 45990
    // must be shown as it is and not be replaced by today.
    for (const Case c : {Case{5, 0.0, 46002.0}, Case{6, -1.0, 46002.0}, Case{6, 45990.0, 45990.0}}) {
        // Starts each case from a fresh filter, as the window of the case before may have changed
        // the global one.
        ResultFilter() = tResultFilter();
        ResultFilter().PeriodKind = c.period;
        ResultFilter().DateFrom = 45980.0;
        ResultFilter().DateTo = c.to;
        UserListCommon::tUserListParentForm form;
        form.PrepareUserResults(0);
        auto* to = form.findChild<TDateTimePicker*>("DateTimePicker2");
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(to->StoredDate(), c.shown) << c.to;
        // The visible text is checked besides the stored date, because the two could differ.
        EXPECT_EQ(to->text().toStdString(), DateLocale::DateToLocalText(c.shown)) << c.to;
    }
    ResultFilter() = kept;
}

// The own results of one exercise show no activity column and offer the
// detail columns only where the exercise has them; all exercises show it.
TEST_F(UsersWindowsTest, OwnResultsShowTheActivityColumnOnlyForAllExercises)
{
    // Gives the activity column a known title, by which it is looked for below.
    texts.Texts().Set(5254, "Exercise area");
    tUserInfo* self = Add("ANNA", 2);
    store.SetCurrentUser(self);
    tClassList classes(folder.data);
    SetClassList(&classes);
    // The result columns are global as well and carry over from one case to the next. The cases
    // rely on that: a column hidden for one exercise must be back when all exercises are shown.
    const UserRslt::tResultColumnTable kept = UserRslt::ResultColumns();
    const tResultFilter keptFilter = ResultFilter();
    struct Case {
        bool overview;   // the teacher's detailed overview, else the own results
        int exercise;
        bool activity;
        bool details;
    };
    // The overview of all exercises after the own results of one.
    for (const Case c : {Case{false, 2, false, true}, Case{false, 0, true, false}, Case{false, 4, false, false},
                         Case{true, 0, true, false}}) {
        UserListCommon::tUserListParentForm form;
        if (c.overview)
            ASSERT_TRUE(form.PrepareOverview(1, c.exercise, true));
        else
            form.PrepareUserResults(c.exercise);
        auto* results = form.findChild<UserRslt::tUserResult*>();
        ASSERT_NE(results, nullptr);
        // Searched inside the results part, because a search from the form could return the users
        // grid.
        auto* grid = results->findChild<QTableView*>("DrawGrid1");   // the users grid has the same name
        ASSERT_NE(grid, nullptr);
        // An empty grid would also lack the activity column and pass for the wrong reason.
        ASSERT_GT(grid->model()->columnCount(), 3);
        bool activity = false;
        for (int col = 0; col < grid->model()->columnCount(); ++col)
            activity = activity || grid->model()->headerData(col, Qt::Horizontal).toString() == "Exercise area";
        EXPECT_EQ(activity, c.activity) << c.exercise << " overview " << c.overview;
        for (const char* name : {"Action_ViewColumn_Details", "Action_ViewColumn_Detailstext"}) {
            auto* action = form.findChild<QAction*>(name);
            ASSERT_NE(action, nullptr) << name;
            EXPECT_EQ(action->isVisible(), c.details) << c.exercise << " " << name;
        }
    }
    SetClassList(nullptr);
    ResultFilter() = keptFilter;
    UserRslt::ResultColumns() = kept;
}

}  // namespace
