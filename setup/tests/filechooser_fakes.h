/*
 * Lets the chooser run in a test with no window, network or real settings. ChooserWorld builds the
 * folders, settings and courses, then installs services whose lambdas read its public fields, so a
 * test steers a run by changing those fields before calling a chooser routine. The routine gets
 * its window from the factory set by Script, and ScriptedForm runs the script inside ShowModal. A
 * script answers cloud requests itself through Events(), while FakeConnector only notes them in a
 * log that outlives it.
 */
#pragma once

// Fakes of the chooser's services: a course-header reader keyed by file
// name, a connector that records its requests (the test delivers the
// events), a window that runs a script in place of its modal loop, and a
// scratch shared folder with Common/, CloudCache/ and a user folder.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/datafolder.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"
#include "setup/filechooser.h"

struct FakeHeader {
    std::string title;
    std::string author;
    std::string description;
    std::uint32_t courseId = 0;
};

// A header whose course key is the course ID (creation time unset).
inline std::uint64_t KeyOf(std::uint32_t courseId)
{
    tTutorHeaderV6 h;
    // Going through GetCourseKey gives the same key as a header from the fake reader, which also
    // sets the course ID and leaves the creation time alone.
    h.CourseID = courseId;
    return h.GetCourseKey();
}

class FakeConnector final : public ICourseConnector {
public:
    // Kept outside the connector because the connector is destroyed with its chooser, while tests
    // read the counts after the routine has returned.
    struct Log {
        int listings = 0;
        int cancels = 0;
        std::vector<std::string> downloads;
        std::string account, user, password;
        ICourseConnectorEvents* events = nullptr;
        bool alive = false;
    };
    explicit FakeConnector(Log& log) : m_log(log) { m_log.alive = true; }
    // Clearing the pointer keeps the log from holding a dangling event sink; alive lets a test see
    // that the connector was freed.
    ~FakeConnector() override { m_log.alive = false; m_log.events = nullptr; }
    void SetEvents(ICourseConnectorEvents* events) override { m_log.events = events; }
    void SetCredentials(const std::string& a, const std::string& u, const std::string& p) override
    {
        m_log.account = a;
        m_log.user = u;
        m_log.password = p;
    }
    // Sends no reply, so the chooser stays in its waiting state until the script delivers an
    // event.
    void ListTutors() override { ++m_log.listings; }
    void GetTutor(const std::string& name) override { m_log.downloads.push_back(name); }
    void CancelAll() override { ++m_log.cancels; }

private:
    Log& m_log;
};

// The window: ShowModal runs the script, which plays the user; the result is
// what the chooser closed with, else Cancel.
class ScriptedForm final : public IFileChooserForm {
public:
    ScriptedForm(tCXfileChooser& chooser, std::function<void(tCXfileChooser&)> script)
        : m_chooser(chooser), m_script(std::move(script))
    {
    }
    int ShowModal() override
    {
        // Forgets the result of an earlier run of the same form.
        m_ended = kMrNone;
        if (m_script)
            m_script(m_chooser);
        // A script that returns without closing the chooser counts as the user cancelling.
        return m_ended == kMrNone ? kMrCancel : m_ended;
    }
    // Only stores the result. The script goes on after the chooser has closed, so its later lines
    // still run and can check ModalResult.
    void EndModal(int result) override { m_ended = result; }
    void StateChanged() override {}
    // Without focus the edit field takes over the name of the selected entry, which the typing
    // test relies on.
    bool EditHasFocus() const override { return false; }
    std::string ShortenPath(const std::string& folder) const override { return folder; }

private:
    tCXfileChooser& m_chooser;
    std::function<void(tCXfileChooser&)> m_script;
    int m_ended = kMrNone;
};

class ChooserWorld {
public:
    ChooserWorld()
    {
        std::filesystem::create_directories(common);
        std::filesystem::create_directories(cache);
        std::filesystem::create_directories(user);
        DataAxs::tFolders f = DataAxs::Folders();
        f.SharedDataDir = root;
        f.CommonDir = common;
        f.CloudCacheDir = cache;
        m_folders = std::make_unique<DataAxs::ScopedFolders>(f);
        // The settings record is global, so the old one is put back by the destructor and each
        // test starts from a blank record.
        m_savedSettings = ProgramSettingsRec;
        ProgramSettingsRec = tProgramSettingsRec();
        // Left 10 to right 510 and top 20 to bottom 320 give the 500 by 300 window the tests
        // expect.
        ProgramSettingsRec.SetWindowRect(kFileChooserRectSlot, {10, 20, 510, 320, 0});
        DataAxs::SetCourseFolder(ProgramSettingsRec, common);
        DataAxs::SetSetupFolder(ProgramSettingsRec, user);

        AddCourse(common, "a.tut", {"Alpha", "Ann", "First steps\r\nand more", 1});
        // The blank title makes the listing show the file name as caption, and the empty
        // description keeps the description button disabled.
        AddCourse(common, "b.tut", {"  ", "Bob", "", 2});
        Write(common + "c.tut", "damaged");   // no header: the reader gives none
        m_services = std::make_unique<ScopedFileChooserServices>(Services());
    }
    ~ChooserWorld()
    {
        SetFileChooserFormFactory(nullptr);
        ProgramSettingsRec = m_savedSettings;
    }

    // Headers are keyed by the bare name, so courses of the same name in two folders share one
    // header and the later call wins.
    void AddCourse(const std::string& folder, const std::string& name, const FakeHeader& header)
    {
        headers[name] = header;
        Write(folder + name, "course " + name);
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The lambdas hold this world by pointer, so a copy of the result must not outlive it. Flags
    // such as cloudActive are read at each call and can change between runs.
    tFileChooserServices Services()
    {
        tFileChooserServices s;
        s.ReadCourseHeader = [this](const std::string& path) -> std::unique_ptr<tTutorHeaderV6> {
            const auto it = headers.find(std::filesystem::path(path).filename().string());
            // Both are needed: c.tut exists but has no header, and a known name may have no file
            // in the folder asked for.
            if (it == headers.end() || !std::filesystem::exists(path))
                return nullptr;
            auto h = std::make_unique<tTutorHeaderV6>();
            h->Title = it->second.title;
            h->Author = it->second.author;
            h->Description = it->second.description;
            h->CourseID = it->second.courseId;
            return h;
        };
        s.CreateConnector = [this] { return std::make_unique<FakeConnector>(connector); };
        s.IsCloudSyncActive = [this] { return cloudActive; };
        s.EffectiveAccess = [this] { return access; };
        s.IsServerInstallation = [] { return false; };
        s.Credentials = [] { return tCloudCredentials{"school", "ann", "secret"}; };
        s.ShowCloudError = [this](int method, int result) { fullErrors.push_back({method, result}); };
        s.ShowCloudErrorBrief = [this](bool, int method, int result) { briefErrors.push_back({method, result}); };
        s.PublishCourse = [this](const std::string& path) {
            published.push_back(path);
            return publishResult;
        };
        s.ShowTipText = [this](const std::string& text) { tips.push_back(text); };
        s.ShowHelpTopic = [](int) {};
        return s;
    }

    // Every chooser made from now on runs the script as its modal loop.
    void Script(std::function<void(tCXfileChooser&)> script)
    {
        SetFileChooserFormFactory([script](tCXfileChooser& c) { return std::make_unique<ScriptedForm>(c, script); });
    }

    // Valid only while a connector lives and has been given its event sink, which means inside a
    // script once the cloud is in use.
    ICourseConnectorEvents& Events() { return *connector.events; }

    // Must stay the first member: the folder paths below are built from it in declaration order,
    // and it is destroyed after the scoped folders and services that refer to them.
    TempFolder temp{"chooser"};
    const std::string root = temp.Path();
    const std::string common = root + "Common/";
    const std::string cache = root + "CloudCache/";
    const std::string user = root + "Mine/";
    std::map<std::string, FakeHeader> headers;
    FakeConnector::Log connector;
    bool cloudActive = false;
    int access = 1;
    bool publishResult = true;
    std::vector<std::pair<int, int>> fullErrors, briefErrors;
    std::vector<std::string> published, tips;

private:
    LangTexts::ScopedLangTexts m_texts;
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    std::unique_ptr<ScopedFileChooserServices> m_services;
    tProgramSettingsRec m_savedSettings;
};

// The index of the entry whose file-name column (or caption) is name.
inline int IndexOf(const tCXfileChooser& c, const std::string& name)
{
    // In setup mode the caption is compared as well; in course mode the caption is a title and
    // must not match. The result is -1 when nothing fits.
    const auto& e = c.Entries();
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].FileName == name || (!c.CourseMode() && e[i].Caption == name))
            return static_cast<int>(i);
    return -1;
}
