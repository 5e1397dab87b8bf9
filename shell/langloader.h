#pragma once

// Loading a language file: every entry is offered, in file order, to the
// assignment routines that the group mask selects and whose dialog exists;
// after the main group the texts made from other texts are brought up to
// date. The routines live above the kernel, so the shell installs them at
// start-up through ILanguageTargets. Main thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace Language {

// Bits of the group mask.
constexpr std::uint8_t kGroupMain = 1;             // main windows, message texts and tables
constexpr std::uint8_t kGroupProgramSettings = 2;  // only while the settings dialog exists
constexpr std::uint8_t kGroupMicWizard = 4;        // only while the microphone wizard exists
constexpr std::uint8_t kGroupTeacherForms = 8;     // only while the teacher forms exist
constexpr std::uint8_t kGroupAll = 255;
// The numbers this program adds to the language file's own.
constexpr int kFirstOwnTextId = 9000;
constexpr int kLastOwnTextId = 9999;

// The routines an entry is offered to. An Assign routine ignores ids it
// does not know and throws (any std::exception) when a text cannot be put
// in place; that ends the file.
class ILanguageTargets {
public:
    virtual ~ILanguageTargets() = default;

    virtual bool SettingsFormCreated() const = 0;
    virtual bool MicWizardCreated() const = 0;
    virtual bool TeacherFormsCreated() const = 0;

    virtual void AssignMainText(int id, const std::string& text) = 0;
    virtual void AssignProgramSettingsText(int id, const std::string& text) = 0;
    virtual void AssignMicWizardText(int id, const std::string& text) = 0;
    virtual void AssignTeacherFormsText(int id, const std::string& text) = 0;
    // The texts derived from others (exercise names, menus built from
    // formats, chord-quality names ...); throws to stop at the failing step.
    virtual void RefreshDerivedTexts() = 0;
};

// The program's routines, installed at start-up; nullptr: none (a file is
// then read and checked, and nothing is assigned).
void InstallLanguageTargets(ILanguageTargets* targets);
ILanguageTargets* InstalledLanguageTargets();

// Reads fileName and applies it. False only when the file does not exist
// (after a box naming it); true otherwise, also when reading or assigning
// failed (the entries before the failure stay, a box names the last id).
bool LoadLanguageFile(const std::string& fileName, std::uint8_t groups, ILanguageTargets& targets);
// The same with the installed routines.
bool LoadLanguageFile(const std::string& fileName, std::uint8_t groups);

// The fall-back language.
inline constexpr std::string_view kFallbackLanguage = "English_US";

// The language file of a name as the folder spells it; false, with path
// empty, for an unsafe name ('/', "..", ...) or when the folder has none.
bool FindLanguageFilePath(const std::string& languageFolder, std::string_view name, std::string& path);
// The file to load for the configured language: its own file, else the
// fall-back's, else the fall-back's expected path (whose absence the loader
// then reports). usedName is the language actually chosen.
std::string ConfiguredLanguageFile(const std::string& languageFolder, std::string_view name, std::string& usedName);

}  // namespace Language
