/*
 * Checks the answer button panels with real Qt widgets and events sent straight to them. Each test
 * builds a tAnswerSetup, fills its list with options, puts a panel on a form and attaches the
 * manager, which makes the buttons appear. The tests then look at grabbed pixels, focus, the
 * entered tones, visibility or positions. At the end each test takes the manager away from the
 * panel while both still exist.
 */
#include "instruments/ui/answerbuttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "core/tests/fake_timer.h"
#include "instruments/editmanager.h"
#include "music/editvoice.h"
#include "music/voicelists.h"
#include "instruments/ui/tests/offscreen_app.h"

namespace {

// Records the codes in order of arrival, so a test can look for one after an action.
class tClient : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t code) override { codes.push_back(code); }
    std::vector<std::uint8_t> codes;
};

// An edit-voice manager on an answer list with options, one current voice.
struct tAnswerSetup {
    tAnswerSetup()
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        // The pointer is taken before ownership moves to the list, which keeps the voice alive
        // from then on.
        voice = owned.get();
        list.Add(std::move(owned));
        EXPECT_TRUE(list.SetCurrentVoice(voice));
        manager.Attach(&client, &list);
    }
    // Runs before the members are destroyed, so client and list still exist when the manager lets
    // go of them.
    ~tAnswerSetup() { manager.Detach(&client); }
    tCXMultiChoiceOption& AddOption(const std::string& name, std::vector<int> pitches)
    {
        auto option = std::make_unique<tCXMultiChoiceOption>();
        option->Name = name;
        for (const int p : pitches)
            option->Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{static_cast<std::int8_t>(p), 0, 0, 0}));
        // The option lives on the heap, so the reference stays good when the list takes it over.
        tCXMultiChoiceOption& ref = *option;
        list.AnswerOptions()->Add(std::move(option));
        return ref;
    }

    // Declared first, so it exists before the list, voice and manager and outlives them.
    FakeTimers timers;
    tCXVoiceListEdit list{true, 0, true};
    tCXEditVoice* voice = nullptr;
    tClient client;
    tCXEditVoiceManager manager;
};

// Press and release hit the centre of the widget. sendEvent returns only after the handlers have
// run, so results can be checked at once.
void Click(QWidget& w, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

}  // namespace

TEST(AnswerButtonWidgets, FrameShowsTheRelationColourAroundTheButton)
{
    tAnswerSetup s;
    tCXMultiChoiceOption& fifth = s.AddOption("Fifth", {60, 67});
    s.AddOption("Fourth", {60, 65});
    QWidget form;
    form.resize(400, 200);
    form.setAutoFillBackground(true);
    tMultipleChoiceWidget panel(&form);
    panel.setGeometry(10, 10, 380, 100);
    panel.Choices().SetInstrumentManager(&s.manager);
    // Stops the test here if the second option got no button.
    ASSERT_NE(panel.ButtonWidget(1), nullptr);
    fifth.Mark = qrCorrect;
    // The mark is set directly on the option, so the panel has to be told to repaint.
    panel.Choices().HandleMessage(s.manager, imRepaint, tImObject());
    form.show();
    const QImage shot = form.grab().toImage();
    const tFramedButton& b = *panel.Choices().GetButton(0);
    // Buttons sit on the form, so their positions are form coordinates; 2 pixels left of the
    // button lies in the frame around it.
    const QColor band = shot.pixelColor(b.Left() - 2, b.Top() + b.Height() / 2);
    EXPECT_EQ(band.rgb(), QColor(80, 202, 64).rgb()) << "left of the button";
    const QColor below = shot.pixelColor(b.Left() + b.Width() / 2, b.Top() + b.Height() + 1);
    EXPECT_EQ(below.rgb(), QColor(80, 202, 64).rgb()) << "under the button";
    const tFramedButton& other = *panel.Choices().GetButton(1);
    EXPECT_NE(shot.pixelColor(other.Left() - 2, other.Top() + 5).rgb(), QColor(80, 202, 64).rgb())
        << "a button without relation has no frame";
    panel.Choices().SetInstrumentManager(nullptr);
}

TEST(AnswerButtonWidgets, TabOnAChoiceButtonCallsTheTabHandlerAndKeepsTheFocus)
{
    tAnswerSetup s;
    s.AddOption("A", {60, 64});
    s.AddOption("B", {60, 63});
    QWidget form;
    form.resize(400, 200);
    tMultipleChoiceWidget panel(&form);
    panel.setGeometry(0, 0, 400, 100);
    panel.Choices().SetInstrumentManager(&s.manager);
    std::vector<std::tuple<int, bool, int>> calls;
    panel.Choices().TabHandler = [&](std::uint8_t kind, bool forward, int start) {
        calls.emplace_back(kind, forward, start);
    };
    form.show();
    form.activateWindow();
    // hasFocus is true only in the active window, so the form is activated before the button gets
    // the focus.
    QApplication::setActiveWindow(&form);
    tFramedButtonWidget& second = *panel.ButtonWidget(1);
    second.setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&second, &tab);
    // Exactly one call: plain Tab means forward, and the start value 1 is the index of the button
    // that had the focus.
    EXPECT_EQ(calls, (std::vector<std::tuple<int, bool, int>>{{14, true, 1}}));
    EXPECT_TRUE(second.hasFocus());
    panel.Choices().SetInstrumentManager(nullptr);
}

TEST(AnswerButtonWidgets, AnswerModeClickEntersTheOptionsTonesAndTellsTheClient)
{
    tAnswerSetup s;
    s.AddOption("Third", {60, 64});
    s.AddOption("Fifth", {60, 67});
    QWidget form;
    form.resize(400, 200);
    tMultipleChoiceWidget panel(&form);
    panel.setGeometry(0, 0, 400, 100);
    panel.Choices().SetInstrumentManager(&s.manager);
    s.manager.SetEditMode(false);
    ASSERT_FALSE(panel.Choices().Locked());
    form.show();
    // Drops the codes gathered during setup, so that what is found later comes from the click.
    s.client.codes.clear();
    Click(*panel.ButtonWidget(1));
    std::vector<int> pitches;
    for (const tCXNoteEx* note : *s.voice)
        pitches.push_back(note->GetPitch());
    // Index 1 is the option "Fifth", whose tones 60 and 67 must now be the notes of the current
    // voice.
    EXPECT_EQ(pitches, (std::vector<int>{60, 67}));
    // Searches the codes instead of comparing the whole list, so other notices may come with it.
    EXPECT_NE(std::find(s.client.codes.begin(), s.client.codes.end(), mcAnswerChanged), s.client.codes.end());
    panel.Choices().SetInstrumentManager(nullptr);
}

TEST(AnswerButtonWidgets, AHiddenPanelHidesItsButtons)
{
    tAnswerSetup s;
    s.AddOption("A", {60, 64});
    QWidget form;
    form.resize(400, 200);
    tChordQualityWidget unused(&form);   // a second panel on the same parent stays apart
    tMultipleChoiceWidget panel(&form);
    panel.setGeometry(0, 0, 400, 100);
    // The form is already on screen when the buttons are made. Qt leaves a child added to a
    // visible parent hidden until it is shown, so the check below proves that the panel shows
    // them.
    form.show();
    panel.Choices().SetInstrumentManager(&s.manager);
    ASSERT_NE(panel.ButtonWidget(0), nullptr);
    EXPECT_TRUE(panel.ButtonWidget(0)->isVisible());
    EXPECT_EQ(panel.ButtonWidget(0)->parentWidget(), &form) << "buttons sit on the panel's parent";
    // The buttons are siblings of the panel, so Qt does not hide them with it; the panel has to do
    // so itself.
    panel.hide();
    EXPECT_FALSE(panel.ButtonWidget(0)->isVisible());
    EXPECT_FALSE(panel.ButtonWidget(0)->Frame().isVisible());
    panel.show();
    EXPECT_TRUE(panel.ButtonWidget(0)->isVisible());
    panel.Choices().SetInstrumentManager(nullptr);
    EXPECT_EQ(panel.ButtonWidget(0), nullptr) << "no manager, no buttons";
}

TEST(AnswerButtonWidgets, APanelPlacedBeforeItWasShownLaysOutInItsBounds)
{
    tAnswerSetup s;
    for (const char* name : {"Major", "Minor", "Diminished", "Augmented"})
        s.AddOption(name, {60, 64, 67});
    QWidget form;
    form.resize(600, 300);
    tMultipleChoiceWidget panel(&form);
    panel.setGeometry(20, 30, 560, 60);   // no resize event before the form shows
    panel.Choices().SetInstrumentManager(&s.manager);
    EXPECT_EQ(panel.width(), 560);
    const tFramedButton& first = *panel.Choices().GetButton(0);
    // The panel's left edge at 20 plus a margin of 10, in form coordinates; the top is 30 plus 10
    // in the same way.
    EXPECT_EQ(first.Left(), 20 + 10);
    EXPECT_EQ(first.Top(), 30 + 10);
    // An equal top for the fourth button shows that the row did not wrap, as it could if the
    // layout used a narrower width than 560.
    EXPECT_EQ(panel.Choices().GetButton(3)->Top(), first.Top()) << "one row";
    panel.Choices().SetInstrumentManager(nullptr);
}
