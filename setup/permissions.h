#pragma once

// The teacher permissions of one exercise: the 17-byte window option block
// shown as 19 three-state options (forced off, left to the user, forced on),
// seven lists and two delays. The exercise's masks decide which options are
// fixed; its capability word which controls show. Texts of the lists come
// from the main window's menus through IPermissionMenus. No window; main
// thread only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setups/setuprecords.h"

namespace ExSetupPermissions {

constexpr int kOptionCount = 19;

// Object names of the check boxes, by option index.
extern const std::array<const char*, kOptionCount> kCheckBoxNames;
// The main-window menu item whose caption each box takes; "" for the two
// options captioned by language texts (567 and 569).
extern const std::array<const char*, kOptionCount> kCaptionMenus;

// The masks of an exercise (1..14); zeros outside.
struct tPermissionMasks {
    std::uint32_t ForcedOn = 0;   // do not apply, shown checked
    std::uint32_t Disabled = 0;   // do not apply, shown off or disabled
    std::uint32_t Extra = 0;      // bit 22 the answer identification list, bit 28 its relative mode
};
tPermissionMasks ExerciseMasks(int exercise);

// The captions and items of the main window's menus the dialog mirrors.
class IPermissionMenus {
public:
    virtual ~IPermissionMenus() = default;
    virtual std::string Caption(std::string_view object) const = 0;
    // The items of a menu, in order.
    virtual std::vector<std::string> ItemCaptions(std::string_view menu) const = 0;
    // The Tag of each item (the answer time limit's seconds).
    virtual std::vector<int> ItemTags(std::string_view menu) const = 0;
};

// Three states in the order a tristate check box cycles through them.
enum class tCheckState : std::uint8_t { Off, UserChoice, On };

struct tOptionBox {
    tCheckState State = tCheckState::Off;
    bool Enabled = true;
    bool Visible = true;
};

struct tListItem {
    std::string Text;
    int Value = 0;
};
struct tPermissionList {
    std::vector<tListItem> Items;
    int Selected = 0;
    bool Enabled = true;
    bool Visible = true;
};

struct tDelay {
    int Value = 0;
    bool Enabled = false;
};

// The lists, in the order their indexes name them.
enum tListId : int {
    kAutoAnswer, kToneNaming, kAnswerIdentification, kArticulation, kPlayLimit, kAnswerTimeLimit, kMetronome,
    kListCount
};
extern const std::array<const char*, kListCount> kListNames;   // object names of the combo boxes

class tPermissionModel {
public:
    // Lists filled from the menus (fixed for the model's life); the text
    // "user may choose" is language text 563.
    explicit tPermissionModel(const IPermissionMenus& menus);

    // Loads every control from the block for an exercise's masks and capability word.
    void Load(const tWindowOptionBlock& block, const tPermissionMasks& masks, std::uint16_t capabilities);
    // The block the controls stand for; bytes 0..16 are all written.
    tWindowOptionBlock Store() const;

    // A click on option k (what a tristate box does, then the dialog's rules).
    void Click(int option);
    // Sets an option as the form library would (same rules as a click).
    void SetState(int option, tCheckState state);
    void Select(tListId list, int index);
    void SetNewQuestionDelay(int seconds) { m_newQuestionDelay.Value = std::clamp(seconds, 0, 30); }
    void SetRepeatDelay(int seconds) { m_repeatDelay.Value = std::clamp(seconds, 1, 30); }

    const tOptionBox& Option(int k) const { return m_options[static_cast<std::size_t>(k)]; }
    const tPermissionList& List(tListId list) const { return m_lists[static_cast<std::size_t>(list)]; }
    const tDelay& NewQuestionDelay() const { return m_newQuestionDelay; }
    const tDelay& RepeatDelay() const { return m_repeatDelay; }
    bool AnswerInputGroupVisible() const { return m_inputGroupVisible; }
    bool OptionsGroupVisible() const { return m_inputGroupVisible; }
    bool RhythmGroupVisible() const { return m_rhythmGroupVisible; }

private:
    void BuildArticulation(bool withFirstMode);
    void LoadAnswerIdentification(const tWindowOptionBlock& block, std::uint32_t fixed, std::uint32_t extra);
    void UpdateDelays();

    std::vector<tListItem> m_answerIdItems;     // all four, before the relative mode is taken out
    std::vector<tListItem> m_articulationModes;
    std::array<tOptionBox, kOptionCount> m_options{};
    std::array<tPermissionList, kListCount> m_lists{};
    tDelay m_newQuestionDelay;
    tDelay m_repeatDelay;
    bool m_inputGroupVisible = true;
    bool m_rhythmGroupVisible = true;
};

}  // namespace ExSetupPermissions
