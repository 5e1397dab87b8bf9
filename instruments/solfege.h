#pragma once

// The solfege keyboard's rules: a small keyboard of framed buttons labelled
// with the syllables (or degrees) of the current key, one or two octaves
// from a base pitch that follows the answer, the buttons' places, the marks
// of the answer's notes and the keys on a button. The buttons belong to the
// keyboard and are placed in its parent's coordinates; the widget in
// instruments/ui/solfege.h shows them. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "instruments/answerbuttons.h"
#include "instruments/framedinstrument.h"

class tKey;

class tSolfegeButton : public tFramedButton {
public:
    tSolfegeButton() = default;

    // The relation, then mark qrNotSelected.
    void SetQuestionRelation(tQuestionRelation relation) override;
    tQuestionRelation Mark() const { return m_mark; }
    // A second relation on the button: a thicker frame with a 2-pixel outline
    // in the mark's colour; qrNotSelected restores the plain frame.
    void SetMark(tQuestionRelation relation);
    // The frame inset of the keyboard the button belongs to.
    int BaseFrameThickness = 3;
    int OutlineWidth() const { return m_mark == qrNotSelected ? 0 : 2; }
    tColor OutlineColor() const { return m_mark == qrNotSelected ? tColor{0xC0C0C0} : RelationColor(m_mark); }

    std::function<void(tFramedButton&, int key, std::uint8_t shift)> OnKeyUp;
    void KeyUp(int key, std::uint8_t shift)
    {
        if (OnKeyUp)
            OnKeyUp(*this, key, shift);
    }

private:
    tQuestionRelation m_mark = qrNotSelected;
};

// Bits of the edit list's solfege option byte (tCXVoiceListEdit::SetOptionBit).
constexpr int kListOptionTwoOctaves = 0;
constexpr int kListOptionExtraButton = 1;
constexpr int kListOptionLowerRange = 2;   // a lower range with reversed octave marks
constexpr int kListOptionStyleSix = 3;     // naming style 6
constexpr std::uint8_t kSolfegeTwoOctaves = 1u << kListOptionTwoOctaves;
constexpr std::uint8_t kSolfegeExtraButton = 1u << kListOptionExtraButton;
constexpr std::uint8_t kSolfegeLowerRange = 1u << kListOptionLowerRange;
constexpr std::uint8_t kSolfegeStyleSix = 1u << kListOptionStyleSix;

class tCXSolfegeKeyboard : public tCXLimitedInstrument {
public:
    tCXSolfegeKeyboard();
    ~tCXSolfegeKeyboard() override;

    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::SolfegeKeys; }

    int FrameThickness() const { return m_frameThickness; }
    void SetFrameThickness(int n);
    bool TwoOctaves() const { return m_twoOctaves; }
    void SetTwoOctaves(bool value);

    // The edit list's option byte; 0 without one.
    std::uint8_t Options() const;
    // The key of the manager's voice list, or nullptr.
    const tKey* GetKey() const { return ManagerKey(); }
    // 12 per octave, one more with option bit 1.
    int ButtonCount() const;
    int BasePitch() const;
    // pitch - base (the current base when base is -1).
    int ButtonIndex(int pitch, int base = -1) const;
    // The syllable of button i; empty without a key.
    std::string Caption(int i) const;

    int Count() const { return static_cast<int>(m_buttons.size()); }
    tSolfegeButton* GetButton(int index) const;

    void UpdateButtons();
    void LayoutButtons();
    void RefreshMarks();
    // Focus to button n when it is visible.
    void FocusButton(int n);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    int GetLowestPitch() const override { return BasePitch(); }
    int GetHighestPitch() const override { return BasePitch() + ButtonCount() - 1; }

    void LayoutChanged() override;
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;
    // The buttons take the pointer; the keyboard's own area ignores it.
    void MouseDown(tMouseButton button, int x, int y) override {}
    void MouseUp(tMouseButton button, int x, int y) override {}

    // The buttons' entries.
    void ButtonMouseDown(tFramedButton& button, tMouseButton which);
    void ButtonMouseUp(tFramedButton& button, tMouseButton which);
    void ButtonKeyDown(tFramedButton& button, int& key, std::uint8_t shift);
    void ButtonKeyUp(tFramedButton& button, int key, std::uint8_t shift);

    // Buttons were added or removed: the widget follows.
    std::function<void()> OnButtonsChanged;

private:
    bool MinorNaming() const;
    void SetButtonCount(int count);
    int RowNeighbour(int index, int step) const;

    std::vector<std::unique_ptr<tSolfegeButton>> m_buttons;
    int m_frameThickness = 3;
    bool m_twoOctaves = false;
    bool m_visible = true;
};
