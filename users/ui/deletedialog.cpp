/*
 * Shows the dialog that deletes results and carries the user's choices to the rules object
 * m_rules, which decides what is shown and does the deleting. Data goes one way at a time: Prepare
 * lets the rules work out a layout and copies it into the widgets, and DeleteClick reads the
 * widgets back into the rules before it starts. The widgets therefore need a Prepare before the
 * dialog is run. Deleting does not close the dialog, so the answer to the caller comes from the
 * rules and not from the way the dialog was closed.
 */
#include "users/ui/deletedialog.h"

#include <exception>
#include <memory>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/ui/dateedit.h"
#include "core/ui/langqtext.h"
#include "platform/langtexts.h"

namespace DelResult {

namespace {

// Pixel sizes from which the fixed layout is computed. Both group boxes are kWidth - 2 * kMargin =
// 338 - 16 = 322 wide.
constexpr int kWidth = 338;
constexpr int kMargin = 8;
constexpr int kDeleteForHeight = 104;
constexpr int kDateHeight = 96;
constexpr int kButtonHeight = 26;

}  // namespace

tDeleteDialogForm::tDeleteDialogForm(IDeleteHost& host, QWidget* parent) : QDialog(parent), m_rules(host)
{
    setObjectName("tDeleteDialog");
    m_deleteFor = new QGroupBox(this);
    m_deleteFor->setObjectName("GroupBox_DeleteFor");
    m_deleteFor->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kDeleteForHeight);
    // The buttons share m_deleteFor as parent, which makes Qt treat them as one exclusive set:
    // checking one clears the others.
    auto radio = [this](const char* name, int top) {
        auto* r = new QRadioButton(m_deleteFor);
        r->setObjectName(name);
        r->setGeometry(12, top, kWidth - 2 * kMargin - 24, 20);
        return r;
    };
    m_user = radio("RadioButton_User", 22);
    // Takes the same place as m_user; the layout's visibility flags say which of them appears.
    m_selected = radio("RadioButton_SelectedUsers", 22);
    m_all = radio("RadioButton_AllUsers", 46);
    m_classRadio = radio("RadioButton_Class", 70);
    // Narrowed to end at 112, so that the combo starting at 116 stays clear of it. The combo is
    // 338 - 16 - 128 = 194 wide and ends at 310, 12 short of the group's edge.
    m_classRadio->setGeometry(12, 70, 100, 20);
    m_class = new QComboBox(m_deleteFor);
    m_class->setObjectName("ComboBox_Class");
    m_class->setGeometry(116, 68, kWidth - 2 * kMargin - 128, 24);
    m_date = new QGroupBox(this);
    m_date->setObjectName("GroupBox_Date");
    m_label = new QLabel(m_date);
    m_label->setObjectName("Label1");
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_label->setGeometry(12, 20, kWidth - 2 * kMargin - 24, 36);
    m_picker = new TDateTimePicker(m_date);
    m_picker->setObjectName("DateTimePicker1");
    m_picker->move(12, 60);
    // Only a starting position; ApplyLayout moves the group below m_deleteFor or to the top.
    m_date->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kDateHeight);
    m_delete = new QPushButton(m_date);
    m_delete->setObjectName("Button_Delete");
    m_delete->setGeometry(kWidth - 2 * kMargin - 112, 58, 100, kButtonHeight);
    m_close = new QPushButton(this);
    m_close->setObjectName("Button_Close");
    // Without auto-default on either button, Return elsewhere in the dialog does not press Delete
    // or Close.
    m_close->setAutoDefault(false);
    m_delete->setAutoDefault(false);
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // The activated signal comes only from a choice by the user, so refilling the combo in
    // ApplyLayout does not reach the rules. Choosing a class also checks its radio button.
    connect(m_class, &QComboBox::activated, this, [this](int index) {
        m_rules.SelectClass(index);
        m_classRadio->setChecked(true);
    });
}

void tDeleteDialogForm::Prepare(tUserInfo* user, tClassInfo* classInfo, bool fromOverview)
{
    m_rules.Prepare(user, classInfo, fromOverview);
    ApplyLayout();
}

// Copies the layout of the rules into the widgets, then stacks the groups and sizes the window.
// Everything that depends on the call is set again here, so one dialog object can be prepared
// repeatedly.
void tDeleteDialogForm::ApplyLayout()
{
    const tDeleteLayout& l = m_rules.Layout();
    setWindowTitle(QString::fromStdString(l.caption));
    m_deleteFor->setVisible(l.deleteForVisible);
    m_deleteFor->setTitle(" " + LangQText(kTxtDeleteFor) + " ");
    m_user->setVisible(l.userVisible);
    m_user->setText(QString::fromStdString(l.userText));
    m_selected->setVisible(l.selectedVisible);
    m_selected->setText(QString::fromStdString(l.selectedText));
    m_all->setText(QString::fromStdString(l.allUsersText));
    m_all->setEnabled(l.allUsersEnabled);
    m_classRadio->setText(QString::fromStdString(l.classText));
    m_classRadio->setEnabled(l.classEnabled);
    m_class->clear();
    for (const auto& entry : l.classes)
        m_class->addItem(QString::fromStdString(entry.first));
    // A negative index means that the rules chose no class; the combo then stays on the entry Qt
    // selects by itself, the first one if there is any.
    if (l.classIndex >= 0)
        m_class->setCurrentIndex(l.classIndex);
    QRadioButton* checked = m_user;
    switch (l.checked) {
    case tMode::User: checked = m_user; break;
    case tMode::Class: checked = m_classRadio; break;
    case tMode::SelectedUsers: checked = m_selected; break;
    case tMode::AllUsers: checked = m_all; break;
    }
    checked->setChecked(true);

    // The vertical positions depend on whether the upper group is shown, so they are worked out at
    // each call.
    const tDeleteGeometry g = LayoutDialog(l.deleteForVisible, kMargin, kDeleteForHeight, kDateHeight, kButtonHeight);
    m_date->move(kMargin, g.dateTop);
    m_close->setGeometry(kWidth - kMargin - 100, g.closeTop, 100, kButtonHeight);
    setFixedSize(kWidth, g.clientHeight);

    m_delete->setText(LangQText(kTxtDeleteButton));
    m_close->setText(LangQText(kTxtClose));
    m_date->setTitle(" " + LangQText(kTxtDateGroup) + " ");
    m_label->setText(LangQText(kTxtDateHint));
    m_picker->SetDate(DateLocale::Now() - 30.0);
}

// Turns the checked radio button into a mode. At most one is checked, and User is the answer when
// none of the tests match.
tMode tDeleteDialogForm::CheckedMode() const
{
    if (m_user->isVisible() && m_user->isChecked())
        return tMode::User;
    if (m_classRadio->isChecked())
        return tMode::Class;
    if (m_selected->isChecked())
        return tMode::SelectedUsers;
    if (m_all->isChecked())
        return tMode::AllUsers;
    return tMode::User;
}

void tDeleteDialogForm::DeleteClick()
{
    // With the group hidden there is nothing to choose, so the mode is User. isVisible is also
    // false while the dialog itself is not on screen, so a call made then uses User whatever is
    // checked.
    m_rules.SetMode(m_deleteFor->isVisible() ? CheckedMode() : tMode::User);
    // Reads the mode back after SetMode and passes the combo's entry on, because an entry
    // preselected by ApplyLayout never raised the activated signal.
    if (m_rules.Layout().checked == tMode::Class)
        m_rules.SelectClass(m_class->currentIndex());
    m_rules.DeleteClick(m_picker->text().toStdString());
}

// Ignores the result of exec: Close accepts the dialog even when nothing was deleted, so only the
// rules can tell.
bool tDeleteDialogForm::Execute(tUserInfo* user, tClassInfo* classInfo, bool fromOverview)
{
    Prepare(user, classInfo, fromOverview);
    exec();
    return m_rules.ResultsDeleted();
}

bool ShowDeleteResultsDialog(IDeleteHost& host, tUserInfo* user, tClassInfo* classInfo, bool fromOverview)
{
    // Made for each showing: every showing sets it up completely anyway.
    try {
        // Lives on the stack without a parent, so it and its child widgets are gone before the
        // caller gets the answer.
        tDeleteDialogForm dialog(host);
        return dialog.Execute(user, classInfo, fromOverview);
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error showing \"Delete results\" dialog", e.what());
    }
    return false;
}

}  // namespace DelResult
