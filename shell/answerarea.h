#pragma once

// The exercise page below the info line: which answer controls show, their
// sizes and stacking, the Tab cycle among the answer inputs, the info icon
// and line, and page-background presses as claps. The page's controls and
// the current exercise are reached through two interfaces; the Qt page and
// the kernel fill them in, tests use fakes. Main thread.

#include <cstdint>
#include <map>

namespace AnswerArea {

// Control-mask bits of the exercise window state.
enum tControlBit : int {
    kClapPad = 0,
    kInfoLine2 = 1,
    kTipButton = 2,
    kButtonsAB = 3,
    kShapeA = 4,
    kShapeB = 5,
    kBars = 6,
    kStaff = 7,
    kChordQuality = 11,
    kGuitar = 12,
    kPiano = 13,
    kAnswerButtons = 14,
    kSolfege = 15,
    kTextAnswer = 16,
    kControlButtons = 17,
};

// Answer-input set bits (per exercise area).
enum tAnswerInput : std::uint16_t {
    kInputButtons = 1,
    kInputPiano = 2,
    kInputGuitar = 4,
    kInputStaff = 8,
    kInputSolfege = 16,
    kInputText = 32,
    kInputMicrophone = 128,
};

// The page's controls by name; ButtonA/B and the shapes share bits 3..5.
enum class tControl {
    ClapPad, InfoLine2, TipButton, ButtonA, ButtonB, ShapeA, ShapeB, Bars, Staff,
    ChordQuality, Guitar, Piano, AnswerButtons, Solfege, TextAnswer, InfoIcon, InfoLabel, ControlButtons,
};

inline constexpr int kFirstRow = 93;
inline constexpr int kMargin = 20;
inline constexpr int kStaffReserve = 210;
inline constexpr int kTextHeight = 100;
inline constexpr int kMinStaffHeight = 130;
// The page height that every area's first answer inputs need: interval
// identification's staff, piano and octave rows of interval buttons are the
// tallest. The main window opens at least this much above its page.
inline constexpr int kDefaultInputsHeight = 590;

struct tPianoBounds {
    int compactHeight = 0;
    int fullHeight = 0;
    int fullWidth = 0;
};

// What SizeInstruments decides; 0 for an instrument that is absent.
struct tInstrumentSizes {
    int piano = 0;
    int guitar = 0;      // whole height; the fret board is 15 less
    int staff = 0;
    int staffWidth = 0;  // 0 when no staff
};
// h: the height left for the instruments; area: the exercise area 1..14.
tInstrumentSizes SizeInstruments(int h, std::uint32_t mask, int clientWidth, int stringCount,
                                 const tPianoBounds& piano, int area);

// The info line's two lefts.
struct tInfoLine {
    int iconLeft;
    int labelLeft;
};
tInfoLine InfoLineLayout(bool padShown, int padWidth, bool iconSet);
// Kinds 1..6 give tags 13..18, others -1.
int InfoIconTag(int kind);

// The page's controls.
class IAnswerPage {
public:
    virtual ~IAnswerPage() = default;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual bool Visible(tControl c) const = 0;
    virtual void SetVisible(tControl c, bool on) = 0;
    virtual int Width(tControl c) const = 0;
    // Panels that compute their height from their width report it here.
    virtual int Height(tControl c) const = 0;
    virtual void SetLeft(tControl c, int left) = 0;
    virtual void SetTop(tControl c, int top) = 0;
    virtual void SetWidth(tControl c, int width) = 0;
    virtual void SetHeight(tControl c, int height) = 0;
    virtual void SetFretBoardHeight(int height) = 0;
    virtual tPianoBounds PianoBounds() const = 0;
    virtual int StringCount() const = 0;
    // Focus to a control; index: the button of a button panel, or of the
    // exercise-control buttons (0..4).
    virtual void Focus(tControl c, int index) = 0;
    virtual void RepaintInfoIcon() = 0;
};

// The current exercise as the page sees it.
class IAnswerHost {
public:
    virtual ~IAnswerHost() = default;
    virtual bool ExerciseCurrent() const = 0;   // false on the home screen
    virtual bool Terminated() const = 0;
    virtual int ExerciseNumber() const = 0;
    virtual bool Running() const = 0;           // state 2
    virtual bool HasOption(int bit) const = 0;
    virtual std::uint32_t Mask() const = 0;
    virtual void SetMaskBit(int bit, bool on) = 0;
    virtual void StoreAnswerInputs(std::uint16_t set) = 0;
    virtual void ClearHeldMidiNotes() = 0;
    virtual bool MicrophoneOn() const = 0;
    virtual void SwitchMicrophone(bool on, bool quiet) = 0;
    virtual int DefaultButton() const = 0;      // -1 none
    virtual bool CanFocusButton(int index) const = 0;
    // The exercise accepts that button as the default (and makes it so).
    virtual bool SetDefaultButton(int index) = 0;
    virtual void TapDown(int timeMs) = 0;
    virtual void TapUp(int timeMs) = 0;
    // Offers a tip (the tips window).
    virtual void OfferTip(int tip) = 0;
};

class tAnswerArea {
public:
    tAnswerArea(IAnswerPage& page, IAnswerHost& host) : m_page(page), m_host(host) {}

    void SetWindowControls(std::uint16_t answerInputs);
    void UpdateAnswerArea(std::uint32_t previousMask);
    void ApplyControlVisibility(std::uint32_t mask);
    void LayoutAnswerArea();
    void CycleAnswerInput(int bit, bool forward, int lastIndex);
    // A question was asked: the keys go to the first answer input present
    // (in the order of the Tab cycle), else to the A button or the default
    // control button.
    void FocusAnswerInput();
    void SetInfoIcon(int kind);
    void LayoutInfoLine(bool padShown);
    void BackgroundTapDown();
    void BackgroundTapUp();

    bool AnswerAreaOverflow() const { return m_overflow; }
    int InfoIconTagValue() const { return m_iconTag; }
    // The last focused button of the solfege keys, chord-quality and answer
    // buttons, per exercise (-1 none).
    int RememberedIndex(int bit) const;

private:
    void FocusControl(int target);

    IAnswerPage& m_page;
    IAnswerHost& m_host;
    bool m_overflow = false;
    int m_iconTag = -1;
    std::map<std::pair<int, int>, int> m_lastIndex;
};

}  // namespace AnswerArea
