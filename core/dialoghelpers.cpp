/*
 * Passes message boxes, file dialogs, text entry and progress reports to whichever dialog host is
 * installed, and prepares the requests on the way. The free functions reach the windows through
 * Host(), which reads the one shared pointer g_host; it starts at a silent host, so calls made
 * before the windows exist return as cancelled. The dialog functions build a FileDialogRequest,
 * call the host and write the caller's result only once a choice is confirmed, except that the
 * multiple-file dialog empties its list beforehand. The placement routines at the end use no host
 * and depend on the order in which positions are read and changed.
 */
#include "core/dialoghelpers.h"

#include "core/progress.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace DialogHelpers {
namespace {

// Used until the windows install a host: nothing is shown, nothing confirmed.
class SilentHost final : public IDialogHost {
public:
    // idCancel keeps a question nobody saw from counting as a yes.
    int MessageBox(const std::string&, const std::string&, int) override { return idCancel; }
    int MessageDlg(const std::string&, int, int) override { return idCancel; }
    // Leaves the list empty as well, so the callers below return false with the file name as it
    // was.
    bool FileDialog(const FileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool SelectFolder(const std::string&, std::string&) override { return false; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void ShowProgressText(const std::string&) override {}
    void SetProgress(int, int) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}
};

SilentHost g_silent;
// Never null, so Host() needs no check: SetHost replaces null by the silent host and
// ScopedDialogHost takes a reference. The pointer does not own the host, which must outlive its
// installation.
IDialogHost* g_host = &g_silent;

int RightEdge(const IPlacedControl& c) { return c.Left() + c.Width(); }

// Only a moves: with a 80 wide and c from 200 to 300, a goes to 220.
void RightAlignWith(IPlacedControl& a, const IPlacedControl& c) { a.SetLeft(RightEdge(c) - a.Width()); }

}  // namespace

IDialogHost& Host() { return *g_host; }
bool HostInstalled() { return g_host != &g_silent; }

// The host in place before is not remembered; use ScopedDialogHost where it must come back.
void SetHost(IDialogHost* host) { g_host = host ? host : &g_silent; }

// The old pointer is saved before the new one is set. Nested objects must end in reverse order,
// and a SetHost call made in between is undone by the destructor.
ScopedDialogHost::ScopedDialogHost(IDialogHost& host) : m_previous(g_host) { g_host = &host; }
ScopedDialogHost::~ScopedDialogHost() { g_host = m_previous; }

int ShowAppMessageBox(std::string_view message, std::string_view details, int flags)
{
    return Host().MessageBox(std::string(message), std::string(details), flags);
}

int ShowAppMessageBox(std::string_view /*title*/, std::string_view message, std::string_view details, int flags)
{
    // Three arguments select the overload above, so this does not call itself.
    return ShowAppMessageBox(message, details, flags);
}

void ShowInfoMessage(std::string_view message, std::string_view details)
{
    (void)ShowAppMessageBox(message, details, mbIconInformation);
}

int ShowMessageDlg(std::string_view text, int dialogType, int helpContext)
{
    return Host().MessageDlg(std::string(text), dialogType, helpContext);
}

bool ShowMessageDlg(std::string_view caption, std::string_view prompt, std::string& text)
{
    // Shares its name with the message dialog above, but the argument types select a text entry,
    // and the result means confirmed or not rather than a button.
    return Host().InputQuery(std::string(caption), std::string(prompt), text);
}

std::string FormatPercentText(int value)
{
    // "%%" prints a single percent sign, so a prefix "Done" and the value 40 give "Done 40%".
    return SafeFormat(LangText(kTxtPercent) + " %d%%", {value});
}

std::string StripAccelerator(std::string_view caption)
{
    std::string text(caption);
    const std::size_t amp = text.find('&');
    // Only one "&" goes, so a doubled one leaves a visible character: "R&&D" becomes "R&D".
    if (amp != std::string::npos)
        text.erase(amp, 1);
    return text;
}

std::string DefaultExtFromFilter(std::string_view filter)
{
    const std::size_t bar = filter.find('|');
    if (bar == std::string_view::npos)
        return {};
    // The whole extension, not a fixed three letters: "*.musicxml" must not
    // give "mus".
    std::string_view pattern = filter.substr(bar + 1);
    // Only the first pattern counts: "Music|*.xml;*.mid" leaves "*.xml" here and "xml" in the end.
    // With no separator, find_first_of gives npos and the whole rest is kept.
    pattern = pattern.substr(0, pattern.find_first_of(";|"));
    const std::size_t first = pattern.find_first_not_of(' ');
    // A pattern of blanks only becomes empty and then fails the "*." test.
    pattern = first == std::string_view::npos ? std::string_view{} : pattern.substr(first);
    if (!pattern.starts_with("*."))
        return {};
    std::string_view ext = pattern.substr(2);
    ext = ext.substr(0, ext.find(' '));
    // Wildcards and compound endings are no usable default: "*.*" leaves "*" and "*.tar.gz" leaves
    // "tar.gz", and both give an empty result.
    if (ext.empty() || ext.find_first_of("*?.") != std::string_view::npos)
        return {};
    return std::string(ext);
}

bool ExecuteFileDialog(bool save, std::string& fileName, std::string_view initialFolder, std::string_view filter,
                       std::string_view title, int options)
{
    FileDialogRequest request;
    request.save = save;
    // The bits are added to the caller's, so a caller can extend these checks but not switch them
    // off.
    request.options = options | (save ? ofOverwritePrompt | ofPathMustExist : ofFileMustExist);
    request.fileName = fileName;
    request.initialFolder = std::string(initialFolder);
    request.filter = std::string(filter);
    request.defaultExt = DefaultExtFromFilter(filter);
    request.title = StripAccelerator(title);
    std::vector<std::string> chosen;
    // A confirmation without a file counts as a cancel, which also keeps front() from being called
    // on an empty list.
    if (!Host().FileDialog(request, chosen) || chosen.empty())
        return false;
    fileName = chosen.front();
    return true;
}

bool ExecuteMultiOpenDialog(std::vector<std::string>& files, std::string_view title, std::string_view initialFolder,
                            std::string_view filter, int options)
{
    // After a cancel the caller therefore holds an empty list, unlike ExecuteFileDialog, which
    // keeps the old name.
    files.clear();
    FileDialogRequest request;
    request.multiSelect = true;
    request.options = options | ofAllowMultiSelect | ofFileMustExist;
    request.initialFolder = std::string(initialFolder);
    request.filter = std::string(filter);
    request.title = StripAccelerator(title);
    std::vector<std::string> chosen;
    if (!Host().FileDialog(request, chosen) || chosen.empty())
        return false;
    files = std::move(chosen);
    return true;
}

bool SelectFolder(std::string_view caption, std::string& folder)
{
    // The host works on a copy, so a path it wrote before the user cancelled does not reach the
    // caller.
    std::string chosen = folder;
    if (!Host().SelectFolder(std::string(caption), chosen))
        return false;
    folder = std::move(chosen);
    return true;
}

bool ExecuteSaveCourseOrSetupDialog(std::string_view folder, std::string& fileName, bool course)
{
    FileDialogRequest request;
    request.save = true;
    // The overwrite question is ours (below); the dialog must not ask too.
    request.options = ofPathMustExist;
    request.filter = course ? "Cantorix 6.1|*.tut" : "Cantorix 6.1|*.tal";
    request.defaultExt = DefaultExtFromFilter(request.filter);
    request.initialFolder = std::string(folder);
    request.title = StripAccelerator(LangText(course ? kTxtSaveCourseTitle : kTxtSaveSetupTitle));
    request.fileName = fileName;
    // Ends in two ways: the dialog is cancelled and fileName stays as it was, or a path is
    // accepted and stored.
    for (;;) {
        std::vector<std::string> chosen;
        if (!Host().FileDialog(request, chosen) || chosen.empty())
            return false;
        const std::string& path = chosen.front();
        // The question is put only when the file exists, as || skips it otherwise. Any answer but
        // idYes, closing the box included, leads back to the dialog.
        if (!Files::IsRegularFile(path)
            || ShowAppMessageBox(SafeFormat(LangText(kTxtOverwriteQuestion), {path}), "", mbYesNoWarning) == idYes) {
            fileName = path;
            return true;
        }
        // Proposes the refused path next time. It must be copied, since path refers to an element
        // of chosen, which is gone at the end of this pass.
        request.fileName = path;
    }
}

void SwapControlsHorizontally(IPlacedControl& a, IPlacedControl& b)
{
    // Read before b moves, as a still needs the old edge. With a from 10 to 60 and b from 70 to
    // 150, b goes to 10 and a to 100: the outer edges and the gap of 10 remain.
    const int bRight = RightEdge(b);
    b.SetLeft(a.Left());
    a.SetLeft(bRight - a.Width());
}

void RightAlignButtonPair(IPlacedControl& a, IPlacedControl* b, IPlacedControl& c, int x)
{
    // Measured before a moves. With a from 100 to 150 and b from 160 to 220 the gap is 10; c
    // ending at 280 puts a at 230 and b at 230 - 10 - 60 = 160.
    const int gap = b ? b->Left() - RightEdge(a) : 0;
    RightAlignWith(a, c);
    if (b)
        b->SetLeft(a.Left() - gap - b->Width());
    // c moves last, because a was aligned with its old right edge.
    c.SetLeft(x);
}

void PlaceControlsInRow(IPlacedControl& p, IPlacedControl& a, IPlacedControl& c, int x)
{
    // Must come before c moves, since a takes c's old right edge. With x = 10 and c 80 wide, p
    // then lands at 97.
    RightAlignWith(a, c);
    c.SetLeft(x);
    p.SetLeft(x + c.Width() + 7);
}

}  // namespace DialogHelpers

namespace Progress {

void ShowProgressText(std::string_view text)
{
    // Progress reports share the dialogs' host, so without an installed one they do nothing and
    // engine code can report unconditionally.
    DialogHelpers::Host().ShowProgressText(std::string(text));
}

void SetProgress(int maximum, int position) { DialogHelpers::Host().SetProgress(maximum, position); }

void HideProgress() { DialogHelpers::Host().HideProgress(); }

}  // namespace Progress
