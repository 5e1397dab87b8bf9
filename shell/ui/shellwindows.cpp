/*
 * Makes, shows and frees the program's windows as the start steps ask, and runs the event loop.
 * CreateMainCommon must come before CreateForms, which builds the main window and the home screen
 * on the common form and connects their commands. ShowMainWindow then brings them up and puts the
 * splash away. The home screen's panel is lent to the main window, and GiveBackHomePanel returns
 * it to its dialog.
 */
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
#include "instruments/ui/customtuner.h"
#include "platform/langtexts.h"
#include "setup/ui/setupdialog_common.h"
#include "shell/feedback.h"
#include "shell/kernel.h"
#include "shell/mainforms.h"
#include "shell/programsteps.h"
#include "users/ui/logindialog.h"
#include "users/ui/usereditor.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/cursors.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/talmaincommon.h"
#include "shell/ui/tipform.h"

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
    // Kept apart from Qt's display name, which the window system would add
    // to every caption, the main window's own "Cantorix Studio - ..." too.
    qApp->setProperty("cxApplicationTitle", QString::fromStdString(title));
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
    // Used unchecked, so CreateMainCommon must have run.
    m_common->SetKernel(&kernel);
    m_main = std::make_unique<tCantorixMain>(*m_common, kernel);
    tTipform::Install(m_main.get());
    // The home screen: its panel shows inside the main window while no exercise runs.
    auto menuDialog = std::make_unique<tMenuDialog>(m_main.get(), m_common.get());
    // Fetched while the pointer still has the type tMenuDialog; later methods have to cast
    // m_menuDialog back to reach that class. The panel pointer does not own the panel.
    m_homePanel = menuDialog->Panel1();
    m_menuDialog = std::move(menuDialog);
    m_main->ShowPage(m_homePanel);
    InstallHandlers(kernel);
}

void tQtShellWindows::InstallHandlers(IShellKernel& kernel)
{
    // The handlers hold the kernel by reference and some hold this object, so both must outlive
    // any command the common form can still run.
    tTalMainCommon& common = *m_common;
    // The exercise number travels in the action's data. Senders that are not actions are ignored,
    // and so are clicks during a switch, so that no second switch starts inside the first.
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
    common.SetHandler("SendFeedbackMail", [](QObject*) { Feedback::SendFeedbackMail(); });
    common.SetHandler("Menub_ExitCantorixClick", [this](QObject*) {
        if (m_main)
            m_main->close();
    });
    common.SetHandler("MainToolsClick", [](QObject*) {});
}

void tQtShellWindows::FreeForms()
{
    tTipform::Uninstall();
    ScrGuitarTuner::FreeForm();   // made on first use; goes with the other forms
    // The main window and the menu dialog were both built with the common form, so it goes last.
    // The panel pointer is cleared because it would dangle once its owner is gone.
    m_main.reset();
    m_homePanel = nullptr;
    m_menuDialog.reset();
    m_common.reset();
}

bool tQtShellWindows::LoadCursorResource(int number, const std::string& name)
{
    return Cursors::LoadCursorResource(number, name);
}

// The toolbars and tool windows are the main window's own (its status strip and
// note-entry bar): there are no separate forms to take them from.
void tQtShellWindows::ConnectToolWindows() {}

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
    // The available area leaves out space the system reserves, such as a task bar, so it can be
    // smaller than the screen.
    width = screen->availableGeometry().width();
    height = screen->availableGeometry().height();
    return true;
}

void tQtShellWindows::ExtendInfoBoard(const std::string& fullName)
{
    if (auto* home = static_cast<tMenuDialog*>(m_menuDialog.get())) {
        // The page is the eleven texts with ids 5210 to 5220. Lines of an earlier call are dropped
        // first, and the name is added last because it needs a first line to go on.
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
        // Passes the address of the user's own CurrentMode, not a copy, or null when nobody is
        // logged in.
        home->SetMode(user != nullptr ? &user->CurrentMode : nullptr);
        home->RefreshTrainingModes();
        home->UpdateTeacherPanel();
        home->FormResize();
    }
    // Shown before the splash is hidden, so that there is no moment without a window.
    m_main->show();
    HideSplash();
    if (!m_startFiles.empty()) {
        // Moving the list out empties m_startFiles, so a second call does not open the files
        // again. The timer delays opening until events are processed, and having main as its
        // context cancels the call if the window goes first.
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
    // "Custom range..." of the new user: the setup's range editor of the common form.
    editor.EditPitchRange = [this](std::int8_t& low, std::int8_t& high) {
        constexpr int kTxtVocalRange = 1735;
        constexpr int kVoiceKind = 3;
        constexpr int kRangeKind = 11;
        // The range editor works on unsigned bytes, so the signed values are converted both ways:
        // -1 goes in as 255 and comes back as -1. Working on a copy leaves low and high unchanged
        // when the editor returns false.
        std::uint8_t range[2] = {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high)};
        if (!m_common || !m_common->SetupDialogs().EditPitchRange(range[0], range[1], LangText(kTxtVocalRange) + ":",
                                                                  kVoiceKind, kRangeKind))
            return false;
        low = static_cast<std::int8_t>(range[0]);
        high = static_cast<std::int8_t>(range[1]);
        return true;
    };
    dialog.OnNewUser = [&editor] { return editor.NewUser(1, true); };
    dialog.exec();
    return dialog.Terminated();
}

bool tQtShellWindows::ShiftAndControlDown()
{
    // Asks the system which keys are down now. keyboardModifiers() would give the state as of the
    // last event received, which is stale while no events are being processed.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier);
}

void tQtShellWindows::GiveBackHomePanel()
{
    // A Qt widget is deleted with its parent. Taking the page out of the main window and making
    // the dialog its parent again keeps the panel from going down with that window.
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
    // quit() has no effect before the loop runs, so an early request is kept in this flag, and
    // RunEventLoop returns at once when it finds it set.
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
    // With Qt's own rule switched off, closing the main window has to end the loop. The zero timer
    // lets the close finish before quit is called.
    m_main->OnClosed = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    QApplication::exec();
    // Removed so that a close after the loop does not schedule another quit.
    m_main->OnClosed = nullptr;
    m_looping = false;
}
