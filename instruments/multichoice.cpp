/*
 * Keeps one framed button per answer option and handles its placing, keys, presses and the
 * description of what is painted around it. A change of choices arrives in HandleMessage, which
 * first rebuilds the buttons and their groups and then places them, because the layouts read what
 * the rebuild stored. The grouped and keyboard layouts leave group positions, key width, row
 * height and row count behind, and PaintLayout works from these, so a layout has to run before
 * painting. Presses and the space key go out as messages that carry the option itself, and option
 * marks are shown on the repaint message.
 */
#include "instruments/multichoice.h"

#include <algorithm>

#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

// Without frame; the layouts add twice the frame thickness and the spacing to get from one row to
// the next.
constexpr int kButtonHeight = 22;

// Expects a pitch class in 0..11; a larger pitch would count as a white key.
bool IsBlackKey(int p)
{
    return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}

}  // namespace

void tMultiChoiceButton::MouseUp(tMouseButton button, int x, int y)
{
    if (Locked)
        return;
    tFramedButton::MouseUp(button, x, y);
}

// Rounds up: 7 buttons in 3 columns give 6 / 3 + 1 = 3 rows. An empty group with two or more
// columns still yields 1, so TallestGroup and MaxRows test for empty groups themselves.
int tButtonGroup::RowCount() const
{
    if (columns <= 0)
        return static_cast<int>(buttons.size());
    return (static_cast<int>(buttons.size()) - 1) / columns + 1;
}

// Groups end up in the order in which their values first appear, which is also their order from
// left to right. The pointers are not owned here, so the list has to be cleared and refilled when
// the buttons change.
void tListOfButtonGroups::AddButton(tFramedButton* button, std::uint8_t group)
{
    for (tButtonGroup& g : m_groups)
        if (g.group == group) {
            g.buttons.push_back(button);
            return;
        }
    tButtonGroup g;
    g.group = group;
    g.buttons.push_back(button);
    m_groups.push_back(std::move(g));
}

// With groups of 6 and 3 buttons and a total of 6, two columns are spare. The first goes to the
// group of 6 (3 rows against 2); now both have 2 rows, the earlier group wins the tie and ends
// with 4 columns against 2. A total below two per group leaves the spare count negative and the
// groups at two columns.
void tListOfButtonGroups::DistributeColumns(int total)
{
    for (tButtonGroup& g : m_groups)
        g.columns = 2;
    const int spare = total - 2 * Count();
    for (int i = 0; i < spare; ++i) {
        if (m_groups.empty())
            break;
        // Looked up again on every pass, since the column just given may have made another group
        // the tallest.
        tButtonGroup& tallest = m_groups[static_cast<std::size_t>(TallestGroup())];
        if (static_cast<int>(tallest.buttons.size()) > tallest.columns)
            ++tallest.columns;
    }
}

int tListOfButtonGroups::TallestGroup() const
{
    int best = 0;
    int bestRows = -1;
    for (int i = 0; i < Count(); ++i) {
        const tButtonGroup& g = m_groups[static_cast<std::size_t>(i)];
        if (g.buttons.empty())
            continue;
        // The strict comparison keeps the earlier group on a tie.
        if (g.RowCount() > bestRows) {
            best = i;
            bestRows = g.RowCount();
        }
    }
    return best;
}

int tListOfButtonGroups::MaxRows() const
{
    if (m_groups.empty())
        return 0;
    const tButtonGroup& g = m_groups[static_cast<std::size_t>(TallestGroup())];
    // TallestGroup also answers 0 when no group has buttons, so the group it names can still be
    // empty.
    return g.buttons.empty() ? 0 : g.RowCount();
}

// --- the panel -----------------------------------------------------------

tCXMultipleChoiceInstrument::tCXMultipleChoiceInstrument()
{
    ExclusiveToggling = true;
    SetLocked(true);
}

// RebuildButtons and GetChoiceButton cast the panel's buttons to this type, so a different one
// here would turn their results into null.
std::unique_ptr<tFramedButton> tCXMultipleChoiceInstrument::MakeButton()
{
    return std::make_unique<tMultiChoiceButton>();
}

// Null without a manager and also when its voice list is of another type; callers take that as
// nothing to do.
tCXMultiChoiceOptionsList* tCXMultipleChoiceInstrument::GetOptions() const
{
    if (!InstrumentManager())
        return nullptr;
    auto* list = dynamic_cast<tCXVoiceListEdit*>(InstrumentManager()->GetVoiceList());
    return list ? list->AnswerOptions() : nullptr;
}

tMultiChoiceButton* tCXMultipleChoiceInstrument::GetChoiceButton(int index) const
{
    return dynamic_cast<tMultiChoiceButton*>(GetButton(index));
}

// Button i stands for option i, and UpdateRelations relies on that pairing. The buttons keep bare
// pointers to the options, so this has to run again whenever the option list changes.
void tCXMultipleChoiceInstrument::RebuildButtons()
{
    tCXMultiChoiceOptionsList* options = GetOptions();
    if (!options)
        return;
    SetButtonCount(options->Count());
    // The groups hold pointers to the former buttons and would otherwise gather duplicates on
    // every rebuild.
    m_groups.Clear();
    for (int i = 0; i < GetButtonCount(); ++i) {
        tMultiChoiceButton* button = GetChoiceButton(i);
        tCXMultiChoiceOption* option = options->GetOption(i);
        button->SetCaption(option->Name);
        button->MultiChoiceOption = option;
        m_groups.AddButton(button, option->Group);
    }
}

void tCXMultipleChoiceInstrument::SetInstrumentManager(tCXInstrumentManagerBase* value)
{
    // The base call comes first because HandleMessage acts on a message only if its sender is the
    // current InstrumentManager().
    tCXFramedButtonInstrument::SetInstrumentManager(value);
    if (value)
        HandleMessage(*value, imChoicesChanged, tImObject());
}

void tCXMultipleChoiceInstrument::UpdateRelations()
{
    tCXMultiChoiceOptionsList* options = GetOptions();
    if (!options)
        return;
    for (int i = 0; i < GetButtonCount(); ++i)
        if (const tCXMultiChoiceOption* option = options->GetOption(i))
            GetButton(i)->SetQuestionRelation(static_cast<tQuestionRelation>(option->Mark));
}

// Messages from a foreign manager skip the switch and go straight to the base class. For the own
// manager the panel does its part first, so the base sees rebuilt and placed buttons.
void tCXMultipleChoiceInstrument::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    if (&manager == InstrumentManager()) {
        switch (code) {
        case imRepaint: UpdateRelations(); break;
        case imAnswerChanged:
            for (int i = 0; i < GetButtonCount(); ++i) {
                const tMultiChoiceButton* b = GetChoiceButton(i);
                if (b && b->MultiChoiceOption && b->MultiChoiceOption->Mark == qrCorrect)
                    GetButton(i)->Flash();
            }
            break;
        case imChoicesChanged:
            // The order matters: LayoutButtons works from the button count and the groups that
            // RebuildButtons has just filled.
            RebuildButtons();
            LayoutButtons(true);
            break;
        default: break;
        }
    }
    tCXFramedButtonInstrument::HandleMessage(manager, code, object);
}

void tCXMultipleChoiceInstrument::ButtonMouseDown(tFramedButton& sender, tMouseButton button, int, int)
{
    auto* choice = dynamic_cast<tMultiChoiceButton*>(&sender);
    if (!choice || IndexOf(sender) < 0 || !choice->MultiChoiceOption)
        return;
    // Only a left press in an unlocked panel counts as an answer; a right press, or any press
    // while locked, merely selects the option.
    const std::uint8_t code = button == tMouseButton::Left && !Locked() ? imAnswerChanged : imChoiceSelected;
    SendMessage(code, tImObject(choice->MultiChoiceOption));
}

// --- layout --------------------------------------------------------------

void tCXMultipleChoiceInstrument::LayoutButtons(bool flag)
{
    const tCXMultiChoiceOptionsList* options = GetOptions();
    if (!options)
        return;
    BeforeLayout();
    switch (options->LayoutMode) {
    case kOptionLayoutGrouped: LayoutGroups(flag); break;
    case kOptionLayoutIntervalKeyboard: LayoutKeyboard(); break;
    default: tCXFramedButtonInstrument::LayoutButtons(flag); break;
    }
    // The layout called above may have set a new minimum height; the panel takes it over here and
    // keeps its position and width.
    SetBounds(Left(), Top(), Width(), MinHeight());
}

void tCXMultipleChoiceInstrument::LayoutGroups(bool)
{
    // Drops a minimum width that the keyboard layout may have left behind. This stands before the
    // early return so that it also holds for a panel without buttons.
    SetMinSize(0, MinHeight());
    if (GetButtonCount() == 0)
        return;
    const int t = FrameThickness();
    const int g = ButtonBorderSpacing();
    const int n = m_groups.Count();
    const int W = Width();
    int b = ButtonWidth();
    int d = b + 2 * t + g;
    // Counts the columns that fit at the normal button width. With a width of 640, buttons of 60,
    // frame 2, spacing 6 and two groups 20 apart, d is 70 and (640 - 20) / 70 gives 8 columns.
    const int columns = std::max(1, (W - (n - 1) * GroupSpacing) / d);
    m_groups.DistributeColumns(columns);
    // With more than one row the buttons are stretched to fill the panel. In the example above d
    // becomes (640 - 6 - 20) / 8 = 76 and b becomes 66; a single row keeps the normal width.
    if (m_groups.MaxRows() > 1) {
        d = (W - g - (n - 1) * GroupSpacing) / columns;
        b = d - 2 * t - g;
    }
    const int h = 2 * t + g + kButtonHeight;
    // The extra 30 pixels leave room for the group captions above the first row; the button tops
    // below include the same 30.
    SetMinSize(0, h * m_groups.MaxRows() + g + 30);
    int x = Left() + t + g;
    for (int i = 0; i < n; ++i) {
        tButtonGroup& group = m_groups[i];
        const int c = std::max(1, group.columns);
        // Stored for PaintGroups, which draws the caption and its line over exactly this span.
        group.left = x;
        for (int j = 0; j < static_cast<int>(group.buttons.size()); ++j)
            group.buttons[static_cast<std::size_t>(j)]->SetBounds(x + d * (j % c), Top() + t + g + 30 + h * (j / c), b,
                                                                  kButtonHeight);
        group.width = b + d * (c - 1);
        x += d * c + GroupSpacing;
    }
}

// Keeps its sign: a second tone below the first gives a negative size, which KeyboardRow puts in
// the first row.
int tCXMultipleChoiceInstrument::GetIntervalSize(const tCXMultiChoiceOption& option)
{
    const tCXMultiChoiceOptElem* first = option.GetElement(0);
    const tCXMultiChoiceOptElem* second = option.GetElement(1);
    if (!first || !second)
        return 0;
    return second->Pitch - first->Pitch;
}

int tCXMultipleChoiceInstrument::KeyboardRow(int semitones)
{
    // ceil((s + 1) / 12); a reversed option (s below 0) goes to the first row.
    const int n = semitones + 1;
    // 11 semitones give (12 + 11) / 12 = 1 and 12 give (13 + 11) / 12 = 2. The negative branch
    // yields 0 or less, which the max below lifts to 1.
    const int row = n > 0 ? (n + 11) / 12 : -((-n) / 12);
    return std::max(1, row);
}

// Uses m_keyButtonWidth, so LayoutKeyboard must have set it first. White keys stand 2 * t + w
// apart and black ones are shifted right by about half a key; with w 40, t 2 and g 6, slots 0 and
// 2 start at 8 and 52 and slot 1 at 36.
tRect tCXMultipleChoiceInstrument::GetSlotRect(int p) const
{
    const int g = ButtonBorderSpacing();
    const int t = FrameThickness();
    const int w = m_keyButtonWidth;
    int left = 0;
    int top = 0;
    if (IsBlackKey(p)) {
        left = 2 * (g + t) + w / 2;
        top = g + t + 30;
    } else {
        left = g + t;
        // The white row lies 2 * t + 23 below the black one: a button height, two frames and one
        // pixel between them.
        top = g + 3 * t + 53;
    }
    // White keys 0, 2, 4, 5, 7, 9, 11 get columns 0 to 6. Black keys get 0, 1, 3, 4, 5, which
    // leaves the gap between 3 and 6 as on a piano.
    const int column = p < 5 ? p / 2 : (p + 1) / 2;
    left += column * (2 * t + w);
    return {left, top, left + w, top + kButtonHeight};
}

void tCXMultipleChoiceInstrument::LayoutKeyboard()
{
    // Starts with one row, so a keyboard of one octave is painted even when no option can be
    // placed.
    std::vector<std::vector<std::pair<tFramedButton*, int>>> rows(1);
    for (int i = 0; i < GetButtonCount(); ++i) {
        const tMultiChoiceButton* b = GetChoiceButton(i);
        // An option with fewer than two tones has no interval; its button is not placed here.
        if (!b || !b->MultiChoiceOption || b->MultiChoiceOption->Count() < 2)
            continue;
        const int s = GetIntervalSize(*b->MultiChoiceOption);
        const int k = KeyboardRow(s);
        while (static_cast<int>(rows.size()) < k)
            rows.emplace_back();
        rows[static_cast<std::size_t>(k - 1)].push_back({GetButton(i), s});
    }
    m_keyRows = static_cast<int>(rows.size());
    // Must be set before the first GetSlotRect call below, which reads it.
    m_keyButtonWidth = ButtonWidth();
    const int t = FrameThickness();
    const int g = ButtonBorderSpacing();
    // PaintKeyboard starts with the same 20 pixels for a prompt; the two have to agree or the
    // slots drift away from the buttons.
    int y = Top() + (PromptText.empty() ? 0 : 20);
    int widest = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const auto& [button, s] : rows[r]) {
            m_keyRowHeight = 2 * (2 * t + g + kButtonHeight) + (r > 0 ? 30 : 0);
            // A size of 16 lands in the second row on slot 4. GetSlotRect reserves 30 pixels for
            // an octave caption, which the first row lacks, so that row is moved up by them.
            tRect slot = InstrumentGlobals::OffsetRect(GetSlotRect(PosMod(s, 12)), Left(), y - (r == 0 ? 30 : 0));
            button->SetBounds(slot.Left, slot.Top, m_keyButtonWidth, kButtonHeight);
            widest = std::max(widest, slot.Right - Left());
        }
        y += m_keyRowHeight;
    }
    SetMinSize(t + widest + g, y + g - Top());
}

// --- keys ----------------------------------------------------------------

void tCXMultipleChoiceInstrument::ButtonKeyDown(tFramedButton& sender, int& key, std::uint8_t shift)
{
    tCXFramedButtonInstrument::ButtonKeyDown(sender, key, shift);
    const int i = IndexOf(sender);
    // Tested before the modifier check below, so that Shift+Tab gets through; the second argument
    // is true for moving forward.
    if (key == vkTab) {
        if (TabHandler)
            TabHandler(14, (shift & ssShift) == 0, sender.Tag);
        return;
    }
    if (shift != 0 || i < 0)
        return;
    // Sends the selection message whether or not the panel is locked, unlike a left press.
    if (key == vkSpace) {
        if (const auto* choice = dynamic_cast<tMultiChoiceButton*>(&sender); choice && choice->MultiChoiceOption)
            SendMessage(imChoiceSelected, tImObject(choice->MultiChoiceOption));
        return;
    }
    // Relies on the four arrow codes being consecutive, with left the lowest and down the highest.
    if (key < vkLeft || key > vkDown)
        return;
    const tCXMultiChoiceOptionsList* options = GetOptions();
    // On the keyboard, black keys sit between the white ones, so a search for an equal left edge
    // would not lead from one kind to the other; the option order is used instead.
    const bool keyboard = options && options->LayoutMode == kOptionLayoutIntervalKeyboard;
    if (tFramedButton* next = keyboard ? FindByOrder(i, key) : FindByPosition(i, key))
        next->TakeFocus();
}

// Finds the nearest button in the direction of the key, whatever its index. Neighbours must share
// the exact top or left, which holds within a group since its buttons are placed on one grid; null
// means the focus stays.
tFramedButton* tCXMultipleChoiceInstrument::FindByPosition(int index, int key) const
{
    const tFramedButton& from = *GetButton(index);
    tFramedButton* best = nullptr;
    for (int j = 0; j < GetButtonCount(); ++j) {
        tFramedButton* b = GetButton(j);
        if (b == &from)
            continue;
        switch (key) {
        case vkLeft:
            if (b->Top() == from.Top() && b->Left() < from.Left() && (!best || b->Left() > best->Left()))
                best = b;
            break;
        case vkRight:
            if (b->Top() == from.Top() && b->Left() > from.Left() && (!best || b->Left() < best->Left()))
                best = b;
            break;
        case vkUp:
            if (b->Left() == from.Left() && b->Top() < from.Top() && (!best || b->Top() > best->Top()))
                best = b;
            break;
        case vkDown:
            if (b->Left() == from.Left() && b->Top() > from.Top() && (!best || b->Top() < best->Top()))
                best = b;
            break;
        default: break;
        }
    }
    return best;
}

// Left and Right stay among buttons with the same top, so among the black or the white keys of one
// row. Up and Down move to the next and the previous option instead.
tFramedButton* tCXMultipleChoiceInstrument::FindByOrder(int index, int key) const
{
    const tFramedButton& from = *GetButton(index);
    switch (key) {
    case vkLeft:
        for (int j = index - 1; j >= 0; --j)
            if (GetButton(j)->Top() == from.Top())
                return GetButton(j);
        return nullptr;
    case vkRight:
        for (int j = index + 1; j < GetButtonCount(); ++j)
            if (GetButton(j)->Top() == from.Top())
                return GetButton(j);
        return nullptr;
    case vkUp: return GetButton(index + 1);
    case vkDown: return index > 0 ? GetButton(index - 1) : nullptr;
    default: return nullptr;
    }
}

// --- painting ------------------------------------------------------------

namespace MultiChoice {

std::string OctaveCaption(int row)
{
    if (row < 1 || row > 3)
        return {};
    return LangText(kOctaveCaptionFirst + row);
}

// At 10 pixels a character and a width of 100, "Dominant seventh" measures 160. The blank gives a
// cut at 9, above half of 16, and that prefix measures 90 and fits: length 9, lineWidth 90, and a
// box 90 wide and two lines high, as the rest needs just 70.
tWrappedCaption WrapCaption(const std::string& caption, int width,
                            const std::function<tTextExtent(const std::string&)>& measure)
{
    tWrappedCaption out;
    const int len = static_cast<int>(caption.size());
    tTextExtent e = measure(caption);
    int k = len;
    int m = k;
    while (width < e.cx && k > len / 2) {
        // m is the prefix being measured and k the next candidate. If k falls to half the length
        // or less, the loop ends with m unchanged, so the measured prefix can still be wider than
        // width.
        m = k;
        e = measure(caption.substr(0, static_cast<std::size_t>(k)));
        // The last blank or hyphen among the first k - 1 characters (1-based), 0 when none.
        int cut = 0;
        // Starts one below k because the prefix may itself end in a blank or hyphen, and finding
        // that one again would never shorten it.
        for (int p = k - 1; p >= 1; --p)
            if (caption[static_cast<std::size_t>(p - 1)] == ' ' || caption[static_cast<std::size_t>(p - 1)] == '-') {
                cut = p;
                break;
            }
        k = cut;
        out.wrapped = true;
    }
    out.length = m;
    out.lineWidth = e.cx;
    const std::string rest = caption.substr(static_cast<std::size_t>(m));
    const tTextExtent restExtent = measure(rest);
    // The box must hold the wider of the two parts.
    if (!rest.empty() && measure(caption.substr(0, static_cast<std::size_t>(m))).cx < restExtent.cx)
        e = restExtent;
    if (out.wrapped)
        e.cy *= 2;
    out.extent = e;
    return out;
}

}  // namespace MultiChoice

// Calling an empty std::function would throw, so a panel without a measuring function gets a
// default extent.
tTextExtent tCXMultipleChoiceInstrument::Extent(const std::string& text) const
{
    return MeasureText ? MeasureText(text) : tTextExtent{};
}

void tCXMultipleChoiceInstrument::AddEtchedLine(tMultiChoicePaint& out, int x1, int x2, int y) const
{
    out.lines.push_back({x1, std::min(x2, Width() - 5), y});
}

tMultiChoicePaint tCXMultipleChoiceInstrument::PaintLayout() const
{
    tMultiChoicePaint out;
    const tCXMultiChoiceOptionsList* options = GetOptions();
    if (!options)
        return out;
    if (options->LayoutMode == kOptionLayoutGrouped)
        PaintGroups(out);
    else if (options->LayoutMode == kOptionLayoutIntervalKeyboard)
        PaintKeyboard(out);
    return out;
}

void tCXMultipleChoiceInstrument::PaintGroups(tMultiChoicePaint& out) const
{
    const tCXMultiChoiceOptionsList* options = GetOptions();
    const auto measure = [this](const std::string& s) { return Extent(s); };
    for (int i = 0; i < m_groups.Count(); ++i) {
        const tButtonGroup& group = m_groups[i];
        const int gx = group.left - Left();
        const std::string caption = options->GetText(group.group).substr(0, 255);
        // The captions start at 20, so this runs through the middle of a single text line: a
        // height of 14 gives 27. It uses the unwrapped height to stay on the first line.
        const int lineY = Extent(caption).cy / 2 + 20;
        const MultiChoice::tWrappedCaption wrapped = MultiChoice::WrapCaption(caption, group.width, measure);
        // The line fills what the text leaves free, 5 pixels after it, and is left out when
        // nothing remains.
        if (wrapped.lineWidth + 5 < group.width)
            AddEtchedLine(out, gx + wrapped.lineWidth + 5, gx + group.width, lineY);
        out.captions.push_back({caption, {gx, 20, gx + wrapped.extent.cx, 20 + wrapped.extent.cy}, true});
    }
}

void tCXMultipleChoiceInstrument::PaintKeyboard(tMultiChoicePaint& out) const
{
    int y = PromptText.empty() ? 0 : 20;
    for (int r = 0; r < m_keyRows; ++r) {
        if (r == 0) {
            // Pairs with the row height kept from the last row, which includes 30 once there are
            // several. With frame 2, spacing 6 and keys in both of two rows, the second row starts
            // at -30 + 94 = 64, just where LayoutKeyboard put it.
            y -= 30;
        } else {
            // Aligned with the keys: a fixed 5 pixels would put it on a thick frame.
            const int x = std::max(5, GetSlotRect(0).Left);
            const std::string caption = MultiChoice::OctaveCaption(r);
            const tTextExtent e = Extent(caption);
            out.captions.push_back({caption, {x, y + 30 - e.cy, x + e.cx, y + 30}, false});
            AddEtchedLine(out, x + e.cx + 5, GetSlotRect(11).Right, y + 30 - e.cy / 2);
        }
        // All twelve slots are drawn, including those without an option, so that the row still
        // reads as a keyboard.
        for (int p = 0; p < 12; ++p)
            out.keySlots.push_back(InstrumentGlobals::InflateRect(InstrumentGlobals::OffsetRect(GetSlotRect(p), 0, y + 1), 2, 2));
        y += m_keyRowHeight;
    }
}
