/*
 * Shows a user's exercise results in a modal dialog: it looks up the current user, puts a results
 * grid above an OK button, fills the grid and blocks until the dialog closes.
 */
#include "shell/ui/resultswindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/userstore.h"
#include "platform/langtexts.h"
#include "users/ui/resultsgrid.h"

namespace ResultsWindow {

namespace {

constexpr int kTxtResults = 21;
constexpr int kTxtOk = 90;

}  // namespace

void ShowUserResults(QWidget* parent, int exercise)
{
    tUserFileList* store = UserFileList();
    tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
    QDialog window(parent);
    window.setObjectName("UserResults");
    window.setWindowTitle(QString::fromStdString(LangText(kTxtResults)));
    // The window is a local that owns the layout and widgets made with new here, so they are freed
    // when it goes out of scope after exec returns.
    auto* layout = new QVBoxLayout(&window);
    auto* results = new UserRslt::tUserResult(&window);
    layout->addWidget(results, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &window);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(LangText(kTxtOk)));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    layout->addWidget(buttons);
    results->ApplySettings();
    results->RefreshResults(user, user, exercise);
    window.resize(900, 520);
    window.exec();
}

}  // namespace ResultsWindow
