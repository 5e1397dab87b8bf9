/*
 * Turns an exercise's option block into the states of check boxes, lists and delays, and turns
 * those states back into a block. The constructor fills the lists from the menus once; Load then
 * applies the block, the exercise's masks and its capability word, and Store reads the controls
 * alone, without the masks. Option k sits at bit k of both longwords and of the masks. Some lists
 * are stored by position and others by item value, so the order of their items is part of the
 * block's format.
 */
#include "setup/permissions.h"

#include "platform/langtexts.h"

namespace ExSetupPermissions {

const std::array<const char*, kOptionCount> kCheckBoxNames = {
    "CheckBox_Buttons", "CheckBox_Piano", "CheckBox_Guitar", "CheckBox_Staff", "CheckBox_MidiIn",
    "CheckBox_Microphone", "CheckBox_PlayTones", "CheckBox_ShowFirstTone", "CheckBox_ShowKeySigns",
    "CheckBox_TempoChange", "CheckBox_AllowRepeatRhythm", "CheckBox_EvaluateNotelength", "CheckBox_AutoRepeat",
    "CheckBox_AutoNewQuest", "CheckBox_Solfege", "CheckBox_Text", "CheckBox_ShowClaps", "CheckBox_ShowPitchCurve",
    "CheckBox_PlayFirstTone",
};

const std::array<const char*, kOptionCount> kCaptionMenus = {
    "Menub_AnswerName", "Menub_AnswerPiano", "Menub_AnswerGuitar", "Menub_AnswerStaff", "Menub_AnswerMIDIin",
    "Menub_AnswerMic", "Menub_PlayToneOnClick", "Menub_ShowFirstTone", "Menub_ShowKeySignature", "", "",
    "Menub_EvaluateNoteLength", "Menub_ReplayQuestion", "Menub_AutoNewQuestion", "Menub_AnswerSolfege",
    "Menub_AnswerText", "Menub_ShowClaps", "Menub_ShowPitchCurve", "Menub_PlayFirstTone",
};

const std::array<const char*, kListCount> kListNames = {
    "ComboBox_AutoAnswer", "ComboBox_ToneNaming", "ComboBox_AnswerIdentification", "ComboBox_Articulation",
    "ComboBox_PlayLimit", "ComboBox_AnswerTimeLimit", "ComboBox_MetronomeClicks",
};

namespace {

constexpr int kTxtUserMayChoose = 563;
// These bits number the lists in the user longword and in the masks; the check boxes take bits 0
// to 18 of the same words. The relative-mode bit is tested only in Extra.
constexpr int kBitToneNaming = 21;
constexpr int kBitAnswerIdentification = 22;
constexpr int kBitAutoAnswer = 23;
constexpr int kBitPlayLimit = 25;
constexpr int kBitTimeLimit = 26;
constexpr int kBitArticulation = 27;
constexpr int kBitRelativeMode = 28;
constexpr int kOptionAutoRepeat = 12;
constexpr int kOptionAutoNewQuestion = 13;
constexpr int kUserChoiceAnswerId = 3;

// Indexed by exercise minus one, like the two tables below. The entry for exercise 4 is 0x1000,
// which is bit 12, so that exercise shows automatic repeat checked and locked.
constexpr std::array<std::uint32_t, 14> kForcedOn = {0, 0, 0, 0x1000, 0x8, 0x8, 0, 0x100, 0x108, 0x108, 0x8,
                                                     0x100, 0x100, 0x1100};
constexpr std::array<std::uint32_t, 14> kDisabled = {0x8000, 0x8000, 0xC08DB1, 0x80C00F, 0x280D007, 0x80CC37, 0x8100,
                                                     0x8000, 0x8001, 0x4080A0, 0x80C437, 0x8001, 0x2801001, 0x808009};
// 0x10400000 has bits 28 and 22 set, 0x400000 only bit 22: the list is then shown without its
// relative mode. With 0 the list is hidden.
constexpr std::array<std::uint32_t, 14> kExtra = {0x10400000, 0x10400000, 0, 0, 0, 0, 0x10400000, 0x10400000,
                                                  0x400000, 0x10400000, 0, 0, 0x400000, 0x400000};

bool Bit(std::uint32_t set, int bit) { return (set >> bit) & 1u; }

std::string UserMayChoose() { return LangText(kTxtUserMayChoose); }

// An item's value is its index in the menu, not in the result: with first = 1 the first item
// returned carries value 1.
std::vector<tListItem> ItemsOf(const IPermissionMenus& menus, std::string_view menu, int first)
{
    std::vector<tListItem> items;
    const std::vector<std::string> captions = menus.ItemCaptions(menu);
    for (std::size_t i = static_cast<std::size_t>(first); i < captions.size(); ++i)
        items.push_back({captions[i], static_cast<int>(i)});
    return items;
}

int PositionOfValue(const tPermissionList& list, int value)
{
    for (std::size_t i = 0; i < list.Items.size(); ++i)
        if (list.Items[i].Value == value)
            return static_cast<int>(i);
    return 0;
}

int ValidOrZero(const tPermissionList& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.Items.size()) ? index : 0;
}

}  // namespace

tPermissionMasks ExerciseMasks(int exercise)
{
    if (exercise < 1 || exercise > 14)
        return {};
    const auto i = static_cast<std::size_t>(exercise - 1);
    return {kForcedOn[i], kDisabled[i], kExtra[i]};
}

tPermissionModel::tPermissionModel(const IPermissionMenus& menus)
{
    const std::string user = UserMayChoose();
    auto& autoAnswer = m_lists[kAutoAnswer].Items;
    autoAnswer = ItemsOf(menus, "Menub_Autoanswer", 0);
    // Exactly three modes are kept, padded with blank items or cut, so that the user choice lands
    // at position 3, the number Load and Store use for it.
    autoAnswer.resize(3);
    autoAnswer.push_back({user, 3});

    auto& toneNaming = m_lists[kToneNaming].Items;
    // Position 0 is the user choice, so the menu items move down by one: menu item 0 becomes
    // position and value 1, and byte 8 stores that position.
    toneNaming = {{user, 0}};
    for (const tListItem& item : ItemsOf(menus, "Menub_Tonenaming", 0))
        toneNaming.push_back({item.Text, item.Value + 1});

    m_answerIdItems = ItemsOf(menus, "Menub_NoteIdentification", 0);
    m_answerIdItems.resize(3);
    // Renumbering matters for items added by the resize, which start with value 0; these modes are
    // looked up and stored by value.
    for (int i = 0; i < 3; ++i)
        m_answerIdItems[static_cast<std::size_t>(i)].Value = i;
    m_answerIdItems.push_back({user, kUserChoiceAnswerId});

    // Value 0 is kept for the user choice. The modes are held apart from the visible list because
    // Load rebuilds that list to suit the capability word.
    for (const tListItem& item : ItemsOf(menus, "Menub_NoteArticulation", 0))
        m_articulationModes.push_back({item.Text, item.Value + 1});
    BuildArticulation(true);

    auto& playLimit = m_lists[kPlayLimit].Items;
    playLimit = {{user, 0}};
    for (const tListItem& item : ItemsOf(menus, "Menub_ReplayQuestionLimit", 1))
        playLimit.push_back(item);

    // Item 0 of the menu (no limit) is what "user may choose" stands for.
    auto& timeLimit = m_lists[kAnswerTimeLimit].Items;
    const std::vector<int> tags = menus.ItemTags("Menub_AnswerTimeLimit");
    timeLimit = {{user, tags.empty() ? 0 : tags[0]}};
    for (const tListItem& item : ItemsOf(menus, "Menub_AnswerTimeLimit", 1)) {
        const auto i = static_cast<std::size_t>(item.Value);
        timeLimit.push_back({item.Text, i < tags.size() ? tags[i] : 0});
    }

    auto& metronome = m_lists[kMetronome].Items;
    metronome = ItemsOf(menus, "Menub_MetronomeClicks", 0);
    metronome.resize(4);
    metronome.push_back({user, 4});
}

// Leaving out the first mode shifts positions but not values: mode value 2 then sits at position
// 1. This is why byte 15 is matched by value on loading and written by value on storing.
void tPermissionModel::BuildArticulation(bool withFirstMode)
{
    auto& items = m_lists[kArticulation].Items;
    items = {{UserMayChoose(), 0}};
    for (std::size_t i = withFirstMode ? 0 : 1; i < m_articulationModes.size(); ++i)
        items.push_back(m_articulationModes[i]);
}

void tPermissionModel::Load(const tWindowOptionBlock& block, const tPermissionMasks& masks, std::uint16_t capabilities)
{
    const std::uint8_t* bytes = block.data();
    const std::uint32_t userSet = RecordLongword(bytes, 0);
    const std::uint32_t onSet = RecordLongword(bytes, 4);
    const std::uint32_t fixed = masks.ForcedOn | masks.Disabled;

    const bool rhythmExercise = Bit(capabilities, 1);
    m_inputGroupVisible = !rhythmExercise;
    m_rhythmGroupVisible = rhythmExercise || Bit(capabilities, 6);
    for (auto& box : m_options)
        box.Visible = true;
    m_options[10].Visible = rhythmExercise;
    m_options[11].Visible = rhythmExercise;
    m_options[16].Visible = Bit(capabilities, 9);
    m_options[17].Visible = Bit(capabilities, 10);
    m_options[18].Visible = Bit(capabilities, 13);
    // Must come before byte 15 is looked up below, since the position found depends on which items
    // are in the list.
    BuildArticulation(Bit(capabilities, 3));

    // The masks win over the block, and the user bit wins over the on bit, so a bit set in both
    // longwords shows as the user's choice.
    for (int k = 0; k < kOptionCount; ++k) {
        tOptionBox& box = m_options[static_cast<std::size_t>(k)];
        box.Enabled = !Bit(fixed, k);
        if (!box.Enabled)
            box.State = Bit(masks.ForcedOn, k) ? tCheckState::On : tCheckState::Off;
        else if (Bit(userSet, k))
            box.State = tCheckState::UserChoice;
        else
            box.State = Bit(onSet, k) ? tCheckState::On : tCheckState::Off;
    }
    m_newQuestionDelay.Value = std::clamp<int>(bytes[11], 0, 30);
    m_repeatDelay.Value = std::clamp<int>(bytes[12], 1, 30);
    UpdateDelays();

    tPermissionList& autoAnswer = m_lists[kAutoAnswer];
    autoAnswer.Enabled = !Bit(fixed, kBitAutoAnswer);
    // The user choice comes from the bit, not the byte: byte 14 holding 3 with bit 23 clear
    // selects 0.
    autoAnswer.Selected = !autoAnswer.Enabled ? 0 : Bit(userSet, kBitAutoAnswer) ? 3 : bytes[14] < 3 ? bytes[14] : 0;

    tPermissionList& toneNaming = m_lists[kToneNaming];
    toneNaming.Enabled = !Bit(masks.Disabled, kBitToneNaming);
    toneNaming.Selected = toneNaming.Enabled ? ValidOrZero(toneNaming, bytes[8]) : 0;

    LoadAnswerIdentification(block, fixed, masks.Extra);

    tPermissionList& articulation = m_lists[kArticulation];
    articulation.Enabled = !Bit(fixed, kBitArticulation);
    articulation.Selected = articulation.Enabled ? PositionOfValue(articulation, bytes[15]) : 0;

    tPermissionList& playLimit = m_lists[kPlayLimit];
    playLimit.Enabled = !Bit(fixed, kBitPlayLimit);
    playLimit.Selected = playLimit.Enabled ? ValidOrZero(playLimit, bytes[10]) : 0;

    tPermissionList& timeLimit = m_lists[kAnswerTimeLimit];
    timeLimit.Enabled = !Bit(fixed, kBitTimeLimit);
    timeLimit.Selected = 0;
    if (timeLimit.Enabled && !timeLimit.Items.empty()) {
        // Takes the first limit not below the stored one, or the last item if there is none. With
        // values 0, 10 and 30, a stored 15 selects 30, and so does a stored 60.
        int position = static_cast<int>(timeLimit.Items.size()) - 1;
        for (std::size_t i = 0; i < timeLimit.Items.size(); ++i)
            if (timeLimit.Items[i].Value >= bytes[13]) {
                position = static_cast<int>(i);
                break;
            }
        timeLimit.Selected = position;
    }

    tPermissionList& metronome = m_lists[kMetronome];
    metronome.Enabled = true;
    metronome.Selected = ValidOrZero(metronome, bytes[16]);
}

void tPermissionModel::LoadAnswerIdentification(const tWindowOptionBlock& block, std::uint32_t fixed, std::uint32_t extra)
{
    tPermissionList& list = m_lists[kAnswerIdentification];
    // Starts from the full set again, since an earlier load may have removed the relative mode.
    list.Items = m_answerIdItems;
    list.Visible = Bit(extra, kBitAnswerIdentification);
    list.Enabled = !Bit(fixed, kBitAnswerIdentification);
    if (!list.Visible || !list.Enabled) {
        list.Selected = PositionOfValue(list, kUserChoiceAnswerId);
        return;
    }
    const int stored = block[9];
    if (!Bit(extra, kBitRelativeMode)) {
        // The constructor leaves four items, so index 2 exists. Afterwards positions 0, 1, 2 carry
        // values 0, 1, 3, and Store writes the value: a stored 2 comes back as 3.
        list.Items.erase(list.Items.begin() + 2);
        // Modes 0 and 1 stay; the removed mode and "user may choose" both land on the latter.
        list.Selected = stored <= 1 ? stored : stored <= kUserChoiceAnswerId ? 2 : 0;
        return;
    }
    list.Selected = ValidOrZero(list, stored);
}

tWindowOptionBlock tPermissionModel::Store() const
{
    tWindowOptionBlock block{};
    std::uint32_t userSet = 0;
    std::uint32_t onSet = 0;
    for (int k = 0; k < kOptionCount; ++k) {
        const tOptionBox& box = m_options[static_cast<std::size_t>(k)];
        // A locked box is saved as left to the user whatever it shows, which keeps the masks out
        // of the block: automatic repeat forced on for exercise 4 sets bit 12 of userSet, not of
        // onSet.
        if (!box.Enabled)
            DataAxs::SetFlagBit(userSet, k, true);
        else if (box.State == tCheckState::On)
            DataAxs::SetFlagBit(onSet, k, true);
        else if (box.State == tCheckState::UserChoice)
            DataAxs::SetFlagBit(userSet, k, true);
    }
    const auto& lists = m_lists;
    block[14] = static_cast<std::uint8_t>(lists[kAutoAnswer].Selected);
    if (lists[kAutoAnswer].Selected == 3)
        DataAxs::SetFlagBit(userSet, kBitAutoAnswer, true);
    block[8] = static_cast<std::uint8_t>(lists[kToneNaming].Selected);
    DataAxs::SetFlagBit(userSet, kBitToneNaming, true);

    const tPermissionList& answerId = lists[kAnswerIdentification];
    // The list is empty until the first Load, and an empty list counts as the user choice.
    const int answerIdValue = answerId.Items.empty() ? kUserChoiceAnswerId
                                                     : answerId.Items[static_cast<std::size_t>(answerId.Selected)].Value;
    block[9] = static_cast<std::uint8_t>(answerIdValue);
    if (answerIdValue == kUserChoiceAnswerId)
        DataAxs::SetFlagBit(userSet, kBitAnswerIdentification, true);

    const tPermissionList& articulation = lists[kArticulation];
    const int articulationValue = articulation.Items[static_cast<std::size_t>(articulation.Selected)].Value;
    block[15] = static_cast<std::uint8_t>(articulationValue);
    if (articulationValue == 0)
        DataAxs::SetFlagBit(userSet, kBitArticulation, true);

    block[11] = static_cast<std::uint8_t>(m_newQuestionDelay.Value);
    block[12] = static_cast<std::uint8_t>(m_repeatDelay.Value);
    // Play limit, time limit and metronome mark the user choice by their byte alone; Load reads no
    // user bit for them.
    block[10] = static_cast<std::uint8_t>(lists[kPlayLimit].Selected);
    const tPermissionList& timeLimit = lists[kAnswerTimeLimit];
    block[13] = static_cast<std::uint8_t>(timeLimit.Items[static_cast<std::size_t>(timeLimit.Selected)].Value);
    block[16] = static_cast<std::uint8_t>(lists[kMetronome].Selected);
    SetRecordLongword(block.data(), 0, userSet);
    SetRecordLongword(block.data(), 4, onSet);
    return block;
}

// Steps from off to user choice to on. For options 9 and 10 SetState turns on into off, so they
// alternate between off and user choice.
void tPermissionModel::Click(int option)
{
    if (option < 0 || option >= kOptionCount || !m_options[static_cast<std::size_t>(option)].Enabled)
        return;
    const tCheckState state = m_options[static_cast<std::size_t>(option)].State;
    const tCheckState next = state == tCheckState::Off ? tCheckState::UserChoice
                             : state == tCheckState::UserChoice ? tCheckState::On : tCheckState::Off;
    SetState(option, next);
}

void tPermissionModel::SetState(int option, tCheckState state)
{
    if (option < 0 || option >= kOptionCount)
        return;
    // Tempo change and repeating rhythms may be left to the user, never forced on.
    if ((option == 9 || option == 10) && state == tCheckState::On)
        state = tCheckState::Off;
    m_options[static_cast<std::size_t>(option)].State = state;
    UpdateDelays();
}

// An index outside the list is ignored, which keeps Selected usable as the index Store reads with.
void tPermissionModel::Select(tListId list, int index)
{
    tPermissionList& l = m_lists[static_cast<std::size_t>(list)];
    if (index >= 0 && index < static_cast<int>(l.Items.size()))
        l.Selected = index;
}

// A delay is enabled only when its box is both unlocked and on. An option forced on by a mask
// leaves its delay disabled, though Store writes the value all the same.
void tPermissionModel::UpdateDelays()
{
    const auto on = [this](int k) {
        const tOptionBox& box = m_options[static_cast<std::size_t>(k)];
        return box.Enabled && box.State == tCheckState::On;
    };
    m_newQuestionDelay.Enabled = on(kOptionAutoNewQuestion);
    m_repeatDelay.Enabled = on(kOptionAutoRepeat);
}

}  // namespace ExSetupPermissions
