#pragma once

// What start-up and shutdown need of the windows: the application object,
// the forms and the few screen facts. The Qt side implements it; tests use a
// recording fake. Main thread.

#include <string>

#include "platform/messages.h"

class IShellKernel;

class IShellWindows {
public:
    virtual ~IShellWindows() = default;
    virtual void InitModules() = 0;   // registers the cursor images
    virtual void SetApplicationTitle(const std::string& title) = 0;
    virtual void CreateSplashForm() = 0;
    virtual void HideSplash() = 0;
    // The hidden common form; its message receiver is valid afterwards.
    virtual void CreateMainCommon() = 0;
    // The forms, the main window first; the kernel exists by then.
    virtual void CreateForms(IShellKernel& kernel) = 0;
    virtual void FreeForms() = 0;
    // Installs the named cursor under the number; false when unknown.
    virtual bool LoadCursorResource(int number, const std::string& name) = 0;
    virtual void ConnectToolWindows() = 0;
    // The button pictures of the forms that exist at start-up (the home screen).
    virtual void LoadButtonGlyphs() {}
    virtual void SetMainCaption(const std::string& caption) = 0;
    // The available area of the primary screen; false without one.
    virtual bool PrimaryScreenSize(int& width, int& height) = 0;
    // The first line of the home screen's info board gets the user's full name.
    virtual void ExtendInfoBoard(const std::string& fullName) = 0;
    virtual void ShowMainWindow() = 0;
    virtual void StartInfoBoard() = 0;
    virtual bool ShiftAndControlDown() = 0;
    // The modal login dialog; true when the user ended the program there.
    virtual bool ShowLoginDialog() = 0;
    virtual void GiveBackHomePanel() = 0;
    virtual Messages::IMessageReceiver* MainCommonReceiver() = 0;
    virtual bool Terminated() const = 0;
    virtual void Terminate() = 0;
    virtual void RunEventLoop() = 0;
};
