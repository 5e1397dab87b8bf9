// The course and setup file chooser: course mode with three courses, saving
// a course, the setup-file list, and the cloud entry while its list loads.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/datafolder.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "platform/tempdir.h"
#include "setup/filechooser.h"
#include "setup/ui/filechooserform.h"
#include "tools/setupshots/shots.h"

namespace {

// Takes pictures of the file chooser without a user. WriteChooser installs a form factory before
// each FileChList call, so the call gets a ShotForm, whose ShowModal sizes the real form, applies
// an action to the chooser, saves the picture and returns at once. The data come from a temporary
// folder tree and from replaced services: course headers are served from a map, and
// SilentConnector ignores every cloud request. At the end the factory is withdrawn and the tree
// deleted.
class SilentConnector final : public ICourseConnector {
public:
    void SetEvents(ICourseConnectorEvents*) override {}
    void SetCredentials(const std::string&, const std::string&, const std::string&) override {}
    void ListTutors() override {}
    void GetTutor(const std::string&) override {}
    void CancelAll() override {}
};

// The real window, grabbed where it would run modally.
class ShotForm final : public IFileChooserForm {
public:
    ShotForm(tCXfileChooser& chooser, std::string dir, std::string name, std::function<void(tCXfileChooser&)> act)
        : m_chooser(chooser), m_form(chooser, nullptr), m_dir(std::move(dir)), m_name(std::move(name)),
          m_act(std::move(act))
    {
    }
    int ShowModal() override
    {
        m_form.resize(m_chooser.WindowWidth(), m_chooser.WindowHeight());
        if (m_act)
            m_act(m_chooser);
        // Refreshes the widgets after the action, so the picture shows the state the action left
        // behind.
        m_form.StateChanged();
        ok = SetupShots::Save(m_form, m_dir, m_name);
        // Answers as a user who cancels would, so no choice has to be carried out; the callers
        // ignore the result and the path.
        return kMrCancel;
    }
    // Nothing to end, as ShowModal runs no event loop.
    void EndModal(int) override {}
    void StateChanged() override { m_form.StateChanged(); }
    bool EditHasFocus() const override { return m_form.EditHasFocus(); }
    std::string ShortenPath(const std::string& folder) const override { return m_form.ShortenPath(folder); }
    // Static because each form is handed over through the factory and WriteChooser keeps no
    // instance to ask.
    static inline bool ok = true;

private:
    tCXfileChooser& m_chooser;
    TFileChooserForm m_form;
    std::string m_dir;
    std::string m_name;
    std::function<void(tCXfileChooser&)> m_act;
};

bool WriteChooser(const std::string& dir)
{
    const std::string root = Paths::PrivateTempDir() + "chooser_shots/";
    // Starts from the current folders, so only the two set below differ while the scope lasts.
    DataAxs::tFolders f = DataAxs::Folders();
    f.CommonDir = root + "Common/";
    f.CloudCacheDir = root + "CloudCache/";
    DataAxs::ScopedFolders folders(f);
    // The directories have to exist before the files are written, since an ofstream does not
    // create them.
    std::filesystem::create_directories(f.CommonDir);
    std::filesystem::create_directories(f.CloudCacheDir);
    std::filesystem::create_directories(root + "Setups/");
    const std::map<std::string, std::pair<std::string, std::string>> courses = {
        {"Stdtut_ear.tut", {"Ear Training Basics", "Cantorix"}},
        {"jazz_chords.tut", {"Jazz Chords Step by Step", "M. Davis"}},
        {"sight_singing.tut", {"Sight Singing for Choirs", "A. Lindqvist"}},
    };
    // The content is a mere filler: the header service below looks at the file name and does not
    // open the file.
    for (const auto& [name, info] : courses)
        std::ofstream(f.CommonDir + name) << "course";
    for (const char* name : {"Intervals week 1.tal", "Rhythm drill.tal", "Scales.tal"})
        std::ofstream(root + "Setups/" + name) << "setup";
    ProgramSettingsRec.SetWindowRect(kFileChooserRectSlot, {0, 0, 560, 340, 0});
    DataAxs::SetCourseFolder(ProgramSettingsRec, f.CommonDir);
    DataAxs::SetSetupFolder(ProgramSettingsRec, root + "Setups/");

    bool cloud = false;
    // A copy of the current services; those not assigned below keep their behaviour.
    tFileChooserServices s = FileChooserServices();
    s.ReadCourseHeader = [&courses](const std::string& path) -> std::unique_ptr<tTutorHeaderV6> {
        // Only the last path component is looked up, so any folder ending in jazz_chords.tut gives
        // "Jazz Chords Step by Step"; an unknown name gives no header.
        const auto it = courses.find(std::filesystem::path(path).filename().string());
        if (it == courses.end())
            return nullptr;
        auto h = std::make_unique<tTutorHeaderV6>();
        h->Title = it->second.first;
        h->Author = it->second.second;
        h->Description = "A course";
        return h;
    };
    s.CreateConnector = [] { return std::make_unique<SilentConnector>(); };
    // Captured by reference, so setting cloud to true further down takes effect in the services
    // already installed.
    s.IsCloudSyncActive = [&cloud] { return cloud; };
    s.EffectiveAccess = [] { return 2; };
    ScopedFileChooserServices services(s);

    const auto shoot = [&dir](const char* name, std::function<void(tCXfileChooser&)> act) {
        // The factory is called after shoot has returned, so it holds its own copies of the
        // directory, name and action.
        SetFileChooserFormFactory([=](tCXfileChooser& c) { return std::make_unique<ShotForm>(c, dir, name, act); });
    };
    std::string path;
    shoot("filechooser_courses", [](tCXfileChooser& c) { c.SelectEntry(1); });
    (void)FileChList::ChooseCourseToOpen(path);
    shoot("filechooser_save_course", [](tCXfileChooser& c) { c.EditChanged("My new course"); });
    (void)FileChList::ChooseCourseToSave(path);
    shoot("filechooser_setups", [](tCXfileChooser& c) { c.SelectEntry(0); });
    (void)FileChList::ChooseExSetupFile(path);
    cloud = true;
    // The connector never answers, so the list stays in its loading state for this picture.
    shoot("filechooser_cloud_loading", [](tCXfileChooser& c) { c.SelectorChanged(1); });
    (void)FileChList::ChooseCourseToOpen(path);
    shoot("filechooser_cloud_list", [](tCXfileChooser& c) {
        c.SelectorChanged(1);
        // Plays the connector's part by delivering the list directly. It must follow the switch to
        // the cloud entry and precede the selection, which needs a row to select.
        c.Events().CourseListReceived({{"Harmony for Beginners", "harmony.tut", "K. Okafor", 1, ""},
                                       {"Rhythm Reading", "rhythm.tut", "Cantorix", 2, ""}});
        c.SelectEntry(0);
    });
    (void)FileChList::ChooseCourseToOpen(path);
    // Later choosers in this process must not get a ShotForm.
    SetFileChooserFormFactory(nullptr);
    std::filesystem::remove_all(root);
    return ShotForm::ok;
}

const SetupShots::Registrar kChooser(WriteChooser);

}  // namespace
