/*
 * Turns the access level of a login into flags on the kernel, an edition, a window title and the
 * state of named menu items, and fills the recent-course menus. Window changes go through one
 * replaceable target object, so the same code runs before windows exist. ApplyUserRights sets the
 * kernel flags first because several menu items are derived from them. For a teacher level it also
 * runs CreateTeacherForms, whose completion flag later decides whether UpdateCourseMenus fills the
 * course editor's menu too.
 */
#include "exercises/rights.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "core/adminrights.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/runvalues.h"
#include "exercises/kernel.h"
#include "exercises/view.h"

namespace {

tSilentRightsTargets g_silent;
// Never null: it starts at the silent object and SetTargets puts that back for a null argument, so
// Targets() can dereference it unchecked.
IRightsTargets* g_targets = &g_silent;

constexpr int kSteps = 7;

void SetVisible(std::string_view name, bool on)
{
    if (IViewAction* item = KernelRights::Targets().Item(name))
        item->SetVisible(on);
}

void SetEnabled(std::string_view name, bool on)
{
    if (IViewAction* item = KernelRights::Targets().Item(name))
        item->SetEnabled(on);
}

// An absent item counts as hidden, so a separator that depends on it is hidden as well.
bool IsVisible(std::string_view name)
{
    IViewAction* item = KernelRights::Targets().Item(name);
    return item && item->Visible();
}

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsBuiltInCourse(const std::string& file)
{
    // The marker may stand anywhere in the path, a folder name included, and in upper or lower
    // case.
    const std::string lower = Lower(file);
    return lower.find("stdtut_") != std::string::npos || lower.find("jzztut_") != std::string::npos;
}

bool Exists(const std::string& path)
{
    // The error_code overload reports a failed lookup as false instead of throwing, so one
    // unreachable drive does not break off the menu filling.
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

// Returns whether any item is visible.
bool FillRecentMenu(const tRecentFiles& files, bool editor)
{
    bool any = false;
    // Counts files while i counts menu slots; the two drift apart in the main menu, which skips
    // built-in courses. With the files stdtut_a, b, jzztut_c and d, slot 0 shows b (index 1), slot
    // 1 shows d (index 3) and slots 2 and 3 are hidden.
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        IRecentMenuItem* item = KernelRights::Targets().RecentItem(editor, i);
        if (!editor)
            while (index < files.Count() && IsBuiltInCourse(files.GetFile(index)))
                ++index;
        const bool visible = index < files.Count();
        if (item)
            item->SetVisible(visible);
        // The loop goes on after the last file because the slots left over must be hidden too.
        if (!visible)
            continue;
        any = true;
        if (item) {
            const std::string file = files.GetFile(index);
            item->SetCaption("&" + std::to_string(item->Tag()) + " " + files.GetDisplayName(index));
            // The hint keeps the path with its macros; only the existence test below expands them.
            item->SetHint(file);
            item->SetEnabled(Exists(DataAxs::ExpandPathMacros(file)));
        }
        // The file is used up even when its menu item is absent.
        ++index;
    }
    return any;
}

}  // namespace

namespace KernelRights {

IRightsTargets& Targets() { return *g_targets; }

void SetTargets(IRightsTargets* targets) { g_targets = targets ? targets : &g_silent; }

std::string_view StepCaption(int step)
{
    static constexpr std::string_view kCaptions[kSteps] = {
        "Error initializing Progress form",       "Error initializing UserList form",
        "Error initializing Tutoredit form",      "Error initializing EditTutorlevel form",
        "Error initializing TutorheaderEdit form", "Error initializing StudentsinClass form",
        "Error initializing Class maintenance form"};
    return step >= 1 && step <= kSteps ? kCaptions[step - 1] : std::string_view();
}

void CreateTeacherForms(tTalKernel& kernel)
{
    if (kernel.TeacherFormsCreated)
        return;
    bool failed = false;
    Targets().ProcessMessages();
    for (int step = 1; step <= kSteps; ++step) {
        // A retry after a failure makes only the forms still missing.
        if (Targets().FormExists(step))
            continue;
        // Caught per step, so a failure at step 3 still lets steps 4 to 7 run. The completion flag
        // then stays unset, which makes the next call try again.
        try {
            Targets().CreateForm(step);
        } catch (const std::exception& e) {
            DialogHelpers::ShowInfoMessage(StepCaption(step), e.what());
            failed = true;
        }
    }
    if (!failed)
        kernel.TeacherFormsCreated = true;
}

void ApplyUserRights(tTalKernel& kernel, int level, bool mayEditChordsOption, bool cloudActive)
{
    switch (level) {
    case 2:
    case 3:
        kernel.MayEditChords = kernel.TeacherRights = kernel.CourseEditingAllowed = true;
        CreateTeacherForms(kernel);
        Editions::SetEdition(2);
        Targets().LoadAllUsers();
        break;
    // The only level for which the caller's chord option counts.
    case 1:
        kernel.MayEditChords = mayEditChordsOption;
        kernel.TeacherRights = kernel.CourseEditingAllowed = false;
        Editions::SetEdition(1);
        break;
    case 5:
        kernel.MayEditChords = true;
        kernel.TeacherRights = kernel.CourseEditingAllowed = false;
        Editions::SetEdition(1);
        break;
    default:
        // Rights of an earlier user must not outlive the login; the edition stays.
        kernel.MayEditChords = kernel.TeacherRights = kernel.CourseEditingAllowed = false;
        break;
    }
    // Read after the switch, which may just have changed the edition.
    Targets().SetApplicationTitle(std::string(Editions::EditionName(Editions::Edition())));
    const bool t = level == 2 || level == 3;
    const bool c = cloudActive;
    SetVisible("Menu_Administration", t);
    SetVisible("Action_TutorEdit", kernel.CourseEditingAllowed);
    SetVisible("Menub_Classmaintenance", t);
    SetEnabled("Menub_Classmaintenance", t);
    SetVisible("Menub_Administration", false);
    // With cloud sync on, only teachers see the login settings; without it everyone does.
    SetVisible("Menub_LoginSettings", c ? t : true);
    // Must follow the Action_TutorEdit line above, whose result it reads back.
    SetVisible("TBXSeparatorItem32", IsVisible("Action_TutorEdit") || IsVisible("Action_ExSetup"));
    SetVisible("Action_PublishCourse", t && c);
    SetEnabled("Action_PublishCourse", IsVisible("Action_PublishCourse"));
    SetVisible("Menub_DeleteCloudCourse", t && c);
    SetVisible("TBXSeparatorItem13", IsVisible("Menub_ExportResults"));
    SetVisible("Menub_EmailTutor", t && !c);
    SetVisible("Menu_Import", !c);
    SetEnabled("Menu_Import", IsVisible("Menu_Import"));
    SetVisible("Menub_ExportEmail", !c);
    SetVisible("Menub_ExportDisk", !c);
    // The export window with the user choice: the only road by which a
    // teacher exports one of her students (the window offers the choice to
    // teachers and administrators alone).
    SetVisible("Menub_ExportAdvanced", t && !c);
    SetVisible("Menub_ExportResults", t);
    // Level 1 with the cloud on gets no export menu; level 2 with the cloud on gets it for the
    // results alone.
    SetVisible("Menu_Export", t || !c);
    SetVisible("Action_UsersStatistics", kernel.TeacherRights);
    SetVisible("Menub_UserMaintenance", kernel.TeacherRights);
    SetEnabled("Action_Results", true);
}

void UpdateCourseMenus(tTalKernel& kernel, const tRecentFiles& files)
{
    const bool any = FillRecentMenu(files, false);
    if (IViewAction* separator = Targets().RecentSeparator(false))
        separator->SetVisible(any);
    if (!kernel.TeacherFormsCreated)
        return;
    // The editor's menu lists built-in courses too, so the plain count decides here, while the
    // main menu's separator needs the filtered result.
    if (IViewAction* separator = Targets().RecentSeparator(true))
        separator->SetVisible(files.Count() > 0);
    (void)FillRecentMenu(files, true);
}

void RecentCourseClick(tTalKernel& kernel, IRecentMenuItem& item, const tRecentFiles& files)
{
    // The course opens nothing while an exercise is current.
    if (IViewAction* overview = ExerciseViews::MainView().Action_Overview)
        overview->Execute();
    // Opening comes before the refill, which would give the clicked item another file's hint.
    Targets().OpenCourseFromMenu(item);
    UpdateCourseMenus(kernel, files);
}

}  // namespace KernelRights
