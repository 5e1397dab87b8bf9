#pragma once

// The users grid of the student overview (tUserslist): its column table,
// the display order, what each cell shows, and the rules of the user
// commands (delete, properties of several users, wheel and double-click).
// Main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "users/resultsgrid.h"

class tUserFilteredList;
class tUserInfo;
class tUserMemoryList;

namespace UserList {

inline constexpr int kUserColumnKinds = 11;
inline constexpr int kTxtDeleteSelf = 6340;
inline constexpr int kTxtDeleteQuestion = 6342;
inline constexpr int kTxtDeleteWarning = 6343;
inline constexpr int kTxtOnlyStudents = 6315;
inline constexpr int kTxtAdminOnlyByAdmin = 9800;
inline constexpr int kTxtClearCourse = 6309;
inline constexpr int kTxtQuestionCount = 9829;   // "%d" = the questions of a scored result

struct tUserColumn {
    int captionId;
    int width;
    bool visible;
};
using tUserColumnTable = std::array<tUserColumn, kUserColumnKinds>;

tUserColumnTable DefaultUserColumns();   // the settings defaults of a new user
tUserColumnTable& UserColumns();

// Visible kinds in display order 0, 1, 10, 2 ... 9: the user name follows the name.
std::vector<int> UserColumnOrder(const tUserColumnTable& table);
// The four column actions: last-result group, sum group, course, class.
void ApplyUserColumnChecks(bool lastResult, bool resultSum, bool tutor, bool classes, tUserColumnTable& table);
// A silver line at the cell's right edge: the last column or before a group.
bool GroupLineAfter(const std::vector<int>& order, std::size_t column);

struct tUserCell {
    enum class tKind { Empty, Text, RightText, Bar, Marker } kind = tKind::Empty;
    std::string text;
    bool bold = false;
    bool navy = false;
    UserRslt::tBarValues bar;
    bool wideBar = false;
};
// A cell of user's row for the exercise record; selected: the selected row.
tUserCell UserCellContent(const tUserInfo& user, const std::string& line, int kind, int exerciseFilter, bool selected,
                          bool isCurrent, bool cloudActive);

// The row the wheel moves to: never the title row, never past the last user.
int WheelRow(int row, int rowCount, bool down);
// Double-click: Properties for all exercises, else the course assignment.
enum class tDoubleClick { Properties, AssignCourse };
tDoubleClick DoubleClickCommand(int exerciseFilter);

// Deleting users: the refusals before any question.
enum class tDeleteRefusal { None, NotTeacher, SelfSelected, AdministratorByTeacher };
tDeleteRefusal CheckDeleteUsers(const std::vector<tUserInfo*>& selected, const tUserInfo* current);
// Refusal message, the two questions, then the store deletes each user.
// Returns how many were deleted.
int DeleteUsers(const std::vector<tUserInfo*>& selected, tUserMemoryList& store);

// Properties of several users: the two rights as answered; a right whose
// answer equals the state computed before (or is undecided) stays.
// Returns false (6315 shown) when not all selected users are students.
bool CheckRightsSelection(const std::vector<tUserInfo*>& selected);
std::array<std::uint8_t, 2> RightsOfSelection(const std::vector<tUserInfo*>& selected);
void ApplyRightsAnswers(const std::vector<tUserInfo*>& selected, const std::array<std::uint8_t, 2>& before,
                        const std::array<std::uint8_t, 2>& answers);

// The information panel about the selected user. Values stay empty unless
// shown (a user is selected and the grid lists him); the last-result values
// also without a latest result in the exercise record.
struct tInfoPanelValues {
    std::string name, access, classes, tutor;
    std::string lastResultCaption;   // column 4's caption, then the exercise of the latest result
    std::string lastDate, lastResult, lastLevel, lastCourse;
    bool lastTutorVisible = false;
};
tInfoPanelValues InfoPanelValues(const tUserInfo* user, bool shown, int exerciseFilter,
                                 const std::string& lastResultCaption);

// Assigns a course to the list's rows first..last, or clears it after a
// question. chooseCourse gets the course already queued for those users and
// shows the chooser; false = cancelled. With cloud sync the users are
// uploaded, and downloaded again when not every upload went through. Only
// for a logged-in teacher or administrator; false when nothing changed.
bool AssignCourse(bool clear, tUserFilteredList& list, int first, int last,
                  const std::function<bool(std::string& path)>& chooseCourse);

}  // namespace UserList
