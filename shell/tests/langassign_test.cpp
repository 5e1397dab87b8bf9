/*
 * Tests how numbered language texts reach their destinations: message variables, shared text
 * tables, form controls and exercise windows. A text goes in by its number through the assigner,
 * which applies the value rule for that number and writes the result to every place fed by it.
 * Forms and the language host are fakes that keep what they receive. Texts that depend on several
 * others are built in a second step, RefreshDerivedTexts, which has to run after the texts it
 * combines.
 */
#include "shell/langassign.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/globaltexts.h"
#include "core/users.h"
#include "music/builtintones.h"
#include "music/profiles.h"
#include "music/tonenaming.h"
#include "music/voices.h"
#include "platform/langtexts.h"
#include "shell/tests/fake_langforms.h"

namespace {

using namespace Language;

// Records what the assigner sends to exercise windows, keyed by exercise, kind of text and index.
// The teacher switch decides whether rows for teacher-only forms are applied.
class Host final : public tSilentLanguageHost {
public:
    bool teacher = false;
    bool TeacherFormsCreated() const override { return teacher; }
    void SetExerciseText(int exercise, tExerciseTextKind kind, int index, const std::string& text) override
    {
        exerciseTexts[{exercise, static_cast<int>(kind), index}] = text;
    }
    void SetAnswerInstrumentName(std::string_view instrument, const std::string& name) override
    {
        instruments[std::string(instrument)] = name;
    }
    void SetExerciseActionTexts(int exercise, const std::string& caption, const std::string& hint) override
    {
        // Caption and hint are joined with a bar so that one comparison checks both.
        copied[exercise] = caption + "|" + hint;
    }
    std::map<std::tuple<int, int, int>, std::string> exerciseTexts;
    std::map<std::string, std::string> instruments;
    std::map<int, std::string> copied;
};

// Every component the main rows and the special branches name.
void AddMainForms(FakeLangForms& forms)
{
    for (const tLangControlRow& row : MainControlRows()) {
        // Several rows may name the same component, for instance one row per list entry, so it is
        // added once only.
        if (!forms.HasObject(row.Form, row.Object))
            forms.Add(row.Form, row.Object);
        auto& items = forms.At(row.Form, row.Object).items;
        // A row that writes entry n needs at least n + 1 entries, so a row for entry 3 makes the
        // list four long. Without this the assigner would throw an index error.
        if (row.Property == tLangProperty::Item && static_cast<int>(items.size()) <= row.Item)
            items.resize(static_cast<std::size_t>(row.Item + 1), {"x", 0});
    }
    forms.Add("tCantorixMain", "Menub_EmailTutor");
    forms.Add("tTalMainCommon", "Action_DeleteSelfResults");
    forms.Add("tTalMainCommon", "Action_ViewToolb_Extra");
    forms.Add("tCantorixMain", "Menu_AnswerInput");
    forms.Add("tCantorixMain", "MenubSpin_AutoReplayDelay");
    forms.Add("tCantorixMain", "MenubSpin_AutoNewDelay");
    auto& autoNew = forms.Add("tCantorixMain", "Menub_AutoNewQuestion");
    // The values 0, 10, up to 70 differ from the positions, so a test can tell which of the two a
    // caption was built from.
    for (int i = 0; i < 8; ++i)
        autoNew.items.push_back({"item" + std::to_string(i), 10 * i});
    auto& replay = forms.Add("tCantorixMain", "Menub_ReplayQuestion");
    // Here the values run from 1 to 5, one more than the position, for the same purpose.
    for (int i = 0; i < 5; ++i)
        replay.items.push_back({"r" + std::to_string(i), i + 1});
}

class LangAssign : public ::testing::Test {
protected:
    // Adding the forms for every test matters because a registered form that lacks a named
    // component makes the assigner throw.
    void SetUp() override { AddMainForms(forms); }
    void Main(int id, const std::string& text) { assigner.AssignMainText(id, text); }

    // The scoped text stores come first, so they are in place before the assigner is built and are
    // removed after it is gone. The assigner comes last because it is built from forms and host.
    LangTexts::ScopedLangTexts texts;
    GlobalTexts::ScopedGlobalTexts tables;
    ScopedShellTexts shellTables;
    FakeLangForms forms;
    Host host;
    tLanguageAssigner assigner{forms, host};
};

TEST_F(LangAssign, ValueRules)
{
    struct Case {
        tLangValue value;
        const char* text;
        const char* expected;
    };
    // EnsureAmpersand has two cases because it adds a leading "&" only when the text has none:
    // "Input" changes and "In&put" does not. NoAmpersands removes all of them, not just the first.
    const Case cases[] = {
        {tLangValue::Text, "&Open", "&Open"},         {tLangValue::Ellipsis, "Print", "Print..."},
        {tLangValue::NoAmpersands, "&Op&en", "Open"}, {tLangValue::AmpersandFirst, "Help", "&Help"},
        {tLangValue::Colon, "Name", "Name:"},         {tLangValue::Www, "Bugs", "Bugs (www)"},
        {tLangValue::Octave8vb, "Treble", "Treble (8vb)"},
        {tLangValue::EnsureAmpersand, "Input", "&Input"}, {tLangValue::EnsureAmpersand, "In&put", "In&put"},
        {tLangValue::EllipsisBeta, "Insert", "Insert... (beta)"},
        {tLangValue::NextButton, "Next", "&Next >"}, {tLangValue::PreviousButton, "Back", "< &Back"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyValue(c.value, c.text), c.expected) << c.text;
}

TEST_F(LangAssign, MessageVariables)
{
    // Each entry gives the number and text assigned, then the variable to look at and its expected
    // value. One number can fill two variables: 1920 writes "Range" to itself and "Range:" to 338,
    // and 4351 keeps its plain title beside a second one with a colon.
    const std::vector<std::tuple<int, const char*, int, const char*>> cases = {
        {94, "More", 94, "More..."},
        {102, "beta", 102, "(beta)"},
        {550, "Permissions", 550, "Permissions..."},
        {1920, "Range", 338, "Range:"},
        {1920, "Range", 1920, "Range"},
        {4059, "Total", 4059, "Total="},
        {4351, "Title", 4351, "Title"},
        {4351, "Title", SecondTextNumber(4351), "Title:"},
        {5110, "Browse", SecondTextNumber(5110), "Browse..."},
        {80, "Help", SecondTextNumber(80), "Help"},
        {5112, "Next", 5112, "&Next >"},
        {5113, "Back", 5113, "< &Back"},
        {401, "Gap", 401, "Gap"},
    };
    for (const auto& [id, text, target, expected] : cases) {
        Main(id, text);
        EXPECT_EQ(LangText(target), expected) << id << " -> " << target;
    }
}

TEST_F(LangAssign, TablesAndObjects)
{
    Main(5186, "%d times");
    // Entry 2 has its number filled in at once, while entry 3 keeps the %d as a template for other
    // counts.
    EXPECT_EQ(GlobalTexts::Tables().RepeatLimitTexts[2], "2 times");
    EXPECT_EQ(GlobalTexts::Tables().RepeatLimitTexts[3], "%d times");

    tCXProfiles profiles;
    // The global pointer refers to a local object, so it is set back to null right after the
    // assignment that needs it.
    ProfilesUnit::SetProfiles(&profiles);
    // The voice range table is not covered by the scoped stores of the fixture, so the old entry
    // is kept and put back below.
    const std::string before = DataAxs::VoiceRangeTexts()[14];
    Main(3704, "Gui&tar");
    ProfilesUnit::SetProfiles(nullptr);
    // The table entry loses its ampersand and gains the tuning, while the profile filled from the
    // same text takes it unchanged.
    EXPECT_EQ(DataAxs::VoiceRangeTexts()[14], "Guitar (EADGBE)");
    bool found = false;
    for (int i = 0; i < profiles.Count(); ++i)
        if (profiles.GetProfile(i)->Name == "Gui&tar")
            found = true;
    EXPECT_TRUE(found) << "the profile keeps its ampersand";
    DataAxs::VoiceRangeTexts()[14] = before;

    // Exercise 14 has a text of its own, 5234, but it arrives in the field numbered 5221, the one
    // that 5221 fills for exercise 1.
    Main(5221, "About chords");
    Main(5234, "About imitation");
    // One text feeds two exercises under different field numbers: 821 in exercise 4 and 1116 in
    // exercise 14.
    Main(821, "Tap");
    Main(205, "New");
    EXPECT_EQ((host.exerciseTexts[{1, int(tExerciseTextKind::Field), 5221}]), "About chords");
    EXPECT_EQ((host.exerciseTexts[{14, int(tExerciseTextKind::Field), 5221}]), "About imitation");
    EXPECT_EQ((host.exerciseTexts[{4, int(tExerciseTextKind::Field), 821}]), "Tap");
    EXPECT_EQ((host.exerciseTexts[{14, int(tExerciseTextKind::Field), 1116}]), "Tap");
    EXPECT_EQ((host.exerciseTexts[{9, int(tExerciseTextKind::Button), 0}]), "New");

    Main(3782, std::string(300, 'a'));
    // Instrument names are cut at 255 bytes, so 300 letters lose the last 45.
    EXPECT_EQ(host.instruments["MultipleChoice"].size(), 255u);

    Main(5311, "First tip");
    Main(5216, "Paragraph");
    // The table index is the distance from a base number: 5311 - 5310 = 1 for tips and 5216 - 5210
    // = 6 for the paragraphs.
    EXPECT_EQ(ShellTexts().TipTexts[1], "First tip");
    EXPECT_EQ(ShellTexts().TxtTable5210[6], "Paragraph");

    // A staff voice's name by its kind comes from the language.
    Main(3286, "Melodie");
    Main(3296, "Tenor");
    tCXStaffVoice voice(false, "");
    std::string name;
    // The voice has no name of its own, so GetVoiceName uses the kind: 2 gives text 3286 and 5
    // gives text 3296.
    voice.NameKind = 2;
    voice.GetVoiceName(name);
    EXPECT_EQ(name, "Melodie");
    voice.NameKind = 5;
    voice.GetVoiceName(name);
    EXPECT_EQ(name, "Tenor");
    // Kind names outlive the fixture, so they are emptied again to keep later tests independent of
    // this one.
    VoicesUnit::SetVoiceKindName(2, "");
    VoicesUnit::SetVoiceKindName(5, "");
}

TEST_F(LangAssign, FileMenuOfEveryRegisteredWindow)
{
    // Rows of the table's shape over test forms: one id, four windows.
    const tLangControlRow rows[] = {
        {5, "tCantorixMain", "Menu_File", tLangProperty::Caption, tLangValue::Text, 0},
        {5, "tUserListParentForm", "Menu_File", tLangProperty::Caption, tLangValue::Text, 0},
        {5, "tExSetupParentForm", "Menu_File", tLangProperty::Caption, tLangValue::Text, 0},
        {5, "TTutorEditor", "Menu_File", tLangProperty::Caption, tLangValue::Text, 0},
        {80, "TTutorEditor", "Menub_help", tLangProperty::Caption, tLangValue::AmpersandFirst, 0},
    };
    FakeLangForms test;
    for (const auto& row : rows)
        test.Add(row.Form, row.Object);
    // A separate host lets this test switch teacher forms on halfway without touching the
    // fixture's assigner.
    class RowHost final : public tSilentLanguageHost {
    public:
        bool teacher = false;
        bool TeacherFormsCreated() const override { return teacher; }
    } rowHost;
    tLanguageAssigner a{test, rowHost};
    auto apply = [&](int id, const std::string& text) { a.ApplyRows(rows, id, text); };
    EXPECT_EQ(FormCondition("TTutorEditor"), tFormCondition::TeacherForms);
    apply(5, "File");
    apply(80, "Help");
    EXPECT_EQ(test.At("tCantorixMain", "Menu_File").caption, "File");
    EXPECT_EQ(test.At("tExSetupParentForm", "Menu_File").caption, "File");
    // The caption is still the fake's starting "x": rows for the teacher's editor are skipped
    // while its forms do not exist, and the other windows are written all the same.
    EXPECT_EQ(test.At("TTutorEditor", "Menu_File").caption, "x");
    EXPECT_EQ(test.At("TTutorEditor", "Menub_help").caption, "x");
    rowHost.teacher = true;
    // The texts have to be assigned again, since rows skipped earlier are not remembered and
    // applied later.
    apply(5, "File");
    apply(80, "Help");
    EXPECT_EQ(test.At("TTutorEditor", "Menu_File").caption, "File");
    EXPECT_EQ(test.At("TTutorEditor", "Menub_help").caption, "&Help");
}

TEST_F(LangAssign, MainRowsAndSpecialBranches)
{
    Main(5, "File");
    Main(80, "Help");
    Main(10, "Open Setup");
    Main(21, "&Results");
    Main(5175, "Treble");
    EXPECT_EQ(forms.At("tCantorixMain", "Menu_File").caption, "File");
    EXPECT_EQ(forms.At("tCantorixMain", "Menu_Help").caption, "&Help");
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_LoadExSetup").caption, "Open Setup...");
    // The same text may serve as caption and hint, but a hint has no shortcut key, so the "&" is
    // taken out.
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_Results").hint, "Results") << "a hint loses its \"&\"";
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_Clef_G8vb").caption, "Treble (8vb)");

    // One text goes to two places with opposite rules. The toolbar action shows it without "&",
    // and the menu needs one, adding it in front only if the text has none, as the second call
    // shows.
    Main(245, "Answer Input");
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_ViewToolb_Extra").caption, "Answer Input");
    EXPECT_EQ(forms.At("tCantorixMain", "Menu_AnswerInput").caption, "&Answer Input");
    Main(245, "Answer &Input");
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_ViewToolb_Extra").caption, "Answer Input");
    EXPECT_EQ(forms.At("tCantorixMain", "Menu_AnswerInput").caption, "Answer &Input");

    // The spin caption takes the text as it is. Menu entries with a number get the text followed
    // by their stored value, not their position: entry 5 of the first menu holds 50, and entry 3
    // of the replay menu holds 4. Earlier entries keep their own wording.
    Main(5181, "Delay");
    EXPECT_EQ(forms.At("tCantorixMain", "MenubSpin_AutoNewDelay").caption, "Delay");
    const auto& autoNew = forms.At("tCantorixMain", "Menub_AutoNewQuestion").items;
    EXPECT_EQ(autoNew[4].text, "item4");
    EXPECT_EQ(autoNew[5].text, "Delay 50");
    EXPECT_EQ(autoNew[7].text, "Delay 70");
    const auto& replay = forms.At("tCantorixMain", "Menub_ReplayQuestion").items;
    EXPECT_EQ(replay[2].text, "r2");
    EXPECT_EQ(replay[3].text, "Delay 4");
    // A five-item delay menu has no numbered item to change.
    forms.At("tCantorixMain", "Menub_AutoNewQuestion").items.resize(5);
    Main(5181, "Wait");
    // The numbered entries start at index 5, so a list that ends at index 4 is left alone instead
    // of causing an index error.
    EXPECT_EQ(forms.At("tCantorixMain", "Menub_AutoNewQuestion").items[4].text, "item4");

    Main(3786, "Solfege");
    EXPECT_EQ(host.instruments["SolfegeKeyboard"], "Solfege");
}

TEST_F(LangAssign, DeleteResultsButtonIsSizedToItsCaption)
{
    // At this point the two user-list components used below have not been added by this test, and
    // the assignment still reaches the main action.
    Main(26, "Delete Results");
    EXPECT_EQ(forms.At("tTalMainCommon", "Action_DeleteSelfResults").caption, "Delete Results...");
    forms.Add("tUserListParentForm", "Action_DeleteListuserResults");
    forms.Add("tUserListParentForm", "Toolb_User_DeleteResults");
    Main(26, "Delete Results");
    EXPECT_EQ(forms.At("tUserListParentForm", "Action_DeleteListuserResults").caption, "Delete Results...");
    // "Delete Results..." has 17 characters at 7 units each, so the width is 119 + 8 = 127. It is
    // measured on the finished caption, with the dots included.
    EXPECT_EQ(forms.At("tUserListParentForm", "Toolb_User_DeleteResults").width, 7 * 17 + 8)
        << "the caption's width in the button's font plus 8";
}

TEST_F(LangAssign, ListEntriesAndTeacherOnlyCaptions)
{
    Main(5184, "No Limit");
    EXPECT_EQ(forms.At("tCantorixMain", "Menub_ReplayQuestionLimit").items[0].text, "No Limit");
    // An emptied list stands for a form that does not match the table. The error must surface
    // rather than the text being dropped silently.
    forms.At("tCantorixMain", "Menub_ReplayQuestionLimit").items.clear();
    EXPECT_THROW(Main(5185, "Once"), ELanguageAssignError) << "a missing entry is an index error";

    Main(4009, "E-mail Course");
    // The component exists, so the unchanged "x" comes from the teacher condition and not from a
    // missing control.
    EXPECT_EQ(forms.At("tCantorixMain", "Menub_EmailTutor").caption, "x");
    host.teacher = true;
    Main(4009, "E-mail Course");
    EXPECT_EQ(forms.At("tCantorixMain", "Menub_EmailTutor").caption, "E-mail Course");
}

TEST_F(LangAssign, MissingComponentOfARegisteredFormEndsTheFile)
{
    forms.forms["tTalMainCommon"].erase("Action_Print");
    EXPECT_THROW(Main(18, "Print"), ELanguageAssignError);
    EXPECT_EQ(LangText(18), "Print") << "the variable was written before the control";
    // The check walks the whole table and returns the faults as texts instead of throwing at the
    // first one, so a mismatch can be found without assigning any language.
    const auto faults = CheckControlRows(forms, MainControlRows());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("Action_Print"), std::string::npos);
    // A form that is not registered is passed over.
    forms.forms.erase("tTalMainCommon");
    // A whole form may be absent, and its rows are then skipped. Only a form that is present but
    // incomplete is an error.
    EXPECT_NO_THROW(Main(18, "Print"));
}

TEST_F(LangAssign, RefreshOfDerivedTexts)
{
    auto& intervals = forms.Add("tCantorixMain", "Menu_AddInterval");
    // The 18 entries are eight intervals down, the unison at 8, an untouched entry at 9 and eight
    // intervals up.
    for (int i = 0; i < 18; ++i)
        intervals.items.push_back({"i" + std::to_string(i), 0});
    auto& timeLimit = forms.Add("tCantorixMain", "Menub_AnswerTimeLimit");
    timeLimit.items.push_back({"none", 0});
    auto& replayLimit = forms.Add("tCantorixMain", "Menub_ReplayQuestionLimit");
    for (int i = 0; i < 5; ++i)
        replayLimit.items.push_back({"l" + std::to_string(i), i});

    // The two formats and the interval names are assigned separately and are combined only by the
    // refresh, so their order here does not matter.
    Main(3194, "%s down");
    Main(3196, "%s up");
    Main(3171, "Unison");
    for (int k = 1; k <= 8; ++k)
        Main(3171 + k, "I" + std::to_string(k));
    Main(4529, "%d seconds");
    Main(5186, "%d times");
    Main(200, "Chords");
    Main(5320, "Visit %s");
    Main(5321, "No percent");
    // Builds the interval menu, the numbered menu entries, the exercise names and the tips with a
    // placeholder from the texts stored so far.
    assigner.RefreshDerivedTexts();

    const auto& items = forms.At("tCantorixMain", "Menu_AddInterval").items;
    EXPECT_EQ(items[8].text, "Unison");
    // Interval k goes to entry 8 - k downwards and 9 + k upwards: k = 1 fills 7 and 10, and k = 8
    // fills 0 and 17.
    EXPECT_EQ(items[7].text, "I1 down");
    EXPECT_EQ(items[0].text, "I8 down");
    EXPECT_EQ(items[9].text, "i9") << "item 9 is not touched";
    EXPECT_EQ(items[10].text, "I1 up");
    EXPECT_EQ(items[17].text, "I8 up");
    EXPECT_EQ(forms.At("tCantorixMain", "Menub_AnswerTimeLimit").items[0].text, "none")
        << "a one-item time-limit menu stays as it is";
    // The count comes from the entry's stored value, 3, which is put into "%d times".
    EXPECT_EQ(forms.At("tCantorixMain", "Menub_ReplayQuestionLimit").items[3].text, "3 times");
    EXPECT_EQ(GlobalTexts::Tables().ExerciseNames[1], "Chords");
    // Exercise 1 passes its name on to its action as caption and hint alike.
    EXPECT_EQ(host.copied[1], "Chords|Chords");
    // The %s in the tip is replaced by the support address, itself a language text. Tip 11 has no
    // placeholder and stays as written.
    EXPECT_EQ(ShellTexts().TipTexts[10], "Visit " + LangText(LangTexts::kTxtSupportAddress));
    EXPECT_EQ(ShellTexts().TipTexts[11], "No percent");

    // Without "%" the tip stays as it is.
    Main(5320, "Visit our page");
    assigner.RefreshDerivedTexts();
    EXPECT_EQ(ShellTexts().TipTexts[10], "Visit our page");

    // With a second entry present the menu is refreshed: the value 30 goes into "%d seconds", and
    // entry 0 keeps its own text.
    timeLimit.items.push_back({"t", 30});
    assigner.RefreshDerivedTexts();
    EXPECT_EQ(forms.At("tCantorixMain", "Menub_AnswerTimeLimit").items[1].text, "30 seconds");
}

TEST_F(LangAssign, TransposingInstrumentsFillOneTableFromEitherDialog)
{
    assigner.AssignProgramSettingsText(5686, "From settings");
    assigner.AssignMicWizardText(5648, "From wizard");
    // This table runs backwards: the index is 5686 minus the text number, so 5686 is entry 0 and
    // 5648 is entry 38.
    EXPECT_EQ(GlobalTexts::Tables().TxtTable5648[0], "From settings");
    EXPECT_EQ(GlobalTexts::Tables().TxtTable5648[38], "From wizard");
    assigner.AssignMicWizardText(5686, "Again");
    // Both dialogs write the same entry, so the last assignment wins whichever dialog it came
    // from.
    EXPECT_EQ(GlobalTexts::Tables().TxtTable5648[0], "Again");

    class Wizard final : public tSilentLanguageHost {
    public:
        int MicWizardPageCount() const override { return 4; }
        void SetDialogTextField(int id, const std::string& text) override { fields[id] = text; }
        std::map<int, std::string> fields;
    } wizard;
    tLanguageAssigner a{forms, wizard};
    a.AssignMicWizardText(5605, "Step %d");
    a.AssignMicWizardText(5606, "%s level");
    // The page count of the host, 4, is put in while the text is assigned, so the dialog field
    // receives finished text.
    EXPECT_EQ(wizard.fields[5605], "Step 4");
    EXPECT_EQ(wizard.fields[5606], "%s level") << "only 5605 is a format";
}

TEST_F(LangAssign, ChordQualityNamesAreLowerCased)
{
    const int chord = MusicDef::ChordForQuality(4);
    // A negative result would mean that no chord has this quality, and the text number below could
    // not be worked out from it.
    ASSERT_GE(chord, 0);
    Main(BuiltinTones::ChordTextId(chord), "ÄUG");
    assigner.RefreshDerivedTexts();
    // The first letter is not ASCII, so this also checks that lower-casing handles more than A to
    // Z.
    EXPECT_EQ(MusicDef::ChordSuffix(4), "äug");
    // Chord suffixes and built-in names are held outside the fixture's scoped stores, so both are
    // reset by hand for the tests that follow.
    MusicDef::ResetChordSuffixes();
    BuiltinTones::ResetNames();
}

}  // namespace
