/*
 * Builds the class administration form and the dialog that moves students in and out of a class.
 * The form keeps no class data of its own: a click calls a method of m_rules, and Refresh then
 * redraws the widgets from m_rules.State(). Replies from the service take the same path through
 * the wrapped OnDone handler. The students dialog changes enrolment directly and reports through
 * OnChanged, upon which the form selects its row again and redraws. RequestUserList has to be
 * assigned before the form is shown, because Start hands it to the rules.
 */
#include "users/ui/classadmin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/classes.h"
#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/ui/langqtext.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace ClassAdmin {

namespace {

constexpr int kHelpContext = 10025;

// Hands back the pointer with its own type, so a widget can be created, named and added to a
// layout in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// Each item carries its user as a void pointer under Qt::UserRole, which SelectedUsers casts back
// to the same type. The list does not own the users, so they must stay alive until it is filled
// again.
void FillList(QListWidget* list, const std::vector<std::pair<std::string, tUserInfo*>>& lines)
{
    list->clear();
    for (const auto& [text, user] : lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(text), list);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(user)));
    }
}

// Walks the rows by index, so the users come back in list order whatever order they were selected
// in. With nothing selected the result is empty, and the callers then change nothing.
std::vector<tUserInfo*> SelectedUsers(const QListWidget* list)
{
    std::vector<tUserInfo*> users;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            users.push_back(static_cast<tUserInfo*>(list->item(i)->data(Qt::UserRole).value<void*>()));
    return users;
}

}  // namespace

tStudentsinClass::tStudentsinClass(QWidget* parent) : QDialog(parent)
{
    setObjectName("tStudentsinClass");
    setWindowTitle(LangQText(6280));
    m_notIn = Named(new QListWidget, "ListBox_NotInClass");
    m_in = Named(new QListWidget, "ListBox_InClass");
    for (QListWidget* list : {m_notIn, m_in})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_label2 = Named(new QLabel, "Label2");
    m_add = Named(new QPushButton(LangQText(6286)), "BitBtn_Add");
    m_remove = Named(new QPushButton(LangQText(6288)), "BitBtn_Remove");
    auto* close = Named(new QPushButton(LangQText(95)), "Button_Close");
    auto* grid = new QGridLayout;
    grid->addWidget(Named(new QLabel(LangQText(6282)), "Label1"), 0, 0);
    grid->addWidget(m_label2, 0, 2);
    grid->addWidget(m_notIn, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_in, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(520, 360);
    connect(m_add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { RemoveClick(); });
    // A double click acts on the whole selection and not just on the item under the mouse, since
    // the handlers read the selection.
    connect(m_notIn, &QListWidget::itemDoubleClicked, this, [this] { AddClick(); });
    connect(m_in, &QListWidget::itemDoubleClicked, this, [this] { RemoveClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Must run before the dialog is shown: without a class, Fill returns early and the two move
// buttons do nothing. Only the address is kept, so the class has to outlive its use here.
void tStudentsinClass::Prepare(tClassInfo& classInfo)
{
    m_class = &classInfo;
    m_label2->setText(QString::fromStdString(SafeFormat(LangText(6284), {classInfo.GetName()})));
    Fill();
}

// Rebuilds both lists from the user store, which also drops the selection in each. With no store
// or no class the lists keep their old content.
void tStudentsinClass::Fill()
{
    const tUserFileList* store = UserFileList();
    if (store == nullptr || m_class == nullptr)
        return;
    FillList(m_notIn, StudentsNotInClass(*store, *m_class));
    FillList(m_in, UsersInClass(*store, *m_class));
}

void tStudentsinClass::AddClick()
{
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    // The pointers are copied out of the items first, because Fill deletes those items.
    const std::vector<tUserInfo*> users = SelectedUsers(m_notIn);
    if (m_class && !users.empty()) {
        ChangeEnrolment(users, *m_class, true);
        Fill();
        // Called after Fill, when enrolment and both lists already agree. The dialog may still be
        // open, so the listener must not rely on it having closed.
        if (OnChanged)
            OnChanged();
    }
    m_add->setEnabled(true);
    m_remove->setEnabled(true);
}

void tStudentsinClass::RemoveClick()
{
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    // The mirror of AddClick: it reads the other list and passes false, which takes the users out
    // of the class.
    const std::vector<tUserInfo*> users = SelectedUsers(m_in);
    if (m_class && !users.empty()) {
        ChangeEnrolment(users, *m_class, false);
        Fill();
        if (OnChanged)
            OnChanged();
    }
    m_add->setEnabled(true);
    m_remove->setEnabled(true);
}

// The students dialog is both a member and a Qt child of this form. That is sound because members
// are destroyed before the QDialog base deletes its remaining children, so the dialog has left the
// child list by then.
tClassMaintenanceForm::tClassMaintenanceForm(tClassList& classes, std::function<bool(std::string& path)> chooseCourse,
                                             QWidget* parent)
    : QDialog(parent), m_rules(classes, std::move(chooseCourse)), m_students(this)
{
    setObjectName("tClassMaintenance");
    setWindowTitle(LangQText(23));
    m_classes = Named(new QListWidget, "ListBox_Classes");
    m_inClass = Named(new QListWidget, "ListBox_StudentsInClass");
    m_name = Named(new QLabel, "Label_Classname");
    m_assignment = Named(new QLabel, "Label_ClassAssignmentData");
    m_rename = Named(new QToolButton, "Speedbutton_RenameClass");
    m_rename->setText("…");
    m_rename->setToolTip(LangQText(6253));
    m_assign = Named(new QToolButton, "SpeedButton_AssignCourse");
    m_assign->setText("…");
    m_assign->setToolTip(LangQText(6258));
    m_clear = Named(new QToolButton, "SpeedButton_ClearAssignment");
    m_clear->setText("×");
    m_clear->setToolTip(LangQText(6268));
    m_new = Named(new QPushButton(LangQText(6252) + "..."), "Button_NewClass");
    m_delete = Named(new QPushButton(LangQText(6254) + "..."), "Button_DeleteClass");
    m_addRemove = Named(new QPushButton(LangQText(6262) + "..."), "Button_AddRemove");
    m_close = Named(new QPushButton(LangQText(95)), "Button_Close");
    m_help = Named(new QPushButton(LangQText(80)), "Button_Help");
    m_progress = Named(new QProgressBar, "ProgressBar");
    // An empty range turns the bar into a busy indicator without a percentage. Refresh shows it
    // only while the rules are not idle.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(Named(new QLabel(LangQText(6250)), "Label4"));
    left->addWidget(m_classes, 1);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(m_new);
    leftButtons->addWidget(m_delete);
    left->addLayout(leftButtons);
    auto* right = new QGridLayout;
    m_nameLabel = Named(new QLabel(LangQText(6256) + ":"), "Label1");
    right->addWidget(m_nameLabel, 0, 0);
    right->addWidget(m_name, 0, 1);
    right->addWidget(m_rename, 0, 2);
    m_assignmentLabel = Named(new QLabel(LangQText(6257) + ":"), "Label_ClassAssignment");
    right->addWidget(m_assignmentLabel, 1, 0);
    right->addWidget(m_assignment, 1, 1);
    auto* assignButtons = new QHBoxLayout;
    assignButtons->addWidget(m_assign);
    assignButtons->addWidget(m_clear);
    right->addLayout(assignButtons, 1, 2);
    right->addWidget(Named(new QLabel(LangQText(6260)), "Label3"), 2, 0, 1, 3);
    right->addWidget(m_inClass, 3, 0, 1, 3);
    right->addWidget(m_addRemove, 4, 0, 1, 3, Qt::AlignRight);
    right->setColumnStretch(1, 1);
    auto* pages = new QHBoxLayout;
    pages->addLayout(left, 2);
    pages->addLayout(right, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addStretch();
    bottom->addWidget(m_help);
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(bottom);
    resize(620, 400);

    // Refresh itself empties the list and sets the row, which emits this signal too. The flag lets
    // only changes from outside Refresh reach the rules and stops Refresh from calling itself.
    connect(m_classes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing) {
            m_rules.Select(row);
            Refresh();
        }
    });
    connect(m_new, &QPushButton::clicked, this, [this] {
        (void)m_rules.NewClass(LangText(6252));
        Refresh();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_rules.DeleteSelected();
        Refresh();
    });
    connect(m_rename, &QToolButton::clicked, this, [this] {
        // A copy for the input dialog, which starts with the current name. It reaches Rename only
        // when the dialog returns true; after a refusal the redraw shows the old name.
        std::string text = m_rules.State().className;
        if (DialogHelpers::ShowMessageDlg(m_rename->toolTip().toStdString(), LangText(6256), text))
            m_rules.Rename(text);
        Refresh();
    });
    connect(m_assign, &QToolButton::clicked, this, [this] {
        m_rules.ChangeAssignment();
        Refresh();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_rules.ClearAssignment();
        Refresh();
    });
    connect(m_addRemove, &QPushButton::clicked, this, [this] {
        // Null means that no class is selected, and the click then does nothing.
        if (tClassInfo* info = m_rules.Selected()) {
            m_students.Prepare(*info);
            m_students.exec();
            // Refresh draws only what State() holds, so the same row is selected again first to
            // bring in the changed enrolment.
            m_rules.Select(m_rules.State().selected);
            Refresh();
        }
    });
    // Runs after each single change while the students dialog is still open, so the student list
    // in the form behind it keeps up.
    m_students.OnChanged = [this] {
        m_rules.Select(m_rules.State().selected);
        Refresh();
    };
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
    // Replies change the class: follow them.
    auto follow = m_rules.Connector().OnDone;
    // The earlier handler was copied before this assignment replaces it, and it runs first so that
    // Refresh draws the state after the reply. Assigning OnDone again later would drop this
    // redraw.
    m_rules.Connector().OnDone = [this, follow](tWebConnectResult r, tAsyncHTTPSend& q, const tResponseData& d) {
        follow(r, q, d);
        Refresh();
    };
}

// Starts from each label's present font and changes only family, size and style. A QFont holds its
// size in points or in pixels and returns -1 for the other: a font set to 11 pixels gives
// pointSizeF() -1, so the second branch applies 11 pixels. Copying the wrong unit would pass on
// that -1.
void tClassMaintenanceForm::ApplyFonts(const QFont& font)
{
    for (QLabel* label : {m_nameLabel, m_name, m_assignmentLabel, m_assignment}) {
        QFont f = label->font();
        f.setFamily(font.family());
        if (font.pointSizeF() > 0)
            f.setPointSizeF(font.pointSizeF());
        else if (font.pixelSize() > 0)
            f.setPixelSize(font.pixelSize());
        f.setBold(font.bold());
        f.setItalic(font.italic());
        f.setUnderline(font.underline());
        f.setStrikeOut(font.strikeOut());
        label->setFont(f);
    }
}

// Each show event queues a Start, not just the first one. The timer is bound to this form, so
// nothing is called if the form is destroyed before it fires.
void tClassMaintenanceForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The listing runs after the dialog is on screen, never inside the show event.
    QTimer::singleShot(0, this, [this] { Start(); });
}

void tClassMaintenanceForm::Start()
{
    // RequestUserList is read at this moment, so it can still be assigned after construction but
    // not after the listing has begun.
    m_rules.FormShow(RequestUserList);
    Refresh();
}

void tClassMaintenanceForm::Refresh()
{
    // Set for the whole redraw. Otherwise clear() would report row -1, the handler would select
    // that in the rules, and s.selected would be lost before setCurrentRow reads it below.
    m_refreshing = true;
    const tClassAdminState& s = m_rules.State();
    m_classes->clear();
    for (const std::string& name : s.classNames)
        m_classes->addItem(QString::fromStdString(name));
    m_classes->setCurrentRow(s.selected);
    m_inClass->clear();
    for (const auto& line : s.students)
        m_inClass->addItem(QString::fromStdString(line.first));
    m_name->setText(QString::fromStdString(s.className));
    m_assignment->setText(QString::fromStdString(s.assignment));
    m_new->setVisible(s.newVisible);
    m_delete->setVisible(s.deleteVisible);
    m_addRemove->setVisible(s.addRemoveVisible);
    m_rename->setVisible(s.renameVisible);
    // These four act on the selected class, so they need both a usable class and idle rules. When
    // idle without a usable class, they are off while New and the class list stay on; when not
    // idle, all the controls in both loops are off.
    for (QWidget* w : std::initializer_list<QWidget*>{m_rename, m_assign, m_clear, m_addRemove})
        w->setEnabled(s.classControlsEnabled && s.idle);
    for (QWidget* w : std::initializer_list<QWidget*>{m_new, m_delete, m_classes, m_inClass})
        w->setEnabled(s.idle);
    m_progress->setVisible(!s.idle);
    m_close->setText(LangQText(s.closeTextId));
    m_refreshing = false;
}

// The Close button, Escape and the close box all arrive here by way of reject. The rules are
// closed before the base class ends the dialog.
void tClassMaintenanceForm::done(int result)
{
    m_rules.Close();
    QDialog::done(result);
}

}  // namespace ClassAdmin
