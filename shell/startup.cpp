/*
 * Drives the program from the first service to the last release. ProgramMain runs ProgramStartup,
 * makes the forms, lets InitAfterForms load data around the login, enters the event loop and ends
 * with ProgramShutdown whichever way the earlier phases went. A failed service ends the start-up,
 * while a failed step after the forms is reported and passed over. The work itself is done by
 * IStartupSteps, which signals failure by throwing.
 */
#include "shell/startup.h"

#include <cstdlib>
#include <exception>
#include <initializer_list>

#include "core/dialoghelpers.h"

namespace Startup {

namespace {

// ProgramStartup follows this list, not the enum's numbers: a step that is missing here is never
// run.
constexpr StartStep kStartSteps[] = {
    StartStep::CreateSplashForm,  StartStep::StoreVersion,     StartStep::CreateSettingsStore,
    StartStep::InitBundleFolders, StartStep::CreateServerSettings, StartStep::InitDataLocation,
    StartStep::SetTitle,          StartStep::CreateAudio,      StartStep::ResetFileError,
    StartStep::ReadKeyboardAccess, StartStep::StartTimerThread, StartStep::CreateToneNaming,
    StartStep::SetFontResolution, StartStep::StartMidi,        StartStep::CreateProfilesAndPlayer,
    StartStep::CreateMainCommon,  StartStep::CreateKernel,
};

// The error must not be null, as rethrowing a null pointer is undefined. The text is returned as a
// copy because what() belongs to the exception.
std::string MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

// Runs one step; a failure is shown under the headline and passed over.
// Returns false when the step failed.
bool Guarded(IStartupSteps& steps, InitStep step, std::string_view headline)
{
    // The error is carried out of the handler, so the box opens only after the catch block has
    // ended.
    std::exception_ptr error;
    try {
        steps.Run(step);
        return true;
    } catch (...) {
        error = std::current_exception();
    }
    DialogHelpers::ShowInfoMessage(headline, MessageOf(error));
    return false;
}

void RunRange(IStartupSteps& steps, InitStep first, InitStep last)
{
    // Both ends are included. The values between them must have no gaps, or Run would receive a
    // number without a step.
    for (int n = static_cast<int>(first); n <= static_cast<int>(last); ++n) {
        const auto step = static_cast<InitStep>(n);
        // Only three steps name their own headline; the others are reported
        // under the start-up's and the start-up goes on.
        (void)Guarded(steps, step, step == InitStep::LoadCursors ? kErrorCursors : kErrorStarting);
    }
}

}  // namespace

bool ProgramStartup(IStartupSteps& steps)
{
    for (const StartStep step : kStartSteps) {
        std::exception_ptr error;
        try {
            steps.Run(step);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // A service that cannot be made leaves nothing to run the forms on.
            DialogHelpers::ShowInfoMessage(kErrorStarting, MessageOf(error));
            // The remaining services are not attempted, and ProgramShutdown has to work with those
            // made so far.
            return false;
        }
        // Ends without a box; ProgramMain recognises this case by Terminated() and does not count
        // it as a failure.
        if (step == StartStep::InitDataLocation && steps.Terminated())
            return false;
    }
    return true;
}

bool InitAfterForms(IStartupSteps& steps, bool& failed)
{
    failed = false;
    // Steps 1 to 17. Login, number 18, goes through RunStartupLogin instead of Run.
    RunRange(steps, InitStep::CreateTemporaryResults, InitStep::DeleteCourseCopies);

    const Login::tStartupLoginResult login = steps.RunStartupLogin();
    // Tested before the user, so that a program ended in the login leaves failed at false.
    if (steps.Terminated())
        return false;
    if (!steps.HasCurrentUser()) {
        // Nobody to run the program for: the box was shown (or the user
        // cancelled), so end here rather than wait without a window.
        failed = login == Login::tStartupLoginResult::Failed;
        steps.Terminate();
        return false;
    }

    RunRange(steps, InitStep::EnsureExerciseSetup, InitStep::LoadAutosave);
    try {
        // Kept out of the ranges because a failure here needs the settings file named in the box
        // and the defaults restored before the steps from 23 on use the settings.
        steps.Run(InitStep::ApplyUserSettings);
    } catch (...) {
        const std::string detail = MessageOf(std::current_exception());
        DialogHelpers::ShowInfoMessage(std::string(kErrorSettings) + "\r\n" + steps.SettingsFilePath(), detail);
        steps.RestoreDefaultSettings();
    }
    RunRange(steps, InitStep::FixFormButtons, InitStep::PostUpdateCheck);
    return true;
}

void ProgramShutdown(IStartupSteps& steps, bool startupOk)
{
    // Swallows every exception of a step, so that one failure cannot keep the later steps from
    // freeing their part.
    auto run = [&steps](ShutStep step) {
        try {
            steps.Run(step);
        } catch (...) {
            // The program is ending; freeing goes on with the next step.
        }
    };
    // After a failed start-up the forms were never made, so the steps that depend on them are left
    // out.
    if (startupOk) {
        for (ShutStep s : {ShutStep::GiveBackHomePanel, ShutStep::CloseAudioInput, ShutStep::FreeCurrentExSetup,
                           ShutStep::FreeListsAndKernel})
            run(s);
        // Asked and run before FreeServices, which releases the settings.
        if (steps.FirstRunOfThisBuild())
            run(ShutStep::OpenSettingsStoreFile);
    }
    // Runs after a failed start-up too, as does the last step, so both must cope with services
    // that were never made.
    run(ShutStep::FreeServices);
    if (startupOk)
        run(ShutStep::StopTimerThread);
    run(ShutStep::FreePlayerAndProfiles);
}

int ProgramMain(IStartupSteps& steps)
{
    steps.InitModules();
    steps.SetApplicationTitle("Cantorix Studio");
    const bool startupOk = ProgramStartup(steps);
    bool loginFailed = false;
    // A termination without a failed service, such as refused data files, is a regular end with
    // status 0.
    bool servicesFailed = !startupOk && !steps.Terminated();
    if (startupOk) {
        steps.CreateForms();
        if (InitAfterForms(steps, loginFailed) && !steps.Terminated())
            steps.RunEventLoop();
    }
    ProgramShutdown(steps, startupOk);
    // A login that the user cancelled leaves both flags false and so also gives 0.
    return servicesFailed || loginFailed ? 1 : 0;
}

std::string LocaleCountry(std::string_view locale)
{
    // Cutting first keeps an underscore in the modifier from being taken for the country
    // separator: "de@a_b" gives "".
    const std::size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos)
        locale = locale.substr(0, cut);
    const std::size_t first = locale.find('_');
    if (first == std::string_view::npos)
        return {};
    const std::string_view rest = locale.substr(first + 1);
    // Without a second underscore find returns npos and the whole rest is kept: "de_DE@euro" gives
    // "DE".
    return std::string(rest.substr(0, rest.find('_')));
}

std::string SystemLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, so an empty LC_ALL lets LC_MESSAGES
        // decide.
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

}  // namespace Startup
