/*
 * Holds the settings of one chord or interval exercise while a setup page edits them. Load unpacks
 * the record's bytes and option bits into fields and builds the item list from the tone
 * definitions; Store writes them back and packs the setup. The exercise number decides which
 * options show, where custom items begin and which option bits are written. Load must come first,
 * and the definition list it is given must outlive the model's use of it. EditItem and DeleteItem
 * change that list at once, without waiting for Store.
 */
#include "setup/chordpage.h"

#include <algorithm>

#include "music/tonenaming.h"
#include "platform/langtexts.h"
#include "setup/melodypage.h"

namespace ChordPage {

namespace {

constexpr int kTxtEmptySlot = 9603;
// Byte offsets in the chord record.
constexpr int kChUpMode = 1;
constexpr int kChDownMode = 2;
constexpr int kChVoicing = 21;
constexpr int kChProgressionVoicing = 22;
// Bit positions, not masks, in the longword at kChOptionsC.
constexpr int kOptDeepRootIntervals = 0;
constexpr int kOptDeepRootProgressions = 1;
constexpr int kOptShowNames = 2;
constexpr int kOptRemoveFifth = 3;
constexpr int kChordProgressions = 10;
constexpr int kIntervalComparison = 3;
constexpr int kChordIdentification = 1;
constexpr int kIntervalSinging = 12;
// A tone definition id, not a list index.
constexpr int kFirstDescendingSung = 25;

bool In(int n, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), n) != set.end(); }

// Only the first one goes: "A&B&C" becomes "AB&C".
std::string WithoutFirstAmpersand(std::string text)
{
    if (const auto amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    return text;
}

}  // namespace

// An index into the item list. EditItem and DeleteItem refuse anything below it, so 0 opens the
// whole list to editing and 255 closes any list of up to 255 items.
int FirstCustomIndex(int exercise)
{
    switch (exercise) {
    case 1: return 28;
    case 2: case 3: return 37;
    case 7: return 26;
    case 8: return 31;
    case 10: return 0;
    default: return 255;
    }
}

// In interval singing index 0 is id 1; in the other exercises index and id are equal.
int FirstListedId(int exercise) { return exercise == kIntervalSinging ? 1 : 0; }

// These flags do more than hide controls: Load switches off several values whose flag is false, so
// a change to a set here also changes what Store writes.
tVisibility VisibilityOf(int n)
{
    tVisibility v;
    v.Inversions = In(n, {1, 10});
    v.Tonic = In(n, {1, 2, 7, 10, 12});
    v.AddDeepRoot = In(n, {3, 10});
    v.DeepRootModes = n == 3;
    v.Remove5th = n == 10;
    v.Options = n != 8;
    v.KeysNroot = n != 3;
    v.Playing = In(n, {1, 2, 3, 7, 8, 10});
    v.PlayRandom = In(n, {1, 7, 8});
    v.VariantLists = In(n, {1, 2, 3, 7, 8});
    return v;
}

tChordDefinition tChordPageModel::DefinitionOf(int index) const
{
    // Before Load, or for an index outside the list, the answer is an empty definition.
    if (!m_list || index < 0 || index >= static_cast<int>(m_items.size()))
        return {};
    return m_list->Definition(m_items[static_cast<std::size_t>(index)].Id);
}

// The index must be valid, as the write at the end is not range-checked.
void tChordPageModel::ItemText(int index)
{
    const tChordDefinition def = DefinitionOf(index);
    std::string text = WithoutFirstAmpersand(def.name);
    // A custom slot with tones but no name keeps an empty text, and SelectAll passes over it.
    if (index >= m_firstCustom && text.empty() && def.chord.count == 0)
        text = LangText(kTxtEmptySlot);
    m_items[static_cast<std::size_t>(index)].Text = text;
}

void tChordPageModel::Load(const tChordExSetupV6& setup, int answerInput, bool openedForLesson,
                           tToneDefinitionList& list, bool teacher)
{
    const tChordRecord& r = setup.Record;
    m_exercise = static_cast<int>(setup.ExerciseID);
    m_openedForLesson = openedForLesson;
    m_teacher = teacher;
    m_answerInput = answerInput;
    m_changed = false;
    m_list = &list;
    m_visible = VisibilityOf(m_exercise);
    m_firstCustom = FirstCustomIndex(m_exercise);

    m_voicing = m_exercise == kChordIdentification ? r[kChVoicing] : m_exercise == kChordProgressions ? r[kChProgressionVoicing] : 0;
    const std::uint32_t options = RecordLongword(r.data(), kChOptionsC);
    m_showNames = (options >> kOptShowNames) & 1u;
    // Interval comparison has its own bit. With options 6 (bits 1 and 2) the deep root is off
    // there and on in the other exercises, before the visibility rules below.
    m_addDeepRoot = m_exercise == kIntervalComparison ? (options >> kOptDeepRootIntervals) & 1u
                                                      : (options >> kOptDeepRootProgressions) & 1u;
    m_remove5th = (options >> kOptRemoveFifth) & 1u;
    // -1 stands for no valid choice; Store turns it into 0.
    m_deepRootMode = r[kChBaseTonePlace] <= 2 ? r[kChBaseTonePlace] : -1;
    // Stored as 1 to 4, held as 0 to 3: byte 4 becomes 3 and is written back as 4, while 0 or 7
    // becomes -1 and is written back as 0.
    m_maxDistance = r[kChBaseToneDistance] >= 1 && r[kChBaseToneDistance] <= 4 ? r[kChBaseToneDistance] - 1 : -1;

    // One bit per box, in the order of the choices in EditItem: 9 sets harmonic and random.
    for (int b = 0; b < 4; ++b)
        m_play[static_cast<std::size_t>(b)] = (r[kChPlayModes] >> b) & 1u;
    if (m_exercise == kIntervalSinging)
        m_play[0] = m_play[1] = m_play[2] = false;
    // A byte above 3 is ignored and the field keeps the value it had.
    if (r[kChUpMode] <= 3)
        m_upMode = r[kChUpMode];
    if (r[kChDownMode] <= 3)
        m_downMode = r[kChDownMode];
    std::copy_n(r.begin() + kChWindowOptions, kWindowOptionBlockSize, m_controlBlock.begin());
    // The low four bits switch the tonic on and the high four hold its style: 0x21 means on with
    // style 2.
    m_playTonic = (r[kChTonic] & 0x0F) != 0;
    m_tonicType = MelodyPage::TonicItemOfStyle(r[kChTonic] >> 4);
    std::copy_n(r.begin() + kChRootKey, kRootKeyBlockSize, m_keysAndRoots.begin());

    m_items.clear();
    // Ids also index setup.Selected, here and in Store, so they must stay below the flag count.
    const int limit = std::min(list.IdLimit(), kSelectionFlagCount);
    for (int id = FirstListedId(m_exercise); id < limit; ++id) {
        // The item is added before its text is made, because ItemText looks it up by index.
        m_items.push_back({id, {}, setup.Selected[static_cast<std::size_t>(id)] != 0});
        ItemText(static_cast<int>(m_items.size()) - 1);
    }
    m_customRange = {r[kChRangeLow], r[kChRangeHigh]};
    m_advancedRoot = setup.RootMode == 1;
    m_rangeKind = setup.RangeKind;

    // Hidden options are stored off.
    if (!m_visible.AddDeepRoot)
        m_addDeepRoot = false;
    if (!m_visible.Tonic)
        m_playTonic = false;
    if (!m_visible.Playing)
        m_play[0] = m_play[1] = m_play[2] = false;
    if (!m_visible.PlayRandom)
        m_play[3] = false;
    if (!m_visible.Remove5th)
        m_remove5th = false;
    if (!m_visible.DeepRootModes)
        m_showNames = false;
    if (!m_visible.VariantLists)
        m_upMode = m_downMode = 0;

    // The first checked item becomes the selected one; -1 means none and keeps PlayEnabled false.
    m_selected = -1;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Checked) {
            m_selected = static_cast<int>(i);
            break;
        }
}

bool tChordPageModel::Store(tChordExSetupV6& setup)
{
    tChordRecord& r = setup.Record;
    int checked = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Drops check marks left on slots without tones, such as a deleted item's. This changes
        // the model as well as the setup.
        if (!HasTones(static_cast<int>(i)))
            m_items[i].Checked = false;
        checked += m_items[i].Checked ? 1 : 0;
    }
    // None checked: the first item that has tones (an empty custom slot asks nothing).
    if (checked == 0)
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (HasTones(static_cast<int>(i))) {
                m_items[i].Checked = true;
                break;
            }
    for (const tItem& item : m_items)
        setup.Selected[static_cast<std::size_t>(item.Id)] = item.Checked ? 1 : 0;
    // Id 0 is not in this exercise's list, so the loop above does not reach its flag.
    if (m_exercise == kIntervalSinging)
        setup.Selected[0] = 0;

    r[kChPlayModes] = static_cast<std::uint8_t>((m_play[0] ? 1 : 0) | (m_play[1] ? 2 : 0) | (m_play[2] ? 4 : 0) |
                                                (m_play[3] ? 8 : 0));
    r[kChUpMode] = static_cast<std::uint8_t>(m_upMode);
    r[kChDownMode] = static_cast<std::uint8_t>(m_downMode);
    std::uint8_t* block = r.data() + kChWindowOptions;
    // Only a teacher's block is written back whole. Otherwise seven bytes get fixed values and the
    // rest of the block stays as the record had it.
    if (m_teacher) {
        std::copy(m_controlBlock.begin(), m_controlBlock.end(), block);
    } else {
        std::fill_n(block, 4, 0xFF);
        block[8] = 0;
        block[9] = 3;
        block[15] = 0;
    }
    std::copy(m_keysAndRoots.begin(), m_keysAndRoots.end(), r.begin() + kChRootKey);
    r[kChTonic] = static_cast<std::uint8_t>((m_playTonic ? 1 : 0) + 16 * MelodyPage::TonicStyleOfItem(m_tonicType));
    r[kChRangeLow] = m_customRange[0];
    r[kChRangeHigh] = m_customRange[1];
    setup.RootMode = m_advancedRoot ? 1 : 0;
    setup.RangeKind = static_cast<std::uint8_t>(m_rangeKind);

    // Starts from the stored longword, so bits that this exercise does not own survive.
    std::uint32_t options = RecordLongword(r.data(), kChOptionsC);
    if (m_exercise == kChordIdentification) {
        // A negative voicing is stored as 0.
        r[kChVoicing] = static_cast<std::uint8_t>(std::max(m_voicing, 0));
    } else if (m_exercise == kIntervalComparison) {
        DataAxs::SetFlagBit(options, kOptDeepRootIntervals, m_addDeepRoot);
        DataAxs::SetFlagBit(options, kOptShowNames, m_showNames);
        r[kChBaseTonePlace] = static_cast<std::uint8_t>(m_deepRootMode == 1 ? 1 : m_deepRootMode == 2 ? 2 : 0);
        r[kChBaseToneDistance] = static_cast<std::uint8_t>(m_maxDistance >= 0 && m_maxDistance <= 3 ? m_maxDistance + 1 : 0);
    } else if (m_exercise == kChordProgressions) {
        r[kChProgressionVoicing] = static_cast<std::uint8_t>(std::max(m_voicing, 0));
        DataAxs::SetFlagBit(options, kOptDeepRootProgressions, m_addDeepRoot);
        DataAxs::SetFlagBit(options, kOptRemoveFifth, m_remove5th);
    }
    SetRecordLongword(r.data(), kChOptionsC, options);
    // Comes last, once the record, the flags and the root and range settings all hold their new
    // values.
    setup.Pack();
    // Tells whether a definition was edited or deleted since Load; the setters in this file do not
    // count as a change.
    return m_changed;
}

// An item without tones can be checked here, but Store unchecks it.
void tChordPageModel::SetItemChecked(int index, bool on)
{
    if (index >= 0 && index < static_cast<int>(m_items.size()))
        m_items[static_cast<std::size_t>(index)].Checked = on;
}

void tChordPageModel::SelectItem(int index)
{
    // -1 is allowed and clears the selection.
    if (index >= -1 && index < static_cast<int>(m_items.size()))
        m_selected = index;
}

void tChordPageModel::SelectAll()
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (HasTones(static_cast<int>(i)) && !m_items[i].Text.empty())
            m_items[i].Checked = true;
}

void tChordPageModel::DeselectAll()
{
    for (tItem& item : m_items)
        item.Checked = false;
}

// Boxes are independent, so several can be on at once.
void tChordPageModel::SetPlay(int box, bool on)
{
    if (box < 0 || box > 3)
        return;
    m_play[static_cast<std::size_t>(box)] = on;
}

void tChordPageModel::SelectVariant(bool up, int item)
{
    if (item < 0 || item > 3 || !VariantEnabled(up))
        return;
    (up ? m_upMode : m_downMode) = item;
}

void tChordPageModel::SetAddDeepRoot(bool on)
{
    if (m_visible.AddDeepRoot)
        m_addDeepRoot = on;
}

void tChordPageModel::SelectDeepRootMode(int mode)
{
    // The mode can be chosen only while the deep root is on; switching that off keeps the last
    // mode.
    if (m_addDeepRoot && mode >= 0 && mode <= 2)
        m_deepRootMode = mode;
}

bool tChordPageModel::PlayEnabled() const { return m_selected >= 0 && HasTones(m_selected); }

int tChordPageModel::NewItem()
{
    // A slot counts as free when it has no tones, even if it has a name. With no free slot the
    // selection stays as it was.
    for (int i = std::max(m_firstCustom, 0); i < static_cast<int>(m_items.size()); ++i)
        if (!HasTones(i)) {
            m_selected = i;
            return i;
        }
    return -1;
}

bool tChordPageModel::EditItem(int index, ISetupDialogs& dialogs)
{
    if (!m_list || index < m_firstCustom || index >= static_cast<int>(m_items.size()))
        return false;
    const int id = m_items[static_cast<std::size_t>(index)].Id;
    // The dialog edits this copy, which reaches the list only when the dialog returns true.
    tChordDefinition def = m_list->Definition(id);
    if (m_exercise == kChordProgressions) {
        if (!dialogs.EditProgression(def))
            return false;
        m_list->StoreDefinition(id, def);
        m_items[static_cast<std::size_t>(index)].Text = ToneNaming().GetProgressionText(def.chord.tones.data(), def.chord.count);
    } else {
        tPlayType playType(pcHarmonic, 0, 0, 1);
        const std::array<tPlayChoice, 4> choices = {pcHarmonic, pcAscending, pcDescending, pcRandom};
        // The first box that is on wins: ascending and random together give ascending, and none
        // leaves harmonic.
        for (std::size_t b = 0; b < m_play.size(); ++b)
            if (m_play[b]) {
                playType.SetPlayChoice(choices[b]);
                break;
            }
        if (!dialogs.EditStructure(def, m_list->Kind(), m_answerInput, playType, true, m_list, nullptr))
            return false;
        m_list->StoreDefinition(id, def);
        m_items[static_cast<std::size_t>(index)].Text =
            def.chord.count > 0 || !def.name.empty() ? WithoutFirstAmpersand(def.name) : LangText(kTxtEmptySlot);
    }
    m_changed = true;
    return true;
}

void tChordPageModel::DeleteItem(int index)
{
    if (!m_list || index < m_firstCustom || index >= static_cast<int>(m_items.size()))
        return;
    // The definition goes, but the item keeps its place in the list, so the other indexes stay
    // valid.
    m_list->DeleteDefinition(m_items[static_cast<std::size_t>(index)].Id);
    m_items[static_cast<std::size_t>(index)].Text = LangText(kTxtEmptySlot);
    m_changed = true;   // the check mark stays until the next store
}

tPlayChoice tChordPageModel::PlayChoiceOf(int index) const
{
    // The remaining exercises always answer harmonic, whatever the play boxes say.
    if (!In(m_exercise, {2, 3, 8, 12}))
        return pcHarmonic;
    // An index outside the list counts as id 0 and so gives ascending. In interval singing index
    // 23 is id 24, ascending, and index 24 is id 25, the first descending one.
    const int id = index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(index)].Id : 0;
    return m_exercise == kIntervalSinging && id >= kFirstDescendingSung ? pcDescending : pcAscending;
}

}  // namespace ChordPage
