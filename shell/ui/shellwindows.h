#pragma once

// The windows of the running program behind IShellWindows: the application
// title, splash, common form, main window and home screen, and the Qt
// message poster, installed before the first form.

#include <memory>
#include <string>
#include <vector>

#include "shell/shellwindows.h"
#include "shell/ui/qtposter.h"

class QWidget;
class TSplashForm;
class tCantorixMain;
class tTalMainCommon;
class IShellKernel;

class tQtShellWindows final : public IShellWindows {
public:
    tQtShellWindows();
    ~tQtShellWindows() override;

    // Files named on the command line: handed to the main window once it shows.
    void SetStartFiles(std::vector<std::string> files) { m_startFiles = std::move(files); }

    void InitModules() override;
    void SetApplicationTitle(const std::string& title) override;
    void CreateSplashForm() override;
    void HideSplash() override;
    void CreateMainCommon() override;
    void CreateForms(IShellKernel& kernel) override;
    void FreeForms() override;
    bool LoadCursorResource(int number, const std::string& name) override;
    void ConnectToolWindows() override;
    void LoadButtonGlyphs() override;
    void SetMainCaption(const std::string& caption) override;
    bool PrimaryScreenSize(int& width, int& height) override;
    void ExtendInfoBoard(const std::string& fullName) override;
    void ShowMainWindow() override;
    void StartInfoBoard() override;
    bool ShiftAndControlDown() override;
    bool ShowLoginDialog() override;
    void GiveBackHomePanel() override;
    Messages::IMessageReceiver* MainCommonReceiver() override;
    bool Terminated() const override { return m_terminated; }
    void Terminate() override;
    void RunEventLoop() override;

    tCantorixMain* MainWindow() const { return m_main.get(); }
    tTalMainCommon* MainCommon() const { return m_common.get(); }
    QWidget* HomeScreen() const { return m_menuDialog.get(); }

private:
    void InstallHandlers(IShellKernel& kernel);

    tQtMessagePoster m_poster;
    std::unique_ptr<TSplashForm> m_splash;
    std::unique_ptr<tTalMainCommon> m_common;
    std::unique_ptr<tCantorixMain> m_main;
    std::unique_ptr<QWidget> m_menuDialog;
    QWidget* m_homePanel = nullptr;
    std::vector<std::string> m_startFiles;
    bool m_terminated = false;
    bool m_looping = false;
};
