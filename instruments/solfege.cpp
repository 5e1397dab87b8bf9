/*
 * Presents a row of solfege buttons as a keyboard, one button per semitone above a base pitch. The
 * key and the option bits of the attached edit list decide how many buttons there are, what they
 * are called and where they lie; these are read afresh on each use, so a repaint message rebuilds
 * everything. A button's Tag is its index, and base pitch plus Tag is the tone that mouse and
 * space key pass to the instrument code. The notes of the current voice colour the buttons in
 * return.
 */
#include "instruments/solfege.h"

#include <algorithm>

#include "music/keys.h"
#include "music/voicelists.h"
#include "music/voices.h"

namespace {

// Letter step of a pitch class; black keys take the letter they are a flat of.
constexpr int kLetterStep[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

bool IsBlack(int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

}  // namespace

// ---- tSolfegeButton ----

void tSolfegeButton::SetQuestionRelation(tQuestionRelation relation)
{
    // A new relation also drops the second mark, which lets RefreshMarks clear both with one call.
    tFramedButton::SetQuestionRelation(relation);
    SetMark(qrNotSelected);
}

void tSolfegeButton::SetMark(tQuestionRelation relation)
{
    if (relation == m_mark)
        return;
    m_mark = relation;
    // The second mark shows as a frame one unit thicker than the base.
    SetFrameThickness(relation == qrNotSelected ? BaseFrameThickness : BaseFrameThickness + 1);
}

// ---- tCXSolfegeKeyboard ----

tCXSolfegeKeyboard::tCXSolfegeKeyboard()
{
    SetFrameThickness(3);
}

tCXSolfegeKeyboard::~tCXSolfegeKeyboard() = default;

void tCXSolfegeKeyboard::SetFrameThickness(int n)
{
    m_frameThickness = n;
    for (const auto& button : m_buttons) {
        // The base is stored as well, because a later SetMark computes the thickness from it.
        button->BaseFrameThickness = n;
        button->SetFrameThickness(button->Mark() == qrNotSelected ? n : n + 1);
    }
}

void tCXSolfegeKeyboard::SetTwoOctaves(bool value)
{
    m_twoOctaves = value;
    // The buttons must exist in their new number before the marks are set, since notes find their
    // button by index.
    UpdateButtons();
    RefreshMarks();
}

// Without a manager or an edit list no option is set, which gives the plain keyboard.
std::uint8_t tCXSolfegeKeyboard::Options() const
{
    if (!InstrumentManager())
        return 0;
    const auto* list = dynamic_cast<const tCXVoiceListEdit*>(InstrumentManager()->GetVoiceList());
    return list ? list->OptionSet() : 0;
}

bool tCXSolfegeKeyboard::MinorNaming() const
{
    const tKey* key = GetKey();
    return key && key->IsMinorForNaming();
}

int tCXSolfegeKeyboard::ButtonCount() const
{
    // Gives 12, 13, 24 or 25.
    return 12 * (m_twoOctaves ? 2 : 1) + ((Options() & kSolfegeExtraButton) ? 1 : 0);
}

int tCXSolfegeKeyboard::BasePitch() const
{
    const tKey* key = GetKey();
    int base = key ? key->GetTonicPitch() : 60;
    const std::uint8_t options = Options();
    // The lower range puts the tonic higher up the keyboard. From 60, two octaves start at 48, one
    // octave with the extra button also at 48, and both together at 36, with the tonic on the last
    // button.
    if (options & kSolfegeLowerRange) {
        if (m_twoOctaves)
            base -= 12;
        if (options & kSolfegeExtraButton)
            base -= 12;
    }
    const tCXStaffVoice* voice = GetCurrentVoice();
    const int lowest = voice ? voice->LowestPitch() : -1;
    // A negative lowest pitch leaves the base where the key put it.
    if (lowest < 0)
        return base;
    const int count = ButtonCount();
    // Whole octaves bring the voice's lowest note onto the keyboard. With base 60 and 12 buttons,
    // a lowest note of 75 gives 72 and one of 50 gives 48. As there are at least 12 buttons,
    // raising never passes the lowest note, so the second loop cannot undo the first. The limits
    // keep the base between 0 and 127.
    while (base + count <= lowest && base <= 115)
        base += 12;
    while (lowest < base && base >= 12)
        base -= 12;
    return base;
}

// A base of -1 means the current one. The result may lie outside the keyboard; GetButton returns
// nullptr for such an index.
int tCXSolfegeKeyboard::ButtonIndex(int pitch, int base) const
{
    return pitch - (base == -1 ? BasePitch() : base);
}

std::string tCXSolfegeKeyboard::Caption(int i) const
{
    const tKey* key = GetKey();
    if (!key)
        return {};
    const std::uint8_t options = Options();
    // In minor naming the first button is the tone 9 semitones up, the same shift LayoutButtons
    // uses.
    const int interval = i + (key->IsMinorForNaming() ? 9 : 0);
    std::string caption =
        key->GetToneNameEx(interval, key->ChromaticAccidental(interval), (options & kSolfegeStyleSix) ? 6 : 5);
    // Compound intervals already name the octave.
    if (m_twoOctaves && !key->CompoundIntervals) {
        // The octave sign goes to the octave that is not the main one: a comma on the first 12
        // buttons in the lower range, otherwise an apostrophe from button 12 on.
        const bool lower = options & kSolfegeLowerRange;
        if (i >= 12 && !lower)
            caption += "'";
        else if (i < 12 && lower)
            caption += ",";
    }
    return caption;
}

tSolfegeButton* tCXSolfegeKeyboard::GetButton(int index) const
{
    return index >= 0 && index < Count() ? m_buttons[static_cast<std::size_t>(index)].get() : nullptr;
}

void tCXSolfegeKeyboard::SetButtonCount(int count)
{
    const int before = Count();
    // Freed only after the widgets have let go of them.
    std::vector<std::unique_ptr<tSolfegeButton>> removed;
    while (Count() > count) {
        removed.push_back(std::move(m_buttons.back()));
        m_buttons.pop_back();
    }
    while (Count() < count) {
        auto button = std::make_unique<tSolfegeButton>();
        // Taken before the button is appended, so it equals the button's own index.
        button->Tag = Count();
        button->BaseFrameThickness = m_frameThickness;
        button->SetFrameThickness(m_frameThickness);
        button->SetVisible(m_visible);
        button->OnMouseDown = [this](tFramedButton& b, tMouseButton which, int, int) { ButtonMouseDown(b, which); };
        button->OnMouseUp = [this](tFramedButton& b, tMouseButton which, int, int) { ButtonMouseUp(b, which); };
        button->OnKeyDown = [this](tFramedButton& b, int& key, std::uint8_t shift) { ButtonKeyDown(b, key, shift); };
        button->OnKeyUp = [this](tFramedButton& b, int key, std::uint8_t shift) { ButtonKeyUp(b, key, shift); };
        m_buttons.push_back(std::move(button));
    }
    if (Count() != before && OnButtonsChanged)
        OnButtonsChanged();
}

void tCXSolfegeKeyboard::UpdateButtons()
{
    SetButtonCount(ButtonCount());
    LayoutButtons();
    if (!GetKey())
        return;
    for (int i = 0; i < Count(); ++i)
        GetButton(i)->SetCaption(Caption(i));
}

void tCXSolfegeKeyboard::LayoutButtons()
{
    if (Loading)
        return;
    // The extra button repeats the first tone an octave higher and so needs one more place in the
    // white row.
    const int whites = 7 * (m_twoOctaves ? 2 : 1) + ((Options() & kSolfegeExtraButton) ? 1 : 0);
    // The width leaves 10 at each side and 11 between keys. In minor the last black key reaches
    // half a key past the white row, so half a width more is shared out: at width 400 and one
    // octave, w is 44 in major and 41 in minor.
    const bool minor = MinorNaming();
    // A keyboard too narrow for its buttons still gives them a width.
    const int w = std::max(((Width() - 20 - (whites - 1) * 11) * 2) / (2 * whites + (minor ? 1 : 0)), 1);
    for (int i = 0; i < Count(); ++i) {
        int c = 0;
        int p = 0;
        if (minor) {
            c = (i + 9) % 12;
            // Letters are rotated so that the tone at 9 comes first. Tone 8, the last of the
            // octave, would wrap to place 0, so it is set to 7, past the last white key.
            p = c == 8 ? 7 : (kLetterStep[c] + 2) % 7;
        } else {
            c = i % 12;
            p = kLetterStep[c];
        }
        int x = ((i / 12) * 7 + p) * (w + 11) + 10;
        int y = 0;
        // A black key sits in the upper row, half a step left of the letter it flattens, which
        // puts it between two white keys.
        if (IsBlack(c)) {
            y = m_frameThickness + 18;
            x -= (w + 11) / 2;
        } else {
            y = Height() - 28 - 2 * m_frameThickness;
        }
        GetButton(i)->SetBounds(Left() + x, Top() + y, w, 20);
    }
}

void tCXSolfegeKeyboard::RefreshMarks()
{
    for (const auto& button : m_buttons)
        button->SetQuestionRelation(qrNotSelected);
    const tCXStaffVoice* voice = GetCurrentVoice();
    if (!voice)
        return;
    const int base = BasePitch();
    for (const tCXNoteEx* note : *voice) {
        const int p = note->GetPitch();
        tSolfegeButton* button = p >= base ? GetButton(p - base) : nullptr;
        if (!button)
            continue;
        // The first note on a button sets its relation and a further one of the same pitch sets
        // the mark, so two voicings of one tone both show. Notes off the keyboard are skipped.
        if (button->QuestionRelation() == qrNotSelected)
            button->SetQuestionRelation(note->Relation);
        else
            button->SetMark(note->Relation);
    }
}

void tCXSolfegeKeyboard::FocusButton(int n)
{
    if (tSolfegeButton* button = GetButton(n); button && button->Visible())
        button->TakeFocus();
}

void tCXSolfegeKeyboard::SetVisible(bool visible)
{
    m_visible = visible;
    for (const auto& button : m_buttons)
        button->SetVisible(visible);
}

void tCXSolfegeKeyboard::LayoutChanged()
{
    tCXLimitedInstrument::LayoutChanged();
    if (!Loading)
        LayoutButtons();
}

void tCXSolfegeKeyboard::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    tCXLimitedInstrument::HandleMessage(manager, code, object);
    switch (code) {
    case imRelease:
    case imNoteMarked:
    case imNoteUnmarked:
    case imCursorMoved:
        RefreshMarks();
        break;
    case imRepaint:
        // Called even when the octave setting is unchanged, because it also renews captions,
        // layout and marks after a change of key or options.
        SetTwoOctaves(Options() & kSolfegeTwoOctaves);
        break;
    default:
        break;
    }
}

void tCXSolfegeKeyboard::ButtonMouseDown(tFramedButton& button, tMouseButton which)
{
    if (Loading)
        return;
    // The pitch is set first and comes from the button, so the position passed on is just 0, 0.
    SetTonePitch(BasePitch() + button.Tag);
    tCXLimitedInstrument::MouseDown(which, 0, 0);
}

void tCXSolfegeKeyboard::ButtonMouseUp(tFramedButton&, tMouseButton which)
{
    tCXLimitedInstrument::MouseUp(which, 0, 0);
}

// Buttons with equal Top share a row. In major, a step right from button 0 skips the black 1 and
// lands on 2; -1 means the row ends there.
int tCXSolfegeKeyboard::RowNeighbour(int index, int step) const
{
    const int top = GetButton(index)->Top();
    for (int i = index + step; i >= 0 && i < Count(); i += step)
        if (GetButton(i)->Top() == top)
            return i;
    return -1;
}

void tCXSolfegeKeyboard::ButtonKeyDown(tFramedButton& button, int& key, std::uint8_t shift)
{
    const int index = button.Tag;
    const int last = Count() - 1;
    int focus = -1;
    switch (key) {
    case vkTab:
        if (TabHandler)
            TabHandler(15, (shift & ssShift) == 0, index);
        return;
    // Tab and space are handled before the shift check, so they also work with a modifier held.
    case vkSpace:
        SetTonePitch(BasePitch() + index);
        SendMessage(imPress, Tone());
        return;
    default:
        break;
    }
    if (shift != 0)
        return;
    // Left and right stay within a row, while up and down go one semitone and may change rows.
    if (key == vkLeft && index > 0)
        focus = RowNeighbour(index, -1);
    else if (key == vkRight && index < last)
        focus = RowNeighbour(index, 1);
    else if (key == vkUp && index < last)
        focus = index + 1;
    else if (key == vkDown && index > 0)
        focus = index - 1;
    if (focus >= 0)
        GetButton(focus)->TakeFocus();
}

void tCXSolfegeKeyboard::ButtonKeyUp(tFramedButton&, int key, std::uint8_t)
{
    // Releases the tone set when the key went down, without working the pitch out again.
    if (key == vkSpace)
        SendMessage(imRelease, Tone());
}
