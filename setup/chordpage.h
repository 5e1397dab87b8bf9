#pragma once

// The chord option page's rules for the seven exercises that ask items of a
// tone-definition list: the checked items, how a question is played, the
// tonic, the exercise's own options, keys and roots, the pitch range; the
// items' new, edit and delete on the caller's working definition list, and
// the play choice of an item. Every control's state lives here; the page
// only shows it. No window; main thread only.

#include <array>
#include <string>
#include <vector>

#include "setups/exsetups.h"
#include "music/playorder.h"
#include "music/tonedata.h"
#include "setup/setupdialog_common.h"

namespace ChordPage {

// Per exercise: the first index the user may define, and the first listed identifier.
int FirstCustomIndex(int exercise);   // 255: none
int FirstListedId(int exercise);

struct tItem {
    int Id = 0;
    std::string Text;
    bool Checked = false;
};

// Which controls an exercise shows.
struct tVisibility {
    bool Inversions = false;      // Label3 and ComboBox_Inversions (voicing)
    bool Tonic = false;
    bool AddDeepRoot = false;
    bool DeepRootModes = false;   // the three radio buttons, distance, interval names
    bool Remove5th = false;
    bool Options = false;
    bool KeysNroot = false;
    bool Playing = false;         // the group and the simultaneous, up and down boxes
    bool PlayRandom = false;
    bool VariantLists = false;
};
tVisibility VisibilityOf(int exercise);

class tChordPageModel {
public:
    // list: the setup window's working definitions for the exercise (kept, not owned).
    void Load(const tChordExSetupV6& setup, int answerInput, bool openedForLesson, tToneDefinitionList& list,
              bool teacher);
    // True when definitions were made, changed or deleted since the load.
    bool Store(tChordExSetupV6& setup);

    // The user's changes; rules run after each.
    void SetItemChecked(int index, bool on);
    void SelectItem(int index);
    void SelectAll();
    void DeselectAll();
    void SetPlay(int box, bool on);   // 0 simultaneous, 1 up, 2 down, 3 random
    void SelectVariant(bool up, int item);
    void SetPlayTonic(bool on) { if (m_visible.Tonic) m_playTonic = on; }
    void SelectTonicType(int item) { m_tonicType = item; }
    void SetAddDeepRoot(bool on);
    void SelectDeepRootMode(int mode);   // 0 first tone, 1 first or last, 2 nearby
    void SelectMaxDistance(int item) { m_maxDistance = item; }
    void SetRemove5th(bool on) { if (m_visible.Remove5th) m_remove5th = on; }
    void SetShowIntervalNames(bool on) { if (m_visible.DeepRootModes) m_showNames = on; }
    void SelectVoicing(int item) { m_voicing = item; }
    void SetAdvancedRoot(bool on) { m_advancedRoot = on; }
    void SelectRangeKind(int kind) { m_rangeKind = kind; }
    // 1 piano, 2 guitar, 3 staff: what the editors and the pitch range open with.
    void SetAnswerInput(int kind) { m_answerInput = kind; }
    int AnswerInput() const { return m_answerInput; }
    tWindowOptionBlock& ControlBlockCopy() { return m_controlBlock; }
    tRootKeyBlock& KeysAndRootsCopy() { return m_keysAndRoots; }
    std::array<std::uint8_t, 2>& CustomRange() { return m_customRange; }

    // Item actions.
    bool PlayEnabled() const;
    bool EditEnabled() const { return m_selected >= 0 && m_selected >= m_firstCustom; }
    // New: the first empty custom slot, selected; -1 (nothing happens) when every slot is used.
    int NewItem();
    // Runs the editor of the exercise on item index: the progression editor
    // for chord progressions, else the structure editor with the working list
    // as the inversion choice's chord list. OK stores the definition.
    bool EditItem(int index, ISetupDialogs& dialogs);
    void DeleteItem(int index);
    // The tip that Delete asks: 3, or 4 when the page serves a course lesson.
    int DeleteTip() const { return m_openedForLesson ? 4 : 3; }
    // How Play sounds item index (harmonic for chords, ascending for
    // intervals and scales, descending for the descending sung intervals).
    tPlayChoice PlayChoiceOf(int index) const;
    // The definition of item index (its identifier in the list).
    tChordDefinition DefinitionOf(int index) const;

    const std::vector<tItem>& Items() const { return m_items; }
    int Selected() const { return m_selected; }
    const tVisibility& Visible() const { return m_visible; }
    bool Play(int box) const { return m_play[static_cast<std::size_t>(box)]; }
    int Variant(bool up) const { return up ? m_upMode : m_downMode; }
    bool VariantEnabled(bool up) const { return m_play[up ? 1 : 2]; }
    bool PlayTonic() const { return m_playTonic; }
    int TonicType() const { return m_tonicType; }
    int DeepRootMode() const { return m_deepRootMode; }   // -1 none chosen
    int MaxDistance() const { return m_maxDistance; }     // -1 none chosen
    bool Remove5th() const { return m_remove5th; }
    bool ShowIntervalNames() const { return m_showNames; }
    int Voicing() const { return m_voicing; }
    int RangeKind() const { return m_rangeKind; }
    bool TonicTypeEnabled() const { return m_playTonic; }
    bool AddDeepRoot() const { return m_addDeepRoot; }
    bool DeepRootModesEnabled() const { return m_addDeepRoot; }
    bool MaxDistanceEnabled() const { return m_addDeepRoot && m_deepRootMode == 2; }
    bool AdvancedEditEnabled() const { return m_advancedRoot; }
    bool EditCustomRangeEnabled() const { return m_rangeKind == 3; }
    bool PermissionsVisible() const { return m_teacher; }
    bool Changed() const { return m_changed; }
    int Exercise() const { return m_exercise; }

private:
    void ItemText(int index);
    bool HasTones(int index) const { return DefinitionOf(index).chord.count > 0; }

    tToneDefinitionList* m_list = nullptr;
    int m_exercise = 1;
    int m_answerInput = 1;
    bool m_openedForLesson = false;
    bool m_teacher = false;
    bool m_changed = false;
    int m_firstCustom = 255;
    tVisibility m_visible;
    std::vector<tItem> m_items;
    int m_selected = -1;
    std::array<bool, 4> m_play{};
    int m_upMode = 0;
    int m_downMode = 0;
    bool m_playTonic = false;
    int m_tonicType = 0;
    bool m_addDeepRoot = false;
    int m_deepRootMode = -1;
    int m_maxDistance = -1;
    bool m_remove5th = false;
    bool m_showNames = false;
    int m_voicing = 0;
    bool m_advancedRoot = false;
    int m_rangeKind = 1;
    std::array<std::uint8_t, 2> m_customRange{};
    tWindowOptionBlock m_controlBlock{};
    tRootKeyBlock m_keysAndRoots{};
};

}  // namespace ChordPage
