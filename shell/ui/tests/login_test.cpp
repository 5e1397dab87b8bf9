// The login as the running program shows it: the keys that walk the login
// dialog, the administrator box of a new user, and a second copy of the
// program started on the same data folder.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commonoptions.h"
#include "core/datafolder.h"
#include "core/languages.h"
#include "core/instancelock.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/shellcmd.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/tests/program_script.h"

namespace LoginRoadTest {

using ProgramScript::Click;
using ProgramScript::MainWindow;
using ProgramScript::Modal;
using ProgramScript::Shot;

// A first start on an empty folder makes the system user; a student with a
// password is added and the next start shows the login screen.
void PrepareStudentWithPassword(const std::string& shared)
{
    // The run and the script end with this function, so a caller that starts its own run
    // afterwards meets a folder that is already prepared and no longer in use by this one.
    ProgramScript::tRun run{shared};
    ProgramScript::tScript script;
    // A step returns false while what it waits for is not there yet. The check comes before the
    // changes, so a step that has to wait has not added anna halfway.
    script.Add("student and login screen", [] {
        tUserFileList* store = UserFileList();
        if (store == nullptr || store->CurrentUser() == nullptr)
            return false;
        auto student = tUserInfo::CreateWithDetails(true);
        student->username = "anna";
        student->firstname = "Anna";
        student->lastname = "Student";
        student->access = 1;
        // The login steps below type this same word; a change here has to be made in them too.
        student->SetPassword("secret");
        // The move gives the record away, so the fields and the password have to be set before
        // this line. The saving goes through what AddUser returns.
        EXPECT_TRUE(store->AddUser(std::move(student))->Save());
        // This is the kind as the settings keep it, not the row of the login's combo box: with 0
        // stored here the login opens on the user name, while row 0 of the box leads to
        // Edit_Account. It is saved so that the next start finds it.
        CommonSettingsRec.AuthenticationKind = 0;
        EXPECT_TRUE(DataAxs::SaveCommonSettings(CommonSettingsRec, false));
        return true;
    });
    // Both checks are needed: Run also gives 0 when the program ends before its steps are done, as
    // the refused second copy at the end of these tests shows.
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
}

// Gives an empty string when nothing has the focus or the widget has no object name, so a
// comparison with an expected name fails and nothing is read through null.
std::string FocusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName().toStdString() : std::string();
}

// A person types the name, goes on to the password with Tab or Return, and
// logs in with Return: the keys move the focus as in any login form.
TEST(LoginRoad, TabAndReturnMoveFromTheUserNameToThePasswordAndReturnLogsIn)
{
    // Declared first and so destroyed last: the folder outlives the run that works in it.
    TempFolder shared{"login_keys"};
    PrepareStudentWithPassword(shared.Path());
    ProgramScript::tRun run{shared.Path()};
    ProgramScript::tScript script;
    // The steps write into these by reference and the checks come after Run. A step that never got
    // through leaves its string empty, and the comparison at the end fails.
    std::string afterTab;
    std::string afterReturn;
    std::string loggedIn;
    script.Add("type the name, Tab", [&] {
        QWidget* login = Modal("tUserLogin");
        auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
        // Waiting for the focus is a check as well: a login that opens with the focus elsewhere
        // keeps this step from finishing, and the test fails.
        if (name == nullptr || !name->hasFocus())
            return false;
        // Selects whatever the field already holds, so that the typed name replaces it and is not
        // added to it.
        name->selectAll();
        QTest::keyClicks(name, "anna");
        Shot(login, "login_name");
        // QTest hands the key over at once, so the focus can be read on the next line without
        // waiting.
        QTest::keyClick(name, Qt::Key_Tab);
        afterTab = FocusName();
        return true;
    });
    script.Add("back to the name, Return", [&] {
        QWidget* login = Modal("tUserLogin");
        auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
        if (name == nullptr)
            return false;
        // Tab has left the focus in the password. It goes back to the name so that Return is tried
        // from the same place.
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        afterReturn = FocusName();
        return true;
    });
    script.Add("password, Return", [&] {
        QWidget* login = Modal("tUserLogin");
        auto* password = login != nullptr ? login->findChild<QLineEdit*>("Edit_Password") : nullptr;
        // Relies on the step before: the Return in the name field has to have brought the focus
        // here.
        if (password == nullptr || !password->hasFocus())
            return false;
        QTest::keyClicks(password, "secret");
        QTest::keyClick(password, Qt::Key_Return);
        return true;
    });
    script.Add("logged in", [&] {
        // Both halves count: no modal window is also true before the login has opened, and a main
        // window alone does not tell that the login is closed.
        if (QApplication::activeModalWidget() != nullptr || MainWindow() == nullptr)
            return false;
        const tUserFileList* store = UserFileList();
        if (store == nullptr || store->CurrentUser() == nullptr)
            return false;
        // The first name is taken because it differs from what was typed: "anna" went into the
        // field, "Anna" can come from the stored record.
        loggedIn = store->CurrentUser()->firstname;
        return true;
    });
    EXPECT_EQ(script.Run(), 0);
    // Compared with an empty list, not asked for empty(), so that a failure prints the names of
    // the steps that hung.
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_EQ(afterTab, "Edit_Password");
    EXPECT_EQ(afterReturn, "Edit_Password");
    EXPECT_EQ(loggedIn, "Anna");
    // No "wrong name or password" on the way: Return never pressed OK early.
    for (const FakeDialogHost::Box& box : run.host.boxes)
        EXPECT_NE(box.message, LangText(4103));
}

// A new user made at the login asks for the administrator right; without a
// running polkit nobody can be asked, and the box that stays unticked says why.
TEST(LoginRoad, TheAdministratorBoxSaysWhyItStaysUntickedWithoutPolkit)
{
    TempFolder shared{"login_admin"};
    PrepareStudentWithPassword(shared.Path());
    ProgramScript::tRun run{shared.Path()};
    ProgramScript::tScript script;
    // Starts as the opposite of what is expected, so a step that never ran cannot pass the check
    // at the end.
    bool ticked = true;
    std::vector<std::vector<std::string>> asked;
    script.Add("new user", [] {
        QWidget* login = Modal("tUserLogin");
        if (login == nullptr)
            return false;
        auto* button = login->findChild<QAbstractButton*>("Button_NewUser");
        if (button == nullptr || !button->isVisible())
            return false;
        // The click is put off until this step has returned. A modal form run from inside the
        // click would hold the step up until the form closed, while it is the next step that deals
        // with that form.
        ProgramScript::Later([button] { button->click(); });
        return true;
    });
    script.Add("tick Administrator", [&] {
        QWidget* editor = Modal("tAddUserForm");
        auto* box = editor != nullptr ? editor->findChild<QCheckBox*>("CheckBox_Administrator") : nullptr;
        if (box == nullptr)
            return false;
        // The box can lie on a tab page that is not in front. The page that contains it, at
        // whatever depth, is looked up and turned to, so the test does not depend on the order of
        // the pages.
        if (auto* pages = editor->findChild<QTabWidget*>("PageControl1"))
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(box))
                    pages->setCurrentIndex(i);
        // Still hidden after the turn means wait and try again; turning to the same page once more
        // does no harm.
        if (!box->isVisible())
            return false;
        // polkit's answer when its service is not running.
        ShellCmd::RecordingRunner polkit;
        polkit.result = {true, 126};
        {
            // The inner block limits the replaced runner to this one click. The recorder is
            // declared outside it and so outlives the scope that uses it.
            ShellCmd::ScopedRunner scoped(polkit);
            box->click();   // as a click does, whether or not the page is laid out yet
        }
        // Copied out because the recorder ends with this step. The tick is read here too, before
        // Cancel closes the form.
        asked = polkit.commands;
        ticked = box->isChecked();
        Shot(editor, "usereditor_admin");
        Click(editor, "Button_Cancel");
        return true;
    });
    // Cancelling the new user leads back to the login, which has to be completed for the script to
    // reach the home screen.
    script.Add("log in", [] {
        QWidget* login = Modal("tUserLogin");
        if (login == nullptr)
            return false;
        auto* name = login->findChild<QLineEdit*>("Edit_Username");
        auto* password = login->findChild<QLineEdit*>("Edit_Password");
        if (name == nullptr || password == nullptr)
            return false;
        name->selectAll();
        QTest::keyClicks(name, "anna");
        QTest::keyClicks(password, "secret");
        Click(login, "Button_OK");
        return true;
    });
    script.Add("home screen", [] { return QApplication::activeModalWidget() == nullptr && MainWindow() != nullptr; });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    // Has to stop the test when it fails: the next line reads the first command, which does not
    // exist in an empty list.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].front(), "pkcheck");
    EXPECT_FALSE(ticked);
    // Other boxes may have been shown during the run, so the whole list is searched for the
    // message and its place does not matter.
    bool told = false;
    for (const FakeDialogHost::Box& box : run.host.boxes)
        told = told || box.message == LangText(9131);
    EXPECT_TRUE(told);
}

// The login shows without the splash behind it, and a change of the kind of
// login puts the focus in the field that is to be filled first.
TEST(LoginRoad, TheSplashIsGoneAndTheFocusFollowsTheKindOfLogin)
{
    TempFolder shared{"login_focus"};
    PrepareStudentWithPassword(shared.Path());
    ProgramScript::tRun run{shared.Path()};
    ProgramScript::tScript script;
    bool splashShown = true;
    std::string cloudFocus;
    std::string localFocus;
    bool nameSelected = false;
    script.Add("online login", [&] {
        QWidget* login = Modal("tUserLogin");
        auto* kind = login != nullptr ? login->findChild<QComboBox*>("ComboBox_Authentication") : nullptr;
        auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
        if (kind == nullptr || name == nullptr || !name->hasFocus())
            return false;
        // Cleared just before the search, so true afterwards means a visible SplashForm was found.
        // One that still exists but is hidden does not count.
        splashShown = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "SplashForm" && top->isVisible())
                splashShown = true;
        // The focus is parked on the combo box before each change, so that a field that has it
        // afterwards got it from the change. Row 0 goes first because the login opened on the user
        // name, which belongs to row 1: Qt reports no change when the row stays the same, and this
        // order makes both a real one.
        kind->setFocus();
        kind->setCurrentIndex(0);
        cloudFocus = FocusName();
        Shot(login, "login_online");
        kind->setFocus();
        kind->setCurrentIndex(1);
        localFocus = FocusName();
        // The text must not be empty: with nothing in the field the selection "" would equal the
        // text "" and pass. The cast gives null when the focus is not in a line edit, and
        // nameSelected then stays false.
        if (auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            nameSelected = !name->text().isEmpty() && name->selectedText() == name->text();
        return true;
    });
    script.Add("log in", [] {
        QWidget* login = Modal("tUserLogin");
        auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
        auto* password = login != nullptr ? login->findChild<QLineEdit*>("Edit_Password") : nullptr;
        if (name == nullptr || password == nullptr)
            return false;
        name->selectAll();
        QTest::keyClicks(name, "anna");
        QTest::keyClicks(password, "secret");
        Click(login, "Button_OK");
        return true;
    });
    script.Add("home screen", [] { return QApplication::activeModalWidget() == nullptr && MainWindow() != nullptr; });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_FALSE(splashShown);
    EXPECT_EQ(cloudFocus, "Edit_Account");
    EXPECT_EQ(localFocus, "Edit_Username");
    EXPECT_TRUE(nameSelected);
}

// The new user of the login screen: "Custom range..." opens the range editor,
// and Help opens the editor's page.
TEST(LoginRoad, ANewUsersCustomRangeAndHelpAct)
{
    TempFolder shared{"login_newuser"};
    PrepareStudentWithPassword(shared.Path());
    // Declared before the run, so the recorder is in place from the start of the program and still
    // there when the run is torn down.
    ShellCmd::RecordingRunner commands;
    ShellCmd::ScopedRunner scopedCommands(commands);
    ProgramScript::tRun run{shared.Path()};
    ProgramScript::tScript script;
    bool rangeOpened = false;
    script.Add("new user", [] {
        QWidget* login = Modal("tUserLogin");
        auto* button = login != nullptr ? login->findChild<QAbstractButton*>("Button_NewUser") : nullptr;
        if (button == nullptr || !button->isVisible())
            return false;
        ProgramScript::Later([button] { button->click(); });
        return true;
    });
    script.Add("custom range", [] {
        QWidget* editor = Modal("tAddUserForm");
        auto* range = editor != nullptr ? editor->findChild<QComboBox*>("ComboBox_PitchRange") : nullptr;
        auto* edit = editor != nullptr ? editor->findChild<QAbstractButton*>("Button_EditCustomRange") : nullptr;
        if (range == nullptr || edit == nullptr)
            return false;
        // The row is looked up by the value stored with it, not by its place in the list; findData
        // gives -1 when no row carries it.
        const int custom = range->findData(3);
        if (custom < 0)
            return false;
        range->setCurrentIndex(custom);
        // The edit button depends on the chosen range. If it is not enabled yet the step comes
        // round again, and choosing the same row twice changes nothing.
        if (!edit->isEnabled())
            return false;
        // Help can be clicked directly, as its command goes to the recorder. The range editor is
        // modal, so that click is put off until the step has returned.
        Click(editor, "Button_Help");
        ProgramScript::Later([edit] { edit->click(); });
        return true;
    });
    script.Add("range editor", [&] {
        QWidget* range = Modal("TPitchRangeForm");
        if (range == nullptr)
            return false;
        rangeOpened = true;
        Shot(range, "login_custom_range");
        // Closing the range editor makes the new user's form the modal window again, which the
        // next step looks for.
        range->close();
        return true;
    });
    script.Add("cancel the new user", [] {
        QWidget* editor = Modal("tAddUserForm");
        if (editor == nullptr)
            return false;
        Click(editor, "Button_Cancel");
        return true;
    });
    script.Add("log in", [] {
        QWidget* login = Modal("tUserLogin");
        auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
        auto* password = login != nullptr ? login->findChild<QLineEdit*>("Edit_Password") : nullptr;
        if (name == nullptr || password == nullptr)
            return false;
        name->selectAll();
        QTest::keyClicks(name, "anna");
        QTest::keyClicks(password, "secret");
        Click(login, "Button_OK");
        return true;
    });
    script.Add("home screen", [] { return QApplication::activeModalWidget() == nullptr && MainWindow() != nullptr; });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_TRUE(rangeOpened);
    std::string page;
    OSCommon::HelpContextToFile(10079, page);
    std::vector<std::string> opened;
    // The last word of a command is taken as the file it opens. Empty commands are skipped because
    // back() on an empty list is undefined.
    for (const auto& command : commands.commands)
        if (!command.empty())
            opened.push_back(command.back());
    EXPECT_NE(std::find(opened.begin(), opened.end(), OSCommon::HelpFolder + page), opened.end())
        << ::testing::PrintToString(opened);
    // With an empty help folder the search above would have compared the bare page name, not a
    // full path.
    EXPECT_FALSE(OSCommon::HelpFolder.empty());
}

// The folder has to end with a slash, as the rest is simply appended. With the error code a
// missing Users folder gives an empty walk and false, not an exception. Files directly in the
// folder count; those in folders below it do not.
bool HasUserProfile(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "Data/Users/", ec))
        if (entry.is_regular_file())
            return true;
    return false;
}

// A copy of the program holds its data folder while it runs; a second copy
// started on the same folder warns and ends, or runs without the lock when
// the person starts it all the same.
TEST(LoginRoad, ASecondCopyOnTheSameDataFolderIsWarned)
{
    TempFolder shared{"second_copy"};
    // The slash is added when it is missing because the same string is later compared inside the
    // warning: a root of "shared" becomes "shared/Cantorix/6.0/".
    std::string folder = shared.Path();
    if (folder.back() != '/')
        folder += '/';
    folder += "Cantorix/6.0/";   // the data folder below the shared root
    bool heldWhileRunning = false;
    {
        // The block ends the first run, and with it its hold on the folder, before the test takes
        // the lock itself.
        ProgramScript::tRun run{shared.Path()};
        ProgramScript::tScript script;
        script.Add("holds the folder", [&] {
            if (MainWindow() == nullptr)
                return false;
            // The lock pointer is null when the program runs without a lock, as in the last part
            // of this test, so it is checked before use.
            heldWhileRunning = InstanceLock::ProgramLock() != nullptr && InstanceLock::ProgramLock()->HeldHere();
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_TRUE(script.finished);
        EXPECT_TRUE(run.host.boxes.empty() || run.host.boxes.front().message != LangText(9134));
    }
    EXPECT_TRUE(heldWhileRunning);
    ASSERT_TRUE(HasUserProfile(folder));   // the first start made the system user
    const std::filesystem::path users = folder + "Data/Users/";
    // The folder is emptied but kept, so that any profile found after the refused start must have
    // been made by that start.
    std::filesystem::remove_all(users);
    std::filesystem::create_directories(users);

    // Another copy runs now: this test's own lock on the folder stands for it.
    InstanceLock::tProgramInstanceLock first(folder);
    ASSERT_TRUE(first.HeldHere());   // the program gave the folder back when it ended
    // The warning names the process that holds the folder. Here that is the test itself, hence its
    // own process number.
    const std::string warning = Fmt::SafeFormat(LangText(9134), {folder, static_cast<long>(getpid())});
    {
        ProgramScript::tRun run{shared.Path()};
        // The answer has to be set before Run, as the question comes during the start. With No the
        // main window does not appear: the step stays undone although Run gives 0.
        run.host.defaultAnswer = DialogHelpers::idNo;
        ProgramScript::tScript script;
        script.Add("never shown", [] { return MainWindow() != nullptr; });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_FALSE(script.finished);
        ASSERT_FALSE(run.host.boxes.empty());
        const FakeDialogHost::Box* shown = nullptr;
        for (const FakeDialogHost::Box& box : run.host.boxes)
            if (box.message == warning)
                shown = &box;
        ASSERT_NE(shown, nullptr) << warning;
        EXPECT_EQ(shown->details, LangText(9137));
    }
    EXPECT_FALSE(HasUserProfile(folder));   // nothing was read or written

    // Starts as true, so the check below needs the step to have run and found no lock.
    bool heldBySecond = true;
    {
        ProgramScript::tRun run{shared.Path()};
        run.host.defaultAnswer = DialogHelpers::idYes;
        ProgramScript::tScript script;
        script.Add("runs all the same", [&] {
            if (MainWindow() == nullptr)
                return false;
            heldBySecond = InstanceLock::ProgramLock() != nullptr;
            Shot(MainWindow(), "second_copy_runs");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_TRUE(script.finished);
    }
    EXPECT_FALSE(heldBySecond);
    // The second copy's run and its end must not release a lock that belongs to somebody else.
    EXPECT_TRUE(first.HeldHere());
}

}  // namespace LoginRoadTest
