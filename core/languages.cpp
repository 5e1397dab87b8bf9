/*
 * Picks the interface language file and the help folder that suit the user's preferred languages,
 * and opens help pages. ChooseLanguageFile leads the way: preferred codes gain their base codes,
 * LanguageTable turns them into file names, and the first name with a .lan file on disk wins. The
 * help folder is looked up afterwards, because the search starts from the chosen language. Folder
 * arguments are joined directly to entry names, so they must end in "/". Name lookups on disk
 * ignore case and return the spelling found there.
 */
#include "core/languages.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/format.h"
#include "platform/langtexts.h"
#include "core/dialoghelpers.h"
#include "core/sysinfo.h"

namespace OSCommon {

// Joined directly to a page name by ShowHelpTopic, so it needs its trailing "/"; while it is
// empty, help requests do nothing.
std::string HelpFolder;

namespace {

namespace fs = std::filesystem;

// Works byte by byte, which suits ASCII names. The lambda takes unsigned char because tolower is
// undefined for negative char values.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool Contains(const std::vector<std::string>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Names of the folder's entries of one kind, sorted so that the choice does
// not depend on the file system's listing order.
std::vector<std::string> EntryNames(const std::string& folder, bool folders)
{
    std::vector<std::string> names;
    std::error_code error;
    // Errors go into a code instead of an exception: a missing folder gives an empty list, and a
    // failure midway ends the loop with the names gathered so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        // Uses its own error code so that one unreadable entry does not end the loop; such an
        // entry counts as not being a folder.
        if (it->is_directory(kindError) == folders)
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The help folder of a language as spelled on disk, or empty.
std::string HelpFolderOf(const std::string& languageFolder, std::string_view name)
{
    if (!IsSafeLanguageName(name))
        return {};
    const std::string wanted = Lower(name);
    for (const std::string& entry : EntryNames(languageFolder, true)) {
        std::error_code error;
        // A folder without the start page is passed over, so the caller moves on to another
        // language instead of getting an incomplete help folder.
        if (Lower(entry) == wanted && fs::exists(languageFolder + entry + "/" + std::string(kHelpStartPage), error))
            return languageFolder + entry + "/";
    }
    return {};
}

struct tHelpPage { int context; const char* page; };

// The numbers have gaps; HelpContextToFile answers a number not listed here with the start page.
constexpr tHelpPage kHelpPages[] = {
    {10002, "interval_comparison.html"}, {10003, "intv_chord_scale_id.html"},
    {10004, "interval_singing.html"}, {10005, "chord_progressions.html"},
    {10006, "melodic_dictation.html"}, {10007, "rhythmic_sight-reading.html"},
    {10008, "rhythmic_dictation.html"}, {10009, "rhythm_error_detection.html"},
    {10010, "answer_input.html"}, {10011, "exercise_settings.html"},
    {10012, "exercise_control_settings.html"}, {10013, "customizing_interval__chord_an.html"},
    {10014, "customizing_the_rhtyhmic_activ.html"}, {10015, "customizing_the_melodic_activi.html"},
    {10016, "key_and_root_movement.html"}, {10018, "exercise_window.html"},
    {10019, "getting_started.html"}, {10020, "editing_chords_and_scales.html"},
    {10021, "preferences.html"}, {10023, "statistics.html"},
    {10024, "students_results_overview.html"}, {10025, "class_administration.html"},
    {10027, "high_score.html"}, {10028, "import__export_and_back_up_of_.html"},
    {10033, "using_the_course_editor.html"}, {10035, "user_administration.html"},
    {10038, "system_administration_settings.html"}, {10039, "keyboard_shortcuts.html"},
    {10042, "intervals.html"}, {10043, "using_songs_to_memorize_interv.html"},
    {10044, "scales_and_modes.html"}, {10045, "chords_and_inversions.html"},
    {10046, "chord_progressions_and_cadence.html"}, {10050, "faq__troubleshooting.html"},
    {10051, "welcome_to_cantorix_6.html"}, {10053, "license_agreement.html"},
    {10056, "printing_results.html"}, {10057, "lesson_properties.html"},
    {10061, "installation_guide.html"}, {10062, "melodic_sight-singing.html"},
    {10063, "melody_imitation.html"}, {10064, "microphone_input_setup.html"},
    {10065, "midi_input_setup.html"}, {10069, "rhythm_imitation.html"},
    {10070, "saving_custom_setups.html"}, {10071, "should_i_care_about_perfect_pi.html"},
    {10072, "swing_rhythms.html"}, {10073, "system_requirements.html"},
    {10074, "training_mode.html"}, {10075, "what_are_the_benefits_of_ear_t.html"},
    {10077, "credits.html"}, {10078, "cantorix_tips.html"},
    {10079, "user_properties.html"}, {10081, "editing_the_melody_database.html"},
};

}  // namespace

const std::vector<tLanguageTableRow>& LanguageTable()
{
    static const std::vector<tLanguageTableRow> table = {
        {"en", "English_US"}, {"en-GB", "English_UK"}, {"zh", "Chinese"}, {"zh-Hant", "Chinese_trad"},
        {"zh-Hans", "Chinese_simp"}, {"cs", "Czech"}, {"da", "Dansk"}, {"nl", "Nederlands"},
        {"fi", "Suomi"}, {"fr", "Francais"}, {"de", "Deutsch"}, {"el", "Greek"}, {"he", "Hebrew"},
        {"hu", "Magyar"}, {"it", "Italiano"}, {"ja", "Japanese"}, {"ko", "Korean"}, {"nb", "Norsk"},
        {"pl", "Polski"}, {"pt", "Portugues"}, {"ru", "Russian"}, {"sr", "Srpski"}, {"sk", "Slovak"},
        {"tr", "Turkish"}, {"es", "Espanol"}, {"ca", "Catala"}, {"sv", "Svenska"},
    };
    return table;
}

void GetPreferredLanguages(std::vector<std::string>& list) { list = PreferredLanguageCodes(); }

// Each base code goes right behind its regional form, ahead of the user's next choice: {"pt-BR",
// "de"} becomes {"pt-BR", "pt", "de"}. The result is built in a second list because appending to
// the one being walked would invalidate the loop.
void AddBaseLanguageCodes(std::vector<std::string>& list)
{
    std::vector<std::string> out;
    for (const std::string& code : list) {
        out.push_back(code);
        const std::size_t dash = code.find('-');
        if (dash != std::string::npos)
            out.push_back(code.substr(0, dash));
    }
    list = std::move(out);
}

// The comparison is exact, case included. An unknown code such as "pt-BR" leaves fileName empty,
// which callers treat as no match.
void LanguageCodeToFileName(std::string_view code, std::string& fileName)
{
    fileName.clear();
    for (const tLanguageTableRow& row : LanguageTable())
        if (code == row.Code) {
            fileName = row.FileName;
            return;
        }
}

void FirstLanguageFileName(const std::string& folder, std::string& name)
{
    name.clear();
    for (const std::string& entry : EntryNames(folder, false)) {
        // The length test demands at least one character before ".lan" and also keeps the substr
        // offset from wrapping around on short names.
        if (entry.size() > 4 && Lower(entry.substr(entry.size() - 4)) == ".lan" && entry.front() != '.') {
            name = entry.substr(0, entry.find('.'));
            return;
        }
    }
}

// Builds the names to try, best first. With {"pt-BR"} the codes become pt-BR, pt and en, which
// give Portugues and English_US, followed by the first .lan file in the folder if it is not listed
// yet. Names may repeat, which only costs another lookup.
void GetLanguageCandidatesFor(const std::vector<std::string>& preferred, std::vector<std::string>& list,
                              const std::string& languageFolder)
{
    std::vector<std::string> scratch = preferred;
    AddBaseLanguageCodes(scratch);
    if (std::none_of(scratch.begin(), scratch.end(), [](const std::string& c) { return Lower(c) == "en"; }))
        scratch.push_back("en");
    list.clear();
    for (const std::string& code : scratch) {
        std::string name;
        LanguageCodeToFileName(code, name);
        if (!name.empty())
            list.push_back(name);
    }
    // Still needed after the step above: a preferred code spelled "EN" counts as English there but
    // finds no row in the case-sensitive table.
    if (!Contains(list, "English_US"))
        list.push_back("English_US");
    // Last resort, so that a folder holding only a language outside the table still yields a
    // candidate.
    std::string first;
    FirstLanguageFileName(languageFolder, first);
    if (!first.empty() && !Contains(list, first))
        list.push_back(first);
}

void GetLanguageCandidates(std::vector<std::string>& list, const std::string& languageFolder)
{
    std::vector<std::string> preferred;
    GetPreferredLanguages(preferred);
    GetLanguageCandidatesFor(preferred, list, languageFolder);
}

void ChooseLanguageFile(std::string& languageName, std::string& helpFolder, const std::string& languageFolder)
{
    languageName.clear();
    helpFolder.clear();
    std::vector<std::string> candidates;
    GetLanguageCandidates(candidates, languageFolder);
    // FindLanguageFile writes languageName only on a match, so it stays empty when no candidate
    // has a file. FindHelpFolder then goes straight to the candidates.
    for (const std::string& c : candidates)
        if (FindLanguageFile(languageFolder, c, languageName))
            break;
    FindHelpFolder(languageName, languageFolder, helpFolder);
}

// Prefers the language's own folder and otherwise takes the first candidate that has one, so the
// help may be in a different language from the interface. The fallback fills only an empty
// helpFolder, which is why ChooseLanguageFile clears it beforehand.
void FindHelpFolder(const std::string& languageName, const std::string& languageFolder, std::string& helpFolder)
{
    const std::string own = HelpFolderOf(languageFolder, languageName);
    if (!own.empty()) {
        helpFolder = own;
        return;
    }
    std::vector<std::string> candidates;
    GetLanguageCandidates(candidates, languageFolder);
    for (const std::string& c : candidates) {
        if (!helpFolder.empty())
            break;
        helpFolder = HelpFolderOf(languageFolder, c);
    }
}

// Accepts only names that can stand as a single path component: no separators, no leading dot and
// no "..". The length 3 is spelled out because the set contains a NUL, at which a plain C string
// would end.
bool IsSafeLanguageName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos
        && name.find("..") == std::string_view::npos;
}

// A request for "deutsch" matches "Deutsch.LAN" on disk and returns "Deutsch", without the
// extension. On false, fileName keeps its old value.
bool FindLanguageFile(const std::string& languageFolder, std::string_view name, std::string& fileName)
{
    if (!IsSafeLanguageName(name))
        return false;
    const std::string wanted = Lower(name) + ".lan";
    for (const std::string& entry : EntryNames(languageFolder, false))
        if (Lower(entry) == wanted) {
            fileName = entry.substr(0, entry.size() - 4);
            return true;
        }
    return false;
}

void HelpContextToFile(int helpContext, std::string& pageName)
{
    // Set before the search so that an unlisted context still opens something: 10002 gives
    // interval_comparison.html, 10017 the start page.
    pageName = kHelpStartPage;
    for (const tHelpPage& p : kHelpPages)
        if (p.context == helpContext) {
            pageName = p.page;
            return;
        }
}

void ShowHelpTopic(int helpContext)
{
    if (HelpFolder.empty())
        return;
    std::string page;
    HelpContextToFile(helpContext, page);
    const std::string path = HelpFolder + page;
    // The callback holds its own copy of path, so it does not depend on this function's locals if
    // it runs after the return.
    OpenDocument(path, [path](bool shown) {
        // This language text is a format that receives the path; SafeFormat is used because
        // language texts come from files users can edit.
        constexpr int kTxtHelpNotShown = 9040;
        if (!shown)
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtHelpNotShown), {path}), "");
    });
}

}  // namespace OSCommon
