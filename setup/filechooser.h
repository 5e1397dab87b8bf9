#pragma once

// The program's own chooser for course (".tut") and exercise-setup (".tal")
// files: its state and rules, the services it reaches (course headers, the
// online service, the tips window), and the seven routines through which
// every open, save and assignment of a course or setup picks its file. The
// window (setup/ui/filechooserform.h) paints this state and turns clicks
// into the calls below. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "courses/tutorheader.h"
#include "core/unsetmembers.h"

// One course as the online service lists or delivers it.
struct tCloudCourse {
    std::string Title;
    std::string FileName;
    std::string Author;
    std::uint64_t CourseKey = 0;
    std::string Data;   // the course file's bytes (delivered courses)
};

// The three events of the online-service client, raised on the main thread.
// RequestDone follows the other two; result 0 means success.
class ICourseConnectorEvents {
public:
    virtual ~ICourseConnectorEvents() = default;
    virtual void CourseListReceived(const std::vector<tCloudCourse>& courses) = 0;
    virtual void CourseReceived(const tCloudCourse& course) = 0;
    virtual void RequestDone(int result, int method) = 0;
};

// What the chooser needs of the online-service client. Destroying it cancels
// what is pending, so no event reaches a chooser that is gone.
class ICourseConnector {
public:
    virtual ~ICourseConnector() = default;
    virtual void SetEvents(ICourseConnectorEvents* events) = 0;
    // Sent with every request; never logged or shown.
    virtual void SetCredentials(const std::string& account, const std::string& userName,
                                const std::string& password) = 0;
    virtual void ListTutors() = 0;
    virtual void GetTutor(const std::string& fileName) = 0;
    virtual void CancelAll() = 0;
};

// Method numbers of the two requests the chooser sends.
constexpr int kMethodGetTutor = 12;
constexpr int kMethodListTutors = 13;

// The logged-in user's cloud account, as the connector needs it.
struct tCloudCredentials {
    std::string Account;
    std::string UserName;
    std::string Password;
};

// Everything the chooser reaches outside its own state. The defaults use the
// program's user store, course reader and online-service client; publishing
// returns false until the shell installs the cloud synchroniser's.
struct tFileChooserServices {
    std::function<std::unique_ptr<tTutorHeaderV6>(const std::string& path)> ReadCourseHeader;
    std::function<std::unique_ptr<ICourseConnector>()> CreateConnector;
    std::function<bool()> IsCloudSyncActive;
    std::function<int()> EffectiveAccess;   // 0..3; 2 and 3 carry teacher rights
    std::function<bool()> IsServerInstallation;
    std::function<tCloudCredentials()> Credentials;
    // The full and the short error box of a failed request.
    std::function<void(int method, int result)> ShowCloudError;
    std::function<void(bool download, int method, int result)> ShowCloudErrorBrief;
    // Uploads a course file under its own file name; true on success.
    std::function<bool(const std::string& path)> PublishCourse;
    std::function<void(const std::string& text)> ShowTipText;
    std::function<void(int helpContext)> ShowHelpTopic;
};
// The members nothing has set, as "FileChooserServices.Member".
tUnsetNames UnsetMembers(const tFileChooserServices& services);
tFileChooserServices& FileChooserServices();
// Installs other services for the object's lifetime (tests, the shell).
class ScopedFileChooserServices {
public:
    explicit ScopedFileChooserServices(tFileChooserServices services);
    ~ScopedFileChooserServices();
    ScopedFileChooserServices(const ScopedFileChooserServices&) = delete;
    ScopedFileChooserServices& operator=(const ScopedFileChooserServices&) = delete;

private:
    tFileChooserServices m_previous;
};

// Modal results.
constexpr int kMrNone = 0;
constexpr int kMrOk = 1;
constexpr int kMrCancel = 2;

class tCXfileChooser;

// The window of one chooser use. Implemented by the Qt form and by test fakes.
class IFileChooserForm {
public:
    virtual ~IFileChooserForm() = default;
    // Runs modally until EndModal; returns the modal result.
    virtual int ShowModal() = 0;
    virtual void EndModal(int modalResult) = 0;
    // The chooser's state changed: repaint it.
    virtual void StateChanged() = 0;
    virtual bool EditHasFocus() const = 0;
    // The folder as the folder label can show it (its pixel width).
    virtual std::string ShortenPath(const std::string& folder) const = 0;
};
using tFileChooserFormFactory = std::function<std::unique_ptr<IFileChooserForm>(tCXfileChooser& chooser)>;
// The factory the routines use; the Qt side installs its own at start-up.
void SetFileChooserFormFactory(tFileChooserFormFactory factory);
tFileChooserFormFactory FileChooserFormFactory();

// One entry of the list: the caption (title), then file name and author in
// course mode. Placeholder entries have no file-name column.
struct tChooserEntry {
    std::string Caption;
    std::string FileName;
    std::string Author;
    bool HasFileColumn = false;
    const tTutorHeaderV6* Header = nullptr;   // owned by the chooser's file list
};

// Language texts of the chooser.
namespace FileChooserText {
constexpr int kTxtColumnFileName = 4356;   // also the file-name label, with ":"
constexpr int kTxtColumnAuthor = 4361;
constexpr int kTxtGoTo = 4362;
constexpr int kTxtCommonFolder = 4363;
constexpr int kTxtDescriptionHint = 4359;
constexpr int kTxtCloudFolder = 7005;
constexpr int kTxtLoading = 7009;
constexpr int kTxtDownloading = 7010;
constexpr int kTxtOpenTitle = 16;
constexpr int kTxtPublishCaption = 7051;
constexpr int kTxtPublishQuestion = 7052;
constexpr int kTxtSaveSetup = 20;
constexpr int kTxtSaveCourse = 6105;
// Numbers of our own, where the shared numbers show other controls' texts
// or the language file's loader does not read them.
constexpr int kTxtHelp = 9650;
constexpr int kTxtCancel = 9651;
constexpr int kTxtChooseCourse = 9652;
constexpr int kTxtBrowse = 9653;
constexpr int kTxtOk = 9654;
constexpr int kTxtAssignCourse = 9655;
constexpr int kTxtOpenSetup = 9656;
constexpr int kTxtColumnTitle = 9657;
constexpr int kTxtPublishCourseName = 9658;
constexpr int kTxtPublish = 9659;
constexpr int kTxtOpenCloudCourse = 9660;
}  // namespace FileChooserText

constexpr int kFileChooserHelpContext = 10070;
constexpr int kFileChooserMinWidth = 420;
constexpr int kFileChooserMinHeight = 230;
constexpr int kFileChooserRectSlot = 5;

class tCXfileChooser final : private ICourseConnectorEvents {
public:
    tCXfileChooser();   // FormCreate: the connector made and given the credentials
    ~tCXfileChooser() override;
    tCXfileChooser(const tCXfileChooser&) = delete;
    tCXfileChooser& operator=(const tCXfileChooser&) = delete;

    // The window; null until the routine makes it.
    void SetForm(IFileChooserForm* form) { m_form = form; }

    // The two modal runs; true when confirmed with a non-empty name, Path
    // then holding the result in its stored form.
    bool RunCourseDialog(std::string& path, bool saveMode, bool cloudFixed, bool noCloud);
    bool RunSetupFileDialog(std::string& path, bool saveMode);

    // The rules, as the window and the tests call them.
    void SetCloudEntry(bool offered);
    void PrepareDialog(const std::string& path, bool saveMode);
    void SetFolder(const std::string& folder, bool updateSelector);
    void FillCourseList();
    bool SelectItemByName(const std::string& name);
    void SelectEntry(int index);   // ListView1SelectItem; -1 clears
    void EditChanged(const std::string& text);
    std::string AddDefaultExtension(const std::string& name) const;
    void ConfirmChoice();
    void CheckCloudCourseCache();
    void Browse();
    void SelectorChanged(int index);
    void ShowDescription();
    std::string DescriptionText() const;
    void FinishDialog();
    // Ends the modal run (the window's OK and Cancel come here too).
    void Close(int modalResult);
    // The window's size and column widths, as the window reports them.
    void SetWindowSize(int width, int height);
    void SetColumnWidth(int column, int width);

    // ICourseConnectorEvents, public for the connector's fakes.
    void CourseListReceived(const std::vector<tCloudCourse>& courses) override;
    void CourseReceived(const tCloudCourse& course) override;
    void RequestDone(int result, int method) override;
    ICourseConnectorEvents& Events() { return *this; }

    // State the window paints.
    bool CourseMode() const { return m_courseMode; }
    bool SaveMode() const { return m_saveMode; }
    const std::string& FileName() const { return m_fileName; }
    const std::vector<tChooserEntry>& Entries() const { return m_entries; }
    // Counts every change of Entries, so the window rebuilds its list only then.
    int ListVersion() const { return m_listVersion; }
    int SelectedIndex() const { return m_lastIndex; }
    bool OkEnabled() const { return m_okEnabled; }
    bool BrowseVisible() const { return m_browseVisible; }
    bool BrowseEnabled() const { return m_browseEnabled; }
    bool HelpVisible() const { return m_saveMode; }
    bool EditVisible() const { return m_saveMode; }
    bool ToolbarVisible() const { return m_courseMode; }
    bool DescriptionEnabled() const { return m_descriptionEnabled; }
    bool SelectorEnabled() const { return m_selectorEnabled; }
    bool CloudOffered() const { return m_cloudOffered; }
    bool CloudSelected() const { return m_cloudOffered && m_selectorIndex == 1; }
    int SelectorIndex() const { return m_selectorIndex; }
    const std::string& Folder() const { return m_folder; }   // the label's hint
    const std::string& FolderCaption() const { return m_folderCaption; }
    const std::string& EditText() const { return m_editText; }
    bool Busy() const { return m_busy; }
    int ModalResult() const { return m_modalResult; }
    int WindowWidth() const { return m_width; }
    int WindowHeight() const { return m_height; }
    int ColumnWidth(int column) const { return m_columns.at(static_cast<std::size_t>(column)); }
    const std::string& Caption() const { return m_caption; }
    const std::string& OkCaption() const { return m_okCaption; }
    void SetCaptions(int caption, int okCaption);
    const std::vector<std::string>& CloudNames() const { return m_cloudNames; }

private:
    struct tListedFile {
        std::string Name;
        std::unique_ptr<tTutorHeaderV6> Header;
    };

    void Changed();
    void ClearLists();
    void AddEntry(tChooserEntry entry);
    void FillLocalList();
    void PruneCache();
    bool IsAccessAllowed() const;
    int RunModal();
    void BrowseSave();
    void BrowseOpen();

    IFileChooserForm* m_form = nullptr;
    std::unique_ptr<ICourseConnector> m_connector;
    int m_lastIndex = -1;
    bool m_courseMode = false;
    bool m_saveMode = false;
    std::string m_fileName;
    std::vector<tListedFile> m_files;
    std::vector<std::string> m_cloudNames;
    std::vector<std::uint64_t> m_cloudKeys;
    bool m_cloudListArrived = false;
    bool m_busy = false;
    bool m_pruneCloudCache = true;

    std::vector<tChooserEntry> m_entries;   // sorted by caption
    int m_listVersion = 0;
    std::string m_caption;
    std::string m_okCaption;
    std::string m_folder;
    std::string m_folderCaption;
    std::string m_editText;
    bool m_okEnabled = false;
    bool m_browseVisible = true;
    bool m_browseEnabled = true;
    bool m_descriptionEnabled = false;
    bool m_selectorEnabled = true;
    bool m_cloudOffered = false;
    int m_selectorIndex = -1;
    int m_modalResult = kMrNone;
    int m_width = 0;
    int m_height = 0;
    std::array<int, 3> m_columns{};
};

// The seven routines. Each makes a fresh chooser and window and frees both
// before it returns; Path proposes a file on entry and holds the result on
// true.
namespace FileChList {
bool ChooseExSetupFile(std::string& path, bool saveMode = false);
bool ChooseCourseToOpen(std::string& path, bool noCloud = false);
bool ChooseCourseToSave(std::string& path, bool* cloudChosen = nullptr);
bool ChooseCloudCourseName(std::string& name);
bool ChooseCourseToAssign(std::string& path);
bool ChooseCloudCourse(std::string& name);
// The owner only parents the window.
bool ChooseCourseForAssignment(std::string& path, const void* owner = nullptr);
}  // namespace FileChList
