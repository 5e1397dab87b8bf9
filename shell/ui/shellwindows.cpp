#include "shell/ui/shellwindows.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/adminrights.h"
#include "core/ui/aboutwindow.h"
#include "core/userstore.h"
#include "exercises/ui/formhelpers.h"
#include "platform/langtexts.h"
#include "shell/feedback.h"
#include "shell/kernel.h"
#include "shell/mainforms.h"
#include "shell/programsteps.h"
#include "shell/standins.h"
#include "users/ui/logindialog.h"
#include "users/ui/usereditor.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/cursors.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/talmaincommon.h"
#include "shell/ui/tipform.h"

namespace {

using StandIns::tStandIn;

// The forms of the other windows, made at start-up as empty stand-ins that
// carry their names (and the tool windows the main window takes over).
struct tFormRow {
    const char* objectName;
    const char* toolWindows[3];
};
constexpr tFormRow kForms[] = {
    {"UserListParentForm", {"Toolbar_UserSelect", "Toolbar_UserEdit", nullptr}},
    {"UserResult", {}},
    {"ExportImport", {}},
    {"TutorLessonIntro", {}},
    {"Systemadmin", {}},
    {"AddUserForm", {}},
    {"UserLogin", {}},
    {"ExSetupParentForm", {"Toolbar_Exercise", "Toolbar_Instrument", "Toolbar_ChordItems"}},
    {"RytmeOps", {}},
    {"MelodyOps", {}},
    {"ChordOps", {}},
};

// Handlers of windows this build does not have: each opens its stand-in.
constexpr struct {
    const char* handler;
    tStandIn window;
} kStandInHandlers[] = {
};

}  // namespace

tQtShellWindows::tQtShellWindows()
{
    m_poster.Install();
}

tQtShellWindows::~tQtShellWindows()
{
    FreeForms();
}

void tQtShellWindows::InitModules()
{
    // The cursor pictures are files of the build; nothing to register before they load.
}

void tQtShellWindows::SetApplicationTitle(const std::string& title)
{
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void tQtShellWindows::CreateSplashForm()
{
    m_splash = std::make_unique<TSplashForm>();
    m_splash->setObjectName("SplashForm");
    m_splash->show();
}

void tQtShellWindows::HideSplash()
{
    if (m_splash)
        m_splash->hide();
}

void tQtShellWindows::CreateMainCommon()
{
    m_common = std::make_unique<tTalMainCommon>();
}

void tQtShellWindows::CreateForms(IShellKernel& kernel)
{
    m_common->SetKernel(&kernel);
    m_main = std::make_unique<tCantorixMain>(*m_common, kernel);
    tTipform::Install(m_main.get());
    for (const tFormRow& row : kForms) {
        auto form = std::make_unique<QWidget>();
        form->setObjectName(row.objectName);
        for (const char* tool : row.toolWindows) {
            if (tool == nullptr)
                break;
            auto* toolWindow = new QWidget(form.get());
            toolWindow->setObjectName(tool);
        }
        m_forms.push_back(std::move(form));
    }
    // The home screen: its panel shows inside the main window while no exercise runs.
    auto menuDialog = std::make_unique<tMenuDialog>(m_main.get(), m_common.get());
    m_homePanel = menuDialog->Panel1();
    m_menuDialog = std::move(menuDialog);
    m_main->ShowPage(m_homePanel);
    InstallHandlers(kernel);
}

void tQtShellWindows::InstallHandlers(IShellKernel& kernel)
{
    tTalMainCommon& common = *m_common;
    for (const auto& row : kStandInHandlers) {
        const tStandIn window = row.window;
        common.SetHandler(row.handler, [window](QObject*) { (void)StandIns::Show(window, false); });
    }
    common.SetHandler("Speed1Click", [&kernel](QObject* sender) {
        if (auto* action = qobject_cast<QAction*>(sender))
            if (!kernel.Switching())
                kernel.SelectExercise(action->data().toInt(), true, true);
    });
    common.SetHandler("Action_OverviewExecute",
                      [&common](QObject*) { (void)Messages::PostMessage(&common, WM_SHOWSTARTPAGE); });
    common.SetHandler("ShowAboutBox", [this](QObject*) {
        if (m_splash)
            m_splash->PrepareAboutView();
    });
    common.SetHandler("SendFeedbackMail", [](QObject*) { (void)Feedback::SendFeedbackMail(); });
    common.SetHandler("Menub_ExitCantorixClick", [this](QObject*) {
        if (m_main)
            m_main->close();
    });
    common.SetHandler("MainToolsClick", [](QObject*) {});
}

void tQtShellWindows::FreeForms()
{
    tTipform::Uninstall();
    m_main.reset();
    m_forms.clear();
    m_homePanel = nullptr;
    m_menuDialog.reset();
    m_common.reset();
}

bool tQtShellWindows::LoadCursorResource(int number, const std::string& name)
{
    return Cursors::LoadCursorResource(number, name);
}

void tQtShellWindows::ConnectToolWindows()
{
    const struct {
        int number;
        const char* form;
        const char* tool;
    } entries[] = {{9, "ExSetupParentForm", "Toolbar_Exercise"},  {10, "ExSetupParentForm", "Toolbar_Instrument"},
                   {14, "ExSetupParentForm", "Toolbar_ChordItems"}, {11, "UserListParentForm", "Toolbar_UserSelect"},
                   {15, "UserListParentForm", "Toolbar_UserEdit"}};
    for (const auto& e : entries)
        if (QWidget* form = Form(e.form))
            m_main->ToolWindows[e.number] = form->findChild<QWidget*>(e.tool);
}

QWidget* tQtShellWindows::Form(const std::string& objectName) const
{
    for (const auto& form : m_forms)
        if (form->objectName().toStdString() == objectName)
            return form.get();
    return nullptr;
}

void tQtShellWindows::SetMainCaption(const std::string& caption)
{
    m_main->setWindowTitle(QString::fromStdString(caption));
}

void tQtShellWindows::LoadButtonGlyphs() { FormHelpers::LoadButtonGlyphs(FormHelpers::kGlyphsHomeScreen); }

bool tQtShellWindows::PrimaryScreenSize(int& width, int& height)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    width = screen->availableGeometry().width();
    height = screen->availableGeometry().height();
    return true;
}

void tQtShellWindows::ExtendInfoBoard(const std::string& fullName)
{
    if (auto* home = static_cast<tMenuDialog*>(m_menuDialog.get())) {
        std::vector<std::string> page;
        for (int id = 5210; id <= 5220; ++id)
            page.push_back(LangText(id));
        home->InfoBoardLines.clear();
        home->BuildInfoBoardLines(page);
        home->AppendToFirstLine(fullName);
    }
}

void tQtShellWindows::StartInfoBoard()
{
    if (auto* home = static_cast<tMenuDialog*>(m_menuDialog.get()))
        home->StartInfoBoard();
}

void tQtShellWindows::ShowMainWindow()
{
    if (auto* home = static_cast<tMenuDialog*>(m_menuDialog.get())) {
        tUserFileList* store = UserFileList();
        tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
        home->SetMode(user != nullptr ? &user->CurrentMode : nullptr);
        home->RefreshTrainingModes();
        home->UpdateTeacherPanel();
        home->FormResize();
    }
    m_main->show();
    HideSplash();
    if (!m_startFiles.empty()) {
        std::vector<std::string> files = std::move(m_startFiles);
        tCantorixMain* main = m_main.get();
        QTimer::singleShot(0, main, [main, files] { main->OpenFiles(files); });
    }
}

bool tQtShellWindows::ShowLoginDialog()
{
    Login::tUserLoginDialog dialog;
    UserEditor::tAddUserForm editor(nullptr);
    editor.RequestAdminRight = [] { return AdminRights::RequestAdminRight(); };
    dialog.OnNewUser = [&editor] { return editor.NewUser(1, true); };
    dialog.exec();
    return dialog.Terminated();
}

bool tQtShellWindows::ShiftAndControlDown()
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier);
}

void tQtShellWindows::GiveBackHomePanel()
{
    if (m_homePanel != nullptr && m_menuDialog) {
        m_main->ShowPage(nullptr);
        m_homePanel->setParent(m_menuDialog.get());
    }
}

Messages::IMessageReceiver* tQtShellWindows::MainCommonReceiver()
{
    return m_common.get();
}

void tQtShellWindows::Terminate()
{
    m_terminated = true;
    if (m_looping)
        QCoreApplication::quit();
}

void tQtShellWindows::RunEventLoop()
{
    if (m_terminated)
        return;
    m_looping = true;
    // The program ends when the main window closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    m_main->OnClosed = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    QApplication::exec();
    m_main->OnClosed = nullptr;
    m_looping = false;
}

int RunCantorix(const std::vector<std::string>& files)
{
    tQtShellWindows windows;
    windows.SetStartFiles(files);
    tProgramSteps steps(windows, CreateStandInKernel);
    return Startup::ProgramMain(steps);
}
