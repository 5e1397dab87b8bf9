// The system settings window: the login tab as every installation shows it,
// with the advanced boxes after Ctrl+A, and the data-location and tools tabs
// of a server installation.

#include <QTabWidget>

#include <filesystem>
#include <string>

#include "core/datafolder.h"
#include "platform/tempdir.h"
#include "setup/ui/systemsettingsform.h"
#include "tools/setupshots/shots.h"

namespace {

// Sets up a private data folder and replaced services, then pictures the settings window first as
// an ordinary and then as a server installation. The folder must exist before the forms are built,
// and it is removed only when both are gone.
bool WriteSystemSettings(const std::string& dir)
{
    const std::string root = Paths::PrivateTempDir() + "system_shots/";
    std::filesystem::create_directories(root + "Data/");
    DataAxs::tFolders f = DataAxs::Folders();
    f.SharedDataDir = root;
    DataAxs::ScopedFolders folders(f);

    bool server = false;
    tSystemSettingsServices s = SystemSettingsServices();
    // Captures the flag by reference, so the assignment further down changes the answer without
    // installing the services again.
    s.IsServerInstallation = [&server] { return server; };
    // These two do nothing, so a form calling them while being pictured switches neither cloud nor
    // proxy.
    s.SelectAlternativeCloud = [](bool) {};
    s.SetUseSystemProxy = [](bool) {};
    s.DataPath = [] { return std::string("/srv/cantorix/6.0/"); };
    s.UsesDefaultPath = [] { return false; };
    ScopedSystemSettingsServices services(s);

    bool ok = true;
    {
        TSystemadminForm form;
        ok = SetupShots::Save(form, dir, "systemsettings_login") && ok;
        form.Model().KeyDown(true, 'A');
        // The key press goes straight to the model, so the form has to be reloaded to show it.
        form.Reload();
        ok = SetupShots::Save(form, dir, "systemsettings_login_advanced") && ok;
    }
    server = true;
    {
        TSystemadminForm form;
        form.show();
        auto* tabs = form.findChild<QTabWidget*>("PageControl1");
        ok = SetupShots::Save(form, dir, "systemsettings_server_login") && ok;
        tabs->setCurrentIndex(1);
        ok = SetupShots::Save(form, dir, "systemsettings_server_datafiles") && ok;
        tabs->setCurrentIndex(2);
        ok = SetupShots::Save(form, dir, "systemsettings_server_tools") && ok;
    }
    tSystemadmin::HideAdvancedForTests();
    std::filesystem::remove_all(root);
    return ok;
}

const SetupShots::Registrar kSystemSettings(WriteSystemSettings);

}  // namespace
