/*
 * Tests the panel of answer buttons from the options in a manager's voice list through to layout,
 * messages and keyboard focus. Options are added first, and joining the manager with
 * SetInstrumentManager then builds one button per option. Clicks travel back as messages, which
 * the recording manager stores with their option, and messages passed to HandleMessage change the
 * panel's mode, marks and flashing. Captions are measured by a fixed rule, which is why pixel
 * positions can be stated exactly.
 */
#include "instruments/multichoice.h"

#include <gtest/gtest.h>

#include "core/tests/fake_timer.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

// Records the codes and options the panel sends.
class tOptionManager : public tCXInstrumentManagerBase {
public:
    tOptionManager() : List(true, 0, true) {}
    // The cast is needed because the interface hands out a modifiable list from a const method.
    // The list is a member, so it lives as long as the manager.
    tCXVoiceListBase* GetVoiceList() const override { return const_cast<tCXVoiceListEdit*>(&List); }
    void InstrumentMessage(IInstrument&, std::uint8_t code, tImObject object) override
    {
        // The option is null for messages that carry something else or nothing.
        Sent.push_back({code, object.Option()});
    }
    void InstrumentMessage(IInstrument&, std::uint8_t, std::unique_ptr<tCXNoteEx>) override {}
    void* InstrumentQuery(IInstrument&, std::uint8_t, void* data) override { return data; }
    void InstrumentRemoved(IInstrument&) override {}

    tCXMultiChoiceOption& AddOption(const std::string& name, std::uint8_t group, std::vector<int> pitches = {})
    {
        auto option = std::make_unique<tCXMultiChoiceOption>();
        option->Name = name;
        option->Group = group;
        for (const int p : pitches)
            option->Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{static_cast<std::int8_t>(p), 0, 0, 0}));
        // Taken before ownership moves to the list. The option itself stays where it is on the
        // heap, so tests can go on changing it through the reference.
        tCXMultiChoiceOption& ref = *option;
        List.AnswerOptions()->Add(std::move(option));
        return ref;
    }

    std::vector<std::pair<std::uint8_t, tCXMultiChoiceOption*>> Sent;
    tCXVoiceListEdit List;
};

// Captions measure 6 pixels a byte, 10 high.
tTextExtent Measure(const std::string& s)
{
    return {static_cast<int>(s.size()) * 6, 10};
}

struct Panel {
    Panel()
    {
        // Measuring functions and sizes are set before a manager joins, because joining builds and
        // places the buttons with them.
        panel.MeasureCaption = [](const std::string& s) { return Measure(s).cx; };
        panel.MeasureText = Measure;
        panel.SetButtonBorderSpacing(10);
        panel.SetFrameThickness(3);
        panel.SetBounds(0, 0, 400, 100);
    }
    // Declared before the panel so that timers and manager still exist while the panel is being
    // destroyed.
    FakeTimers timers;
    tOptionManager manager;
    tCXMultipleChoiceInstrument panel;
};

std::vector<int> Columns(const tListOfButtonGroups& groups)
{
    std::vector<int> out;
    for (int i = 0; i < groups.Count(); ++i)
        out.push_back(groups[i].columns);
    return out;
}

}  // namespace

TEST(ButtonGroups, SpareColumnsGoToTheTallestGroupWhileItHasMoreButtons)
{
    // Created at full size, since the groups are given pointers to the elements and growing the
    // vector would move them.
    std::vector<tFramedButton> buttons(7);
    tListOfButtonGroups groups;
    for (int i = 0; i < 7; ++i)
        groups.AddButton(&buttons[static_cast<std::size_t>(i)], i < 5 ? 0 : 1);
    struct Case { int total; std::vector<int> columns; };
    // Five buttons in group 0 and two in group 1. Both groups start with two columns, and the
    // three spare ones of 7 go to group 0. With 9, two columns stay unused because no group has
    // buttons for them. With 1, the minimum of two still holds, so the result exceeds the total.
    const Case cases[] = {{7, {5, 2}}, {9, {5, 2}}, {4, {2, 2}}, {1, {2, 2}}};
    for (const auto& c : cases) {
        groups.DistributeColumns(c.total);
        EXPECT_EQ(Columns(groups), c.columns) << "total " << c.total;
    }
    // After the last case both groups have two columns: five buttons need three rows, two need
    // one.
    EXPECT_EQ(groups.TallestGroup(), 0);
    tListOfButtonGroups single;
    single.AddButton(&buttons[0], 2);
    single.DistributeColumns(1);
    EXPECT_EQ(single[0].columns, 2) << "one button still takes two columns";
}

TEST(MultipleChoice, NoManagerNoButtonsJoiningBuildsThem)
{
    Panel p;
    p.manager.AddOption("Major", 0);
    p.manager.AddOption("Minor", 0);
    // The options are already there, but the panel cannot see them before it has joined.
    EXPECT_EQ(p.panel.GetButtonCount(), 0);
    EXPECT_TRUE(p.panel.Locked()) << "a new panel starts in select mode";
    p.panel.SetInstrumentManager(&p.manager);
    ASSERT_EQ(p.panel.GetButtonCount(), 2);
    EXPECT_EQ(p.panel.GetButton(1)->Caption(), "Minor");
    // The tag is the option's index.
    EXPECT_EQ(p.panel.GetButton(1)->Tag, 1);
    // Leaving select mode unlocks the panel and its buttons together.
    p.panel.HandleMessage(p.manager, imSelectModeOff, tImObject());
    EXPECT_FALSE(p.panel.Locked());
    EXPECT_FALSE(p.panel.GetButton(0)->Locked);
    p.panel.SetInstrumentManager(nullptr);
    EXPECT_EQ(p.panel.GetButtonCount(), 0);
}

TEST(MultipleChoice, ClickCodesFramesAndFlash)
{
    Panel p;
    tCXMultiChoiceOption& right = p.manager.AddOption("Fifth", 0);
    tCXMultiChoiceOption& other = p.manager.AddOption("Fourth", 0);
    p.panel.SetInstrumentManager(&p.manager);
    p.manager.Sent.clear();   // the join's own messages
    tFramedButton& b0 = *p.panel.GetButton(0);
    // In select mode a left click only selects the option. Once the mode is off, the same click
    // answers, while the right button and the space key still select.
    b0.MouseDown(tMouseButton::Left, 1, 1);
    p.panel.HandleMessage(p.manager, imSelectModeOff, tImObject());
    b0.MouseDown(tMouseButton::Left, 1, 1);
    b0.MouseDown(tMouseButton::Right, 1, 1);
    int space = vkSpace;
    b0.KeyDown(space, 0);
    using S = std::pair<std::uint8_t, tCXMultiChoiceOption*>;
    EXPECT_EQ(p.manager.Sent, (std::vector<S>{{imChoiceSelected, &right}, {imAnswerChanged, &right},
                                              {imChoiceSelected, &right}, {imChoiceSelected, &right}}));

    // Marks are set on the options; the repaint message is what makes the panel carry them over to
    // its buttons.
    right.Mark = qrCorrect;
    other.Mark = qrWrong;
    p.panel.HandleMessage(p.manager, imRepaint, tImObject());
    EXPECT_EQ(b0.QuestionRelation(), qrCorrect);
    EXPECT_EQ(p.panel.GetButton(1)->QuestionRelation(), qrWrong);
    // An answer change makes the correctly marked button flash and leaves the wrong one still.
    p.panel.HandleMessage(p.manager, imAnswerChanged, tImObject());
    EXPECT_TRUE(b0.Flashing());
    EXPECT_FALSE(p.panel.GetButton(1)->Flashing());
    tOptionManager stranger;
    // This manager would lock the panel again, but it is not the one the panel joined.
    p.panel.HandleMessage(stranger, imSelectModeOn, tImObject());
    EXPECT_FALSE(p.panel.Locked()) << "only the own manager switches the mode";
}

TEST(MultipleChoice, IntervalKeyboardRowsSlotsAndArrows)
{
    Panel p;
    // The mode is set before joining, since the buttons are laid out at that point.
    p.manager.List.AnswerOptions()->LayoutMode = kOptionLayoutIntervalKeyboard;
    p.manager.AddOption("Unison", 0, {0, 0});
    p.manager.AddOption("Fifth", 0, {0, 7});
    p.manager.AddOption("Octave", 0, {0, 12});
    p.manager.AddOption("Twelfth", 0, {0, 19});
    p.panel.SetInstrumentManager(&p.manager);
    // The interval between an option's two notes picks its row: 0 and 7 lie in the first octave,
    // 12 and 19 in the second.
    ASSERT_EQ(p.panel.KeyRows(), 2);
    const int w = p.panel.KeyButtonWidth();
    // The longest caption decides the width of all keys: "Twelfth" has 7 letters, so 42 + 25 = 67.
    EXPECT_EQ(w, 7 * 6 + 25);
    const tRect c = p.panel.GetSlotRect(0);
    const tRect g = p.panel.GetSlotRect(7);
    EXPECT_EQ(c, (tRect{13, 72, 13 + w, 94}));
    // Seven semitones up is the fifth white key, so four keys of 67 pixels with gaps of 6 come
    // before it. The 13 is the frame of 3 plus the spacing of 10.
    EXPECT_EQ(g.Left, 13 + 4 * (6 + w));
    const tFramedButton& unison = *p.panel.GetButton(0);
    const tFramedButton& fifth = *p.panel.GetButton(1);
    const tFramedButton& octave = *p.panel.GetButton(2);
    const tFramedButton& twelfth = *p.panel.GetButton(3);
    EXPECT_EQ(unison.Left(), c.Left);
    EXPECT_EQ(fifth.Left(), g.Left);
    EXPECT_EQ(unison.Top(), c.Top - 30);
    EXPECT_EQ(fifth.Top(), unison.Top());
    EXPECT_EQ(octave.Left(), c.Left);
    EXPECT_EQ(twelfth.Top(), octave.Top());
    const int rowPitch = 2 * (2 * 3 + 10 + 22);
    EXPECT_EQ(octave.Top() - unison.Top(), rowPitch + 30) << "the second row sits 30 lower";
    EXPECT_EQ(p.panel.KeyRowHeight(), rowPitch + 30) << "and is 30 taller";
    LangTexts::ScopedLangTexts texts;
    SetLangText(532, "2nd octave");
    const tMultiChoicePaint paint = p.panel.PaintLayout();
    ASSERT_EQ(paint.captions.size(), 1u);
    EXPECT_EQ(paint.captions[0].text, "2nd octave");
    EXPECT_EQ(paint.captions[0].rect.Left, c.Left) << "the octave caption starts where the keys do, clear of the frame";
    ASSERT_FALSE(paint.lines.empty());
    // The line begins to the right of the caption, which ends at 13 + 60 = 73.
    EXPECT_GT(paint.lines[0].x1, paint.captions[0].rect.Right);

    std::vector<tFramedButton*> focused;
    struct tFocus : IFramedButtonView {
        std::vector<tFramedButton*>* log;
        void ButtonChanged(tFramedButton&) override {}
        void TakeFocus(tFramedButton& b) override { log->push_back(&b); }
    } view;
    view.log = &focused;
    for (int i = 0; i < 4; ++i)
        p.panel.GetButton(i)->SetView(&view);
    int up = vkUp;
    // Up walks to the next button and down to the previous one, so neither has a target at these
    // ends.
    p.panel.GetButton(3)->KeyDown(up, 0);
    int down = vkDown;
    p.panel.GetButton(0)->KeyDown(down, 0);
    EXPECT_TRUE(focused.empty()) << "up on the last and down on the first do nothing";
    int right = vkRight;
    p.panel.GetButton(0)->KeyDown(right, 0);
    int up2 = vkUp;
    // Up from the fifth focuses the octave, which is next in order, and not the twelfth.
    p.panel.GetButton(1)->KeyDown(up2, 0);
    EXPECT_EQ(focused, (std::vector<tFramedButton*>{p.panel.GetButton(1), p.panel.GetButton(2)}));
    // The view is destroyed before the panel, so the buttons must let go of it first.
    for (int i = 0; i < 4; ++i)
        p.panel.GetButton(i)->SetView(nullptr);
}

TEST(MultipleChoice, KeyboardRowOfEveryInterval)
{
    struct Case { int s; int row; };
    // The row is s / 12 + 1: 23 gives 2 and 24 gives 3. Negative intervals stay in row 1, where
    // the formula alone would give 0 for -13.
    const Case cases[] = {{0, 1}, {11, 1}, {12, 2}, {23, 2}, {24, 3}, {47, 4}, {48, 5}, {-1, 1}, {-13, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(tCXMultipleChoiceInstrument::KeyboardRow(c.s), c.row) << "s=" << c.s;
    LangTexts::ScopedLangTexts texts;
    SetLangText(532, "2nd octave");
    // The index counts from 0 here, so 1 means the second row.
    EXPECT_EQ(MultiChoice::OctaveCaption(1), "2nd octave");
    EXPECT_EQ(MultiChoice::OctaveCaption(4), "") << "rows past the captions have none";
}

TEST(MultipleChoice, TabCallsTheTabHandlerWithTheButtonsTag)
{
    Panel p;
    p.manager.AddOption("A", 0);
    p.manager.AddOption("B", 0);
    p.panel.SetInstrumentManager(&p.manager);
    std::vector<std::tuple<int, bool, int>> calls;
    p.panel.TabHandler = [&](std::uint8_t kind, bool forward, int start) { calls.emplace_back(kind, forward, start); };
    int tab = vkTab;
    p.panel.GetButton(1)->KeyDown(tab, 0);
    int backtab = vkTab;
    p.panel.GetButton(0)->KeyDown(backtab, ssShift);
    // The last value is the tag of the button that had the key press; Shift turns the direction
    // round.
    EXPECT_EQ(calls, (std::vector<std::tuple<int, bool, int>>{{14, true, 1}, {14, false, 0}}));
}

TEST(MultipleChoice, GroupedCaptionsWrapAtAWordNoShorterThanHalf)
{
    const std::string caption = "Triads of three tones";   // 21 bytes, 126 px
    const MultiChoice::tWrappedCaption w = MultiChoice::WrapCaption(caption, 80, Measure);
    EXPECT_TRUE(w.wrapped);
    // A cut after "Triads of " would leave 10 bytes, less than half of 21, so it moves on to the
    // next word. The half rule outweighs the width: 16 x 6 = 96 pixels is more than the 80
    // allowed.
    EXPECT_EQ(w.length, 16) << "cut after \"three \"";
    EXPECT_EQ(w.extent.cy, 20) << "two lines";
    const MultiChoice::tWrappedCaption fits = MultiChoice::WrapCaption("Sevenths", 80, Measure);
    EXPECT_FALSE(fits.wrapped);
    EXPECT_EQ(fits.extent, (tTextExtent{48, 10}));

    Panel p;
    p.manager.List.AnswerOptions()->LayoutMode = kOptionLayoutGrouped;
    // Only group 0 gets a text, yet the paint layout below has a caption entry for both groups.
    p.manager.List.AnswerOptions()->SetText(0, "Triads");
    for (int i = 0; i < 5; ++i)
        p.manager.AddOption("Chord" + std::to_string(i), 0);
    p.manager.AddOption("Seventh", 1);
    p.manager.AddOption("Ninth", 1);
    p.panel.SetInstrumentManager(&p.manager);
    ASSERT_EQ(p.panel.Groups().Count(), 2);
    const tButtonGroup& first = p.panel.Groups()[0];
    EXPECT_EQ(first.left, 13);
    // Frame 3, spacing 10 and 30 more put the first button at 43, below the group's caption.
    EXPECT_EQ(p.panel.GetButton(0)->Top(), 3 + 10 + 30);
    // The panel was given a height of 100 and adapts itself to what the groups need.
    EXPECT_EQ(p.panel.Height(), p.panel.MinHeight());
    const tMultiChoicePaint paint = p.panel.PaintLayout();
    ASSERT_EQ(paint.captions.size(), 2u);
    EXPECT_EQ(paint.captions[0].rect, (tRect{13, 20, 13 + 36, 30}));
    ASSERT_FALSE(paint.lines.empty());
    // The caption is 6 x 6 = 36 wide and ends at 49. The line starts 5 pixels later and runs at
    // half the caption's height, (20 + 30) / 2 = 25.
    EXPECT_EQ(paint.lines[0].x1, 13 + 36 + 5);
    EXPECT_EQ(paint.lines[0].y, 25);
}
