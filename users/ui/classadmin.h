#pragma once

// Class administration (tClassMaintenance) and the students-in-class
// dialog (tStudentsinClass) over the rules of users/classadmin.h.

#include <functional>
#include <string>

#include <QDialog>

#include "users/classadmin.h"

class QFont;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ClassAdmin {

class tStudentsinClass : public QDialog {
    Q_OBJECT
public:
    explicit tStudentsinClass(QWidget* parent = nullptr);
    // The class edited and the text above its list (6284 with the name).
    void Prepare(tClassInfo& classInfo);
    void AddClick();
    void RemoveClick();
    // Runs after each change (the class administration refills its list).
    std::function<void()> OnChanged;

private:
    void Fill();

    tClassInfo* m_class = nullptr;
    QListWidget* m_notIn = nullptr;
    QListWidget* m_in = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
};

class tClassMaintenanceForm : public QDialog {
    Q_OBJECT
public:
    tClassMaintenanceForm(tClassList& classes, std::function<bool(std::string& path)> chooseCourse,
                          QWidget* parent = nullptr);

    tClassMaintenance& Rules() { return m_rules; }
    // tCloudSync.RequestUserList, run when the dialog shows with cloud sync.
    std::function<void()> RequestUserList;
    // The display font's name, size and style for the class's name and course rows.
    void ApplyFonts(const QFont& font);
    // The form's own show: the listing starts once the dialog is on screen.
    void Start();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Refresh();

    tClassMaintenance m_rules;
    tStudentsinClass m_students;
    QListWidget* m_classes = nullptr;
    QListWidget* m_inClass = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_assignmentLabel = nullptr;
    QLabel* m_assignment = nullptr;
    QToolButton* m_rename = nullptr;
    QToolButton* m_assign = nullptr;
    QToolButton* m_clear = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_addRemove = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_help = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_refreshing = false;
};

}  // namespace ClassAdmin
