/*
 * Translates a melody exercise setup into the state of its option page and back. Load unpacks
 * record bytes, bit fields and setup members into list positions and flags. The setters change
 * that state and, where choices depend on each other, rerun TonicRule or SourceLayoutRule; Store
 * packs it into a setup again. Store reads the tone data handed to Load through a kept pointer, so
 * that data must outlive the model's use. UpdateDatabaseFlag also goes through Store, but into a
 * temporary setup, so the live one is not touched.
 */
#include "setup/melodypage.h"

#include <algorithm>

#include "exercises/exwinstate.h"

namespace MelodyPage {

namespace {

constexpr int kPatternTwoSixteenths = 30;
constexpr int kPatternEighthQuarterEighth = 35;
// Bit 0 of this byte swings eighths, bit 1 sixteenths.
constexpr int kSwingOffset = 47;
constexpr int kScaleIdCount = 50;
// Scales that have no tonic to play.
constexpr int kNoTonicScaleA = 9;
constexpr int kNoTonicScaleB = 10;
// The item of each TonicStyle 1..6.
constexpr std::array<int, 7> kItemOfStyle = {0, 0, 3, 1, 4, 2, 5};
// The inverse of kItemOfStyle for styles 1..6: style 2 sits at item 3, and item 3 gives 2 back.
// Change both tables together, or loading and storing would alter the tonic type.
constexpr std::array<int, 6> kStyleOfItem = {1, 3, 5, 2, 4, 6};
// Note-value buttons whole .. sixteenth: bits 6 .. 2.
constexpr int kNoteValueBit(int index) { return 6 - index; }

// The record counts from 1 and uses 0 for the last item, so 3 shows as item 2 and 0 as item 7.
// Bytes above 8 clamp to item 7.
int IntervalItem(int stored) { return stored == 0 ? 7 : std::clamp(stored - 1, 0, 7); }
// Item 2 is stored as 3 and item 7 as 0. No selection (-1) is stored as 3 too.
int IntervalStored(int item) { return item < 0 ? 3 : item == 7 ? 0 : item + 1; }

}  // namespace

int TonicItemOfStyle(int style) { return style >= 2 && style <= 6 ? kItemOfStyle[static_cast<std::size_t>(style)] : 0; }

int TonicStyleOfItem(int item) { return item >= 0 && item < 6 ? kStyleOfItem[static_cast<std::size_t>(item)] : 0; }

void tMelodyPageModel::Load(const tMelodyExSetupV6& setup, int answerInput, const tToneDataV6& toneData, bool teacher)
{
    const tMelodyRecord& r = setup.Record;
    m_toneData = &toneData;
    m_teacher = teacher;
    m_answerInput = answerInput;
    m_scales.clear();
    // Ids whose definition has no tones are left out, so a list position is not a scale id: if
    // only id 2 is empty, item 2 carries id 3.
    if (const tToneDefinitionList* scales = toneData.GetList(kToneKindScale))
        for (int id = 0; id < kScaleIdCount; ++id) {
            const tChordDefinition def = scales->Definition(id);
            if (def.chord.count >= 1)
                m_scales.push_back({def.name, id});
        }
    m_tones = std::clamp<int>(r[kMeToneCount], 1, 50);
    m_bars = std::clamp<int>(r[kMeBars], 1, 4);
    m_maxInterval = IntervalItem(r[1]);
    m_maxAmbit = IntervalItem(r[2]);
    // A scale number that is not in the list falls back to the first entry; -1 means the list is
    // empty.
    m_scaleItem = m_scales.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_scales.size(); ++i)
        if (m_scales[i].Id == r[kMeScaleNumber]) {
            m_scaleItem = static_cast<int>(i);
            break;
        }
    m_progression = r[kMeProgression] < 6 ? r[kMeProgression] : 0;
    m_swing8 = r[kSwingOffset] & 1u;
    m_swing16 = (r[kSwingOffset] >> 1) & 1u;
    // The low four bits say whether the tonic is played, the high four hold its style: 0x31 means
    // played, style 3, shown as item 1.
    m_playTonic = (r[kMeTonic] & 0x0F) != 0;
    m_tonicType = TonicItemOfStyle(r[kMeTonic] >> 4);
    std::copy_n(r.begin() + kMeWindowOptions, kWindowOptionBlockSize, m_controlBlock.begin());
    std::copy_n(r.begin() + kMeRootKey, kRootKeyBlockSize, m_keysAndRoots.begin());
    static constexpr std::array<tRootChoice, 4> kRoots = {tRootChoice::Random, tRootChoice::Advanced,
                                                          tRootChoice::MelodyKey, tRootChoice::NoTranspose};
    m_root = setup.RootMode < 4 ? kRoots[setup.RootMode] : tRootChoice::None;
    m_rangeKind = setup.RangeKind;
    // A byte of 0x14 has bits 4 and 2 set, so indexes 2 and 4 are down.
    for (int i = 0; i < 5; ++i)
        m_noteValues[static_cast<std::size_t>(i)] = (r[kMeNoteValues] >> kNoteValueBit(i)) & 1u;
    m_figures = {r[kPatternTwoSixteenths] != 0, r[kPatternEighthQuarterEighth] != 0};
    if (m_figures[0] && m_figures[1])
        m_figures[1] = false;   // one group: at most one is down
    m_rhythms = r[kMeRhythms] != 0;
    m_customRange = {r[kMeRangeLow], r[kMeRangeHigh]};
    const std::uint16_t signatures = RecordWord(r.data(), kMeTimeSignatures);
    // Bit 3 is 3/4 and bit 4 is 4/4. Bit 3 alone gives 3/4; both or neither give 4/4.
    m_fourFour = !((signatures >> 3) & 1u) || ((signatures >> 4) & 1u);   // the group never has both up
    m_random = setup.RandomOrder;
    m_generated = setup.QuestionSource != 0;
    m_setTempo = setup.FixedTempo;
    m_tempo = std::clamp<int>(setup.Tempo, 30, 300);
    m_louder = setup.IncEvalVoiceVolume;
    m_showAll = setup.ShowAllVoices;
    m_lastToneIsRoot = setup.LastToneIsRoot;
    m_expandScale = setup.ExpandScale;
    // Has to follow the root, source and tempo above, because for generated melodies it overrules
    // the loaded root choice and tempo flag.
    SourceLayoutRule();
    m_customScale.chord = setup.Scale;
    m_customScaleMode = setup.ScaleMode;
    // The setup numbers its two sources 0 and 2, the page 0 and 1. SelectScaleSource also runs
    // TonicRule, so the scale item and the tonic flag must be loaded by now.
    if (setup.ScaleSource == 0 || setup.ScaleSource == 2) {
        SelectScaleSource(setup.ScaleSource == 0 ? 0 : 1);
    } else {
        m_scaleSource = -1;
        m_scaleListEnabled = false;
    }
    TonicRule();
}

// Writes only what the page owns; the other bytes of the record keep what the caller passed in.
// With no scale selected, the stored scale number stays as well.
bool tMelodyPageModel::Store(tMelodyExSetupV6& setup) const
{
    tMelodyRecord& r = setup.Record;
    r[kMeToneCount] = static_cast<std::uint8_t>(m_tones);
    r[kMeBars] = static_cast<std::uint8_t>(m_bars);
    r[1] = static_cast<std::uint8_t>(IntervalStored(m_maxInterval));
    r[2] = static_cast<std::uint8_t>(IntervalStored(m_maxAmbit));
    int scaleSource = m_scaleSource;
    tChordItem customScale = m_customScale.chord;
    if (m_scaleItem >= 0) {
        const int id = m_scales[static_cast<std::size_t>(m_scaleItem)].Id;
        r[kMeScaleNumber] = static_cast<std::uint8_t>(id);
        const tToneDefinitionList* scales = m_toneData ? m_toneData->GetList(kToneKindScale) : nullptr;
        if (scales && id >= scales->BuiltInCount()) {
            // A user-defined scale goes with the setup as its own scale.
            scaleSource = 1;
            customScale = scales->Definition(id).chord;
        }
    }
    r[kMeProgression] = static_cast<std::uint8_t>(m_progression);
    // A tonic that cannot be played is stored as not played.
    const bool playTonic = m_playTonic && m_playTonicEnabled;
    // Played with item 1 is 1 + 16 * 3 = 49. No item gives style 0, which loads again as item 0.
    r[kMeTonic] = static_cast<std::uint8_t>((playTonic ? 1 : 0) + 16 * TonicStyleOfItem(m_tonicType));
    std::uint8_t* block = r.data() + kMeWindowOptions;
    if (m_teacher) {
        std::copy(m_controlBlock.begin(), m_controlBlock.end(), block);
    } else {
        // Without teacher rights the loaded copy is not written. These seven bytes get fixed
        // values and the rest of the block stays as the setup has it.
        std::fill_n(block, 4, 0xFF);
        block[8] = 0;
        block[9] = 3;
        block[15] = 0;
    }
    std::copy(m_keysAndRoots.begin(), m_keysAndRoots.end(), r.begin() + kMeRootKey);
    r[kMeRhythms] = m_rhythms ? 1 : 0;
    std::uint8_t values = 0;
    for (int i = 0; i < 5; ++i)
        if (m_noteValues[static_cast<std::size_t>(i)])
            values = static_cast<std::uint8_t>(values | (1u << kNoteValueBit(i)));
    r[kMeNoteValues] = values;
    r[kPatternTwoSixteenths] = m_figures[0] ? 1 : 0;
    r[kPatternEighthQuarterEighth] = m_figures[1] ? 1 : 0;
    const bool sixteenth = (values >> 2) & 1u;
    // Sixteenth swing is stored only while the sixteenth note value is down. m_swing16 itself is
    // kept, so a later store with that value down includes it again.
    r[kSwingOffset] = static_cast<std::uint8_t>((m_swing8 ? 1 : 0) | (m_swing16 && sixteenth ? 2 : 0));
    r[kMeRangeLow] = m_customRange[0];
    r[kMeRangeHigh] = m_customRange[1];
    SetRecordWord(r.data(), kMeTimeSignatures, static_cast<std::uint16_t>(m_fourFour ? 1u << 4 : 1u << 3));
    setup.RootMode = m_root == tRootChoice::Random ? 0 : m_root == tRootChoice::Advanced ? 1
                     : m_root == tRootChoice::MelodyKey ? 2 : 3;
    setup.RangeKind = static_cast<std::uint8_t>(m_rangeKind);
    setup.RandomOrder = m_random;
    // The song list (0) needs both the choice and at least one song; otherwise generated melodies
    // (1) are stored.
    setup.QuestionSource = !m_generated && setup.SongRefs.Count() > 0 ? 0 : 1;
    setup.FixedTempo = m_setTempo;
    setup.Scale = customScale;
    setup.ScaleMode = static_cast<std::uint8_t>(m_customScaleMode);
    setup.ExpandScale = m_expandScale;
    // A source that is still -1 here leaves the setup's own value alone.
    if (scaleSource >= 0)
        setup.ScaleSource = scaleSource == 0 ? 0 : 2;
    setup.Tempo = m_tempo;
    setup.IncEvalVoiceVolume = m_louder;
    setup.ShowAllVoices = m_showAll;
    setup.LastToneIsRoot = m_lastToneIsRoot;
    return false;
}

// Going back to songs does not restore a root choice or tempo flag that the generated mode
// replaced.
void tMelodyPageModel::SetGenerated(bool generated)
{
    m_generated = generated;
    SourceLayoutRule();
}

void tMelodyPageModel::SetRhythms(bool on) { m_rhythms = on; }

void tMelodyPageModel::SelectScaleSource(int item)
{
    if (item != 0 && item != 1)
        return;
    m_scaleSource = item;
    m_scaleListEnabled = item == 0;
    m_customScaleEnabled = item == 1;
    // The source decides whether the scales without a tonic matter, so the rule has to run again.
    TonicRule();
}

void tMelodyPageModel::SelectScale(int item)
{
    if (item < 0 || item >= static_cast<int>(m_scales.size()))
        return;
    m_scaleItem = item;
    TonicRule();
}

void tMelodyPageModel::SetPlayTonic(bool on)
{
    if (!m_playTonicEnabled)
        return;
    m_playTonic = on;
}

void tMelodyPageModel::SetRootChoice(tRootChoice choice)
{
    if (m_generated && (choice == tRootChoice::MelodyKey || choice == tRootChoice::NoTranspose))
        return;   // hidden on the generated page
    m_root = choice;
}

void tMelodyPageModel::SelectRangeKind(int kind)
{
    if (kind >= 0 && kind < 16)
        m_rangeKind = kind;
}

void tMelodyPageModel::SetFixedTempo(bool setTempo)
{
    if (!m_generated)
        m_setTempo = setTempo;
}

void tMelodyPageModel::ClickNoteValue(int index)
{
    if (m_rhythms && index >= 0 && index < 5)
        m_noteValues[static_cast<std::size_t>(index)] = !m_noteValues[static_cast<std::size_t>(index)];
}

void tMelodyPageModel::ClickFigure(int index)
{
    if (!m_rhythms || index < 0 || index > 1)
        return;
    // The old state is read before the reset, so clicking the figure that is down releases it and
    // leaves both up. From {true, false}, a click on 1 gives {false, true}.
    const bool down = !m_figures[static_cast<std::size_t>(index)];
    m_figures = {false, false};
    m_figures[static_cast<std::size_t>(index)] = down;
}

void tMelodyPageModel::TonicRule()
{
    // Qt controls always exist: only a missing selection skips the rule.
    if (m_scaleItem >= 0) {
        const int id = m_scales[static_cast<std::size_t>(m_scaleItem)].Id;
        // The list position counts only while the list is the source. The play choice is cleared,
        // not remembered: another scale enables the control again, but it stays off.
        if (m_scaleSource == 0 && (id == kNoTonicScaleA || id == kNoTonicScaleB)) {
            m_playTonic = false;
            m_playTonicEnabled = false;
        } else {
            m_playTonicEnabled = true;
        }
    }
}

void tMelodyPageModel::SourceLayoutRule()
{
    if (m_generated) {
        if (m_root == tRootChoice::MelodyKey || m_root == tRootChoice::NoTranspose)
            m_root = tRootChoice::Random;
        m_setTempo = true;   // a generated melody always uses the setup's tempo
    }
}

std::vector<ItemStructure::tBox> CustomScaleMarks(const tChordItem& scale)
{
    using namespace ItemStructure;
    std::vector<tBox> marks;
    const int count = std::min<int>(scale.count, kMaxChordTones);
    for (int i = 0; i < count; ++i) {
        const int p = scale.tones[static_cast<std::size_t>(i)].pitch;
        if (p < kKeyboardLowest || p > kHighestShown)
            continue;
        // G sharp to B sit one pixel further right than on the keyboard picture.
        const int k = (p - kKeyboardLowest) % 12;
        // k counts semitones from F, so 3..6 are G sharp to B: pitch 56 has k 3 and moves by 41, C
        // 60 has k 7 and moves by 42.
        const int x = KeyboardOffset(p) - (k >= 3 && k <= 6 ? 41 : 42);
        const int top = IsBlackKeyboardKey(p) ? 4 : 12;
        marks.push_back({x, top, x + 6, top + 6});
    }
    return marks;
}

}  // namespace MelodyPage

// The flag is decided from the page's current choices, including those not yet stored in the real
// setup. Exercise numbers outside 1..14 are dropped before the cast.
void MelodyPage::tMelodyPageModel::UpdateDatabaseFlag(int exercise, const tLessonSongRefList* songs) const
{
    if (exercise < 1 || exercise > 14)
        return;
    tMelodyExSetupV6 page(static_cast<tExerciseID>(exercise));
    // Without the songs the store would always choose generated melodies.
    if (songs)
        page.SongRefs.Assign(*songs);
    (void)Store(page);
    ExerciseBase::UpdateMelodyDatabaseFlag(exercise, &page);
}
