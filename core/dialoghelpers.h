#pragma once

// Message boxes, file dialogs and the progress window through which every
// subsystem reports. Engine code calls the free functions; the windows come
// from an IDialogHost installed at start-up (Qt in core/ui, a scripted fake
// in tests). Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace DialogHelpers {

// What the placement routines need of a control: its horizontal place in
// pixels. The windows wrap their widgets; ControlBox is a plain one.
class IPlacedControl {
public:
    virtual ~IPlacedControl() = default;
    virtual int Left() const = 0;
    virtual int Width() const = 0;
    virtual void SetLeft(int left) = 0;
};

struct ControlBox final : IPlacedControl {
    ControlBox(int leftPx, int widthPx) : left(leftPx), width(widthPx) {}
    int Left() const override { return left; }
    int Width() const override { return width; }
    void SetLeft(int value) override { left = value; }
    int left;
    int width;
};

// Message-box flags and button identifiers, Windows style.
constexpr int mbOk = 0x00;
constexpr int mbOkCancel = 0x01;
constexpr int mbAbortRetryIgnore = 0x02;
constexpr int mbYesNoCancel = 0x03;
constexpr int mbYesNo = 0x04;
constexpr int mbRetryCancel = 0x05;
constexpr int mbIconError = 0x10;
constexpr int mbIconQuestion = 0x20;
constexpr int mbIconWarning = 0x30;
constexpr int mbIconInformation = 0x40;

// Default button (second, third), added to the flags.
constexpr int mbDefButton2 = 0x100;
constexpr int mbDefButton3 = 0x200;
// Question boxes as the callers pass them: Yes and No with a warning icon.
constexpr int mbYesNoWarning = mbYesNo | mbIconWarning;   // 52

constexpr int idOk = 1;
constexpr int idCancel = 2;
constexpr int idAbort = 3;
constexpr int idRetry = 4;
constexpr int idIgnore = 5;
constexpr int idYes = 6;
constexpr int idNo = 7;

// Message-dialog types of the class library.
constexpr int mtWarning = 0;
constexpr int mtError = 1;
constexpr int mtInformation = 2;
constexpr int mtConfirmation = 3;
constexpr int mtCustom = 4;

// File-dialog option bits.
constexpr int ofOverwritePrompt = 0x002;
constexpr int ofAllowMultiSelect = 0x040;
constexpr int ofPathMustExist = 0x100;
constexpr int ofFileMustExist = 0x200;

// Language texts these helpers use.
constexpr int kTxtPercent = 2218;          // prefix of the percentage text
constexpr int kTxtProgressCaption = 4520;  // first text of the progress window
constexpr int kTxtOverwriteQuestion = 5011;  // "%s" = the file that exists
constexpr int kTxtSaveSetupTitle = 20;
constexpr int kTxtSaveCourseTitle = 6105;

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
    // One-line text entry; true on OK with text holding the entry, text
    // unchanged otherwise.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) = 0;
    // Progress window: show with a text (marquee bar), set range, hide.
    virtual void ShowProgressText(const std::string& text) = 0;
    virtual void SetProgress(int maximum, int position) = 0;
    virtual void HideProgress() = 0;
    virtual void ProcessEvents() = 0;
};

// The installed host; a silent default (every box answers idCancel / not
// confirmed) is in place until one is installed.
IDialogHost& Host();
// False while the silent default stands in.
bool HostInstalled();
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
// The class library's message dialog (mt* type, no buttons of its own);
// returns its modal result (id*).
int ShowMessageDlg(std::string_view text, int dialogType, int helpContext);
// Callers that ask for a line of text: caption, prompt, text in and out.
bool ShowMessageDlg(std::string_view caption, std::string_view prompt, std::string& text);

// Language text 2218, a blank, the value and "%".
std::string FormatPercentText(int value);
// The caption without its first "&" ("&Open" -> "Open").
std::string StripAccelerator(std::string_view caption);
// The extension of the first pattern after the first "|" ("x|*.tut" -> "tut");
// empty when there is no "|" or the pattern has no plain extension.
std::string DefaultExtFromFilter(std::string_view filter);

// Every dialog is parented by the host to the active window.
// Open (file must exist) or save (overwrite prompt, path must exist) dialog;
// options are further of* bits. On true, fileName holds the chosen path.
bool ExecuteFileDialog(bool save, std::string& fileName, std::string_view initialFolder, std::string_view filter,
                       std::string_view title, int options = 0);
// Open dialog for several existing files; files is cleared first.
bool ExecuteMultiOpenDialog(std::vector<std::string>& files, std::string_view title, std::string_view initialFolder,
                            std::string_view filter, int options = 0);
// Folder chooser starting at folder; on true, folder holds the chosen one.
bool SelectFolder(std::string_view caption, std::string& folder);
// Save dialog for a course (".tut") or an exercise setup (".tal"); when the
// chosen file exists the user confirms overwriting it, No shows the dialog
// again. On true, fileName holds the chosen path.
bool ExecuteSaveCourseOrSetupDialog(std::string_view folder, std::string& fileName, bool course);

// Control placement for forms laid out for the current language.
// B takes A's left; A moves so its right edge is where B's was.
void SwapControlsHorizontally(IPlacedControl& a, IPlacedControl& b);
// A right-aligned with C's right edge; B (optional) left of A with the gap
// it had to A's right edge; then C moves to x.
void RightAlignButtonPair(IPlacedControl& a, IPlacedControl* b, IPlacedControl& c, int x);
// A right-aligned with C's right edge; C to x; P 7 pixels right of C.
void PlaceControlsInRow(IPlacedControl& p, IPlacedControl& a, IPlacedControl& c, int x);

}  // namespace DialogHelpers
