/*
 * Stands in for the screen in engine tests. The engine calls the fakes through the view
 * interfaces, while a test reads and changes the same state through their public fields.
 * RecordingView owns one set of fakes, and its constructor points the entries of a tExerciseView
 * at them, so the object must stay at its address while that view is in use. Installing is a
 * separate step after construction, which lets a test adjust the fakes before the engine sees
 * them.
 */
#pragma once

// The recording fake of the exercise view: every member of tExerciseView
// is a plain object that keeps its state and records the calls the engine
// makes; the timers are hand-ticked. Install it with Install().

#include <memory>
#include <string>
#include <vector>

#include "core/maintimer.h"
#include "exercises/view.h"

// Enabled, visible and checked are independent flags: Execute runs whatever they say, so a test
// that cares whether an action was available must look at the flags itself.
class FakeAction final : public IViewAction {
public:
    explicit FakeAction(std::string name = {}) : name(std::move(name)) {}
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    bool Visible() const override { return visible; }
    void SetVisible(bool on) override { visible = on; }
    bool Checked() const override { return checked; }
    void SetChecked(bool on) override { checked = on; }
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    void Execute() override
    {
        // Counted before the handler runs, so a handler that reads executed already finds its own
        // call included. The handler is optional, and calling an empty std::function would throw.
        ++executed;
        if (onExecute)
            onExecute();
    }

    std::string name;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    std::string caption;
    int executed = 0;
    std::function<void()> onExecute;
};

// A node in a control tree whose links own nothing. A node's parent pointer and the parent's
// children list must always agree; SetParent, Forget and the destructor keep them in step, so
// change the links through SetParent and not through the public fields.
class FakeControl final : public IViewControl {
public:
    FakeControl(std::string name, bool isForm) : name(std::move(name)), form(isForm) {}
    // Unlinks in both directions, so nodes may be destroyed in any order. Without the first loop a
    // surviving child would keep a pointer to a dead parent; without the second step the parent
    // would list a dead child.
    ~FakeControl() override
    {
        // The cast is unchecked. It holds because SetParent is what fills this list, and it adds
        // FakeControl objects.
        for (IViewControl* child : children)
            static_cast<FakeControl*>(child)->parent = nullptr;
        if (parent)
            parent->Forget(this);
    }
    bool IsForm() const override { return form; }
    IViewControl* Parent() const override { return parent; }
    // Leaves the old parent before joining the new one, so a control is listed under one parent at
    // most. Null detaches it. Setting the same parent again moves the control to the end: with
    // children a and b, repeating it for a gives b, a.
    void SetParent(IViewControl* newParent) override
    {
        if (parent)
            parent->Forget(this);
        parent = static_cast<FakeControl*>(newParent);
        if (parent)
            parent->children.push_back(this);
    }
    int ChildCount() const override { return static_cast<int>(children.size()); }
    // at() throws std::out_of_range on a bad index. A negative one turns into a huge unsigned
    // value in the cast and throws as well.
    IViewControl* Child(int index) const override { return children.at(static_cast<std::size_t>(index)); }

    std::string name;
    bool form;
    FakeControl* parent = nullptr;
    std::vector<IViewControl*> children;

private:
    // Removes every entry equal to child and does nothing if there is none. The order of the
    // others stays as it was.
    void Forget(IViewControl* child) { std::erase(children, child); }
};

// Keeps the last caption only. A text that is replaced before the test looks is lost, so a
// sequence of texts has to be sampled after each step.
class FakeLabel final : public IViewLabel {
public:
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    bool Visible() const override { return visible; }
    void SetVisible(bool on) override { visible = on; }
    std::string caption;
    bool visible = true;
};

// Repaint just counts and draws nothing; in particular it does not run the stored bar strip
// handler. A test that wants the strip's items calls handler itself.
class FakePaintBox final : public IViewPaintBox {
public:
    std::intptr_t Tag() const override { return tag; }
    void SetTag(std::intptr_t value) override { tag = value; }
    bool Visible() const override { return visible; }
    void SetVisible(bool on) override { visible = on; }
    void Repaint() override { ++repaints; }
    void SetBarStripHandler(BarStrip::tItemsHandler value) override { handler = std::move(value); }
    std::intptr_t tag = 0;
    bool visible = true;
    int repaints = 0;
    BarStrip::tItemsHandler handler;
};

class FakeSkinButton final : public IViewSkinButton {
public:
    int Left() const override { return left; }
    void SetLeft(int value) override { left = value; }
    // There is no setter, so the engine sees the field's starting value of 100 unless a test
    // writes another one.
    int Width() const override { return width; }
    void SetImage(int index) override { image = index; }
    void SetTransparentColor(std::uint32_t color) override { transparent = color; }
    void SetCaptionRect(int l, int t, int r, int b) override { captionRect = {l, t, r, b}; }
    int left = 0;
    int width = 100;
    // No image has been chosen yet; -1 tells that apart from a call with index 0.
    int image = -1;
    std::uint32_t transparent = 0x1FFFFFFF;
    std::array<int, 4> captionRect{};
};

// Nothing in the fake turns scrolled on: a test sets it to play a user who has scrolled, then
// looks for ScrollBack.
class FakeStaff final : public IViewStaff {
public:
    bool IsScrolled() const override { return scrolled; }
    // The count rises even if the staff was not scrolled, so scrollBacks shows calls and not
    // actual movements.
    void ScrollBack() override
    {
        scrolled = false;
        ++scrollBacks;
    }
    void SetShowTapMarks(bool on) override { tapMarks = on; }
    // Stages are kept in call order with repeats, so a test can check which were invalidated and
    // how often.
    void InvalidateLayout(int stage) override { invalidations.push_back(stage); }
    void Repaint() override { ++repaints; }
    void SetShowPitchCurve(bool on) override { pitchCurve = on; }
    void SetVisible(bool on) override { visible = on; }
    bool scrolled = false;
    bool visible = true;
    bool pitchCurve = false;
    int scrollBacks = 0;
    bool tapMarks = false;
    std::vector<int> invalidations;
    int repaints = 0;
};

class FakeAnswerButton final : public IViewAnswerButton {
public:
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    int FontSize() const override { return fontSize; }
    void SetFontSize(int size) override { fontSize = size; }
    void SetFontColor(std::uint32_t color) override { fontColor = color; }
    // A new handler replaces the old one; an empty one makes Click do nothing.
    void SetOnClick(std::function<void()> handler) override { onClick = std::move(handler); }
    // As a click would.
    void Click()
    {
        if (onClick)
            onClick();
    }
    std::string caption;
    int fontSize = 36;
    std::uint32_t fontColor = 0xFFFFFF;
    std::function<void()> onClick;
};

class FakeShape final : public IViewShape {
public:
    std::intptr_t Tag() const override { return tag; }
    void SetTag(std::intptr_t value) override { tag = value; }
    std::uint32_t BrushColor() const override { return color; }
    void SetBrushColor(std::uint32_t value) override { color = value; }
    std::intptr_t tag = 0;
    std::uint32_t color = 0;
};

// The voice pointer is borrowed. It stays here after the voice is gone, so follow it only while
// its owner lives.
class FakeTextInstrument final : public IViewTextInstrument {
public:
    void SetText(const std::string& value) override { text = value; }
    void SetItems(tCXStaffVoice* voice) override { items = voice; }
    std::string text;
    tCXStaffVoice* items = nullptr;
};

// Taps are recorded with their times and are not passed on to the manager. Manager() returns null
// until a test fills the field, as RhythmRig does at the end of its constructor.
class FakeClapManager final : public IViewClapManager {
public:
    tCXBasicManager* Manager() override { return manager; }
    void TapDown(int timeMs) override { downs.push_back(timeMs); }
    void TapUp(int timeMs) override { ups.push_back(timeMs); }
    tCXBasicManager* manager = nullptr;
    std::vector<int> downs;
    std::vector<int> ups;
};

class FakeClapPad final : public IViewClapPad {
public:
    bool Focused() const override { return focused; }
    // Each request is counted, including one made while the pad already has the focus. Nothing
    // here takes the focus away again; a test clears the field for that.
    void SetFocus() override
    {
        focused = true;
        ++focusRequests;
    }
    bool focused = false;
    int focusRequests = 0;
};

// Calls with arguments are kept in lists, calls without as counters. Each list has its own order,
// so the order between two different kinds of call can't be told from here.
class FakeCommonForm final : public IViewCommonForm {
public:
    struct Cycle {
        int kind;
        bool forward;
        int start;
        // The defaulted comparison lets a test compare a whole list of cycles with the expected
        // one.
        bool operator==(const Cycle&) const = default;
    };
    void SetInfoIcon(int kind) override { icons.push_back(kind); }
    void LayoutInfoLine(bool visible) override { infoLineLayouts.push_back(visible); }
    void LayoutAnswerArea() override { ++answerAreaLayouts; }
    void UpdateAnswerArea() override { ++answerAreaUpdates; }
    void ShowExerciseTime() override { ++exerciseTimeShown; }
    void ShowProgress(int percent) override { progress.push_back(percent); }
    void CycleAnswerInput(int kind, bool forward, int start) override { cycles.push_back({kind, forward, start}); }
    void SizeInfoLabel() override { ++infoLabelSized; }
    int ClientWidth() const override { return clientWidth; }

    std::vector<int> icons;
    std::vector<bool> infoLineLayouts;
    int answerAreaLayouts = 0;
    int answerAreaUpdates = 0;
    int exerciseTimeShown = 0;
    std::vector<int> progress;
    std::vector<Cycle> cycles;
    int infoLabelSized = 0;
    int clientWidth = 800;
};

// The fakes are plain members that live exactly as long as this object, so pointers taken from
// view must not outlive it.
class RecordingView {
public:
    RecordingView()
    {
        view.TalMainCommon = &common;
        for (int i = 0; i < 15; ++i)
            exerciseActions[static_cast<std::size_t>(i)] = std::make_unique<FakeAction>("exercise " + std::to_string(i));
        // Pointers to the view's own pointers, so one loop can fill them. The position is the
        // exercise number, with the overview at 0: exerciseActions[13] is the melody-reading
        // action. The table must keep fifteen entries, the number the loops use.
        IViewAction** targets[] = {&view.Action_Overview,       &view.Action_Ex1_ChordID,    &view.Action_Ex2_IntvID,
                                 &view.Action_Ex3_IntvComp,    &view.Action_Ex4_RhythmImit, &view.Action_Ex5_RhythmRead,
                                 &view.Action_Ex6_RhythmCorr,  &view.Action_Ex7_ChordINV,   &view.Action_Ex8_Scales,
                                 &view.Action_Ex9_MelodyDict,  &view.Action_Ex10_ChordProg, &view.Action_Ex11_RhythmNotate,
                                 &view.Action_Ex12_IntvSing,   &view.Action_Ex13_MeloRead,  &view.Action_Ex14_MeloImit};
        for (int i = 0; i < 15; ++i) {
            // A FakeAction starts visible. Hiding these first means that one found visible later
            // was shown by the code under test.
            exerciseActions[static_cast<std::size_t>(i)]->visible = false;
            *targets[i] = exerciseActions[static_cast<std::size_t>(i)].get();
        }
        // control and buttons use the same order: new question, repeat, button 3, button 4, stop.
        // Index 1 is therefore the repeat action here and the repeat button below.
        view.Action_ExCtrl_NewQuestion = &control[0];
        view.Action_ExCtrl_RepeatQuestion = &control[1];
        view.Action_ExCtrl_Button3 = &control[2];
        view.Action_ExCtrl_Button4 = &control[3];
        view.Action_ExCtrl_Stop = &control[4];
        view.Action_ExCtrl_Undo = &undo;
        view.SkinButton_NewQuestion = &buttons[0];
        view.SkinButton_RepeatQuestion = &buttons[1];
        view.SkinButton_Button3 = &buttons[2];
        view.SkinButton_Button4 = &buttons[3];
        view.SkinButton_Stop = &buttons[4];
        view.Action_Playstyle_Harm = &playHarm;
        view.Action_Playstyle_Up = &playUp;
        view.Action_Playstyle_Down = &playDown;
        view.Action_AnswerInput_Microphone = &microphone;
        view.Menub_PlayTonic = &playTonic;
        view.Label_Info = &info;
        view.Label_Info2 = &info2;
        view.Label_Question = &question;
        view.Label_Score = &score;
        view.Label_CorrectTotal = &correctTotal;
        view.AutoNewQuestTimer = &autoNewQuest;
        view.QuestionTimeLimitTimer = &timeLimit;
        view.Timer_AutoRepeatQuestion = &autoRepeat;
        view.Timer_ClapAni = &clapAni;
        // As the form designer leaves them: stopped until an exercise starts them.
        for (TMainTimer* timer : {view.AutoNewQuestTimer, view.QuestionTimeLimitTimer, view.Timer_AutoRepeatQuestion,
                                  view.Timer_ClapAni})
            timer->SetEnabled(false);
        view.PaintBox_Metronome = &metronome;
        view.PaintBox_Bars = &bars;
        view.Panel1 = &panel;
        view.MenuDialog_Panel1 = &homePanel;
        view.ButtonA = &buttonA;
        view.ButtonB = &buttonB;
        view.ShapeA = &shapeA;
        view.ShapeB = &shapeB;
        view.Staff = &staff;
        view.TextInstrument = &text;
        view.ClapManager = &clapManager;
        view.ClapPad = &clapPad;
    }

    // Makes this the engine's view for the object's lifetime.
    void Install() { m_scope = std::make_unique<ExerciseViews::ScopedMainView>(view); }

    tExerciseView view;
    FakeCommonForm common;
    // Held by pointer, so each action can be built with its own numbered name inside the
    // constructor's loop.
    std::array<std::unique_ptr<FakeAction>, 15> exerciseActions;
    std::array<FakeAction, 5> control;
    FakeAction undo{"undo"};
    std::array<FakeSkinButton, 5> buttons;
    FakeAction playHarm{"harmonic"}, playUp{"up"}, playDown{"down"}, microphone{"microphone"}, playTonic{"tonic"};
    FakeLabel info, info2, question, score, correctTotal;
    // These do not run on real time, so a test decides when one fires.
    TManualMainTimer autoNewQuest, timeLimit, autoRepeat, clapAni;
    FakePaintBox metronome, bars;
    // The constructor links neither panel to a parent or a child; a test that needs a tree builds
    // it with SetParent.
    FakeControl panel{"Panel1", false};
    FakeControl homePanel{"home Panel1", false};
    FakeAnswerButton buttonA, buttonB;
    FakeShape shapeA, shapeB;
    FakeStaff staff;
    FakeTextInstrument text;
    FakeClapManager clapManager;
    FakeClapPad clapPad;

private:
    // Null until Install. It is declared last and so destroyed first, which ends the installation
    // while the view and its fakes still exist.
    std::unique_ptr<ExerciseViews::ScopedMainView> m_scope;
};
