#pragma once

// The connections the real program makes between its layers: the service
// tables, hooks and hosts that the engine and the lower windows call. The
// order they are made in is realprogram.cpp's; what each connection does is
// here. MissingConnections names every one still unset, for the
// program-wiring test. Main thread.

#include <memory>

#include "core/unsetmembers.h"

class tExSetupParentForm;
class tQtActionHost;
class tQtShellWindows;

namespace ProgramWiring {

// Before the first form: the windows the engine opens by itself and the
// services that need no form (help, tips, the setup dialogs' hosts).
void ConnectBeforeForms();
void DisconnectBeforeForms();

// The online service's login, over the shell's splash: installed while the
// object lives, made with the windows.
class tCloudLogin {
public:
    explicit tCloudLogin(tQtShellWindows& windows);
    ~tCloudLogin();
    tCloudLogin(const tCloudLogin&) = delete;
    tCloudLogin& operator=(const tCloudLogin&) = delete;

private:
    class tImpl;
    std::unique_ptr<tImpl> m_impl;
};

// Once the kernel, the main window and its commands exist: what reaches
// the main window, the running exercise and the kernel's song database.
void ConnectMainWindow(tQtShellWindows& windows, tQtActionHost& actions);

// An exercise set-up window's pages: the tip asked before deleting chord
// items and each exercise's capability word for the permissions dialog.
// For every set-up window made (the main window's and the course editor's).
void ConnectSetupPages(tExSetupParentForm& form);

// Every service, hook and host of the program that is unset, as
// "Table.Member", without the few that are optional (listed in the source).
tUnsetNames MissingConnections();

}  // namespace ProgramWiring
