// Each text number of the user windows reaches the control it names: with
// every text set to "T<id>", the control shows exactly that (with its
// decoration), so a wrong number or a missing control shows here.

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/tests/user_fixtures.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"
#include "users/reporttexts.h"
#include "users/ui/exportimport.h"
#include "users/ui/reports.h"
#include "users/ui/studentoverview.h"

namespace {

// Checks captions of the export window, the report dialog and the user overview against tables of
// text number and object name. The fixture fills the text table before a test body builds its
// window, so the window picks up the marked texts. CheckRows then walks a table, and Shown looks
// up the control by object name and returns its caption. The overview test also borrows the global
// class list, current user and result filter; it resets the list and filter after its window is
// destroyed.
struct tRow {
    int id;
    const char* object;
    const char* suffix = "";   // "..." or ":" the control adds
};

// The text a control shows, whatever kind it is; "?" when there is none by that name.
std::string Shown(const QObject& form, const char* name)
{
    // The five kinds tried here do not derive from one another, so their order matters only if two
    // controls of different kinds share a name; the earlier kind then wins.
    if (const auto* menu = form.findChild<QMenu*>(name))
        return menu->title().toStdString();
    if (const auto* action = form.findChild<QAction*>(name))
        return action->text().toStdString();
    if (const auto* group = form.findChild<QGroupBox*>(name))
        return group->title().toStdString();
    if (const auto* button = form.findChild<QAbstractButton*>(name))
        return button->text().toStdString();
    if (const auto* label = form.findChild<QLabel*>(name))
        return label->text().toStdString();
    // An expected text starts with "T", so this answer makes a missing control fail its comparison
    // instead of ending the test on a null pointer.
    return "?";
}

// The comparison does not stop at a mismatch, so one run reports all wrong rows by object name.
// The row {6006, "RadioButton_Class", ":"} expects "T6006:", while a row without a suffix expects
// the bare "T4002".
void CheckRows(const QObject& form, const std::vector<tRow>& rows)
{
    for (const tRow& row : rows)
        EXPECT_EQ(Shown(form, row.object), "T" + std::to_string(row.id) + row.suffix) << row.object;
}

class TextRowsTest : public UserStoreFixture {
protected:
    TextRowsTest()
    {
        // Covers the numbers 1 to 9999; a row with a higher number would find no marked text. As
        // no two numbers share a text, swapped captions show up too.
        for (int id = 1; id < 10000; ++id)
            texts.Texts().Set(id, "T" + std::to_string(id));
    }
    // A member and not a local of the constructor, because the texts must last while the test body
    // builds its windows.
    LangTexts::ScopedLangTexts texts;
};

TEST_F(TextRowsTest, ExportImportWindow)
{
    // The rows are checked straight after construction, without Prepare or show, so the
    // constructor alone has to set these captions.
    ExpImp::tExportImport form;
    CheckRows(form, {{4002, "Button_Import"}, {4004, "Label6"}, {4012, "Button_Export"}, {4014, "Label7"},
                     {4016, "GroupBox_ExportFrom"}, {4017, "Label3"}, {4018, "GroupBox_ExportTo"},
                     {4019, "RadioButton_ToEmail"}, {4021, "RadioButton_ToFolder"}, {4042, "Label4"},
                     {4043, "GroupBox_ImportFrom"}, {4048, "GroupBox_ImportTo"}, {80, "Button_Help"},
                     {95, "Button_Close"}, {94, "SpeedButton2"}});
}

TEST_F(TextRowsTest, ReportDialogInBothModes)
{
    using namespace Report;
    // These captions must be the same whether the dialog prints or exports; the window title,
    // which does differ, is compared separately below.
    const std::vector<tRow> common = {
        {kTxtUsersGroup, "GroupBox_Users"},       {kTxtUserGroupRadio, "RadioButton_SelectUsers"},
        {6006, "RadioButton_Class", ":"},         {kTxtSingleUser, "RadioButton_SingleUser", ":"},
        {kTxtExercisesGroup, "GroupBox_Exercises"}, {kTxtAllExercisesBox, "CheckBox_AllExercises"},
        {kTxtResultsGroup, "GroupBox_Results"},   {kTxtCourses, "Label_TutorTypes"},
        {kTxtPeriod, "Label_DateRange"},          {kTxtFrom, "Label_FromDate"},
        {kTxtTo, "Label_ToDate"},                 {4536, "CheckBox_ShowAllAttempts"},
        {kTxtOptionsGroup, "GroupBox_Options"},   {kTxtLandscape, "CheckBoxLandscape"},
        {kTxtBands, "CheckBoxLines"},             {kTxtDestination, "GroupBox_Destination"},
        {kTxtExportFolder, "Label1"},             {5110, "Button_Browse"},
        {80, "Button_Help"},                      {kTxtPrint, "Button_Print"},
        {4012, "Button_Export"},                  {95, "Button_Close"}};
    for (const bool exportMode : {false, true}) {
        SCOPED_TRACE(exportMode);
        // A fresh dialog for each mode, so that captions set for printing cannot hide one that the
        // export mode fails to set.
        tReports dialog;
        dialog.Prepare(nullptr, 0, -1, 3, true);
        if (exportMode)
            dialog.ConfigureExportMode();
        else
            dialog.ConfigurePrintMode();
        CheckRows(dialog, common);
        EXPECT_EQ(dialog.windowTitle().toStdString(), exportMode ? "T6060" : "T97");
        dialog.Finish();
    }
}

TEST_F(TextRowsTest, StudentOverviewWindow)
{
    // The global list keeps pointing at this local object. It must therefore outlive the form in
    // the inner block, and the pointer is cleared before the test ends.
    tClassList classes(folder.data);
    SetClassList(&classes);
    // The lambda is called on the spot to finish the user before the store takes it over; the
    // pointer that AddUser returns is the one to use afterwards.
    tUserInfo* teacher = store.AddUser([] {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = "T";
        user->access = 2;
        return user;
    }());
    store.SetCurrentUser(teacher);
    // ResultFilter() gives access to the one global filter, so a copy is kept here and written
    // back once the form is gone.
    const tResultFilter kept = ResultFilter();
    {
        UserListCommon::tUserListParentForm form;
        ASSERT_TRUE(form.PrepareOverview(1, 0, false));
        // Some numbers serve several controls with different endings: 6310 is "T6310..." on the
        // menu entry TBXItem16 but plain "T6310" on the toolbar button Toolb_User_New. The suffix
        // therefore belongs to the row and not to the number.
        CheckRows(form, {{5, "Menub_file"},
                         {9540, "Menub_print", "..."},
                         {23, "Menub_ClassAdmin", "..."},
                         {26, "Menub_Deleteresults", "..."},
                         {30, "Menub_exercise"},
                         {40, "Menub_View"},
                         {45, "Menub_resultsum"},
                         {49, "Menub_refresh"},
                         {95, "Menub_Close"},
                         {95, "Button2"},
                         {4519, "Menub_ViewUserlistColumns"},
                         {4519, "Menub_ViewResultColumns"},
                         {4534, "Menub_Results"},
                         {4539, "Menub_AllTutors"},
                         {6300, "Menub_Userfilter"},
                         {6301, "Menub_User"},
                         {6302, "Menub_Userfilter_Allstudents"},
                         {6303, "Menub_Userfilter_Allteachers"},
                         {6304, "Menub_Userfilter_Allusers"},
                         {6306, "Menub_Userfilter_UsersNotInClass"},
                         {6335, "Action_showUserListResults"},
                         {6010, "Action_Ex0"},
                         {51, "Menub_Resultsum_0"},
                         {4501, "Menub_Resultsum_5"},
                         {4503, "Menub_Resultsum_6"},
                         {6308, "TBXItem17", "..."},
                         {6268, "Menub_User_ClearAssignedCourse", "..."},
                         {6310, "TBXItem16", "..."},
                         {6312, "TBXItem15"},
                         {6314, "TBXItem14", "..."},
                         {6338, "Menub_SelectAllUsers"},
                         {6326, "TBXItem29"},
                         {6333, "TBXItem28"},
                         {6332, "TBXItem26"},
                         {6330, "TBXItem27"},
                         {6334, "TBXItem25"},
                         {65, "TBXItem33"},
                         {6310, "Toolb_User_New"},
                         {6312, "Toolb_User_Delete"},
                         {6314, "Toolb_User_Properties"},
                         {26, "Toolb_User_DeleteResults", "..."},
                         {26, "TBXItem24", "..."}});
        EXPECT_EQ(form.windowTitle().toStdString(), "T47");
    }
    ResultFilter() = kept;
    SetClassList(nullptr);
}

}  // namespace
