/*
 * Decides which answer inputs of the exercise page are visible, where they stand and which of them
 * has the keyboard focus. The host's bit mask is the shared state: SetWindowControls translates
 * the chosen inputs into mask bits, UpdateAnswerArea lays the page out from them, and the focus
 * methods look for a target among the same bits. Sizes come from free functions that depend on
 * their arguments alone, while the class applies them to the page. Layout must run before
 * m_overflow is read, and the icon tag must be set before the info line is placed.
 */
#include "shell/answerarea.h"

#include "core/exerciseid.h"

#include <algorithm>
#include <array>

#include "exercises/exbase.h"

namespace AnswerArea {

namespace {

bool Bit(std::uint32_t mask, int bit) { return (mask >> bit) & 1u; }

// If low exceeds high the result is low, a case in which std::clamp would be undefined.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// The Tab order of the answer inputs.
constexpr std::array<int, 5> kCycle = {kClapPad, kControlButtons, kChordQuality, kSolfege, kAnswerButtons};

tControl PanelOf(int bit)
{
    switch (bit) {
    case kChordQuality: return tControl::ChordQuality;
    case kSolfege: return tControl::Solfege;
    // FocusControl deals with the clap pad and the control buttons before it calls this, so the
    // default stands for kAnswerButtons.
    default: return tControl::AnswerButtons;
    }
}

}  // namespace

tInstrumentSizes SizeInstruments(int h, std::uint32_t mask, int clientWidth, int stringCount,
                                 const tPianoBounds& piano, int area)
{
    const bool staff = Bit(mask, kStaff);
    // The reserve is held back so that the instruments cannot claim it; it is added again when the
    // staff gets its height.
    if (staff)
        h -= kStaffReserve;
    if (Bit(mask, kTextAnswer))
        h -= kTextHeight;
    const bool hasPiano = Bit(mask, kPiano);
    const bool hasGuitar = Bit(mask, kGuitar);
    // The 15 is the part of the guitar outside the fretboard, which LayoutAnswerArea subtracts
    // again. Six strings give a range of 99 to 195.
    const int guitarMin = 14 * stringCount + 15;
    const int guitarMax = 30 * stringCount + 15;
    auto pianoClamp = [&](int p) { return Clamp(p, piano.compactHeight, piano.fullHeight); };
    tInstrumentSizes s;
    // A piano alone is rounded down to a multiple of 6, so 200 becomes 198, and then held within
    // its bounds. A field left at 0 tells the caller that the instrument is not shown.
    if (hasPiano && !hasGuitar)
        s.piano = pianoClamp((h / 6) * 6);
    else if (hasGuitar && !hasPiano)
        s.guitar = Clamp(h, guitarMin, guitarMax);
    else if (hasPiano && hasGuitar) {
        // With both, 300 is split into 165 for the piano and 135 for the guitar. The limits apply
        // afterwards, so in a low window the two together can be higher than h.
        s.piano = pianoClamp((55 * h) / 100);
        s.guitar = Clamp((45 * h) / 100, guitarMin, guitarMax);
    }
    if (staff) {
        // The staff takes whatever the clamped instruments leave, including height they could not
        // use. Its own minimum wins over the available space, which can push the page past the
        // window's bottom.
        s.staff = std::max(kStaffReserve + h - s.piano - s.guitar, kMinStaffHeight);
        s.staffWidth = clientWidth - 2 * kMargin;
        // In these four exercises the staff grows no wider than a full piano, even in a wider
        // window.
        if (area == ex4RhythmImit || area == ex5RhythmRead || area == ex13MeloRead || area == ex14MeloImit)
            s.staffWidth = std::min(s.staffWidth, piano.fullWidth);
    }
    return s;
}

tInfoLine InfoLineLayout(bool padShown, int padWidth, bool iconSet)
{
    // A pad 60 wide puts the icon at 78 and the label at 124. Without pad and icon both start at
    // 8, so the label moves into the icon's place.
    const int icon = padShown ? padWidth + 18 : 8;
    return {icon, iconSet ? icon + 46 : icon};
}

// The subtraction-free mapping needs the fb values from fbFullScore to fbNewQuestion to stay
// consecutive; -1 means no icon.
int InfoIconTag(int kind) { return kind >= fbFullScore && kind <= fbNewQuestion ? kind + 12 : -1; }

void tAnswerArea::SetWindowControls(std::uint16_t a)
{
    // Done even without a current exercise, so no held note outlasts a change of inputs.
    m_host.ClearHeldMidiNotes();
    if (!m_host.ExerciseCurrent())
        return;
    // Taken before the bits change, because UpdateAnswerArea needs the old mask to tell which
    // controls were already on the page.
    const std::uint32_t m0 = m_host.Mask();
    m_host.SetMaskBit(kPiano, a & kInputPiano);
    m_host.SetMaskBit(kGuitar, a & kInputGuitar);
    m_host.SetMaskBit(kStaff, a & kInputStaff);
    m_host.SetMaskBit(kSolfege, a & kInputSolfege);
    m_host.SetMaskBit(kTextAnswer, a & kInputText);
    m_host.SetMaskBit(kAnswerButtons, a & kInputButtons);
    // The chord-quality panel has no input flag of its own: exercise 10 shows it along with
    // guitar, piano or solfege.
    m_host.SetMaskBit(kChordQuality,
                      m_host.ExerciseNumber() == 10 && (a & (kInputGuitar | kInputPiano | kInputSolfege)));
    m_host.StoreAnswerInputs(a);
    UpdateAnswerArea(m0);
    if (m_host.Running()) {
        // m_overflow is fresh here because UpdateAnswerArea has just run the layout.
        if (m_overflow)
            m_host.OfferTip(8);
        const bool mic = (a & kInputMicrophone) != 0;
        // Switched on a real difference only, so changing another input does not restart a running
        // microphone.
        if (mic != m_host.MicrophoneOn())
            m_host.SwitchMicrophone(mic, true);
    }
    FocusAnswerInput();
}

void tAnswerArea::UpdateAnswerArea(std::uint32_t previousMask)
{
    // The first pass shows only what is in both the old and the new mask, which hides departing
    // controls before anything moves. New ones appear in the last pass, when they already have
    // their place.
    ApplyControlVisibility(previousMask & m_host.Mask());
    LayoutAnswerArea();
    ApplyControlVisibility(m_host.Mask());
}

void tAnswerArea::ApplyControlVisibility(std::uint32_t mask)
{
    const std::pair<tControl, int> plain[] = {
        {tControl::ClapPad, kClapPad}, {tControl::TipButton, kTipButton}, {tControl::Bars, kBars},
        {tControl::Staff, kStaff}, {tControl::Guitar, kGuitar}, {tControl::Piano, kPiano},
        {tControl::AnswerButtons, kAnswerButtons}, {tControl::Solfege, kSolfege},
        {tControl::ButtonA, kButtonsAB}, {tControl::ButtonB, kButtonsAB},
        {tControl::ChordQuality, kChordQuality}, {tControl::TextAnswer, kTextAnswer},
    };
    for (const auto& [control, bit] : plain)
        m_page.SetVisible(control, Bit(mask, bit));
    // The shapes depend on the buttons' visibility as just set, so these two lines must follow the
    // loop.
    m_page.SetVisible(tControl::ShapeA, m_page.Visible(tControl::ButtonA) && Bit(mask, kShapeA));
    m_page.SetVisible(tControl::ShapeB, m_page.Visible(tControl::ButtonB) && Bit(mask, kShapeB));
}

void tAnswerArea::LayoutAnswerArea()
{
    if (!m_host.ExerciseCurrent() || m_host.Terminated())
        return;
    const int cw = m_page.ClientWidth();
    const int ch = m_page.ClientHeight();
    const std::uint32_t m = m_host.Mask();
    // From here y is the top of the free space; each visible row moves it down, so the order of
    // the blocks is the order on the page.
    int y = kFirstRow;
    LayoutInfoLine(Bit(m, kClapPad));
    if (Bit(m, kInfoLine2)) {
        m_page.SetTop(tControl::InfoLine2, y + 4);
        y += m_page.Height(tControl::InfoLine2) + 8;
    }
    if (Bit(m, kTipButton))
        m_page.SetLeft(tControl::TipButton, cw - m_page.Width(tControl::TipButton) - 6);
    if (Bit(m, kBars)) {
        y += 11;
        m_page.SetTop(tControl::Bars, y);
        y += 117 + 10;
        m_page.SetLeft(tControl::Bars, 10);
        m_page.SetWidth(tControl::Bars, cw - 20);
    }
    if (Bit(m, kButtonsAB)) {
        y += 20;
        m_page.SetTop(tControl::ShapeA, y);
        m_page.SetTop(tControl::ShapeB, y);
        m_page.SetTop(tControl::ButtonA, y + 6);
        m_page.SetTop(tControl::ButtonB, y + 6);
        y += 100;
        const int wa = m_page.Width(tControl::ButtonA);
        // Centres the pair with its gap of 26. With a width of 400 and buttons of 80, A starts at
        // 107 and B at 213; the shapes begin 7 further left and 6 higher than their buttons.
        int x = (cw - wa - 26 - m_page.Width(tControl::ButtonB)) / 2;
        m_page.SetLeft(tControl::ButtonA, x);
        m_page.SetLeft(tControl::ShapeA, x - 7);
        x += wa + 26;
        m_page.SetLeft(tControl::ButtonB, x);
        m_page.SetLeft(tControl::ShapeB, x - 7);
    }
    // What remains for the lower part. The panels in the loop keep their own heights and are
    // deducted first, so the instruments share only the rest.
    int h = ch - y - 10;
    for (const auto& [control, bit] : {std::pair{tControl::AnswerButtons, int{kAnswerButtons}},
                                       std::pair{tControl::ChordQuality, int{kChordQuality}},
                                       std::pair{tControl::Solfege, int{kSolfege}}}) {
        if (!Bit(m, bit))
            continue;
        m_page.SetWidth(control, cw - 2 * kMargin);
        h -= m_page.Height(control);
    }
    const tInstrumentSizes s =
        SizeInstruments(h, m, cw, m_page.StringCount(), m_page.PianoBounds(), m_host.ExerciseNumber());
    if (s.piano > 0) {
        m_page.SetLeft(tControl::Piano, kMargin);
        m_page.SetHeight(tControl::Piano, s.piano);
        m_page.SetWidth(tControl::Piano, cw - 2 * kMargin);
    }
    if (s.guitar > 0) {
        m_page.SetLeft(tControl::Guitar, kMargin);
        m_page.SetFretBoardHeight(s.guitar - 15);
        m_page.SetWidth(tControl::Guitar, cw - 2 * kMargin);
    }
    if (s.staff > 0) {
        m_page.SetLeft(tControl::Staff, kMargin);
        m_page.SetHeight(tControl::Staff, s.staff);
        m_page.SetWidth(tControl::Staff, s.staffWidth);
    }
    m_page.SetHeight(tControl::TextAnswer, kTextHeight);
    m_page.SetLeft(tControl::TextAnswer, kMargin);
    m_page.SetWidth(tControl::TextAnswer, cw - 2 * kMargin);

    // Heights must be final before this runs, as y advances by them. The offset is not added to y:
    // a staff of height 100 at y = 200 stands at 202 and leaves y at 304, a visible gap of 2.
    auto stack = [&](tControl c, int bit, int offset, int gap, bool left) {
        if (!Bit(m, bit))
            return;
        if (left)
            m_page.SetLeft(c, kMargin);
        m_page.SetTop(c, y + offset);
        y += m_page.Height(c) + gap;
    };
    stack(tControl::TextAnswer, kTextAnswer, 0, 4, false);
    stack(tControl::Staff, kStaff, 2, 4, false);
    stack(tControl::ChordQuality, kChordQuality, 0, 0, true);
    stack(tControl::Solfege, kSolfege, 0, 0, true);
    stack(tControl::Guitar, kGuitar, 2, 4, false);
    stack(tControl::Piano, kPiano, 2, 4, false);
    stack(tControl::AnswerButtons, kAnswerButtons, 0, 0, true);
    // Minimum heights can make the stack longer than the page; SetWindowControls reads this to
    // offer a tip.
    m_overflow = ch < y;
}

int tAnswerArea::RememberedIndex(int bit) const
{
    const auto it = m_lastIndex.find({m_host.ExerciseNumber(), bit});
    return it == m_lastIndex.end() ? -1 : it->second;
}

void tAnswerArea::CycleAnswerInput(int bit, bool forward, int lastIndex)
{
    // The position is kept per exercise and panel, so returning to the panel lands on the same
    // button.
    if (bit == kSolfege || bit == kChordQuality || bit == kAnswerButtons)
        m_lastIndex[{m_host.ExerciseNumber(), bit}] = lastIndex;
    const auto start = std::find(kCycle.begin(), kCycle.end(), bit);
    if (start == kCycle.end())
        return;
    const int n = static_cast<int>(kCycle.size());
    // Adding the starting bit guarantees that the loop ends: if no other input is visible it comes
    // back to the start, and the focus stays.
    const std::uint32_t mask = m_host.Mask() | (1u << bit);
    int pos = static_cast<int>(start - kCycle.begin());
    do
        pos = (pos + (forward ? 1 : n - 1)) % n;
    while (!Bit(mask, kCycle[static_cast<std::size_t>(pos)]));
    const int target = kCycle[static_cast<std::size_t>(pos)];
    if (target != bit)
        FocusControl(target);
}

void tAnswerArea::FocusAnswerInput()
{
    if (!m_host.ExerciseCurrent())
        return;
    const std::uint32_t mask = m_host.Mask();
    // The first visible input wins. The control buttons are left out here and serve as a last
    // resort, after button A.
    for (int bit : {kClapPad, kChordQuality, kSolfege, kAnswerButtons})
        if (Bit(mask, bit)) {
            FocusControl(bit);
            return;
        }
    if (Bit(mask, kButtonsAB))
        m_page.Focus(tControl::ButtonA, -1);
    else if (const int def = m_host.DefaultButton(); def >= 0 && m_host.CanFocusButton(def))
        m_page.Focus(tControl::ControlButtons, def);
}

void tAnswerArea::FocusControl(int target)
{
    if (target == kClapPad) {
        m_page.Focus(tControl::ClapPad, 0);
        return;
    }
    if (target == kControlButtons) {
        const int def = m_host.DefaultButton();
        if (def >= 0 && m_host.CanFocusButton(def)) {
            m_page.Focus(tControl::ControlButtons, def);
            return;
        }
        // No usable default, so the first of the five buttons the host accepts as default gets the
        // focus. If it accepts none, the focus does not move.
        for (int i = 0; i < 5; ++i)
            if (m_host.SetDefaultButton(i)) {
                m_page.Focus(tControl::ControlButtons, i);
                return;
            }
        return;
    }
    // A panel not yet visited in this exercise has no stored index and starts at its first button.
    const int index = RememberedIndex(target);
    m_page.Focus(PanelOf(target), index < 0 ? 0 : index);
}

void tAnswerArea::SetInfoIcon(int kind)
{
    // Kept in a member because LayoutInfoLine also reads it, to decide whether the label leaves
    // room for the icon.
    m_iconTag = InfoIconTag(kind);
    m_page.SetVisible(tControl::InfoIcon, m_iconTag >= 0);
    if (m_iconTag >= 0)
        m_page.RepaintInfoIcon();
}

void tAnswerArea::LayoutInfoLine(bool padShown)
{
    const tInfoLine l = InfoLineLayout(padShown, m_page.Width(tControl::ClapPad), m_iconTag >= 0);
    m_page.SetLeft(tControl::InfoIcon, l.iconLeft);
    m_page.SetLeft(tControl::InfoLabel, l.labelLeft);
}

void tAnswerArea::BackgroundTapDown()
{
    // A press on the empty background counts as a tap in exercises with kObMicClaps;
    // BackgroundTapUp tests the same conditions for the release.
    if (m_host.ExerciseCurrent() && m_host.HasOption(kObMicClaps))
        m_host.TapDown(0);
}

void tAnswerArea::BackgroundTapUp()
{
    if (m_host.ExerciseCurrent() && m_host.HasOption(kObMicClaps))
        m_host.TapUp(0);
}

}  // namespace AnswerArea
