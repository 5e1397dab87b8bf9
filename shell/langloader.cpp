/*
 * Applies a language file to the program's texts and chooses which file to load. LoadLanguageFile
 * checks that the file exists, ApplyFile walks its entries, and OfferEntry passes each one to the
 * routines that the mask and the existing dialogs allow; derived texts are refreshed last, since
 * they are built from texts the entries have just set. The two-argument load uses the shared
 * g_targets, so InstallLanguageTargets has to come before it if the entries are to reach the
 * controls.
 */
#include "shell/langloader.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "platform/langtexts.h"
#include "shell/langfile.h"

namespace Language {

namespace {

// Not owned: the installed object must stay alive until it is replaced or nullptr is installed.
ILanguageTargets* g_targets = nullptr;

// Stands in when no routines are installed: the file is still read.
class NoTargets final : public ILanguageTargets {
public:
    bool SettingsFormCreated() const override { return false; }
    bool MicWizardCreated() const override { return false; }
    bool TeacherFormsCreated() const override { return false; }
    void AssignMainText(int, const std::string&) override {}
    void AssignProgramSettingsText(int, const std::string&) override {}
    void AssignMicWizardText(int, const std::string&) override {}
    void AssignTeacherFormsText(int, const std::string&) override {}
    void RefreshDerivedTexts() override {}
};

bool FileExists(const std::string& fileName)
{
    // With an error code the test does not throw for a path that cannot be examined; it counts as
    // absent, as a directory does.
    std::error_code error;
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

// The groups are tested independently, so one id can reach several routines: mask 3 offers it to
// the main routine and, while that dialog exists, to the settings routine. An exception from one
// routine keeps the entry from those after it.
void OfferEntry(ILanguageTargets& targets, std::uint8_t groups, int id, const std::string& text)
{
    // Our own numbers belong to no group's tables: they are kept by number
    // for whichever window reads them with LangText.
    if ((groups & kGroupMain) && id >= kFirstOwnTextId && id <= kLastOwnTextId)
        SetLangText(id, text);
    if (groups & kGroupMain)
        targets.AssignMainText(id, text);
    if ((groups & kGroupProgramSettings) && targets.SettingsFormCreated())
        targets.AssignProgramSettingsText(id, text);
    if ((groups & kGroupMicWizard) && targets.MicWizardCreated())
        targets.AssignMicWizardText(id, text);
    if ((groups & kGroupTeacherForms) && targets.TeacherFormsCreated())
        targets.AssignTeacherFormsText(id, text);
}

// Steps 2-4: read and apply; a failure ends the file with a box naming the
// last key read (0 before any key, or when it did not convert).
void ApplyFile(const std::string& fileName, std::uint8_t groups, ILanguageTargets& targets)
{
    int lastKey = 0;
    try {
        std::string bytes;
        if (!LangFile::ReadLanguageFile(fileName, bytes))
            throw std::runtime_error("Cannot read " + fileName);
        LangFile::tLangLineReader reader(bytes);
        LangFile::tLangLine line;
        std::string text;
        while (reader.Next(line)) {
            // Set before the entry is offered, so if id 4351 throws, the box title ends in 4351.
            lastKey = line.Id;
            if (!line.KeyValid)
                continue;
            text.assign(line.Text);
            OfferEntry(targets, groups, line.Id, text);
        }
    } catch (const std::exception& error) {
        DialogHelpers::ShowInfoMessage("Error loading language file" + std::to_string(lastKey), error.what());
    }
}

// Has its own try, so the refresh also runs after ApplyFile has stopped early, and its failure
// gets a separate box.
void Refresh(ILanguageTargets& targets)
{
    try {
        targets.RefreshDerivedTexts();
    } catch (const std::exception& error) {
        DialogHelpers::ShowInfoMessage("Error assigning language", error.what());
    }
}

}  // namespace

void InstallLanguageTargets(ILanguageTargets* targets) { g_targets = targets; }

ILanguageTargets* InstalledLanguageTargets() { return g_targets; }

bool LoadLanguageFile(const std::string& fileName, std::uint8_t groups, ILanguageTargets& targets)
{
    if (!FileExists(fileName)) {
        DialogHelpers::ShowAppMessageBox(LangText(LangTexts::kTxtError), LangText(LangTexts::kTxtFileDoesNotExist),
                                         fileName, DialogHelpers::mbIconError);
        return false;
    }
    ApplyFile(fileName, groups, targets);
    // A load for a dialog alone, such as mask 2, leaves the derived texts as they are.
    if (groups & kGroupMain)
        Refresh(targets);
    return true;
}

// Even without installed routines, OfferEntry still stores the program's own numbers when the main
// bit is set.
bool LoadLanguageFile(const std::string& fileName, std::uint8_t groups)
{
    NoTargets none;
    return LoadLanguageFile(fileName, groups, g_targets ? *g_targets : none);
}

// languageFolder must end with its separator, because the path is joined by plain concatenation.
bool FindLanguageFilePath(const std::string& languageFolder, std::string_view name, std::string& path)
{
    path.clear();
    std::string spelled;
    if (!OSCommon::IsSafeLanguageName(name) || !OSCommon::FindLanguageFile(languageFolder, name, spelled))
        return false;
    path = languageFolder + spelled + ".lan";
    return true;
}

std::string ConfiguredLanguageFile(const std::string& languageFolder, std::string_view name, std::string& usedName)
{
    std::string path;
    if (FindLanguageFilePath(languageFolder, name, path)) {
        // Cuts off the folder and the four characters of ".lan": "lang/English_US.lan" has 19,
        // less 5 and 4 leaves the 10 of "English_US". The name thus takes the folder's spelling,
        // not the caller's.
        usedName = path.substr(languageFolder.size(), path.size() - languageFolder.size() - 4);
        return path;
    }
    usedName = kFallbackLanguage;
    if (FindLanguageFilePath(languageFolder, kFallbackLanguage, path)) {
        usedName = path.substr(languageFolder.size(), path.size() - languageFolder.size() - 4);
        return path;
    }
    return languageFolder + std::string(kFallbackLanguage) + ".lan";
}

}  // namespace Language
