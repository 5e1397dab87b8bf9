#pragma once

// The main window's commands on users and their results: the own results,
// the student overview, class administration, export and import, reports,
// deleting results, and the courses on the online service. Each opens its
// window modally over the main window. Main thread.

#include <functional>

class QWidget;
namespace UserEditor {
class tAddUserForm;
}

namespace PeopleWindows {

// The windows' owner: the main window once it exists.
void SetParent(QWidget* parent);
// Gives the user editors of the overview the main window's hooks (rights, pitch range).
void SetUserEditorPreparer(std::function<void(UserEditor::tAddUserForm& editor)> prepare);

// Saves what was answered, then the logged-in user's results of exercise (0: all).
void ShowUserResults(int exercise);
// Modes 1 (statistics) and 3 (user maintenance).
void ShowOverview(int mode, int exercise);
void ShowClassAdministration();
void ShowImport();
// The export entries by tag: bit 0 by mail, bit 3 through the export window.
void ExportCurrentUser(int tag);
void ShowPrintReport(int exercise);
void ShowExerciseReport(int exercise);
void DeleteOwnResults();
// A course file attached to a new mail.
void MailCourse();
void DeleteCloudCourse();

}  // namespace PeopleWindows
