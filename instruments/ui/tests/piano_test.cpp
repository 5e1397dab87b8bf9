/*
 * Tests the piano widget, the drawing of frame pieces and the note toolbar, largely through
 * simulated mouse and key input. tPianoScene shows a piano and takes key positions from its
 * control; an instrument manager attached to it turns pointer moves and clicks into tones, and
 * with a tAnswer list into notes. Small recording classes take the place of the client, the MIDI
 * output and the manager, so tests can compare exact sequences. Attaching may send messages of its
 * own, so logs are cleared before the action under test.
 */
#include "instruments/ui/piano.h"

#include <utility>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include "instruments/cursormanagers.h"
#include "instruments/tests/recording_manager.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/notetoolbar.h"
#include "music/midiservices.h"
#include "music/profiles.h"
#include "music/voicelists.h"

namespace {

// The application is static so that it lasts through the tests here. Its constructor keeps a
// reference to argc, hence the static arguments.
void EnsureApp()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "instruments_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// A piano of 8 (or more) keys with the common form's artwork.
struct tPianoScene {
    // Must outlive the widget, which is given pointers to the images; window is declared later and
    // so goes first.
    std::unique_ptr<InstrumentArt::tCommonImageSets> sets = InstrumentArt::BuildCommonImageSets();
    QWidget window;
    tPianoWidget* piano = nullptr;

    explicit tPianoScene(int whiteKeys = 8)
    {
        window.resize(whiteKeys * InstrumentArt::kWhiteKeyWidth + 60, 260);
        piano = new tPianoWidget(&window);
        piano->SetBackground(&sets->BackgroundImage);
        piano->SetFrames(&sets->PianoImages);
        piano->SetToneImages(&sets->ToneImages);
        // Leaves room for whiteKeys keys between the two side frames; the height is the one the
        // control asks for.
        piano->setGeometry(10, 10, whiteKeys * InstrumentArt::kWhiteKeyWidth + 2 * InstrumentArt::kPianoFrameSide,
                           piano->Piano().GetFullHeight());
        window.show();
    }
    // Gives the middle of the key, fromBottom pixels above its lower edge. On a white key the
    // default of 15 lies below the black keys.
    QPoint KeyPoint(int pitch, int fromBottom = 15) const
    {
        const tRect r = piano->Piano().KeyRectOf(pitch);
        return QPoint((r.Left + r.Right) / 2, r.Bottom - fromBottom);
    }
    void Click(int pitch)
    {
        // The move comes first because hovering creates the tone that the click then presses.
        QTest::mouseMove(piano, KeyPoint(pitch));
        QTest::mouseClick(piano, Qt::LeftButton, Qt::NoModifier, KeyPoint(pitch));
    }
};

// An answer list with one voice for the manager to enter notes in. The list owns the voice; voice
// is a second pointer to it and is good only while the list keeps it.
struct tAnswer {
    tCXVoiceListEdit list{true, 0, false};
    tCXEditVoice* voice = nullptr;
    tAnswer()
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        voice = owned.get();
        list.Add(std::move(owned));
        EXPECT_TRUE(list.SetCurrentVoice(voice));
        voice->SetNoteInputMode(false);
    }
    std::vector<int> Pitches() const
    {
        std::vector<int> pitches;
        for (const tCXNoteEx* note : *voice)
            pitches.push_back(note->GetPitch());
        return pitches;
    }
};

class tClient : public IManagerClient {
public:
    // The order of arrival is kept, so a test can ask for the last event.
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t code) override { codes.push_back(code); }
    std::vector<std::uint8_t> codes;
};

// Plays two roles at once: as the selection it hands out itself as the output, so a program change
// ends up in changes as a pair of channel and program.
class tFakeOutput : public MidiServices::IProgramOutput, public MidiServices::IOutputSelection {
public:
    void ProgramChange(int channel, int program) override { changes.emplace_back(channel, program); }
    void ListPrograms(int, std::vector<std::string>& names) override { names = {"0 - Piano 1", "1 - Piano 2"}; }
    IProgramOutput* PitchOutput() override { return this; }
    std::vector<std::pair<int, int>> changes;
};

// A drag-tone manager that logs what reaches it.
class tLoggingDragManager : public tCXDragToneManager {
public:
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, tImObject object) override
    {
        // Noted first and then passed on, so the base manager still creates and moves the tone as
        // usual.
        codes.push_back(code);
        tCXDragToneManager::InstrumentMessage(sender, code, object);
    }
    std::vector<std::uint8_t> codes;
};

bool Bluish(QRgb p)
{
    // White, black and grey have equal red and blue and give 0, so an untinted key does not pass.
    return qBlue(p) - qRed(p) > 50;
}

}  // namespace

TEST(PianoWidget, PointerSendsToneThenPressAndRelease)
{
    EnsureApp();
    tPianoScene scene;
    tLoggingDragManager manager;
    scene.piano->Piano().SetInstrumentManager(&manager);
    manager.codes.clear();

    QTest::mouseMove(scene.piano, scene.KeyPoint(64));
    QTest::mouseClick(scene.piano, Qt::LeftButton, Qt::NoModifier, scene.KeyPoint(64));
    // The click lands where the pointer already is, so it adds a press and a release but no second
    // tone change.
    EXPECT_EQ(manager.codes, (std::vector<std::uint8_t>{imToneCreated, imToneChanged, imPress, imRelease}));
    EXPECT_EQ(manager.GetDragTone()->GetPitch(), 64);
    EXPECT_EQ(scene.piano->Piano().GetTonePitch(), 64);
    scene.piano->Piano().SetInstrumentManager(nullptr);
}

TEST(PianoWidget, LeaveWhilePointerOverInteriorKeepsTheTone)
{
    EnsureApp();
    tPianoScene scene;
    tRecordingManager manager;
    scene.piano->Piano().SetInstrumentManager(&manager);
    QTest::mouseMove(scene.piano, scene.KeyPoint(62));
    ASSERT_EQ(scene.piano->Piano().GetTonePitch(), 62);

    // A sibling over the keys takes the pointer: the platform reports a leave.
    QCursor::setPos(scene.piano->mapToGlobal(scene.KeyPoint(62)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(scene.piano, &leave);
    EXPECT_EQ(scene.piano->Piano().GetTonePitch(), 62);

    QCursor::setPos(scene.piano->mapToGlobal(QPoint(-20, -20)));
    QApplication::sendEvent(scene.piano, &leave);
    EXPECT_EQ(scene.piano->Piano().GetTonePitch(), -1);
    scene.piano->Piano().SetInstrumentManager(nullptr);
}

TEST(PianoWidget, DragOverlayLiesInsideThePressedKey)
{
    EnsureApp();
    tPianoScene scene;
    tAnswer answer;
    tCXInvisibleCursorManager manager;
    manager.Attach(nullptr, &answer.list);
    manager.SetEditMode(false);
    scene.piano->Piano().SetInstrumentManager(&manager);

    QTest::mouseMove(scene.piano, scene.KeyPoint(65));
    QTest::mousePress(scene.piano, Qt::LeftButton, Qt::NoModifier, scene.KeyPoint(65));
    ASSERT_EQ(manager.GetDragState(), kDragPressed);
    // Taken with the button still down, because the overlay belongs to the pressed state.
    const QImage shot = scene.piano->grab().toImage();
    const tRect key = scene.piano->Piano().KeyRectOf(65);
    // Keys 64 and 65 are E and F, white neighbours with no black key between them. The middle of
    // 64 is sampled to show that the tint stays within the pressed key.
    const tRect left = scene.piano->Piano().KeyRectOf(64);
    const int y = key.Top + key.Height() * 3 / 4 - 10;   // below the black keys, above the mark
    EXPECT_TRUE(Bluish(shot.pixel(key.Left + 3, y)));
    EXPECT_TRUE(Bluish(shot.pixel((key.Left + key.Right) / 2, y)));
    EXPECT_FALSE(Bluish(shot.pixel(key.Left + 1, y)));   // the 2-pixel inset
    EXPECT_FALSE(Bluish(shot.pixel((left.Left + left.Right) / 2, y)));
    QTest::mouseRelease(scene.piano, Qt::LeftButton, Qt::NoModifier, scene.KeyPoint(65));
    scene.piano->Piano().SetInstrumentManager(nullptr);
    // The links are undone from the outside in: first the piano lets go of the manager, then the
    // manager of the answer list, all before these locals end.
    manager.Detach(nullptr);
}

TEST(PianoWidget, SelectorLeftArrowOnFirstProgramStillSendsIt)
{
    EnsureApp();
    tFakeOutput output;
    // Declared after output, so the services are undone before the output they point to is
    // destroyed.
    const MidiServices::ScopedServices services(&output, nullptr);
    tCXProfile profile(spPiano);
    profile.Channel = 3;
    tPianoScene scene;
    scene.piano->Piano().SetProfile(&profile);
    (void)scene.piano->grab();   // painting places the selector
    const tRect selector = scene.piano->Piano().SelectorRect();
    ASSERT_FALSE(selector.IsEmpty());
    ASSERT_EQ(scene.piano->Piano().ProgramIndex(), 0);

    output.changes.clear();
    QTest::mouseClick(scene.piano, Qt::LeftButton, Qt::NoModifier, QPoint(selector.Left + 5, selector.Top + 5));
    // Program 0 has none before it, so the index stays 0, yet the choice is still sent: channel 3,
    // program 0.
    EXPECT_EQ(output.changes, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_EQ(scene.piano->Piano().ProgramIndex(), 0);

    QTest::mouseClick(scene.piano, Qt::LeftButton, Qt::NoModifier, QPoint(selector.Right - 5, selector.Top + 5));
    // The right arrow goes from 0 to 1, sends that and stores it in the profile. The menu has one
    // entry for each of the two names the output lists.
    EXPECT_EQ(output.changes.back(), (std::pair<int, int>{3, 1}));
    EXPECT_EQ(profile.Program, 1);
    EXPECT_EQ(scene.piano->ProgramMenu().actions().size(), 2);
}

TEST(PianoWidget, ClickingC4TwiceEntersAndRemovesIt)
{
    EnsureApp();
    tPianoScene scene;
    tAnswer answer;
    tClient client;
    tCXInvisibleCursorManager manager;
    manager.Attach(&client, &answer.list);
    // In this mode a click on a note already entered takes it out, so the same click given twice
    // leaves the answer empty.
    manager.SetToneInsertion(tiToggleOne);
    manager.SetEditMode(false);
    scene.piano->Piano().SetInstrumentManager(&manager);

    client.codes.clear();
    scene.Click(60);
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60}));
    // Only the last code is compared, which leaves room for others before it.
    ASSERT_FALSE(client.codes.empty());
    EXPECT_EQ(client.codes.back(), mcNoteInserted);

    client.codes.clear();
    scene.Click(60);
    EXPECT_TRUE(answer.Pitches().empty());
    ASSERT_FALSE(client.codes.empty());
    // The removal ends with mcNoteReplaced, although no note is left in the voice.
    EXPECT_EQ(client.codes.back(), mcNoteReplaced);
    scene.piano->Piano().SetInstrumentManager(nullptr);
    manager.Detach(&client);
}

TEST(FrameImages, HalfClippedStretchedPieceShowsItsWholeSourceSpan)
{
    EnsureApp();
    // Top-middle source span 10..19 runs from red to green.
    QImage picture = InstrumentArt::FramePicture(30, 30, 5, 5, 5, 5, 5, qRgb(90, 90, 90), qRgb(0, 0, 0));
    for (int y = 0; y < 5; ++y)
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, x < 15 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    tCXFrameImages frames;
    frames.SetPicture(picture);
    ASSERT_EQ(frames.PictureLayout().TopMiddle, (tRect{10, 0, 20, 5}));
    QImage target(100, 60, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter p(&target);
    // The piece spans x 10..90, but the clip leaves 50..90. Cutting the source in proportion would
    // begin at its column 15, which is already green. The whole source span is stretched over the
    // 40 visible columns instead, so column 50 shows red and column 89 green.
    frames.DrawPiece(p, {10, 0, 90, 5}, frames.PictureLayout().TopMiddle, {50, 0, 100, 60});
    // The painter must have finished before the pixels are read.
    p.end();
    EXPECT_EQ(target.pixel(49, 2), qRgb(255, 255, 255));   // clipped away
    EXPECT_EQ(target.pixel(50, 2), qRgb(255, 0, 0));       // the span's start ...
    EXPECT_EQ(target.pixel(89, 2), qRgb(0, 255, 0));       // ... and its end
}

TEST(NoteToolbarActions, KeypadFourTriggersTheQuarterAction)
{
    EnsureApp();
    QMainWindow window;
    tQtNoteToolbar toolbar(&window);
    std::vector<QAction*> values;
    // Values are bound from 7 down to 1, so the action for n sits at values[7 - n]: index 3 holds
    // 4 and index 1 holds 6.
    for (int n = 7; n >= 1; --n) {
        auto* action = new QAction(QString::number(n), &window);
        window.addAction(action);
        toolbar.BindNoteValue(n, *action);
        values.push_back(action);
    }
    std::vector<int> reported;
    tManagerToolbarCallbacks callbacks;
    callbacks.NoteValue = [&reported](int v) { reported.push_back(v); };
    toolbar.Toolbar().InstallCallbacks(&window, callbacks);
    EXPECT_EQ(values[3]->shortcut(), QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_4)));
    window.show();
    window.activateWindow();
    // Shortcuts fire only for actions that belong to the active window, which is why the actions
    // were added to window and the test waits here before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(reported, (std::vector<int>{4}));
    EXPECT_TRUE(values[3]->isChecked());
    QTest::keyClick(&window, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(toolbar.Toolbar().SelectedNoteValue(), 6);   // no eraser bit: the next lower value
    EXPECT_TRUE(values[1]->isChecked());
    EXPECT_FALSE(values[3]->isChecked());
}

// The accidental actions show the current accidental: the toolbar checks
// one, a click reports it and does not toggle it by itself; the whole-note
// action shows the whole bar where a bar is entered whole.
TEST(NoteToolbarActions, TheAccidentalsShowTheCurrentOneAndTheWholeNoteItsGlyph)
{
    EnsureApp();
    QMainWindow window;
    tQtNoteToolbar toolbar(&window);
    QImage wholeBar(18, 18, QImage::Format_ARGB32);
    wholeBar.fill(Qt::red);
    QImage wholeNote(18, 18, QImage::Format_ARGB32);
    wholeNote.fill(Qt::blue);
    // Red stands for the whole bar and blue for the whole note, so one pixel of an icon tells
    // which was used. Other indexes get an empty icon.
    toolbar.IconSource = [&](int index) {
        return index == 12 ? QIcon(QPixmap::fromImage(wholeBar)) : index == 1 ? QIcon(QPixmap::fromImage(wholeNote)) : QIcon();
    };
    std::vector<QAction*> values;
    for (int n = 7; n >= 1; --n) {
        auto* action = new QAction(QString::number(n), &window);
        toolbar.BindNoteValue(n, *action);
        values.push_back(action);
    }
    std::vector<QAction*> accidentals;
    // The bound types run opposite to semitones: type -1 is the sharp and reports 1, type 1 is the
    // flat and reports -1. That is why the callback negates its value before checking an action.
    for (int type : {2, 1, 10, -1, -2}) {
        auto* action = new QAction(QString::number(type), &window);
        toolbar.BindAccidental(type, *action);
        accidentals.push_back(action);
    }
    std::vector<int> reported;
    tManagerToolbarCallbacks callbacks;
    callbacks.Accidental = [&](int semitones) {
        reported.push_back(semitones);
        toolbar.Toolbar().CheckAccidental(-semitones);   // as the edit manager does
    };
    toolbar.Toolbar().InstallCallbacks(&window, callbacks);

    for (QAction* action : accidentals)
        EXPECT_TRUE(action->isCheckable());
    accidentals[3]->trigger();   // sharp
    EXPECT_TRUE(accidentals[3]->isChecked());
    accidentals[1]->trigger();   // flat
    EXPECT_TRUE(accidentals[1]->isChecked());
    EXPECT_FALSE(accidentals[3]->isChecked());
    // 0 matches none of the bound types, so no action stays checked. Nothing is reported either:
    // the list below still holds just the two triggers.
    toolbar.Toolbar().CheckAccidental(0);   // none
    for (QAction* action : accidentals)
        EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(reported, (std::vector<int>{1, -1}));

    // values[1] was bound as note value 6, the whole note.
    QAction* whole = values[1];
    toolbar.Toolbar().SetWholeNoteGlyph(true);
    // Pixel (9, 9) is near the middle of the 18 x 18 icon, away from its edges.
    EXPECT_EQ(whole->icon().pixmap(18, 18).toImage().pixel(9, 9), qRgb(255, 0, 0));
    toolbar.Toolbar().SetWholeNoteGlyph(false);
    EXPECT_EQ(whole->icon().pixmap(18, 18).toImage().pixel(9, 9), qRgb(0, 0, 255));
}
