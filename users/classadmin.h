#pragma once

// The rules of class administration (tClassMaintenance) and of the
// students-in-class dialog (tStudentsinClass): local classes are made,
// renamed, deleted and filled here; with cloud sync only a class's course
// assignment changes, sent to the service at once. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/classes.h"
#include "users/webconnector.h"

class tUserInfo;
class tUserMemoryList;

namespace ClassAdmin {

inline constexpr int kTxtNoCourse = 102;
inline constexpr int kTxtDeleteClass = 6264;     // "%s" = a line break
inline constexpr int kTxtClearAssignment = 6266;
inline constexpr int kTxtNotSaved = 9804;        // "%s" = the users whose files were not saved

// What the dialog shows.
struct tClassAdminState {
    bool cloud = false;
    bool newVisible = true, deleteVisible = true, addRemoveVisible = true, renameVisible = true;
    bool classControlsEnabled = false;
    bool idle = true;
    int closeTextId = 95;   // 93 while a request runs
    std::vector<std::string> classNames;
    int selected = -1;
    std::string className;
    std::string assignment;
    std::vector<std::pair<std::string, tUserInfo*>> students;
};

class tClassMaintenance {
public:
    // classes: the program's class list. chooseCourse: the course chooser
    // for assignment, starting from and returning a path.
    tClassMaintenance(tClassList& classes, std::function<bool(std::string& path)> chooseCourse);

    tWebConnector& Connector() { return m_connector; }
    const tClassAdminState& State() const { return m_state; }
    tClassInfo* Selected() const;

    // FormShow: credentials of the logged-in user, the classes from the file.
    // requestUserList runs with cloud sync (tCloudSync.RequestUserList).
    void FormShow(const std::function<void()>& requestUserList = {});
    void Select(int index);
    // Local only: a class named caption with the next class ID; false without one.
    bool NewClass(const std::string& caption);
    void Rename(const std::string& text);   // local only; an empty text keeps the name
    void DeleteSelected();                  // local only, after a question
    void ChangeAssignment();
    void ClearAssignment();
    // Every class stored, the list read again, requests cancelled.
    void Close();

    void OnCloudClassEdited(const tXMLclassList& classes);
    void OnCloudRequestDone(tWebConnectResult result, int method);

private:
    void Fill();
    void ShowDetails();
    void FillStudents();
    void SetIdle(bool idle);
    void Store();
    void UploadClassData();
    bool Cloud() const;

    tClassList& m_classes;
    std::function<bool(std::string&)> m_chooseCourse;
    tWebConnector m_connector;
    std::vector<tClassInfo*> m_items;                   // the listed classes
    std::vector<std::unique_ptr<tClassInfo>> m_made;    // new ones until stored
    tClassAdminState m_state;
    int m_pending = 0;
    std::string m_savedName;
    std::string m_savedPath;
};

// The students-in-class dialog: students not in the class on the left,
// every user enrolled on the right.
std::vector<std::pair<std::string, tUserInfo*>> StudentsNotInClass(const tUserMemoryList& store,
                                                                   const tClassInfo& classInfo);
std::vector<std::pair<std::string, tUserInfo*>> UsersInClass(const tUserMemoryList& store,
                                                             const tClassInfo& classInfo);
// Enrols (add) or removes the users and saves each; a user whose file
// cannot be saved keeps the change in memory and is named in one message.
void ChangeEnrolment(const std::vector<tUserInfo*>& users, const tClassInfo& classInfo, bool add);

}  // namespace ClassAdmin
