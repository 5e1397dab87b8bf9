/*
 * Spreads each language text, by its id, to the places that hold it: the numbered message
 * variables, the global and shell tables, the controls of the forms, and the host. Each of the
 * four Assign methods first drops ids outside its own list, then writes variables and tables, and
 * last the control rows. Shell tables are reached through one current-table pointer, which a
 * ScopedShellTexts can redirect for a time. RefreshDerivedTexts belongs after the texts are
 * assigned, because it reads captions and variables back to build menus and names. A form that
 * does not exist is skipped, but a missing component in an existing form throws while texts are
 * assigned.
 */
#include "shell/langassign.h"

#include <utility>

#include "core/globaltexts.h"
#include "core/textconv.h"
#include "core/usercase.h"
#include "core/users.h"
#include "music/builtintones.h"
#include "music/profiles.h"
#include "music/tonedata.h"
#include "music/tonenaming.h"
#include "music/voices.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace Language {

namespace {

constexpr int kTxtStringCount = 9161;
constexpr int kTxtToolbarsMenu = 9530;

constexpr std::string_view kCommon = "tTalMainCommon";
constexpr std::string_view kMain = "tCantorixMain";
constexpr std::string_view kUserList = "tUserListParentForm";

tShellTextTables g_tables;
// ShellTexts returns the tables through this pointer, so readers and writers follow a redirection
// without knowing of it.
tShellTextTables* g_currentTables = &g_tables;

// Gives each entry a recognizable text until a language text replaces it: entry 3 with the stem
// "Tip " becomes "xTip 3".
template <std::size_t N>
void FillPlaceholders(std::array<std::string, N>& table, const char* stem)
{
    for (std::size_t i = 0; i < N; ++i)
        table[i] = std::string("x") + stem + std::to_string(i);
}

// Ids whose message variable holds a combination of the text.
struct VariableRule {
    int Id;
    // The variable written, which can differ from the id that brings the text: 1920 writes 338.
    int Target;
    tLangValue Value;
};
// An id may have several rules, and each of them is applied: 5110 writes its own variable and its
// second-text variable. A rule whose target is its own id replaces the plain text that
// MainVariables stored just before.
constexpr VariableRule kMainVariableRules[] = {
    {94, 94, tLangValue::Ellipsis},      {550, 550, tLangValue::Ellipsis},   {1746, 1746, tLangValue::Ellipsis},
    {5110, 5110, tLangValue::Ellipsis},  {1920, 338, tLangValue::Colon},     {1967, 1967, tLangValue::Colon},
    {4357, 4357, tLangValue::Colon},     {4601, 4601, tLangValue::Colon},    {6006, 6006, tLangValue::Colon},
    {6008, 6008, tLangValue::Colon},     {5112, 5112, tLangValue::NextButton},
    {5113, 5113, tLangValue::PreviousButton},
    {80, SecondTextNumber(80), tLangValue::Text},     {90, SecondTextNumber(90), tLangValue::Text},
    {93, SecondTextNumber(93), tLangValue::Text},     {4374, SecondTextNumber(4374), tLangValue::Text},
    {4351, SecondTextNumber(4351), tLangValue::Colon}, {5110, SecondTextNumber(5110), tLangValue::Ellipsis},
};

struct TableSlot {
    int Id;
    std::string* Target;
};

// Entry index of a text in an id list, -1 when absent.
int IndexOf(std::initializer_list<int> ids, int id)
{
    int i = 0;
    for (const int candidate : ids) {
        if (candidate == id)
            return i;
        ++i;
    }
    return -1;
}

void SetVoiceRange(int index, std::string text)
{
    DataAxs::VoiceRangeTexts()[static_cast<std::size_t>(index)] = std::move(text);
}

// The tests are separate on purpose, because one id can feed several tables. Id 3292 sets
// TxtTable3286[3], the name of voice kind 3 and voice range 5.
void AssignShellTables(int id, const std::string& text)
{
    tShellTextTables& t = ShellTexts();
    // Tip 0 has an id of its own; 5311 to 5322 fill tips 1 to 12.
    if (id == 5024)
        t.TipTexts[0] = text;
    else if (id >= 5311 && id <= 5322)
        t.TipTexts[static_cast<std::size_t>(id - 5310)] = text;
    else if (id >= 5210 && id <= 5220)
        t.TxtTable5210[static_cast<std::size_t>(id - 5210)] = text;
    // The position in the list is the column number, so the order must match the columns. The -1
    // entries hold the place of columns that get no text here: 4307 belongs to column 10, not 8.
    if (const int i = IndexOf({4500, 4502, 16, 4506, 4507, 4504, 4518, 4508, -1, -1, 4307, 5254}, id); i >= 0)
        t.ResultColumnTitles[static_cast<std::size_t>(i)] = text;
    // Columns 1 to 4, 8 and 9 are filled by AssignTeacherFormsText. Id 4518 also names a result
    // column above.
    if (const int i = IndexOf({-1, -1, -1, -1, -1, 4512, 4518, 4514, -1, -1, 4158}, id); i >= 0)
        t.UserListColumnTitles[static_cast<std::size_t>(i)] = text;
    if (const int i = IndexOf({4130, 4132, 4134, 4135}, id); i >= 0)
        t.TxtTable4130[static_cast<std::size_t>(i)] = text;
    // Id 4132 fills two entries: entry 1 with the plain text and entry 5 with the suffix.
    if (id == 4132)
        t.TxtTable4130[5] = text + " (Cantorix Studio)";
    if (const int i = IndexOf({3286, 3288, 3290, 3292, 3294, 3296, 3298}, id); i >= 0)
        t.TxtTable3286[static_cast<std::size_t>(i)] = text;
    // The staff's voice names by name kind: 2 melody, 3 soprano to 6 bass.
    if (const int kind = IndexOf({-1, -1, 3286, 3292, 3294, 3296, 3298}, id); kind >= 0)
        VoicesUnit::SetVoiceKindName(kind, text);
    if (id == 3001 || id == 3003)
        t.TxtTable3001[static_cast<std::size_t>((id - 3001) / 2)] = text;
    // Covers ranges 0 to 12 only; MainObjects sets 13 to 15.
    const int range = IndexOf({1736, 1737, 1738, 1744, 1739, 3292, 3294, 3296, 3298, 3293, 3295, 3297, 3299}, id);
    if (range >= 0)
        SetVoiceRange(range, text);
}

struct ProfileName {
    int Id;
    tSoundProfile Profile;
};
constexpr ProfileName kProfileNames[] = {
    {3704, spGuitar}, {3706, spBass},     {3708, spViolin},      {3710, spCello},
    {3711, spMandolin}, {3712, spBanjo},  {3742, spCustomString},
};
struct SchemeName {
    int Id;
    tStringScheme Scheme;
};
// Id 3730 names eight schemes, so the loop over this table must go on after a match.
constexpr SchemeName kSchemeNames[] = {
    {3730, stGuitar6Str}, {3730, stGuitar7Str}, {3730, stBass4Str},       {3730, stBass5Str},
    {3730, stBass6Str},   {3730, stViolin},     {3730, stCello},          {3730, stMandolin},
    {3732, stGuitar6StrDropD}, {3734, stGuitar7StrDropA}, {3736, stBass5StrJazz},
    {3738, stBanjoTenor}, {3740, stBanjoPlectrum},
};

// The answer instruments keep short names.
std::string CutTo255(const std::string& text)
{
    if (text.size() <= 255)
        return text;
    // The byte at cut is the first one dropped. If it continues a sequence, the cut moves back to
    // the sequence's first byte: a two-byte character at 254 and 255 is dropped whole and 254
    // bytes remain.
    std::size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;   // never split a UTF-8 sequence
    return text.substr(0, cut);
}

struct ExerciseAction {
    int Id;
    const char* Action;
};
// Ordered by exercise number, not by id: RefreshDerivedTexts takes entry i - 1 for exercise i.
constexpr ExerciseAction kExerciseActions[14] = {
    {200, "Action_Ex1_ChordID"},   {400, "Action_Ex2_IntvID"},      {600, "Action_Ex3_IntvComp"},
    {800, "Action_Ex4_RhythmImit"}, {1000, "Action_Ex5_RhythmRead"}, {1200, "Action_Ex6_RhythmCorr"},
    {1400, "Action_Ex7_ChordINV"}, {1600, "Action_Ex8_Scales"},      {1800, "Action_Ex9_MelodyDict"},
    {2000, "Action_Ex10_ChordProg"}, {1100, "Action_Ex11_RhythmNotate"}, {450, "Action_Ex12_IntvSing"},
    {1830, "Action_Ex13_MeloRead"}, {1840, "Action_Ex14_MeloImit"},
};

// Never returns, so callers go on after the check without an else branch.
[[noreturn]] void MissingObject(std::string_view form, std::string_view object)
{
    throw ELanguageAssignError(std::string(form) + " has no component " + std::string(object));
}

[[noreturn]] void IndexError(std::string_view object, int index)
{
    throw ELanguageAssignError("List index (" + std::to_string(index) + ") out of bounds in " + std::string(object));
}

// Rebuilds names that are made from language texts, so it runs after the texts are in place. The
// built-in texts come first, then the inversion names, the chord suffixes and the progression
// names. Without tone data, or without one of the lists, only the names concerned are left out.
void RefreshToneNames()
{
    BuiltinTones::ApplyLanguageTexts();
    tToneDataV6* data = ToneData();
    if (data)
        if (tToneDefinitionList* list = data->GetList(kToneKindInversion))
            list->UpdateNames();
    MusicDef::UpdateChordSuffixes();
    if (data)
        if (tToneDefinitionList* list = data->GetList(kToneKindProgression))
            list->UpdateNames();
}

}  // namespace

tShellTextTables::tShellTextTables()
{
    FillPlaceholders(TipTexts, "Tip ");
    FillPlaceholders(TxtTable5210, "Info ");
    FillPlaceholders(TxtTable4130, "User kind ");
    FillPlaceholders(TxtTable3286, "Voice ");
    FillPlaceholders(TxtTable3001, "Chord kind ");
    FillPlaceholders(TxtTable4705, "Remote ");
    FillPlaceholders(TxtTable4709, "Remote key ");
    // AssignProgramSettingsText fills entries 1 to 3 only, so entry 0 gets no placeholder that
    // would remain visible.
    TxtTable4705[0].clear();
}

tShellTextTables& ShellTexts() { return *g_currentTables; }

// From here until destruction ShellTexts gives this object's own tables, which start with
// placeholders. Nested scopes must end in reverse order, or the pointer would be set back to
// tables that are already gone.
ScopedShellTexts::ScopedShellTexts() : m_previous(g_currentTables) { g_currentTables = &m_tables; }
ScopedShellTexts::~ScopedShellTexts() { g_currentTables = m_previous; }

// Some forms also depend on a state the host knows, so that is asked first. Whatever the
// condition, the form must exist too, which is why Always and WhenCreated share one path.
bool tLanguageAssigner::FormWritable(std::string_view form) const
{
    switch (FormCondition(form)) {
    case tFormCondition::ConfigWizard:
        if (!m_host.ConfigWizardCreated())
            return false;
        break;
    case tFormCondition::TeacherForms:
        if (!m_host.TeacherFormsCreated())
            return false;
        break;
    case tFormCondition::Always:
    case tFormCondition::WhenCreated:
        break;
    }
    return m_forms.FormExists(form);
}

void tLanguageAssigner::ApplyRow(const tLangControlRow& row, const std::string& text)
{
    if (!FormWritable(row.Form))
        return;
    // An empty object name means the row has no component to look up, so the check is left out.
    // For a named one, a failed lookup means the row table and the form disagree, and that is
    // reported by throwing.
    if (*row.Object && !m_forms.HasObject(row.Form, row.Object))
        MissingObject(row.Form, row.Object);
    const std::string value = ApplyValue(row.Value, text);
    switch (row.Property) {
    case tLangProperty::Caption:
        m_forms.SetCaption(row.Form, row.Object, value);
        break;
    case tLangProperty::Hint:
        m_forms.SetHint(row.Form, row.Object, value);
        break;
    case tLangProperty::Item:
        // Valid entries are 0 to the count less one; anything else throws before the form is
        // touched.
        if (row.Item < 0 || row.Item >= m_forms.ItemCount(row.Form, row.Object))
            IndexError(row.Object, row.Item);
        m_forms.SetItemText(row.Form, row.Object, row.Item, value);
        break;
    }
}

// Several rows may share an id, so the search runs through the whole table. If a row throws, the
// rows before it stay written.
void tLanguageAssigner::ApplyRows(std::span<const tLangControlRow> rows, int id, const std::string& text)
{
    for (const tLangControlRow& row : rows)
        if (row.Id == id)
            ApplyRow(row, text);
}

// Order matters, as the last write to a variable wins: first the plain text, then the rules, then
// the two special forms. With "abc", variable 102 ends as "(abc)" and 4059 as "abc=". The global
// and shell tables get the plain text in each case.
void tLanguageAssigner::MainVariables(int id, const std::string& text)
{
    SetLangText(id, text);
    for (const VariableRule& rule : kMainVariableRules)
        if (rule.Id == id)
            SetLangText(rule.Target, ApplyValue(rule.Value, text));
    if (id == 102)
        SetLangText(102, "(" + text + ")");
    else if (id == 4059)
        SetLangText(4059, text + "=");
    GlobalTexts::AssignLanguageText(id, text);
    AssignShellTables(id, text);
}

void tLanguageAssigner::MainObjects(int id, const std::string& text)
{
    // The names are skipped while there are no profiles; the voice ranges and host texts below are
    // set all the same.
    if (tCXProfiles* profiles = ProfilesUnit::Profiles()) {
        for (const ProfileName& p : kProfileNames)
            if (p.Id == id)
                profiles->SetProfileName(p.Profile, text);
        for (const SchemeName& s : kSchemeNames)
            if (s.Id == id)
                profiles->SetSchemeName(s.Scheme, text);
    }
    // These texts may carry a menu's ampersand, which a range name must not show: "&Guitar"
    // becomes "Guitar (EADGBE)". The profile name above gets the text as it is.
    if (id == 3704)
        SetVoiceRange(14, OSCommon::StripAmpersands(text) + " (EADGBE)");
    else if (id == 3706)
        SetVoiceRange(15, OSCommon::StripAmpersands(text) + " (EADG)");
    else if (id == 3784)
        SetVoiceRange(13, OSCommon::StripAmpersands(text));

    // Ids 5221 to 5234 stand for exercises 1 to 14, one text each.
    if (id >= 5221 && id <= 5234)
        m_host.SetExerciseText(id - 5220, tExerciseTextKind::Field, 5221, text);
    for (const tExerciseTextRow& row : ExerciseTextRows()) {
        if (row.Id != id)
            continue;
        // Bit e of the mask stands for exercise e, and bit 0 is not used: a mask of 6 sets the
        // text in exercises 1 and 2.
        for (int e = 1; e <= 14; ++e)
            if (row.Exercises & (1u << e))
                m_host.SetExerciseText(e, row.Kind, row.Index, text);
    }

    static constexpr std::pair<int, const char*> kInstruments[] = {
        {3782, "MultipleChoice"}, {3786, "SolfegeKeyboard"}, {3788, "TextInstrument"}, {2013, "ChordQuality"}};
    for (const auto& [instrumentId, name] : kInstruments)
        if (instrumentId == id)
            m_host.SetAnswerInstrumentName(name, CutTo255(text));
}

// Branches that do more than write a row's value.
bool tLanguageAssigner::MainSpecial(int id, const std::string& text)
{
    // True tells that the id has a branch here, even when its form was not writable.
    // AssignMainText does not use the result and applies the control rows in either case.
    switch (id) {
    case 26: {
        const std::string caption = text + "...";
        if (FormWritable(kCommon)) {
            if (!m_forms.HasObject(kCommon, "Action_DeleteSelfResults"))
                MissingObject(kCommon, "Action_DeleteSelfResults");
            m_forms.SetCaption(kCommon, "Action_DeleteSelfResults", caption);
        }
        if (FormWritable(kUserList)) {
            // Both components are checked before either is changed, so a throw leaves this form as
            // it was.
            for (const char* object : {"Action_DeleteListuserResults", "Toolb_User_DeleteResults"})
                if (!m_forms.HasObject(kUserList, object))
                    MissingObject(kUserList, object);
            m_forms.SetCaption(kUserList, "Action_DeleteListuserResults", caption);
            // The width follows the length of the new caption, with 8 added to the measured text.
            // It is measured from the caption itself, including the dots.
            m_forms.SetWidth(kUserList, "Toolb_User_DeleteResults",
                             m_forms.TextWidth(kUserList, "Toolb_User_DeleteResults", caption) + 8);
        }
        return true;
    }
    case 4009:
        // A teacher's command: its caption waits for the teacher forms.
        if (m_host.TeacherFormsCreated() && FormWritable(kMain)) {
            if (!m_forms.HasObject(kMain, "Menub_EmailTutor"))
                MissingObject(kMain, "Menub_EmailTutor");
            m_forms.SetCaption(kMain, "Menub_EmailTutor", text);
        }
        return true;
    // One text in two shapes: the toolbar action shows it without ampersands, while the menu entry
    // must have one.
    case 245:
        if (FormWritable(kCommon)) {
            if (!m_forms.HasObject(kCommon, "Action_ViewToolb_Extra"))
                MissingObject(kCommon, "Action_ViewToolb_Extra");
            m_forms.SetCaption(kCommon, "Action_ViewToolb_Extra", OSCommon::StripAmpersands(text));
        }
        if (FormWritable(kMain)) {
            if (!m_forms.HasObject(kMain, "Menu_AnswerInput"))
                MissingObject(kMain, "Menu_AnswerInput");
            m_forms.SetCaption(kMain, "Menu_AnswerInput", ApplyValue(tLangValue::EnsureAmpersand, text));
        }
        return true;
    case 5181:
        if (!FormWritable(kMain))
            return true;
        // All four components are checked first, so a missing one throws before any caption
        // changes.
        for (const char* object :
             {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoNewDelay", "Menub_AutoNewQuestion", "Menub_ReplayQuestion"})
            if (!m_forms.HasObject(kMain, object))
                MissingObject(kMain, object);
        m_forms.SetCaption(kMain, "MenubSpin_AutoReplayDelay", text);
        m_forms.SetCaption(kMain, "MenubSpin_AutoNewDelay", text);
        // The entries before index 5 and index 3 keep their texts. From there on each name is the
        // text and the entry's tag: "abc" with tag 10 gives "abc 10". The tag holds the number, so
        // it does not have to be parsed from the old name.
        for (const auto& [menu, first] : {std::pair{"Menub_AutoNewQuestion", 5}, std::pair{"Menub_ReplayQuestion", 3}}) {
            const int count = m_forms.ItemCount(kMain, menu);
            for (int i = first; i < count; ++i)
                m_forms.SetItemText(kMain, menu, i, text + " " + std::to_string(m_forms.ItemTag(kMain, menu, i)));
        }
        return true;
    default:
        return false;
    }
}

// The control rows come last, so a row wins over a caption that MainSpecial wrote to the same
// control.
void tLanguageAssigner::AssignMainText(int id, const std::string& text)
{
    if (!Contains(MainIds(), id))
        return;
    MainVariables(id, text);
    MainObjects(id, text);
    MainSpecial(id, text);
    ApplyRows(MainControlRows(), id, text);
}

void tLanguageAssigner::AssignProgramSettingsText(int id, const std::string& text)
{
    if (!Contains(ProgramSettingsIds(), id))
        return;
    tShellTextTables& t = ShellTexts();
    // The dialog's window reads its captions by number.
    SetLangText(id, text);
    // The two groups are indexed differently: 4705 goes to entry 1 of its table, leaving entry 0
    // free, while 4709 goes to entry 0.
    if (id >= 4705 && id <= 4707)
        t.TxtTable4705[static_cast<std::size_t>(id - 4704)] = text;
    else if (id >= 4709 && id <= 4711)
        t.TxtTable4709[static_cast<std::size_t>(id - 4709)] = text;
    else if (id >= 5648 && id <= 5686)
        GlobalTexts::AssignLanguageText(id, text);
    else if (id == 104)
        m_host.SetDialogTextField(id, text);
    ApplyRows(ProgramSettingsControlRows(), id, text);
}

void tLanguageAssigner::AssignMicWizardText(int id, const std::string& text)
{
    if (!Contains(MicWizardIds(), id))
        return;
    SetLangText(id, text);   // the wizard's window reads its captions by number
    // Ids 5648 to 5686 go to the global texts, just as in AssignProgramSettingsText. Text 5605 is
    // a format filled with the page count at this moment, so the host must know the count before
    // the texts are assigned.
    if (id >= 5648 && id <= 5686)
        GlobalTexts::AssignLanguageText(id, text);
    else if (id == 5605)
        m_host.SetDialogTextField(id, SafeFormat(text, {m_host.MicWizardPageCount()}));
    else if (id == 5606 || id == 5607 || id == 5610 || id == 5611)
        m_host.SetDialogTextField(id, text);
    ApplyRows(MicWizardControlRows(), id, text);
}

void tLanguageAssigner::AssignTeacherFormsText(int id, const std::string& text)
{
    if (!Contains(TeacherFormsIds(), id))
        return;
    // Only the variable of 6134 gets the colon; the control rows below receive the plain text.
    SetLangText(id, id == 6134 ? text + ":" : text);
    // Fills the user list columns that AssignShellTables leaves out; the position is again the
    // column number, so 6332 is column 8 and 6330 column 9.
    if (const int i = IndexOf({-1, 6320, 6322, 6324, 6326, -1, -1, -1, 6332, 6330}, id); i >= 0)
        ShellTexts().UserListColumnTitles[static_cast<std::size_t>(i)] = text;
    ApplyRows(TeacherFormsControlRows(), id, text);
}

// Renames menu entries whose texts are put together from others. Each menu is tested on its own,
// so one that is absent does not keep the rest from being renamed.
void tLanguageAssigner::RefreshMenus()
{
    if (!m_forms.FormExists(kMain))
        return;
    // Menus are read as they are: only the items that exist are renamed.
    auto has = [&](const char* menu) { return m_forms.HasObject(kMain, menu); };
    // The submenu holds every toolbar entry, the tempo toolbar's among them.
    if (const std::string& toolbars = LangText(kTxtToolbarsMenu); !toolbars.empty() && has("Menub_ViewSpeedbars"))
        m_forms.SetCaption(kMain, "Menub_ViewSpeedbars", toolbars);
    // The string count in the names of the string instruments ("6-string").
    if (const std::string& format = LangText(kTxtStringCount); !format.empty())
        ProfilesUnit::StringCountFormat() = format;
    if (tCXProfiles* profiles = ProfilesUnit::Profiles(); profiles && has("Menub_GuitarTunings")) {
        const int count = m_forms.ItemCount(kMain, "Menub_GuitarTunings");
        // The scheme number is also the entry's index in the menu. Profiles that are not string
        // instruments are passed over, as are schemes beyond the menu's last entry.
        for (int i = 0; i < profiles->Count(); ++i)
            if (const auto* p = dynamic_cast<const tCXStringProfile*>(profiles->GetProfile(i)))
                if (p->StringScheme < count)
                    m_forms.SetItemText(kMain, "Menub_GuitarTunings", p->StringScheme, p->GetDisplayName());
    }
    if (has("Menub_ReplayQuestionLimit")) {
        const int count = m_forms.ItemCount(kMain, "Menub_ReplayQuestionLimit");
        // Entries 0 and 1 keep their texts; from 2 on the index itself is the limit passed on.
        for (int i = 2; i < count; ++i)
            m_forms.SetItemText(kMain, "Menub_ReplayQuestionLimit", i, GlobalTexts::RepeatLimitText(i));
    }
    if (has("Menub_AnswerTimeLimit")) {
        // Entry 0 keeps its text. The number shown comes from each entry's tag, not from its
        // position.
        const int count = m_forms.ItemCount(kMain, "Menub_AnswerTimeLimit");
        for (int i = 1; i < count; ++i)
            m_forms.SetItemText(kMain, "Menub_AnswerTimeLimit", i,
                                SafeFormat(LangText(4529), {m_forms.ItemTag(kMain, "Menub_AnswerTimeLimit", i)}));
    }
    // The highest entry written is 17, so a menu with fewer than 18 entries is left alone as a
    // whole.
    if (has("Menu_AddInterval") && m_forms.ItemCount(kMain, "Menu_AddInterval") >= 18) {
        const auto& names = GlobalTexts::Tables().IntervalNames;
        m_forms.SetItemText(kMain, "Menu_AddInterval", 8, names[0]);
        // The intervals spread out from entry 8, which holds interval 0: k = 1 writes entries 7
        // and 10, k = 8 writes 0 and 17. Entry 9 is not touched.
        for (int k = 1; k <= 8; ++k) {
            const std::string& name = names[static_cast<std::size_t>(k)];
            m_forms.SetItemText(kMain, "Menu_AddInterval", 8 - k, SafeFormat(LangText(3194), {name}));
            m_forms.SetItemText(kMain, "Menu_AddInterval", 9 + k, SafeFormat(LangText(3196), {name}));
        }
    }
}

// Run this after all texts of a language are assigned, as it works from the captions and variables
// they left behind. Running it earlier would build names from the previous texts or the
// placeholders.
void tLanguageAssigner::RefreshDerivedTexts()
{
    m_host.RebuildInfoBoard();
    const bool common = m_forms.FormExists(kCommon);
    for (int i = 1; i <= 14; ++i) {
        const char* action = kExerciseActions[i - 1].Action;
        // Unlike the assignment of a row, a missing action is skipped here without a throw, and
        // the exercise keeps its present name.
        if (!common || !m_forms.HasObject(kCommon, action))
            continue;
        // Read back from the action rather than taken from the text, so the host and the name
        // table get just what the action shows. Names are stored at 1 to 14, by exercise number.
        const std::string caption = m_forms.Caption(kCommon, action);
        m_host.SetExerciseActionTexts(i, caption, m_forms.Hint(kCommon, action));
        GlobalTexts::Tables().ExerciseNames[static_cast<std::size_t>(i)] = caption;
    }
    RefreshMenus();
    std::string& tip = ShellTexts().TipTexts[10];
    // Tip 10 comes from id 5320 and is a format. It is replaced by its filled-in form, so the test
    // for a percent sign keeps a repeated call from formatting finished text again; a newly
    // assigned text is filled in once more.
    if (tip.find('%') != std::string::npos)
        tip = SafeFormat(tip, {LangText(LangTexts::kTxtSupportAddress)});
    RefreshToneNames();
}

// Collects faults as text where ApplyRow would throw, so one pass reports all the rows it finds
// wrong. Nothing is written to the forms.
std::vector<std::string> CheckControlRows(const ILangForms& forms, std::span<const tLangControlRow> rows)
{
    std::vector<std::string> faults;
    for (const tLangControlRow& row : rows) {
        const std::string where = std::to_string(row.Id) + " " + row.Form + "." + row.Object;
        // Rows of a form that does not exist cannot be judged and count as no fault, so the result
        // covers only the forms present at the call.
        if (!forms.FormExists(row.Form))
            continue;
        // The entry test follows only when the component was found, so a row yields at most one
        // fault.
        if (*row.Object && !forms.HasObject(row.Form, row.Object))
            faults.push_back(where + ": no such component");
        else if (row.Property == tLangProperty::Item && row.Item >= forms.ItemCount(row.Form, row.Object))
            faults.push_back(where + ": no entry " + std::to_string(row.Item));
    }
    return faults;
}

}  // namespace Language
