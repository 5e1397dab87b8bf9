#pragma once

// Message boxes, file dialogs and the progress window through which every
// subsystem reports. Engine code calls the free functions; the windows come
// from an IDialogHost installed at start-up (Qt in core/ui, a scripted fake
// in tests). Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace DialogHelpers {

// Message-box flags and button identifiers, Windows style.
constexpr int mbOk = 0x00;
constexpr int mbOkCancel = 0x01;
constexpr int mbYesNoCancel = 0x03;
constexpr int mbYesNo = 0x04;
constexpr int mbRetryCancel = 0x05;
constexpr int mbIconError = 0x10;
constexpr int mbIconQuestion = 0x20;
constexpr int mbIconWarning = 0x30;
constexpr int mbIconInformation = 0x40;

constexpr int idOk = 1;
constexpr int idCancel = 2;
constexpr int idAbort = 3;
constexpr int idRetry = 4;
constexpr int idIgnore = 5;
constexpr int idYes = 6;
constexpr int idNo = 7;

struct FileDialogRequest {
    bool save = false;
    bool multiSelect = false;
    int options = 0;               // option bits as the class library numbers them
    std::string fileName;          // proposed name (save) or start selection
    std::string initialFolder;
    std::string filter;            // "description|pattern"
    std::string defaultExt;
    std::string title;
};

// What the windows must provide. Implemented by core/ui (Qt) and by
// FakeDialogHost in tests.
class IDialogHost {
public:
    virtual ~IDialogHost() = default;
    // Modal box: message as heading, details as explanatory text; returns an id*.
    virtual int MessageBox(const std::string& message, const std::string& details, int flags) = 0;
    // Class-library message dialog with an empty button set; returns its modal result.
    virtual int MessageDlg(const std::string& text, int dialogType, int helpContext) = 0;
    // Open or save dialog; true when confirmed, with the chosen files filled in.
    virtual bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& chosen) = 0;
    virtual bool SelectFolder(const std::string& caption, std::string& folder) = 0;
    // Progress window: show with a text (marquee bar), set range, hide.
    virtual void ShowProgressText(const std::string& text) = 0;
    virtual void SetProgress(int maximum, int position) = 0;
    virtual void HideProgress() = 0;
    virtual void ProcessEvents() = 0;
};

// The installed host; a silent default (every box answers idCancel / not
// confirmed) is in place until one is installed.
IDialogHost& Host();
// Installs a host for the lifetime of the object and restores the previous one.
class ScopedDialogHost {
public:
    explicit ScopedDialogHost(IDialogHost& host);
    ~ScopedDialogHost();
    ScopedDialogHost(const ScopedDialogHost&) = delete;
    ScopedDialogHost& operator=(const ScopedDialogHost&) = delete;
private:
    IDialogHost* m_previous;
};
void SetHost(IDialogHost* host);   // nullptr restores the silent default

int ShowAppMessageBox(std::string_view message, std::string_view details, int flags);
// Callers that also pass a title: the application box always carries the
// application's title, so the title is ignored.
int ShowAppMessageBox(std::string_view title, std::string_view message, std::string_view details, int flags);
void ShowInfoMessage(std::string_view message, std::string_view details);

}  // namespace DialogHelpers
