#include "core/dialoghelpers.h"

namespace DialogHelpers {
namespace {

// Used until the windows install a host: nothing is shown, nothing confirmed.
class SilentHost final : public IDialogHost {
public:
    int MessageBox(const std::string&, const std::string&, int) override { return idCancel; }
    int MessageDlg(const std::string&, int, int) override { return idCancel; }
    bool FileDialog(const FileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool SelectFolder(const std::string&, std::string&) override { return false; }
    void ShowProgressText(const std::string&) override {}
    void SetProgress(int, int) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}
};

SilentHost g_silent;
IDialogHost* g_host = &g_silent;

}  // namespace

IDialogHost& Host() { return *g_host; }

void SetHost(IDialogHost* host) { g_host = host ? host : &g_silent; }

ScopedDialogHost::ScopedDialogHost(IDialogHost& host) : m_previous(g_host) { g_host = &host; }
ScopedDialogHost::~ScopedDialogHost() { g_host = m_previous; }

int ShowAppMessageBox(std::string_view message, std::string_view details, int flags)
{
    return Host().MessageBox(std::string(message), std::string(details), flags);
}

int ShowAppMessageBox(std::string_view /*title*/, std::string_view message, std::string_view details, int flags)
{
    return ShowAppMessageBox(message, details, flags);
}

void ShowInfoMessage(std::string_view message, std::string_view details)
{
    (void)ShowAppMessageBox(message, details, mbIconInformation);
}

}  // namespace DialogHelpers
