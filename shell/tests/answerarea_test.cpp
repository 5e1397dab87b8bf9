/*
 * Checks how the answer area sizes and stacks its controls, switches inputs, moves the focus,
 * places the info line and passes on taps. Apart from the size table, the tests hand a FakePage
 * and a FakeHost to tAnswerArea, which reads its state from them and writes its results back; the
 * expectations then read the fakes' fields. The host's mask, one bit per control, decides what
 * takes part: layout and focus tests set it directly, input tests go through SetWindowControls.
 */
#include "shell/answerarea.h"

#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace AnswerArea;

struct tBox {
    bool visible = false;
    int left = 0, top = 0, width = 0, height = 0;
};

// Stores geometry and visibility as plain data, so a position read back is the one the layout
// wrote. It is not final because one test derives from it to watch SetTop.
class FakePage : public IAnswerPage {
public:
    int cw = 800, ch = 600;
    std::map<tControl, tBox> boxes;
    tPianoBounds piano{60, 150, 700};
    int strings = 6;
    int fretBoard = -1;
    std::vector<std::pair<tControl, int>> focus;
    int repaints = 0;

    int ClientWidth() const override { return cw; }
    int ClientHeight() const override { return ch; }
    bool Visible(tControl c) const override { return Get(c).visible; }
    void SetVisible(tControl c, bool on) override { boxes[c].visible = on; }
    int Width(tControl c) const override { return Get(c).width; }
    int Height(tControl c) const override { return Get(c).height; }
    void SetLeft(tControl c, int v) override { boxes[c].left = v; }
    void SetTop(tControl c, int v) override { boxes[c].top = v; }
    void SetWidth(tControl c, int v) override { boxes[c].width = v; }
    void SetHeight(tControl c, int v) override { boxes[c].height = v; }
    void SetFretBoardHeight(int h) override
    {
        // The guitar's box is its fret board plus 15: a board of 180 gives a height of 195, the
        // guitar's maximum in the size table.
        fretBoard = h;
        boxes[tControl::Guitar].height = h + 15;
    }
    tPianoBounds PianoBounds() const override { return piano; }
    int StringCount() const override { return strings; }
    void Focus(tControl c, int index) override { focus.push_back({c, index}); }
    void RepaintInfoIcon() override { ++repaints; }

    tBox Get(tControl c) const
    {
        // A control that was never set reads as hidden and zero-sized. The lookup adds no entry,
        // unlike operator[] in the setters, so const methods can use it.
        const auto it = boxes.find(c);
        return it == boxes.end() ? tBox{} : it->second;
    }
};

class FakeHost final : public IAnswerHost {
public:
    bool current = true, running = false, mic = false;
    int number = 2;
    std::uint32_t mask = 0;
    std::uint16_t stored = 0;
    std::uint32_t options = 0;
    int defaultButton = -1;
    std::vector<int> acceptedDefaults;
    std::vector<int> tips;
    std::vector<std::pair<bool, bool>> micSwitches;
    std::vector<int> taps;   // +1 down, -1 up
    int heldCleared = 0;

    bool ExerciseCurrent() const override { return current; }
    bool Terminated() const override { return false; }
    int ExerciseNumber() const override { return number; }
    bool Running() const override { return running; }
    bool HasOption(int bit) const override { return (options >> bit) & 1u; }
    std::uint32_t Mask() const override { return mask; }
    void SetMaskBit(int bit, bool on) override { mask = on ? mask | (1u << bit) : mask & ~(1u << bit); }
    void StoreAnswerInputs(std::uint16_t set) override { stored = set; }
    void ClearHeldMidiNotes() override { ++heldCleared; }
    bool MicrophoneOn() const override { return mic; }
    // Records the request but leaves mic unchanged, so a test that needs the microphone on
    // afterwards must set the field itself.
    void SwitchMicrophone(bool on, bool quiet) override { micSwitches.push_back({on, quiet}); }
    int DefaultButton() const override { return defaultButton; }
    bool CanFocusButton(int index) const override { return index == defaultButton; }
    // Answers from acceptedDefaults and leaves defaultButton alone, so asking about several
    // indexes in a row does not change later answers.
    bool SetDefaultButton(int index) override
    {
        for (int a : acceptedDefaults)
            if (a == index)
                return true;
        return false;
    }
    void TapDown(int) override { taps.push_back(1); }
    void TapUp(int) override { taps.push_back(-1); }
    void OfferTip(int tip) override { tips.push_back(tip); }
};

constexpr std::uint32_t B(int bit) { return 1u << bit; }

TEST(SizeInstruments, Table)
{
    const tPianoBounds piano{60, 150, 700};
    struct Case {
        const char* what;
        int h;
        std::uint32_t mask;
        int area;
        tInstrumentSizes want;
    };
    // Wanted values run piano, guitar, staff, staffWidth. At height 300 the piano's 55 percent is
    // 165, capped at 150, and the guitar's 45 percent is 135. At 200 the shares are 110 and 90;
    // the guitar is raised to 99, so both together exceed the height by 9. The piano's 110 also
    // shows that rounding to 6 is not applied beside a guitar.
    const Case cases[] = {
        {"piano alone, a multiple of 6", 125, B(kPiano), 2, {120, 0, 0, 0}},
        {"piano alone, clamped to full", 400, B(kPiano), 2, {150, 0, 0, 0}},
        {"piano alone, clamped to compact", 20, B(kPiano), 2, {60, 0, 0, 0}},
        {"piano and guitar 55/45", 300, B(kPiano) | B(kGuitar), 2, {150, 135, 0, 0}},
        {"piano and guitar, guitar at its minimum", 200, B(kPiano) | B(kGuitar), 2, {110, 99, 0, 0}},
        {"guitar alone, at its maximum", 500, B(kGuitar), 2, {0, 195, 0, 0}},
        {"guitar alone, at its minimum", 10, B(kGuitar), 2, {0, 99, 0, 0}},
        {"staff and text, no instrument", 500, B(kStaff) | B(kTextAnswer), 2, {0, 0, 400, 760}},
        {"staff and text never below 130", 200, B(kStaff) | B(kTextAnswer), 2, {0, 0, 130, 760}},
        {"staff in area 13 no wider than the piano", 500, B(kStaff), 13, {0, 0, 500, 700}},
        {"staff in area 4 too", 500, B(kStaff), 4, {0, 0, 500, 700}},
        {"staff in area 9 full width", 500, B(kStaff), 9, {0, 0, 500, 760}},
        {"staff with piano", 500, B(kStaff) | B(kPiano), 14, {150, 0, 350, 700}},
    };
    for (const Case& c : cases) {
        // The page width of 800 less 40 gives the 760 of a full-width staff; the rows wanting 700
        // take it from the piano bounds.
        const tInstrumentSizes s = SizeInstruments(c.h, c.mask, 800, 6, piano, c.area);
        EXPECT_EQ(s.piano, c.want.piano) << c.what;
        EXPECT_EQ(s.guitar, c.want.guitar) << c.what;
        EXPECT_EQ(s.staff, c.want.staff) << c.what;
        EXPECT_EQ(s.staffWidth, c.want.staffWidth) << c.what;
    }
}

TEST(AnswerAreaLayout, PianoStacksBelowTheFirstRowAndOverflowIsRecorded)
{
    FakePage page;
    FakeHost host;
    tAnswerArea area(page, host);
    // Of the client height of 228, 93 lie above the stack and 10 stay free below. The remaining
    // 125 round down to a piano of 120.
    page.ch = 93 + 125 + 10;   // H = 125
    host.mask = B(kPiano) | B(kAnswerButtons);
    page.boxes[tControl::AnswerButtons].height = 0;
    area.LayoutAnswerArea();
    EXPECT_EQ(page.Get(tControl::Piano).height, 120);
    EXPECT_EQ(page.Get(tControl::Piano).top, 95);
    EXPECT_EQ(page.Get(tControl::Piano).left, 20);
    EXPECT_EQ(page.Get(tControl::Piano).width, 760);
    // Stacked controls are 2 apart: the piano runs from 95 to 215, so the buttons start at 217,
    // still inside 228.
    EXPECT_EQ(page.Get(tControl::AnswerButtons).top, 95 + 120 + 2);
    EXPECT_FALSE(area.AnswerAreaOverflow());

    page.boxes[tControl::AnswerButtons].height = 200;   // leaves the piano its compact height
    area.LayoutAnswerArea();
    EXPECT_EQ(page.Get(tControl::Piano).height, 60);
    // The piano stops shrinking at 60, so the buttons start at 157 and end at 357, past the client
    // height of 228.
    EXPECT_TRUE(area.AnswerAreaOverflow());
}

TEST(AnswerAreaLayout, GuitarGetsItsFretBoardAndAbButtonsCentre)
{
    FakePage page;
    FakeHost host;
    tAnswerArea area(page, host);
    page.boxes[tControl::ButtonA].width = 100;
    page.boxes[tControl::ButtonB].width = 120;
    host.mask = B(kGuitar) | B(kButtonsAB);
    area.LayoutAnswerArea();
    EXPECT_EQ(page.fretBoard, 180);
    // Widths of 100 and 120 with a gap of 26 make 246, so the pair starts at 277 when centred in
    // 800, and B follows at 403.
    const int x = (800 - 100 - 26 - 120) / 2;
    EXPECT_EQ(page.Get(tControl::ButtonA).left, x);
    EXPECT_EQ(page.Get(tControl::ShapeA).left, x - 7);
    EXPECT_EQ(page.Get(tControl::ButtonB).left, x + 126);
    EXPECT_EQ(page.Get(tControl::ButtonA).top, 93 + 26);
    EXPECT_EQ(page.Get(tControl::Guitar).top, 93 + 120 + 2);
}

TEST(AnswerAreaInputs, InputSetSwitchesBitsAndChordQualityOnlyInArea10)
{
    struct Case {
        int area;
        std::uint16_t inputs;
        bool chordQuality;
    };
    const Case cases[] = {
        {10, kInputPiano, true}, {10, kInputGuitar, true}, {10, kInputSolfege, true},
        {10, kInputButtons | kInputStaff, false}, {2, kInputPiano, false},
    };
    // Each row gets new fakes, because the mask and visibility left by one call would otherwise
    // carry over into the next row.
    for (const Case& c : cases) {
        FakePage page;
        FakeHost host;
        host.number = c.area;
        tAnswerArea area(page, host);
        area.SetWindowControls(c.inputs);
        EXPECT_EQ(((host.mask >> kChordQuality) & 1u) != 0, c.chordQuality) << c.area << " " << c.inputs;
        EXPECT_EQ(page.Get(tControl::ChordQuality).visible, c.chordQuality);
        EXPECT_EQ(host.stored, c.inputs);
    }
}

TEST(AnswerAreaInputs, RunningPageOffersTip8OnOverflowAndSwitchesTheMicrophone)
{
    FakePage page;
    FakeHost host;
    tAnswerArea area(page, host);
    // Taking 93 and 10 from 150 leaves 47, less than the compact piano's 60, so both calls made at
    // this height overflow.
    page.ch = 150;
    area.SetWindowControls(kInputPiano);   // not running: no tip
    EXPECT_TRUE(host.tips.empty());
    host.running = true;
    area.SetWindowControls(kInputPiano | kInputMicrophone);
    EXPECT_EQ(host.tips, std::vector<int>{8});
    ASSERT_EQ(host.micSwitches.size(), 1u);
    EXPECT_TRUE(host.micSwitches[0].first);
    EXPECT_TRUE(host.micSwitches[0].second);

    page.ch = 800;
    host.mic = true;
    area.SetWindowControls(kInputPiano | kInputMicrophone);   // fits, mic unchanged
    EXPECT_EQ(host.tips.size(), 1u);
    EXPECT_EQ(host.micSwitches.size(), 1u);
}

TEST(AnswerAreaInputs, HomeScreenOnlyClearsHeldNotes)
{
    FakePage page;
    FakeHost host;
    host.current = false;
    tAnswerArea area(page, host);
    // Without a current exercise the request goes no further than clearing the held notes: the
    // mask stays 0 although the piano was asked for.
    area.SetWindowControls(kInputPiano);
    EXPECT_EQ(host.heldCleared, 1);
    EXPECT_EQ(host.mask, 0u);
}

TEST(AnswerAreaInputs, NewControlsAppearOnlyAfterTheLayout)
{
    // Records whether the piano was visible when it was placed.
    struct Page final : FakePage {
        std::vector<bool> visibleWhenPlaced;
        void SetTop(tControl c, int v) override
        {
            if (c == tControl::Piano)
                visibleWhenPlaced.push_back(Get(c).visible);
            FakePage::SetTop(c, v);
        }
    } page;
    FakeHost host;
    host.mask = B(kAnswerButtons);
    page.boxes[tControl::AnswerButtons].visible = true;
    tAnswerArea area(page, host);
    area.SetWindowControls(kInputPiano);   // the buttons go, the piano comes
    // A single false means the piano was placed once, while still hidden. Showing it first would
    // let it appear briefly at its old position.
    EXPECT_EQ(page.visibleWhenPlaced, std::vector<bool>{false});
    EXPECT_TRUE(page.Get(tControl::Piano).visible);
    EXPECT_FALSE(page.Get(tControl::AnswerButtons).visible);
}

TEST(AnswerAreaFocus, CycleOrderWithPadAndControlButtons)
{
    FakePage page;
    FakeHost host;
    tAnswerArea area(page, host);
    host.mask = B(kClapPad) | B(kControlButtons) | B(kAnswerButtons);
    host.defaultButton = 1;

    // The last argument is the index within the control being left. The 3 is remembered for the
    // answer buttons and used again when the focus wraps back to them below.
    area.CycleAnswerInput(kAnswerButtons, true, 3);   // forward from 14 wraps to the pad
    ASSERT_EQ(page.focus.size(), 1u);
    EXPECT_EQ(page.focus.back().first, tControl::ClapPad);

    area.CycleAnswerInput(kAnswerButtons, false, 3);   // backward: the default control button
    EXPECT_EQ(page.focus.back(), (std::pair{tControl::ControlButtons, 1}));

    area.CycleAnswerInput(kClapPad, false, -1);   // Shift+Tab from the pad wraps to the last present
    EXPECT_EQ(page.focus.back(), (std::pair{tControl::AnswerButtons, 3}));
    EXPECT_EQ(area.RememberedIndex(kAnswerButtons), 3);

    // Without a default button the focus needs an index that SetDefaultButton accepts; 2 is the
    // only one, so 2 is expected.
    host.defaultButton = -1;
    host.acceptedDefaults = {2};
    area.CycleAnswerInput(kClapPad, true, -1);
    EXPECT_EQ(page.focus.back(), (std::pair{tControl::ControlButtons, 2}));

    host.mask = B(kAnswerButtons);   // alone: nothing happens
    const std::size_t n = page.focus.size();
    area.CycleAnswerInput(kAnswerButtons, true, 0);
    EXPECT_EQ(page.focus.size(), n);
}

TEST(AnswerAreaInfoLine, IconHidesAndTheLabelMovesAtTheNextLayout)
{
    FakePage page;
    FakeHost host;
    tAnswerArea area(page, host);
    page.boxes[tControl::ClapPad].width = 50;
    area.SetInfoIcon(3);
    EXPECT_EQ(area.InfoIconTagValue(), 15);
    EXPECT_TRUE(page.Get(tControl::InfoIcon).visible);
    EXPECT_EQ(page.repaints, 1);
    area.LayoutInfoLine(true);
    EXPECT_EQ(page.Get(tControl::InfoIcon).left, 68);
    EXPECT_EQ(page.Get(tControl::InfoLabel).left, 114);

    area.SetInfoIcon(0);
    EXPECT_FALSE(page.Get(tControl::InfoIcon).visible);
    EXPECT_EQ(area.InfoIconTagValue(), -1);
    // SetInfoIcon leaves the label where it was, so a caller must run LayoutInfoLine afterwards to
    // close the gap left by the icon.
    EXPECT_EQ(page.Get(tControl::InfoLabel).left, 114);
    area.LayoutInfoLine(false);
    EXPECT_EQ(page.Get(tControl::InfoLabel).left, 8);
    // An icon number without a tag gives -1, the same value InfoIconTagValue returns once the icon
    // is hidden.
    EXPECT_EQ(InfoIconTag(7), -1);
}

TEST(AnswerAreaTaps, BackgroundPressTapsOnlyInAClapExercise)
{
    FakePage page;
    FakeHost host;
    tAnswerArea area(page, host);
    area.BackgroundTapDown();
    area.BackgroundTapUp();
    EXPECT_TRUE(host.taps.empty());
    host.options = B(9);
    area.BackgroundTapDown();
    area.BackgroundTapUp();
    EXPECT_EQ(host.taps, (std::vector<int>{1, -1}));
    // Option 9 is still set here, so the unchanged count shows that a tap needs a current exercise
    // as well.
    host.current = false;
    area.BackgroundTapDown();
    EXPECT_EQ(host.taps.size(), 2u);
}

}  // namespace
