/*
 * Turns the toolkit-neutral dialog requests into Qt windows and turns the user's answer back into
 * id* codes, strings or a bool. The Build functions only construct and configure a dialog; the
 * overrides run it modally on top of the active window. Message boxes go through Run, which sets
 * the cursor and translates the clicked button. The progress window is the one lasting state: it
 * is made on first use and then kept, hidden or shown.
 */
#include "core/ui/qtdialoghost.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "core/ui/progressform.h"

using namespace DialogHelpers;

namespace {

// The program's title, which the shell keeps as a property of the application.
QString ApplicationTitle() { return QCoreApplication::instance() ? qApp->property("cxApplicationTitle").toString() : QString(); }

// The arrow while a box waits for the user, whatever the caller had set.
class ArrowCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one pop. A copy would pop
    // twice and take away the caller's cursor, hence the deleted copy operations.
    ArrowCursor() { QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

QWidget* ActiveParent() { return QApplication::activeWindow(); }

// The low four bits of the flags choose the button set, in the order BuildMessageBox counts for
// the default button. The list is never empty: an unknown value gives a lone OK.
QList<QMessageBox::StandardButton> ButtonsOf(int flags)
{
    using B = QMessageBox::StandardButton;
    switch (flags & 0x0F) {
    case mbOkCancel: return {B::Ok, B::Cancel};
    case mbAbortRetryIgnore: return {B::Abort, B::Retry, B::Ignore};
    case mbYesNoCancel: return {B::Yes, B::No, B::Cancel};
    case mbYesNo: return {B::Yes, B::No};
    case mbRetryCancel: return {B::Retry, B::Cancel};
    default: return {B::Ok};
    }
}

QMessageBox::Icon IconOf(int flags)
{
    // Bits 4 to 7 choose the icon, independently of the buttons: 52 is 0x34, so 4 picks Yes and
    // No, and 0x30 picks the warning icon.
    switch (flags & 0xF0) {
    case mbIconError: return QMessageBox::Critical;
    case mbIconQuestion: return QMessageBox::Question;
    case mbIconWarning: return QMessageBox::Warning;
    case mbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::Icon IconOfDialogType(int dialogType)
{
    switch (dialogType) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

int Run(QMessageBox& box)
{
    const ArrowCursor arrow;
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Without a clicked button NoButton is passed on, which ButtonId maps to idCancel.
    return QtDialogHost::ButtonId(clicked ? box.standardButton(clicked) : QMessageBox::NoButton);
}

QString PatternsOf(const QString& pattern)
{
    QStringList parts;
    for (const QString& p : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    // Qt separates patterns by spaces: "*.xml; *.mxl" becomes "*.xml *.mxl". With no usable
    // pattern the filter matches every file.
    return parts.isEmpty() ? QStringLiteral("*") : parts.join(u' ');
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// tProgressForm, and the unique_ptr needs the complete type to delete it.
QtDialogHost::QtDialogHost() = default;
QtDialogHost::~QtDialogHost() = default;

QString QtDialogHost::ToQtFilter(const std::string& filter)
{
    const QStringList parts = Q(filter).split(u'|');
    QStringList filters;
    // Descriptions sit at even positions, their patterns right after them. "Text|*.txt|" splits
    // into three parts; the third is an empty description without patterns, which is skipped
    // below, so a closing bar adds no stray "(*)" filter.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = PatternsOf(i + 1 < parts.size() ? parts[i + 1] : QString());
        if (description.isEmpty() && patterns == u"*")
            continue;
        // A pattern without a description serves as its own description.
        filters << (description.isEmpty() ? patterns : description) + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

int QtDialogHost::ButtonId(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok: return idOk;
    case QMessageBox::Abort: return idAbort;
    case QMessageBox::Retry: return idRetry;
    case QMessageBox::Ignore: return idIgnore;
    case QMessageBox::Yes: return idYes;
    case QMessageBox::No: return idNo;
    default: return idCancel;
    }
}

std::unique_ptr<QMessageBox> QtDialogHost::BuildMessageBox(const std::string& message, const std::string& details,
                                                           int flags, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(ApplicationTitle());
    box->setIcon(IconOf(flags));
    box->setText(Q(message));
    box->setInformativeText(Q(details));
    const auto buttons = ButtonsOf(flags);
    for (const auto b : buttons)
        box->addButton(b);
    // Bits 8 to 11 hold the default button as a zero-based index into the set: 0x100 with Yes, No,
    // Cancel gives index 1, No. An index past the end, such as 7 with two buttons, falls back to
    // the first.
    const qsizetype defaultIndex = (flags >> 8) & 0x0F;
    box->setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);
    return box;
}

std::unique_ptr<QFileDialog> QtDialogHost::BuildFileDialog(const FileDialogRequest& request, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, Q(request.title));
    dialog->setNameFilter(ToQtFilter(request.filter));
    dialog->setDefaultSuffix(Q(request.defaultExt));
    if (request.save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless told not to, so the option is the inverse of the
        // request's flag.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, (request.options & ofOverwritePrompt) == 0);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    QString folder = Q(request.initialFolder);
    const QFileInfo proposed(Q(request.fileName));
    // An explicit initial folder wins; the folder of an absolute file name is only used when none
    // was given. A relative name sets no folder.
    if (folder.isEmpty() && proposed.isAbsolute())
        folder = proposed.absolutePath();
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    // Selected after the directory is set, and by its last component only, so that the name is
    // looked up in the chosen folder and does not bring its own path along.
    if (!request.fileName.empty())
        dialog->selectFile(proposed.fileName());
    return dialog;
}

int QtDialogHost::MessageBox(const std::string& message, const std::string& details, int flags)
{
    const auto box = BuildMessageBox(message, details, flags, ActiveParent());
    return Run(*box);
}

int QtDialogHost::MessageDlg(const std::string& text, int dialogType, int /*helpContext*/)
{
    QMessageBox box(ActiveParent());
    box.setWindowTitle(ApplicationTitle());
    box.setIcon(IconOfDialogType(dialogType));
    box.setText(Q(text));
    box.addButton(QMessageBox::Ok);   // a box without buttons could not be closed
    return Run(box);
}

bool QtDialogHost::FileDialog(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    const auto dialog = BuildFileDialog(request, ActiveParent());
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The caller's list is cleared only after acceptance, so a cancelled dialog leaves it as it
    // was.
    chosen.clear();
    for (const QString& file : dialog->selectedFiles())
        chosen.push_back(file.toStdString());
    return !chosen.empty();
}

bool QtDialogHost::SelectFolder(const std::string& caption, std::string& folder)
{
    // The folder passed in is where the chooser starts; it is overwritten only when one is picked,
    // as cancelling returns an empty string.
    const QString chosen = QFileDialog::getExistingDirectory(ActiveParent(), Q(caption), Q(folder));
    if (chosen.isEmpty())
        return false;
    folder = chosen.toStdString();
    return true;
}

bool QtDialogHost::InputQuery(const std::string& caption, const std::string& prompt, std::string& text)
{
    bool ok = false;
    const QString entered = QInputDialog::getText(ActiveParent(), Q(caption), Q(prompt), QLineEdit::Normal, Q(text), &ok);
    // The flag, not the text, tells a cancel apart: an empty text that was confirmed is a valid
    // answer and is stored.
    if (!ok)
        return false;
    text = entered.toStdString();
    return true;
}

void QtDialogHost::ShowProgressText(const std::string& text)
{
    // The form has no parent widget, so this host alone owns it and it goes when the host does.
    if (!m_progressForm)
        m_progressForm = std::make_unique<tProgressForm>();
    m_progressForm->ShowText(Q(text));
}

void QtDialogHost::SetProgress(int maximum, int position)
{
    // Callers may set the range before they decide to show the window.
    if (!m_progressForm)
        m_progressForm = std::make_unique<tProgressForm>();
    m_progressForm->SetRange(maximum, position);
}

void QtDialogHost::HideProgress()
{
    // Only hidden, so the next text reuses the same window at the place where the user left it.
    if (m_progressForm)
        m_progressForm->hide();
}

void QtDialogHost::ProcessEvents() { QCoreApplication::processEvents(); }
