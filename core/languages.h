#pragma once

// Interface languages and help pages: which language file to use when the
// user chose none (from the system's preferred languages), the help folder
// of a language and the page of a help-context number. Language files are
// "<name>.lan" in the language folder, each with a help folder "<name>/"
// beside it; names are matched without regard to letter case. Main thread.

#include <string>
#include <string_view>
#include <vector>

namespace OSCommon {

struct tLanguageTableRow {
    const char* Code;       // system language code ("en-GB")
    const char* FileName;   // language file name without extension
};
// The 27 rows, searched in order.
const std::vector<tLanguageTableRow>& LanguageTable();

// The help folder of the current language, ending in '/'; empty: no help.
extern std::string HelpFolder;

inline constexpr std::string_view kHelpStartPage = "welcome_to_cantorix_6.html";

// The user's preferred language codes, most preferred first.
void GetPreferredLanguages(std::vector<std::string>& list);
// After every entry with '-', inserts the part before the first '-'.
void AddBaseLanguageCodes(std::vector<std::string>& list);
// The file name of the first row with exactly this code; empty when none.
void LanguageCodeToFileName(std::string_view code, std::string& fileName);
// The name (up to its first '.') of the first "*.lan" file of the folder in
// name order; empty when there is none.
void FirstLanguageFileName(const std::string& folder, std::string& name);
// Language-file names in order of preference.
void GetLanguageCandidates(std::vector<std::string>& list, const std::string& languageFolder);
// The same for a given list of preferred codes.
void GetLanguageCandidatesFor(const std::vector<std::string>& preferred, std::vector<std::string>& list,
                              const std::string& languageFolder);
// The first candidate with a language file, and its help folder.
void ChooseLanguageFile(std::string& languageName, std::string& helpFolder, const std::string& languageFolder);
// The help folder of the language, or of the first candidate that has one;
// helpFolder stays as it was when none is found.
void FindHelpFolder(const std::string& languageName, const std::string& languageFolder, std::string& helpFolder);

// A bare language name: not empty, no '/', '\', "..", NUL or leading '.'.
bool IsSafeLanguageName(std::string_view name);
// The language file's name as it is spelled in the folder, for a name given
// in any letter case; false when the folder lists no such "<name>.lan".
bool FindLanguageFile(const std::string& languageFolder, std::string_view name, std::string& fileName);

// The page of a help-context number (10002..10081); the start page for
// numbers without a page of their own.
void HelpContextToFile(int helpContext, std::string& pageName);
// Opens the page with the desktop; nothing while HelpFolder is empty. A page
// nothing could show is named in a box.
void ShowHelpTopic(int helpContext);

}  // namespace OSCommon
