/*
 * Ties the engine's and lower windows' service tables, hooks and hosts to the program's real
 * objects, mostly by storing small lambdas in them. ConnectBeforeForms runs before the first form;
 * ConnectMainWindow needs the kernel, the main window and its actions, because it reads several of
 * them on the spot. Most lambdas look up globals such as TalKernel or CloudSynchronizer when
 * called, and reach windows through QPointer, so they do nothing or give an empty value once the
 * target is gone. tCloudLogin installs the login service for its own lifetime.
 * DisconnectBeforeForms empties the shared tables again, and MissingConnections reads them back
 * and lists what is unset.
 */
#include "shell/ui/programwiring.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "audio/midiin.h"
#include "audio/soundfont.h"
#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/programsettings.h"
#include "courses/tutorlesson.h"
#include "core/textconv.h"
#include "core/userstore.h"
#include "courses/songplayer.h"
#include "courses/titlecache.h"
#include "courses/ui/songbrowserform.h"
#include "courses/ui/songrefeditwidget.h"
#include "courses/ui/songviewerform.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/ui/formhelpers.h"
#include "instruments/customtuner.h"
#include "instruments/ui/staff.h"
#include "platform/langtexts.h"
#include "platform/shellcmd.h"
#include "setup/configwizard.h"
#include "setup/filechooser.h"
#include "setup/micwizard.h"
#include "setup/permissions.h"
#include "setup/programsettingsdlg.h"
#include "setup/systemsettings.h"
#include "setup/tuner.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/configwizardform.h"
#include "setup/ui/exsetupform.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/rhythmpageform.h"
#include "setup/ui/filechooserform.h"
#include "setup/ui/micwizardform.h"
#include "setup/ui/setupdialog_common.h"
#include "setup/ui/tunerform.h"
#include "shell/langloader.h"
#include "shell/actionhandlers.h"
#include "shell/programsteps.h"
#include "shell/tips.h"
#include "shell/ui/actionhost.h"
#include "shell/ui/answerinstruments.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/talmaincommon.h"
#include "users/cloudprogress.h"
#include "users/cloudsync.h"
#include "users/login.h"
#include "users/ui/cloudprogress.h"
#include "users/ui/reports.h"
#include "users/webconnector.h"

namespace ProgramWiring {

namespace {

constexpr int kTxtLoginProgress = 7026;

// Unset in the running program on purpose; nothing is lost without them.
constexpr std::string_view kOptional[] = {
    "SetupDialogUi.Run",                      // a test's script; the program runs the dialogs modally
    "SetupDialogUi.ReturnNoteEntryActions",   // the structure editor has a note-entry toolbar of its own
};

// The main window's menus and entries as the permissions dialog mirrors them.
class tMainWindowMenus final : public ExSetupPermissions::IPermissionMenus {
public:
    // Set in ConnectSettingsToMainWindow and cleared in DisconnectBeforeForms. The QPointer turns
    // null by itself when the window is destroyed, and MissingConnections also finds the main
    // window through it.
    QPointer<tCantorixMain> Main;

    // Looks for a menu of that name first and for an action second, so a menu wins if both share a
    // name. An unknown name gives an empty string, the same answer as having no main window.
    std::string Caption(std::string_view object) const override
    {
        if (Main == nullptr)
            return {};
        // A string_view need not end in a null character, so the length is passed along with the
        // pointer.
        const QString name = QString::fromLatin1(object.data(), static_cast<int>(object.size()));
        if (const QMenu* menu = Main->Menu(std::string(object)))
            return menu->title().toStdString();
        if (const auto* action = Main->findChild<QAction*>(name))
            return action->text().toStdString();
        return {};
    }
    // Goes through Entries just as ItemTags does, so index i in both results means the same menu
    // entry as long as the menu is unchanged between the calls.
    std::vector<std::string> ItemCaptions(std::string_view menu) const override
    {
        std::vector<std::string> captions;
        for (const QAction* action : Entries(menu))
            captions.push_back(action->text().toStdString());
        return captions;
    }
    std::vector<int> ItemTags(std::string_view menu) const override
    {
        std::vector<int> tags;
        // An entry whose data was never set, or is not a number, yields tag 0.
        for (const QAction* action : Entries(menu))
            tags.push_back(action->data().toInt());
        return tags;
    }

private:
    // The shared filter behind captions and tags. Separators are left out and don't count: a menu
    // of entry, separator, entry gives two items, at indexes 0 and 1. An unknown menu or a missing
    // main window gives an empty list. The pointers are borrowed from the menu and are meant for
    // immediate use only.
    std::vector<const QAction*> Entries(std::string_view name) const
    {
        std::vector<const QAction*> entries;
        if (const QMenu* menu = Main != nullptr ? Main->Menu(std::string(name)) : nullptr)
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries.push_back(action);
        return entries;
    }
};

tMainWindowMenus& MainWindowMenus()
{
    // One object for the whole run, made on first use. The setup dialogs' hooks keep its address,
    // so it must not move or die with a window; only its Main pointer changes.
    static tMainWindowMenus menus;
    return menus;
}

// What the synchroniser calls back: the common form for its start message,
// the home screen after a full run, the course title cache.
void ConnectCloudSync(tQtShellWindows& windows)
{
    // With no synchroniser the function ends here, so the file chooser's PublishCourse stays unset
    // too. The synchroniser must therefore exist before ConnectMainWindow is called.
    if (CloudSynchronizer == nullptr)
        return;
    tCloudSyncHooks& hooks = CloudSynchronizer->Hooks;
    hooks.MainCommon = windows.MainCommon();
    // The hook may be called after the home screen is gone. The QPointer is then null,
    // qobject_cast passes null through, and the refresh is skipped.
    QPointer<QWidget> home = windows.HomeScreen();
    hooks.RefreshTrainingModes = [home] {
        if (auto* menu = qobject_cast<tMenuDialog*>(home.data()))
            menu->RefreshTrainingModes();
    };
    hooks.AddCourseTitle = [](const std::string& path, const std::string& title) {
        if (CourseTitleCache != nullptr)
            CourseTitleCache->Add(path, title);
    };
    // The name is passed by reference, so the chooser can change the caller's string; the returned
    // bool is handed on unchanged.
    hooks.ChooseCloudCourseName = [](std::string& fileName) { return FileChList::ChooseCloudCourseName(fileName); };
    // The chooser's publish command goes through the synchroniser, under the file's own name.
    FileChooserServices().PublishCourse = [](const std::string& path) {
        // The synchroniser is looked up again at the time of the call; without one the answer is
        // false and nothing is published.
        return CloudSynchronizer != nullptr && CloudSynchronizer->PublishCourse(path, true);
    };
}

// The setup pages' song references pick, show and play songs of the kernel's database.
void ConnectSongReferences()
{
    // Static because the installed services hold the addresses of both hosts long after this
    // function has returned.
    static MDDatabase::tPickHost browser;
    static MDSongViewer::tViewerHost viewer;
    tSongRefServices services;
    // Read once, here, unlike the lambdas' lookups: the kernel must already exist, or the song
    // references are installed with a null database, which MissingConnections then reports.
    services.SongDatabase = TalKernel != nullptr ? TalKernel->SongDatabase() : nullptr;
    services.Browser = &browser;
    services.Viewer = &viewer;
    services.Player = &tSongMidiPlayback::Program();
    services.AuthorName = [] {
        // Asked afresh on each call, so the name follows a change of user. With no user list or no
        // current user it is empty.
        const tUserInfo* user = UserFileList() != nullptr ? UserFileList()->CurrentUser() : nullptr;
        return user != nullptr ? user->GetFullName() : std::string();
    };
    tSongRefEditWidget::InstallServices(services);
}

// The string tuning dialog stops the running question and takes the kernel's button pictures.
void ConnectStringTuner()
{
    // The exercise is looked up when the dialog calls, so the one running at that moment is
    // stopped; without a kernel or a current exercise nothing happens.
    ScrGuitarTuner::StopQuestionHook() = [] {
        if (TalKernel != nullptr)
            if (tExerciseBaseClass* exercise = TalKernel->CurrentExercise())
                exercise->StopQuestion(true, false, true);
    };
    ScrGuitarTuner::LoadButtonGlyphsHook() = [] { FormHelpers::LoadButtonGlyphs(FormHelpers::kGlyphsCustomTuner); };
}

// What the wizard and the settings dialogs change in the main window at once.
void ConnectSettingsToMainWindow(tQtShellWindows& windows)
{
    QPointer<tTalMainCommon> common = windows.MainCommon();
    ConfigWiz::ConfigServices().SetStaffMusicFont = [common](int font) {
        if (common == nullptr)
            return;
        // The staff is fetched at the time of the change, since there may be none. The repaint
        // request after it makes the new font show at once.
        if (tStaffWidget* staff = common->AnswerInstruments().Staff()) {
            (void)staff->Staff().SetMusicFont(font);
            staff->update();
        }
    };
    ProgramSettingsServices().SetRemoteAction = [common](bool on) {
        if (QAction* remote = common != nullptr ? common->Action("Action_MIDIremote") : nullptr)
            remote->setChecked(on);
    };
    QPointer<tCantorixMain> main = windows.MainWindow();
    ProgramSettingsServices().Caption = [main]() -> std::string {
        const QAction* entry = main != nullptr ? main->findChild<QAction*>("Menub_Programsettings") : nullptr;
        // Takes the window title from the menu entry: "&Options..." becomes "Options..." and then
        // "Options". Both spellings of the ellipsis are tried. The size test comes before the
        // subtraction because the sizes are unsigned: a two-byte caption minus three would wrap to
        // a huge position, and compare would throw.
        std::string caption = entry != nullptr ? OSCommon::StripAmpersands(entry->text().toStdString()) : std::string();
        // The entry's ellipsis says that it opens a window; the window's own title goes without it.
        for (const std::string dots : {"...", "\u2026"})
            if (caption.size() >= dots.size() && caption.compare(caption.size() - dots.size(), dots.size(), dots) == 0)
                caption.erase(caption.size() - dots.size());
        return caption;
    };
    MainWindowMenus().Main = main;
    SetupDialogUi::Hooks().Menus = &MainWindowMenus();
    SetupDialogUi::Hooks().EnableMidiInput = [](int user) {
        // The cast keeps only the low eight bits, so 256 would arrive as 0; callers must pass a
        // number from 0 to 255.
        if (tMIDIInList* inputs = MIDIInList())
            inputs->EnableInput(static_cast<std::uint8_t>(user));
    };
}

// What the status strip reads of the running exercise.
void ConnectStatusStrip(tQtShellWindows& windows, tQtActionHost& actions)
{
    tCantorixMain* main = windows.MainWindow();
    tStatusStrip* strip = main != nullptr ? main->StatusStrip() : nullptr;
    if (strip == nullptr)
        return;
    // Captures nothing and asks the kernel each time, so the strip's hooks can hold copies of it
    // and still follow a change of exercise. It returns null when there is no kernel or no
    // exercise, which its users test first.
    const auto current = []() -> const tExerciseBaseClass* {
        return TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
    };
    strip->TimeLimitArmed = [current] { return current() != nullptr && current()->TimeLimitOn; };
    // Option 8: a limit on playing the question applies.
    strip->ReplayLimitApplies = [current] {
        const tExerciseBaseClass* exercise = current();
        return exercise != nullptr && exercise->HasOption(kObReplayCounter) && exercise->ReplayLimit() > 0;
    };
    // The pass and upgrade levels: the running lesson's, else the settings'.
    strip->ProgressLevels = [current]() -> std::pair<int, int> {
        const tExerciseBaseClass* exercise = current();
        // Both numbers come from one source, never mixed. The first is GradingScale or
        // kPsDowngradeLevel, the second PassScore or kPsPassMark: a lesson with GradingScale 50
        // and PassScore 80 gives {50, 80}.
        if (const tTutorLesson* lesson = exercise != nullptr ? exercise->Lesson() : nullptr)
            return {lesson->GradingScale, lesson->PassScore};
        return {ProgramSettingsRec.Byte(kPsDowngradeLevel), ProgramSettingsRec.Byte(kPsPassMark)};
    };
    // A plain pointer with no guard, unlike the QPointers elsewhere: the action host must live as
    // long as the strip may call StoppedLast.
    ActionHandlers::tActionHandlers* handlers = &actions.Handlers();
    strip->StoppedLast = [handlers] { return handlers->LastControlWasStop(); };
    strip->RefreshLessonInfo = [] {
        if (TalKernel != nullptr)
            TalKernel->UpdateLessonInfo();
    };
}

bool Optional(const std::string& name)
{
    // Compares the whole "Table.Member" text, so an entry in kOptional must match the reported
    // name exactly, including case.
    return std::find(std::begin(kOptional), std::end(kOptional), name) != std::end(kOptional);
}

void Append(tUnsetNames& names, tUnsetNames more) { names.insert(names.end(), more.begin(), more.end()); }

}  // namespace

// ---- the online service's login --------------------------------------------

class tCloudLogin::tImpl {
public:
    explicit tImpl(tQtShellWindows& windows)
    {
        // Set before the service is installed, so whoever finds it through Login can already show
        // progress. The lambda keeps a reference to windows, which must outlive this object.
        m_service.ShowProgress = [this, &windows](bool show) { ShowProgress(windows, show); };
        Login::SetCloudLoginService(&m_service);
    }
    ~tImpl()
    {
        // Withdraws the service only if it is still the installed one; a service installed later
        // by someone else stays in place. This runs before the members are destroyed, so Login is
        // not left pointing at a dead service.
        if (Login::CloudLoginService() == &m_service)
            Login::SetCloudLoginService(nullptr);
    }

private:
    // Text 7026 over the splash while the request runs; its Cancel ends the request.
    void ShowProgress(tQtShellWindows& windows, bool show)
    {
        // Closes any earlier window for both values of show, so there is at most one: two calls
        // with true replace the first window by a second.
        m_progress.reset();
        if (!show)
            return;
        // The splash is hidden before the progress window is made and is not brought back here
        // when the progress ends.
        windows.HideSplash();
        m_progress = std::make_unique<TSyncProgress>();
        m_progress->SetLabel(LangText(kTxtLoginProgress));
        m_progress->SetBarStyle(CloudProgress::tBarStyle::Marquee);
        // The progress window is the connection's context object, so the connection ends with it
        // and a new window gets its own.
        QObject::connect(m_progress->Button_Cancel, &QPushButton::clicked, m_progress.get(),
                         [this] { m_service.AbortRequest(); });
        m_progress->show();
    }

    Login::tConnectorLoginService m_service{[](bool offline) {
        if (CloudSynchronizer != nullptr)
            CloudSynchronizer->WorkingOffline = offline;
    }};
    // Declared after m_service and so destroyed before it: the Cancel button, which calls into the
    // service, is gone first.
    std::unique_ptr<TSyncProgress> m_progress;
};

tCloudLogin::tCloudLogin(tQtShellWindows& windows) : m_impl(std::make_unique<tImpl>(windows)) {}
// Defined here, where tImpl is complete; unique_ptr needs the full type to delete it.
tCloudLogin::~tCloudLogin() = default;

// ---- start-up order ------------------------------------------------------------

void ConnectBeforeForms()
{
    CloudProgressUi::Install();   // the online service's progress windows and message pump
    InstallFileChooserForms();
    InstallGuitarTunerForm();
    InstallConfigWizardForm();
    InstallMicrophoneWizardForm();
    SetupDialogUi::Hooks().ShowHelpTopic = [](int topic) { OSCommon::ShowHelpTopic(topic); };
    ProgramSettingsServices().ShowHelpTopic = [](int topic) { OSCommon::ShowHelpTopic(topic); };
    ProgramSettingsServices().FullKeyboardAccess = [] { return FullKeyboardAccess; };   // read at start-up
    // A course's description shows in the tips window, as the program's other notes do.
    FileChooserServices().ShowTipText = [](const std::string& text) { Tips::ShowTipText(text); };
    // A printed report opens in the desktop's PDF viewer.
    Report::tReports::OpenPdf() = [](const std::string& path, std::function<void(bool)> shown) {
        // The outcome arrives through the shown callback, not as a return value.
        ShellCmd::OpenTarget(path, std::move(shown));
    };
}

// Undoes more than its name says: it also clears shared hooks that ConnectMainWindow set. Those
// stored inside CloudSynchronizer and the status strip are not touched; they go with these
// objects.
void DisconnectBeforeForms()
{
    Report::tReports::OpenPdf() = nullptr;
    SetFileChooserFormFactory(nullptr);
    CloudProgress::SetFactory({});
    Webconnect::SetPump(nullptr);
    SetupDialogUi::Hooks().ShowHelpTopic = nullptr;
    SetupDialogUi::Hooks().Menus = nullptr;
    SetupDialogUi::Hooks().EnableMidiInput = nullptr;
    MainWindowMenus().Main = nullptr;
    // The empty table also drops the plain pointer to the kernel's song database, which was copied
    // in when the services were installed.
    tSongRefEditWidget::InstallServices({});
    ScrGuitarTuner::StopQuestionHook() = nullptr;
    ScrGuitarTuner::LoadButtonGlyphsHook() = nullptr;
    ProgramSettingsServices().ShowHelpTopic = nullptr;
    ProgramSettingsServices().FullKeyboardAccess = nullptr;
    ProgramSettingsServices().SetRemoteAction = nullptr;
    ProgramSettingsServices().Caption = nullptr;
    ConfigWiz::ConfigServices().SetStaffMusicFont = nullptr;
    FileChooserServices().ShowTipText = nullptr;
    FileChooserServices().PublishCourse = nullptr;
}

void ConnectMainWindow(tQtShellWindows& windows, tQtActionHost& actions)
{
    ConnectStatusStrip(windows, actions);
    ConnectCloudSync(windows);
    ConnectSongReferences();
    ConnectStringTuner();
    ConnectSettingsToMainWindow(windows);
}

void ConnectSetupPages(tExSetupParentForm& form)
{
    // Deleting chord items asks first, unless its tip was switched off.
    form.ChordPageWidget().AskTip = [](int tip) { return Tips::ShowTip(tip, true, true); };
    // Maps an exercise number to its option bits at the time of the call. An unknown number, or no
    // kernel, gives 0, meaning no options. It captures nothing, so the three pages can each keep a
    // copy.
    const auto capabilities = [](int exercise) -> std::uint16_t {
        const tExerciseBaseClass* object = TalKernel != nullptr ? TalKernel->ExerciseList().GetExercise(exercise) : nullptr;
        return object != nullptr ? object->OptionBits : 0;
    };
    form.ChordPageWidget().Capabilities = capabilities;
    form.RhythmPageWidget().Capabilities = capabilities;
    form.MelodyPageWidget().Capabilities = capabilities;
}

// Collects first and filters last. Tables passed to UnsetMembers are examined as a whole, while
// the hooks named through NoteUnset are listed by hand: a new member there goes unnoticed until a
// line is added for it.
tUnsetNames MissingConnections()
{
    tUnsetNames names;
    Append(names, UnsetMembers(ConfigWiz::ConfigServices()));
    Append(names, UnsetMembers(MicWizard::MicServices()));
    Append(names, UnsetMembers(GuitarTunerUnit::TunerServices()));
    Append(names, UnsetMembers(FileChooserServices()));
    Append(names, UnsetMembers(ProgramSettingsServices()));
    Append(names, UnsetMembers(SystemSettingsServices()));
    const SetupDialogUi::tHooks& dialogs = SetupDialogUi::Hooks();
    NoteUnset(names, "SetupDialogUi", "Run", dialogs.Run);
    NoteUnset(names, "SetupDialogUi", "ShowHelpTopic", dialogs.ShowHelpTopic);
    NoteUnset(names, "SetupDialogUi", "ReturnNoteEntryActions", dialogs.ReturnNoteEntryActions);
    NoteUnset(names, "SetupDialogUi", "EnableMidiInput", dialogs.EnableMidiInput);
    NoteUnset(names, "SetupDialogUi", "Menus", dialogs.Menus);
    const tSongRefServices& songs = tSongRefEditWidget::InstalledServices();
    NoteUnset(names, "SongRefServices", "SongDatabase", songs.SongDatabase);
    NoteUnset(names, "SongRefServices", "Browser", songs.Browser);
    NoteUnset(names, "SongRefServices", "Viewer", songs.Viewer);
    NoteUnset(names, "SongRefServices", "Player", songs.Player);
    NoteUnset(names, "SongRefServices", "AuthorName", songs.AuthorName);
    NoteUnset(names, "ScrGuitarTuner", "StopQuestionHook", ScrGuitarTuner::StopQuestionHook());
    NoteUnset(names, "ScrGuitarTuner", "LoadButtonGlyphsHook", ScrGuitarTuner::LoadButtonGlyphsHook());
    NoteUnset(names, "Program", "CloudSynchronizer", CloudSynchronizer);
    // Without a synchroniser only the line above reports it; its hooks are not listed one by one.
    if (CloudSynchronizer != nullptr) {
        const tCloudSyncHooks& sync = CloudSynchronizer->Hooks;
        NoteUnset(names, "CloudSyncHooks", "MainCommon", sync.MainCommon);
        NoteUnset(names, "CloudSyncHooks", "RefreshTrainingModes", sync.RefreshTrainingModes);
        NoteUnset(names, "CloudSyncHooks", "ChooseCloudCourseName", sync.ChooseCloudCourseName);
        NoteUnset(names, "CloudSyncHooks", "AddCourseTitle", sync.AddCourseTitle);
    }
    NoteUnset(names, "Login", "CloudLoginService", Login::CloudLoginService());
    // Relies on the pointer that ConnectSettingsToMainWindow stores, so before that step
    // "Program.MainWindow" is reported even if the window exists. A window without a status strip
    // gives the same single entry.
    if (const tCantorixMain* main = MainWindowMenus().Main; main != nullptr && main->StatusStrip() != nullptr) {
        const tStatusStrip& strip = *main->StatusStrip();
        NoteUnset(names, "StatusStrip", "TimeLimitArmed", strip.TimeLimitArmed);
        NoteUnset(names, "StatusStrip", "ReplayLimitApplies", strip.ReplayLimitApplies);
        NoteUnset(names, "StatusStrip", "CurrentExercise", strip.CurrentExercise);
        NoteUnset(names, "StatusStrip", "ProgressLevels", strip.ProgressLevels);
        NoteUnset(names, "StatusStrip", "StoppedLast", strip.StoppedLast);
        NoteUnset(names, "StatusStrip", "RefreshLessonInfo", strip.RefreshLessonInfo);
    } else {
        names.emplace_back("Program.MainWindow");
    }
    NoteUnset(names, "FileChooser", "FormFactory", FileChooserFormFactory());
    NoteUnset(names, "Language", "Targets", Language::InstalledLanguageTargets());
    NoteUnset(names, "Tips", "Windows", Tips::WindowsInstalled());
    NoteUnset(names, "DialogHelpers", "Host", DialogHelpers::HostInstalled());
    NoteUnset(names, "Report", "OpenPdf", Report::tReports::OpenPdf());
    // Drops the names in kOptional: "SetupDialogUi.Run" goes, while an unset "SetupDialogUi.Menus"
    // stays. An empty result means that nothing required is unset.
    std::erase_if(names, Optional);
    return names;
}

}  // namespace ProgramWiring
