// What a teacher and a student meet in the running program: classes,
// assigned courses, reports, rights and course files.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/tests/program_script.h"

namespace {

using namespace ProgramScript;

QAction* MainAction(const char* name)
{
    tCantorixMain* main = MainWindow();
    if (main == nullptr)
        return nullptr;
    if (auto* action = main->findChild<QAction*>(name))
        return action;
    return CommonAction(name);
}

// Triggers a main-window entry after this tick; false while it is not there yet.
bool TriggerLater(const char* name)
{
    QAction* action = MainAction(name);
    if (action == nullptr || !action->isEnabled() || QApplication::activeModalWidget() != nullptr)
        return false;
    Later([action] { action->trigger(); });
    return true;
}

// A first start on an empty data folder, in which the system user becomes
// a teacher and a student is added: the next start logs the teacher in.
void PrepareTeacherAndStudent(const std::string& shared)
{
    tRun run{shared};
    tScript script;
    script.Add("teacher and student", [] {
        tUserFileList* store = UserFileList();
        if (store == nullptr || store->CurrentUser() == nullptr)
            return false;
        tUserInfo* teacher = store->CurrentUser();
        teacher->access = 2;
        teacher->Modified = true;
        EXPECT_TRUE(teacher->Save());
        auto student = tUserInfo::CreateWithDetails(true);
        student->username = "anna";
        student->firstname = "Anna";
        student->lastname = "Student";
        student->access = 1;
        EXPECT_TRUE(store->AddUser(std::move(student))->Save());
        return true;
    });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
}

TEST(TeacherRoad, AClassIsMadeInClassAdministrationAndKept)
{
    TempFolder shared{"teacher_classes"};
    PrepareTeacherAndStudent(shared.Path());
    tRun run{shared.Path()};
    tScript script;
    int listed = -1;
    int kept = -1;
    script.Add("open class administration", [] { return TriggerLater("Menub_Classmaintenance"); });
    script.Add("new class", [&] {
        QWidget* form = Modal("tClassMaintenance");
        if (form == nullptr)
            return false;
        Click(form, "Button_NewClass");
        Shot(form, "classadmin");
        if (auto* list = form->findChild<QListWidget*>("ListBox_Classes"))
            listed = list->count();
        Click(form, "Button_Close");
        return true;
    });
    script.Add("class stored", [&] {
        if (QApplication::activeModalWidget() != nullptr)
            return false;
        if (tClassList* classes = ClassList())
            kept = classes->Count();
        return true;
    });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(kept, 1);
}

}  // namespace
