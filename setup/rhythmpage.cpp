/*
 * Converts between a rhythm setup's packed record and the button states of the option page, and
 * keeps those states consistent. Elements 1 to 50 and presets 1 to 14 are plain numbers; table
 * lookups turn them into pictures, metres and byte-and-bit places. Load fills the buttons from the
 * record and then runs the swing rule and the time-signature rule, which ends in the element rule.
 * A click toggles one button and enters the same chain at its own rule. Store writes the resulting
 * state back, so the rules work only on the buttons and never on the record.
 */
#include "setup/rhythmpage.h"

#include <algorithm>

namespace RhythmPage {

namespace {

using Rytme::BarLength;
using Rytme::ElementLength;

// Byte offset in the record: bit 0 is swing of eighths, bit 1 swing of sixteenths.
constexpr int kSwingOffset = 33;
// A bit number within the options byte, not a mask.
constexpr int kRhythmOptionPercussion = 2;
// Element numbers, not lengths: ElementFigure(4) gives value 3, an eighth, and ElementFigure(3)
// gives value 4, a quarter.
constexpr int kEighth = 4;
constexpr int kQuarter = 3;
constexpr int kFourFour = 4;
// Elements that no bar length switches: the thirty-second note and rest,
// the dotted sixteenth note and rest, the patterns of thirty-seconds.
constexpr std::array<int, 6> kSwingElements = {6, 12, 25, 30, 36, 37};
// Presets that swing switches off. Those left are 3, 4 and 12, which PresetMetre gives as 3/4, 4/4
// and 5/4.
constexpr std::array<int, 11> kSwingTimeSignatures = {1, 2, 7, 8, 5, 13, 14, 6, 9, 10, 11};

// First element, count, value byte, highest bit of each row of the table.
struct tRow {
    int First;
    int Count;
    int Offset;
    int HighBit;
};
// Within a row the bits fall as the element number rises. Elements 31 to 38 are absent because
// ElementPlace gives each of them a whole byte. The rows fix the stored layout, so changing one
// changes how existing records are read.
constexpr tRow kRows[] = {
    {1, 6, kRhNoteValues + 0, 6},       {7, 6, kRhExtraNoteValues + 0, 6}, {13, 4, kRhNoteValues + 2, 5},
    {17, 4, kRhExtraNoteValues + 2, 5}, {21, 5, kRhNoteValues + 1, 6},     {26, 5, kRhExtraNoteValues + 1, 6},
    {39, 3, kRhNoteValues + 3, 4},      {42, 3, kRhExtraNoteValues + 3, 4}, {45, 3, kRhNoteValues + 4, 4},
    {48, 3, kRhExtraNoteValues + 4, 4},
};

bool Contains(const int* first, const int* last, int value) { return std::find(first, last, value) != last; }

}  // namespace

// Each range of element numbers runs from the longest value to the shortest, so the value is a
// constant minus the position in the range. A number outside 1 to 50 yields the default figure, a
// single quarter note.
tElementFigure ElementFigure(int element)
{
    tElementFigure f;
    if (element >= 1 && element <= 6) {
        f.Value = 7 - element;
    } else if (element >= 7 && element <= 12) {
        f.Value = 13 - element;
        f.Rest = true;
    } else if (element >= 13 && element <= 20) {
        // Element 15 gives 5 - 2 = 3, a beamed eighth triplet; its rest, element 19, gives the
        // same value but a count of 1 and no beam.
        f.Value = 5 - (element - 13) % 4;   // halves, quarters, eighths, sixteenths
        f.Rest = element >= 17;
        f.Count = f.Rest ? 1 : 3;
        f.Tuplet = 3;
        f.Beamed = !f.Rest && f.Value <= 3;
    } else if (element >= 21 && element <= 30) {
        f.Value = 6 - (element - 21) % 5;
        f.Rest = element >= 26;
        f.Dotted = true;
    } else if (element >= 31 && element <= 38) {
        // two and three eighths, two to four sixteenths, two and four thirty-seconds
        static constexpr std::array<std::pair<int, int>, 7> kPatterns = {
            {{2, 3}, {3, 3}, {2, 2}, {3, 2}, {4, 2}, {2, 1}, {4, 1}}};
        // Handled before the lookup because the pattern table has entries for 31 to 37 only.
        if (element == 38) {
            f.Count = 3;
            f.Value = 3;
            f.Special = true;
        } else {
            f.Count = kPatterns[static_cast<std::size_t>(element - 31)].first;
            f.Value = kPatterns[static_cast<std::size_t>(element - 31)].second;
            f.Beamed = true;
        }
    } else if (element >= 39 && element <= 50) {
        // Element 49 gives i = 10: septuplet since 10 is not below 6, rest since 10 % 6 = 4, and
        // value 4 - 10 % 3 = 3, an eighth.
        const int i = element - 39;   // quintuplets then septuplets, notes then rests
        f.Tuplet = i < 6 ? 5 : 7;
        f.Rest = i % 6 >= 3;
        f.Value = 4 - i % 3;          // quarters, eighths, sixteenths
    }
    return f;
}

tMetre PresetMetre(int preset)
{
    static constexpr std::array<tMetre, kTimeSignaturePresetCount + 1> kMetres = {{
        {0, 0}, {2, 2}, {2, 4}, {3, 4}, {4, 4}, {3, 8}, {6, 8}, {3, 2}, {4, 2}, {7, 8}, {9, 8}, {12, 8}, {5, 4}, {4, 8}, {5, 8}}};
    return preset >= 1 && preset <= kTimeSignaturePresetCount ? kMetres[static_cast<std::size_t>(preset)] : tMetre{};
}

// Element 15 falls in the row starting at 13 with high bit 5, so its bit is 5 - 2 = 3. An unknown
// element gets offset -1, which must not be used as an index; Load and Store stay within 1 to 50.
tElementPlace ElementPlace(int element)
{
    if (element >= 31 && element <= 38)
        return {kRhPatternGroups + element - 31, -1};
    for (const tRow& row : kRows)
        if (element >= row.First && element < row.First + row.Count)
            return {row.Offset, row.HighBit - (element - row.First)};
    return {-1, 0};
}

bool IsRestElement(int element)
{
    return (element >= 7 && element <= 12) || (element >= 17 && element <= 20) || (element >= 26 && element <= 30) ||
           (element >= 42 && element <= 44) || (element >= 48 && element <= 50);
}

// Note and rest rows of a tuplet have equal length, so a fixed step back finds the note: 18
// belongs to 14, 43 to 40, 49 to 46.
int TupletNoteOfRest(int element)
{
    if (element >= 17 && element <= 20)
        return element - 4;
    if ((element >= 42 && element <= 44) || (element >= 48 && element <= 50))
        return element - 3;
    return 0;
}

// Bit e stands for element e, leaving bit 0 unused. The shifted 1 has the set's own type because
// element numbers go beyond 31.
tElementSet tRytmePageModel::PressedElements() const
{
    tElementSet set = 0;
    for (int e = 1; e <= kElementCount; ++e)
        if (m_elements[static_cast<std::size_t>(e)].Down)
            set |= tElementSet{1} << e;
    return set;
}

tTimeSignatureSet tRytmePageModel::PressedTimeSignatures() const
{
    tTimeSignatureSet set = 0;
    for (int t = 1; t <= kTimeSignaturePresetCount; ++t)
        if (m_timeSignatures[static_cast<std::size_t>(t)].Down)
            set |= tTimeSignatureSet{1} << t;
    return set;
}

// The order matters: buttons are filled first, then SwingRule releases what swing excludes, and
// TimeSignatureRule comes last so that it measures only the time signatures still down.
void tRytmePageModel::Load(const tRhythmExSetupV6& setup, bool teacher)
{
    const tRhythmRecord& r = setup.Record;
    m_permissionsVisible = teacher;
    m_exercise = static_cast<int>(setup.ExerciseID);
    const std::uint16_t signatures = RecordWord(r.data(), kRhTimeSignatures);
    for (int t = 1; t <= kTimeSignaturePresetCount; ++t)
        m_timeSignatures[static_cast<std::size_t>(t)] = {((signatures >> t) & 1u) != 0, true};
    for (int e = 1; e <= kElementCount; ++e) {
        const tElementPlace place = ElementPlace(e);
        const std::uint8_t byte = r[static_cast<std::size_t>(place.Offset)];
        m_elements[static_cast<std::size_t>(e)] = {place.Bit < 0 ? byte != 0 : ((byte >> place.Bit) & 1u) != 0, true};
    }
    m_tempo = std::clamp<int>(RecordWord(r.data(), kRhTempo), 30, 300);
    m_percussionEnabled = true;
    m_forcePercussion = (r[kRhOptions] >> kRhythmOptionPercussion) & 1u;
    // Check boxes run their rule when the program sets them.
    m_swing8 = r[kSwingOffset] & 1u;
    m_swing16 = (r[kSwingOffset] >> 1) & 1u;
    for (auto& button : m_elements)
        button.Enabled = true;
    SwingRule();
    std::copy(r.begin() + kRhWindowOptions, r.begin() + kRhWindowOptions + kWindowOptionBlockSize, m_controlBlock.begin());
    m_random = setup.RandomOrder;
    m_songSource = setup.QuestionSource == 0;

    // The limit depends on the exercise and must be set before the bar count is clamped to it;
    // SetBars uses it later too.
    m_barsMax = m_exercise == 5 ? 50 : 12;
    m_bars = std::clamp<int>(r[kRhBars], 1, m_barsMax);
    m_corrections = std::clamp<int>(r[kRhCorrections], 1, 5);
    m_evaluation = std::clamp<int>(r[kRhStrictness], 0, 2);
    // Exercise 6 overrides the record: ties are off and percussion is on, both locked, since
    // SetTies and SetForcePercussion ignore calls while their control is disabled.
    if (m_exercise == 6) {
        m_correctionsVisible = true;
        m_ties = false;
        m_tiesEnabled = false;
        m_evaluationVisible = false;
        m_percussionEnabled = false;
        m_forcePercussion = true;
    } else {
        m_correctionsVisible = false;
        m_tiesEnabled = true;
        m_ties = (r[kRhOptions] >> kRhythmOptionTies) & 1u;
        m_evaluationVisible = m_exercise != 11;
    }
    TimeSignatureRule();
}

// Leaves the model unchanged.
void tRytmePageModel::Store(tRhythmExSetupV6& setup) const
{
    tRhythmRecord& r = setup.Record;
    SetRecordWord(r.data(), kRhTimeSignatures, static_cast<std::uint16_t>(PressedTimeSignatures()));
    // Bits are only added in the loop below, so the old ones must be cleared first or released
    // elements would stay in the record.
    std::fill(r.begin() + kRhNoteValues, r.begin() + kRhPatternGroups + 8, 0);
    for (int e = 1; e <= kElementCount; ++e) {
        if (!m_elements[static_cast<std::size_t>(e)].Down)
            continue;
        const tElementPlace place = ElementPlace(e);
        std::uint8_t& byte = r[static_cast<std::size_t>(place.Offset)];
        byte = place.Bit < 0 ? 1 : static_cast<std::uint8_t>(byte | (1u << place.Bit));
    }
    r[kRhBars] = static_cast<std::uint8_t>(m_bars);
    SetRecordWord(r.data(), kRhTempo, static_cast<std::uint16_t>(m_tempo));
    // Swing of sixteenths is stored only while the plain sixteenth note, element 5, is down; the
    // page's own flag stays as it is.
    const bool plainSixteenth = m_elements[5].Down;
    r[kSwingOffset] = static_cast<std::uint8_t>((m_swing8 ? 1 : 0) | (m_swing16 && plainSixteenth ? 2 : 0));
    // Only the percussion and ties bits are replaced; the other option bits keep their stored
    // values.
    std::uint8_t options = r[kRhOptions];
    options = static_cast<std::uint8_t>((options & ~(1u << kRhythmOptionPercussion)) |
                                        (m_forcePercussion ? 1u << kRhythmOptionPercussion : 0));
    r[kRhStrictness] = static_cast<std::uint8_t>(m_evaluation);
    std::copy(m_controlBlock.begin(), m_controlBlock.end(), r.begin() + kRhWindowOptions);
    // Corrections are written for exercise 6 alone; for other exercises the record keeps the
    // number it had.
    if (m_exercise == 6) {
        r[kRhCorrections] = static_cast<std::uint8_t>(m_corrections);
        options = static_cast<std::uint8_t>(options & ~(1u << kRhythmOptionTies));
    } else {
        options = static_cast<std::uint8_t>((options & ~(1u << kRhythmOptionTies)) | (m_ties ? 1u << kRhythmOptionTies : 0));
    }
    r[kRhOptions] = options;
    // Songs are stored as the source (0) only if at least one is referenced; an empty list falls
    // back to 1.
    setup.QuestionSource = m_songSource && setup.SongRefs.Count() > 0 ? 0 : 1;
    setup.FixedTempo = true;
    setup.RandomOrder = m_random;
    setup.IncEvalVoiceVolume = false;
    setup.ShowAllVoices = false;
    setup.SongRefs.ResetVoiceFlags();
}

// Clicks on unknown or disabled elements are ignored. The button is toggled before the rule runs,
// so the rule sees the new state and may still change this or other buttons.
void tRytmePageModel::ClickElement(int element)
{
    if (element < 1 || element > kElementCount || !m_elements[static_cast<std::size_t>(element)].Enabled)
        return;
    tButton& button = m_elements[static_cast<std::size_t>(element)];
    button.Down = !button.Down;
    ElementRule(element);
}

void tRytmePageModel::ClickTimeSignature(int preset)
{
    if (preset < 1 || preset > kTimeSignaturePresetCount || !m_timeSignatures[static_cast<std::size_t>(preset)].Enabled)
        return;
    tButton& button = m_timeSignatures[static_cast<std::size_t>(preset)];
    button.Down = !button.Down;
    TimeSignatureRule();
}

void tRytmePageModel::SetSwing(bool eighths, bool sixteenths)
{
    m_swing8 = eighths;
    m_swing16 = sixteenths;
    SwingRule();
}

// The shortest pressed bar sets the limit, so that every allowed element fits in each chosen time
// signature: with 3/8 and 4/4 down, a half note is disabled and released. If nothing is pressed,
// 4/4 is pressed, which swing also permits.
void tRytmePageModel::TimeSignatureRule()
{
    int shortest = 0;
    for (int t = 1; t <= kTimeSignaturePresetCount; ++t)
        if (m_timeSignatures[static_cast<std::size_t>(t)].Down && (shortest == 0 || BarLength(t) < shortest))
            shortest = BarLength(t);
    if (shortest == 0) {
        m_timeSignatures[kFourFour].Down = true;
        shortest = BarLength(kFourFour);
    }
    for (int e = 1; e <= kElementCount; ++e) {
        // SwingRule alone decides these; enabling them here by length would undo an active swing.
        if (Contains(kSwingElements.data(), kSwingElements.data() + kSwingElements.size(), e))
            continue;
        tButton& button = m_elements[static_cast<std::size_t>(e)];
        button.Enabled = ElementLength(e) <= shortest;
        if (!button.Enabled)
            button.Down = false;
    }
    // No element was clicked, hence -1. It runs last because releasing long elements may have left
    // no note at all.
    ElementRule(-1);
}

// Works on a copy of the pressed set that overwrites every button's Down at the end, so each
// change made to a button on the way must be made in the set as well.
void tRytmePageModel::ElementRule(int clicked)
{
    tElementSet set = PressedElements();
    bool anyNote = false;
    for (int e = 1; e <= kElementCount; ++e)
        anyNote = anyNote || (((set >> e) & 1u) && !IsRestElement(e));
    // Rests alone are not enough. Releasing the last note presses the eighth, unless the eighth
    // itself was just released; then the quarter is pressed, so the click still has an effect.
    if (!anyNote) {
        const int press = clicked == kEighth ? kQuarter : kEighth;
        m_elements[static_cast<std::size_t>(press)].Down = true;
        set |= tElementSet{1} << press;
    }
    for (int e = 1; e <= kElementCount; ++e) {
        const int note = TupletNoteOfRest(e);
        if (note == 0)
            continue;
        tButton& rest = m_elements[static_cast<std::size_t>(e)];
        // A tuplet rest is available only while its note is down; releasing note 14 also releases
        // and disables rest 18.
        rest.Enabled = m_elements[static_cast<std::size_t>(note)].Down;
        if (!rest.Enabled) {
            rest.Down = false;
            set &= ~(tElementSet{1} << e);
        }
    }
    Rytme::AdjustRhythmElements(set, PressedTimeSignatures(), clicked);
    for (int e = 1; e <= kElementCount; ++e)
        m_elements[static_cast<std::size_t>(e)].Down = ((set >> e) & 1u) != 0;
}

// Either kind of swing disables and releases both groups. Turning both off enables them again but
// does not bring back what was pressed before.
void tRytmePageModel::SwingRule()
{
    const bool swing = m_swing8 || m_swing16;
    for (const int e : kSwingElements) {
        tButton& button = m_elements[static_cast<std::size_t>(e)];
        button.Enabled = !swing;
        if (swing)
            button.Down = false;
    }
    for (const int t : kSwingTimeSignatures) {
        tButton& button = m_timeSignatures[static_cast<std::size_t>(t)];
        button.Enabled = !swing;
        if (swing)
            button.Down = false;
    }
}

}  // namespace RhythmPage
