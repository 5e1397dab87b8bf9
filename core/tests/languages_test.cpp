/*
 * Checks how a list of preferred languages turns into a language file and a help folder, and how
 * help numbers and language codes are looked up. The folder tests fill a temporary directory with
 * small .lan files and help folders, pass its path to the OSCommon functions and compare the names
 * that come back. Commands go to a recording runner and message boxes to a fake host, so the tests
 * can read what would have been opened or shown. OSCommon::HelpFolder is global and shared by the
 * tests, so the fixture empties it after each one.
 */
#include "core/languages.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "platform/langtexts.h"
#include "platform/shellcmd.h"
#include "platform/tests/scoped_env.h"
#include "platform/tests/temp_folder.h"
#include "core/tests/fake_dialog_host.h"

namespace {

namespace fs = std::filesystem;

// File and Help append names straight to m_dir, so the folder path has to end in a slash.
class LanguageFolderTest : public ::testing::Test {
protected:
    // The global outlives the fixture. Left set, it would break the test that expects no command
    // while the folder is still unknown, depending on the order in which the tests run.
    void TearDown() override { OSCommon::HelpFolder.clear(); }
    // The stream is a temporary, so the file is closed and complete before the next statement
    // looks for it.
    void File(const std::string& name) { std::ofstream(m_dir + name) << "x"; }
    void Help(const std::string& language)
    {
        // The folder has to come first, because an ofstream does not create missing directories
        // and would fail without a word.
        fs::create_directories(m_dir + language);
        File(language + "/welcome_to_cantorix_6.html");
    }

    // Must stay above m_dir, which is initialised from it; members are initialised in the order
    // they are declared.
    TempFolder m_folder{"languages"};
    const std::string m_dir = m_folder.Path();
};

using Names = std::vector<std::string>;

}  // namespace

// The expected list holds the names for the preferred codes in their order, then English_US, then
// the folder's first language file. With "zh-Hans" the full code gives Chinese_simp and its base
// "zh" gives Chinese, before the two fallbacks follow.
TEST_F(LanguageFolderTest, CandidatesFollowThePreferredLanguages)
{
    File("Aardvark.lan");   // the folder's first language file in name order
    File("Deutsch.lan");
    File("notes.txt");
    struct Case { Names preferred; Names candidates; };
    const Case cases[] = {
        {{"de-DE", "fr"}, {"Deutsch", "Francais", "English_US", "Aardvark"}},
        {{"en-GB"}, {"English_UK", "English_US", "Aardvark"}},
        {{"zh-Hans"}, {"Chinese_simp", "Chinese", "English_US", "Aardvark"}},
        {{"pt-BR"}, {"Portugues", "English_US", "Aardvark"}},
        {{"de", "de-AT"}, {"Deutsch", "Deutsch", "English_US", "Aardvark"}},   // repeats stay
        {{"EN"}, {"English_US", "Aardvark"}},   // "en" counts as present; codes match by case
        {{}, {"English_US", "Aardvark"}},
    };
    for (const Case& c : cases) {
        // The old entry shows that the list is replaced and not added to.
        Names list{"stale"};
        OSCommon::GetLanguageCandidatesFor(c.preferred, list, m_dir);
        // An empty preference list has no element 0, so it gets a label of its own.
        EXPECT_EQ(list, c.candidates) << (c.preferred.empty() ? "none" : c.preferred[0]);
    }
}

// Here the folder's first language file is English_US itself, which is already in the list as the
// fallback. Francais is listed although it has no file: candidates are names to try, not files
// that were found.
TEST_F(LanguageFolderTest, TheFolderFileIsNotRepeated)
{
    File("English_US.lan");
    Names list;
    OSCommon::GetLanguageCandidatesFor({"fr"}, list, m_dir);
    EXPECT_EQ(list, (Names{"Francais", "English_US"}));
}

TEST_F(LanguageFolderTest, LanguageFilesAreFoundWithoutRegardToCase)
{
    File("deutsch.LAN");
    std::string name;
    EXPECT_TRUE(OSCommon::FindLanguageFile(m_dir, "Deutsch", name));
    // The name comes back as spelled on disk, without its extension, so a caller can build a path
    // that works on a case-sensitive file system.
    EXPECT_EQ(name, "deutsch");
    struct Case { const char* name; bool found; };
    // A name has to be a plain file name: one with a path in it, a leading dot or no characters at
    // all finds nothing, even though deutsch.LAN is in the folder.
    const Case cases[] = {{"DEUTSCH", true}, {"Francais", false}, {"../deutsch", false}, {"sub/deutsch", false},
                          {".deutsch", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(OSCommon::FindLanguageFile(m_dir, c.name, name), c.found) << c.name;
}

TEST_F(LanguageFolderTest, ChoosesTheFirstCandidateWithAFileAndItsHelp)
{
    // Pins the locale variables so that the result does not depend on the machine running the
    // test. French comes first but has no file here, so the choice moves on to German.
    const ScopedEnv env({{"LANGUAGE", "fr_FR:de_DE"}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "fr_FR.UTF-8"}});
    File("deutsch.lan");
    File("English_US.lan");
    Help("English_US");
    std::string name, help;
    OSCommon::ChooseLanguageFile(name, help, m_dir);
    EXPECT_EQ(name, "deutsch");
    // The language file and the help folder are chosen separately, so a German interface can come
    // with English help.
    EXPECT_EQ(help, m_dir + "English_US/");   // Deutsch has no help pages here
    // A second call looks at the folder again and now finds German help. The path uses the
    // folder's spelling "Deutsch", not the language file's "deutsch".
    Help("Deutsch");
    OSCommon::ChooseLanguageFile(name, help, m_dir);
    EXPECT_EQ(help, m_dir + "Deutsch/");
}

TEST_F(LanguageFolderTest, AHelpFolderIsKeptWhenNoneIsFound)
{
    // The help argument is both input and output: a failed search leaves the caller's value in
    // place, so it can hold a default beforehand.
    std::string help = "/kept/";
    OSCommon::FindHelpFolder("Nowhere", m_dir, help);
    EXPECT_EQ(help, "/kept/");
    // A language name that climbs out of the base folder must not change the result either.
    OSCommon::FindHelpFolder("../../etc", m_dir, help);
    EXPECT_EQ(help, "/kept/");
}

TEST_F(LanguageFolderTest, HelpOpensOnlyOnceAFolderIsKnown)
{
    ShellCmd::RecordingRunner runner;
    const ShellCmd::ScopedRunner scope(runner);
    // HelpFolder is still empty at this point, so the request ends without a command.
    OSCommon::ShowHelpTopic(10044);
    EXPECT_TRUE(runner.commands.empty());
    OSCommon::HelpFolder = m_dir;
    OSCommon::ShowHelpTopic(10044);
    // Stops the test here if nothing ran, since the next line reads the first command.
    ASSERT_EQ(runner.commands.size(), 1u);
    // The page path is the folder and the file name simply joined, passed as the command's last
    // argument.
    EXPECT_EQ(runner.commands[0].back(), m_dir + "scales_and_modes.html");
}

TEST_F(LanguageFolderTest, AHelpPageNothingShowsIsNamedInABox)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost dialogs(host);
    LangTexts::ScopedLangTexts texts;
    // Sets the text in the test itself, so the expected message does not depend on an installed
    // language file. The %s takes the full path of the page.
    texts.Texts().Set(9040, "The help page %s could not be opened.");
    ShellCmd::RecordingRunner runner;
    const ShellCmd::ScopedRunner scope(runner);
    OSCommon::HelpFolder = m_dir;
    // While the answer is held back the outcome is unknown, so a box at this point would be
    // premature.
    runner.holdStarted = true;   // the browser is still coming up: nothing to say yet
    OSCommon::ShowHelpTopic(10044);
    EXPECT_TRUE(host.boxes.empty());
    runner.AnswerHeld();
    EXPECT_TRUE(host.boxes.empty()) << "shown";
    runner.holdStarted = false;
    // Two kinds of failure, a status of 3 and a run that reports false with -1. Each must give one
    // box, hence the two boxes expected below.
    for (const ShellCmd::RunResult failed : {ShellCmd::RunResult{true, 3}, ShellCmd::RunResult{false, -1}}) {
        runner.result = failed;
        OSCommon::ShowHelpTopic(10044);
    }
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].message, "The help page " + m_dir + "scales_and_modes.html could not be opened.");
    OSCommon::HelpFolder.clear();
}

TEST(HelpContexts, EveryNumberHasItsPage)
{
    const std::map<int, std::string> pages = {
        {10002, "interval_comparison.html"}, {10003, "intv_chord_scale_id.html"},
        {10004, "interval_singing.html"}, {10005, "chord_progressions.html"}, {10006, "melodic_dictation.html"},
        {10007, "rhythmic_sight-reading.html"}, {10008, "rhythmic_dictation.html"},
        {10009, "rhythm_error_detection.html"}, {10010, "answer_input.html"}, {10011, "exercise_settings.html"},
        {10012, "exercise_control_settings.html"}, {10013, "customizing_interval__chord_an.html"},
        {10014, "customizing_the_rhtyhmic_activ.html"}, {10015, "customizing_the_melodic_activi.html"},
        {10016, "key_and_root_movement.html"}, {10018, "exercise_window.html"}, {10019, "getting_started.html"},
        {10020, "editing_chords_and_scales.html"}, {10021, "preferences.html"}, {10023, "statistics.html"},
        {10024, "students_results_overview.html"}, {10025, "class_administration.html"},
        {10027, "high_score.html"}, {10028, "import__export_and_back_up_of_.html"},
        {10033, "using_the_course_editor.html"}, {10035, "user_administration.html"},
        {10038, "system_administration_settings.html"}, {10039, "keyboard_shortcuts.html"},
        {10042, "intervals.html"}, {10043, "using_songs_to_memorize_interv.html"},
        {10044, "scales_and_modes.html"}, {10045, "chords_and_inversions.html"},
        {10046, "chord_progressions_and_cadence.html"}, {10050, "faq__troubleshooting.html"},
        {10051, "welcome_to_cantorix_6.html"}, {10053, "license_agreement.html"},
        {10056, "printing_results.html"}, {10057, "lesson_properties.html"}, {10061, "installation_guide.html"},
        {10062, "melodic_sight-singing.html"}, {10063, "melody_imitation.html"},
        {10064, "microphone_input_setup.html"}, {10065, "midi_input_setup.html"},
        {10069, "rhythm_imitation.html"}, {10070, "saving_custom_setups.html"},
        {10071, "should_i_care_about_perfect_pi.html"}, {10072, "swing_rhythms.html"},
        {10073, "system_requirements.html"}, {10074, "training_mode.html"},
        {10075, "what_are_the_benefits_of_ear_t.html"}, {10077, "credits.html"}, {10078, "cantorix_tips.html"},
        {10079, "user_properties.html"}, {10081, "editing_the_melody_database.html"},
    };
    // Numbers without a page of their own, which lead to the welcome page. 10051 is not among
    // them, because that page is its own entry in the map above.
    const int startPageNumbers[] = {10017, 10022, 10026, 10029, 10030, 10031, 10032, 10034, 10036, 10037,
                                    10040, 10041, 10047, 10048, 10049, 10052, 10054, 10055, 10058, 10059,
                                    10060, 10066, 10067, 10068, 10076, 10080};
    // The numbers 10002 to 10081 are 80 in all, 54 with a page and 26 without. A number dropped
    // from one list and not added to the other is caught here.
    ASSERT_EQ(pages.size() + std::size(startPageNumbers), 80u);
    std::string page;
    for (const auto& [number, expected] : pages) {
        OSCommon::HelpContextToFile(number, page);
        EXPECT_EQ(page, expected) << number;
    }
    for (const int number : startPageNumbers) {
        OSCommon::HelpContextToFile(number, page);
        EXPECT_EQ(page, "welcome_to_cantorix_6.html") << number;
    }
    // Values just outside the range on both sides, zero and a negative number also get the welcome
    // page, so a wrong context still opens something.
    for (const int number : {9999, 10001, 10082, 0, -1}) {
        OSCommon::HelpContextToFile(number, page);
        EXPECT_EQ(page, "welcome_to_cantorix_6.html") << number;
    }
}

TEST(LanguageCodes, BaseCodesFollowTheirRegionalForm)
{
    Names list{"en-GB", "zh-Hans-CN", "de"};
    OSCommon::AddBaseLanguageCodes(list);
    // The base is cut at the first hyphen: "zh-Hans-CN" adds "zh" but no "zh-Hans". A plain "de"
    // adds nothing.
    EXPECT_EQ(list, (Names{"en-GB", "en", "zh-Hans-CN", "zh", "de"}));
    std::string name = "stale";
    // Codes match by case, so "EN-GB" is unknown, and an unknown code empties the name instead of
    // leaving the old one.
    OSCommon::LanguageCodeToFileName("EN-GB", name);
    EXPECT_EQ(name, "");
    OSCommon::LanguageCodeToFileName("zh-Hant", name);
    EXPECT_EQ(name, "Chinese_trad");
    // Pins the size of the table, so adding or removing a language means changing this number too.
    EXPECT_EQ(OSCommon::LanguageTable().size(), 27u);
}
