// The exercise engine's views over the Qt forms.
#include "shell/ui/qtexerciseview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QFontMetrics>
#include <QPushButton>
#include <QSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include "exercises/ui/barstrip.h"
#include "exercises/ui/controlbutton.h"
#include "shell/answerarea.h"
#include "shell/kernelanswerhost.h"
#include <QMenu>

#include <algorithm>

#include "core/dialoghelpers.h"
#include "core/settingsaccess.h"
#include "exercises/exbases.h"
#include "exercises/melodicdict.h"
#include "exercises/realtime.h"
#include "exercises/tonesid.h"
#include "instruments/clapmanager.h"
#include "instruments/manager.h"
#include "instruments/pitchmanager.h"
#include "instruments/rhythmcorrection.h"
#include "instruments/ui/staff.h"
#include "instruments/ui/textdisplay.h"
#include "core/programsettings.h"
#include "music/profiles.h"
#include "music/rhythm.h"
#include "music/tonenaming.h"
#include "shell/mainforms.h"
#include "shell/optionsetters.h"
#include "shell/tips.h"
#include "exercises/kernel.h"
#include "shell/statusarea.h"
#include "shell/ui/answerinstruments.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/qtaction.h"
#include "shell/ui/routingtargets.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/menudialog.h"
#include "shell/ui/talmaincommon.h"

namespace {

// Byte index into ProgramSettingsRec. SetEvaluateNoteLength loads the rhythm sample only when the
// byte there is 1.
constexpr std::size_t kPsClapSoundSource = 2376;   // 1: the rhythm sample

// One widget seen as a node in a tree of controls. tQtExerciseView::Control makes these and keeps
// one per widget. The widget belongs to Qt, so it is held by QPointer: once it is destroyed the
// wrapper remains and answers as an empty node without parent or children.
class tQtControl final : public IViewControl {
public:
    tQtControl(tQtExerciseView& owner, QWidget* widget) : m_owner(owner), m_widget(widget) {}
    QWidget* Widget() const { return m_widget; }
    // A widget without a parent counts as a form. A destroyed one does not, because the first test
    // already fails.
    bool IsForm() const override { return m_widget && m_widget->parentWidget() == nullptr; }
    IViewControl* Parent() const override
    {
        // The parent's wrapper comes from the owner's map, so repeated calls give the same pointer
        // and callers can compare parents by address.
        return m_widget && m_widget->parentWidget() ? m_owner.Control(m_widget->parentWidget()) : nullptr;
    }
    void SetParent(IViewControl* parent) override
    {
        if (!m_widget)
            return;
        // A null parent, or a control that is not a tQtControl, gives a null target. The widget is
        // then detached and has no parent.
        QWidget* target = m_owner.Widget(parent);
        tCantorixMain* main = m_owner.MainWindow();
        if (main != nullptr && target == main->PageArea()) {
            main->ShowPage(m_widget);   // the page area lays out what it shows
            return;
        }
        // The page area has to let go of the page it is showing before the widget moves elsewhere.
        if (main != nullptr && m_widget->parentWidget() == main->PageArea())
            main->ShowPage(nullptr);
        // Qt hides a widget when its parent changes, so the state is noted first and restored
        // afterwards. isHidden() reports only the widget's own setting; isVisible() would also be
        // false while some ancestor is hidden. With no target the widget stays hidden, as showing
        // it would open it as a separate window.
        const bool visible = !m_widget->isHidden();
        m_widget->setParent(target);
        if (visible && target != nullptr)
            m_widget->show();
    }
    // The children are listed afresh on each call, so a count or an index holds only until a
    // widget is added or removed.
    int ChildCount() const override { return static_cast<int>(Children().size()); }
    IViewControl* Child(int index) const override
    {
        // An index below zero or past the last child gives null, so a loop over a list that has
        // shrunk meanwhile does not read outside it.
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size() ? m_owner.Control(children[index]) : nullptr;
    }

private:
    QList<QWidget*> Children() const
    {
        // Direct children only; deeper widgets are reached through the wrappers of the children,
        // level by level.
        return m_widget ? m_widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>();
    }

    tQtExerciseView& m_owner;
    QPointer<QWidget> m_widget;
};

// Caption and visibility of a label. After the label is destroyed, reads give an empty text or
// false and writes do nothing.
class tQtLabel final : public IViewLabel {
public:
    explicit tQtLabel(QLabel* label) : m_label(label) {}
    std::string Caption() const override { return m_label ? m_label->text().toStdString() : std::string(); }
    void SetCaption(const std::string& text) override
    {
        if (m_label)
            m_label->setText(QString::fromStdString(text));
    }
    // Tells what SetVisible last asked for, not whether the label is on screen: a label on a form
    // that is not shown yet still counts as visible.
    bool Visible() const override { return m_label && !m_label->isHidden(); }
    void SetVisible(bool on) override
    {
        if (m_label)
            m_label->setVisible(on);
    }

private:
    QPointer<QLabel> m_label;
};

// The managers of the clap, sung-melody and rhythm-correction exercises on
// the common form, and its text instrument.
class tQtClapManager final : public IViewClapManager {
public:
    // The manager is borrowed by reference and not owned, so it must outlive this wrapper. The
    // same holds for the pitch and correction managers below.
    explicit tQtClapManager(tCXClapManager& manager) : m_manager(manager) {}
    tCXBasicManager* Manager() override { return &m_manager; }
    void TapDown(int timeMs) override { m_manager.TapDown(timeMs); }
    void TapUp(int timeMs) override { m_manager.TapUp(timeMs); }

private:
    tCXClapManager& m_manager;
};

class tQtPitchManager final : public IViewPitchManager {
public:
    explicit tQtPitchManager(tCXPitchManager& manager) : m_manager(manager) {}
    tCXBasicManager* Manager() override { return &m_manager; }

private:
    tCXPitchManager& m_manager;
};

class tQtRhythmCorrectionManager final : public IViewRhythmCorrectionManager {
public:
    explicit tQtRhythmCorrectionManager(tCXRhythmCorrectionManager& manager) : m_manager(manager) {}
    tCXBasicManager* Manager() override { return &m_manager; }

private:
    tCXRhythmCorrectionManager& m_manager;
};

class tQtClapPad final : public IViewClapPad {
public:
    explicit tQtClapPad(QWidget* pad) : m_pad(pad) {}
    // Keyboard focus decides this, so it is false while another widget or another application's
    // window has the focus.
    bool Focused() const override { return m_pad && m_pad->hasFocus(); }
    void SetFocus() override
    {
        if (m_pad)
            m_pad->setFocus();
    }

private:
    QPointer<QWidget> m_pad;
};

class tQtTextInstrument final : public IViewTextInstrument {
public:
    explicit tQtTextInstrument(tTextInstrumentWidget* text) : m_text(text) {}
    void SetText(const std::string&) override {}   // it shows the tone names of its voice only
    void SetItems(tCXStaffVoice* voice) override
    {
        // The voice pointer is passed on as it is; this wrapper keeps no reference to it.
        if (m_text)
            m_text->Text().SetItems(voice);
    }

private:
    QPointer<tTextInstrumentWidget> m_text;
};

// Splits the calls between two objects: notation settings go to the Staff() inside the widget,
// while visibility and repainting go to the widget itself.
class tQtStaff final : public IViewStaff {
public:
    explicit tQtStaff(tStaffWidget* staff) : m_staff(staff) {}
    bool IsScrolled() const override
    {
        // Scrolled means that a scroll bar exists and has left its zero position; a staff without
        // a scroll bar counts as not scrolled.
        return m_staff && m_staff->ScrollBar() != nullptr && m_staff->ScrollBar()->value() > 0;
    }
    void ScrollBack() override
    {
        if (m_staff)
            m_staff->Staff().ResetScroll();
    }
    void SetShowTapMarks(bool on) override
    {
        if (m_staff)
            m_staff->Staff().SetShowTapMarks(on);
    }
    void SetShowPitchCurve(bool on) override
    {
        if (m_staff)
            m_staff->Staff().SetShowPitchCurve(on);
    }
    void SetVisible(bool on) override
    {
        if (m_staff)
            m_staff->setVisible(on);
    }
    void InvalidateLayout(int stage) override
    {
        if (m_staff)
            m_staff->Staff().InvalidateLayout(stage);
    }
    void Repaint() override
    {
        // update() only schedules the painting, so several calls within one pass of the event loop
        // end in a single repaint.
        if (m_staff)
            m_staff->update();
    }

private:
    QPointer<tStaffWidget> m_staff;
};

// A push button whose caption shrinks to fit. m_size holds the size asked for and the button's
// font the size actually drawn; a new caption or a new size starts again from m_size.
class tQtAnswerButton final : public IViewAnswerButton {
public:
    explicit tQtAnswerButton(QPushButton* button) : m_button(button)
    {
        // The form's own font size serves as the size asked for until SetFontSize gives another.
        if (m_button)
            m_size = m_button->font().pixelSize();
    }
    std::string Caption() const override { return m_button ? m_button->text().toStdString() : std::string(); }
    void SetCaption(const std::string& text) override
    {
        if (!m_button)
            return;
        m_button->setText(QString::fromStdString(text));
        // A new text needs a new fit: a shorter one may grow back to the size asked for, a longer
        // one may have to shrink further.
        Fit();
    }
    // The size asked for; a long name is drawn smaller so that it fits.
    int FontSize() const override { return m_button ? m_size : 0; }
    void SetFontSize(int size) override
    {
        // Zero and negative sizes are ignored and the earlier size stays in force.
        if (m_button && size > 0) {
            m_size = size;
            Fit();
        }
    }
    void SetFontColor(std::uint32_t color) override
    {
        // The colour carries red in its lowest byte, while a style sheet wants red first, so the
        // bytes are written out in reverse order. For example 0x00A0FF has red FF, green A0 and
        // blue 00 and becomes "#ffa000". Each part is padded to two digits, or a value below 16
        // would shift the others.
        if (m_button)
            m_button->setStyleSheet(QString("color: #%1%2%3")
                                        .arg(color & 0xFF, 2, 16, QChar('0'))
                                        .arg((color >> 8) & 0xFF, 2, 16, QChar('0'))
                                        .arg((color >> 16) & 0xFF, 2, 16, QChar('0')));
    }
    void SetOnClick(std::function<void()> handler) override
    {
        if (!m_button)
            return;
        // The previous handler is dropped first, so one click runs one handler and not all those
        // set so far. An empty handler just leaves the button without an action. Disconnecting a
        // connection that was not made yet does nothing.
        QObject::disconnect(m_connection);
        // The button is also the context object, so the connection ends together with it.
        if (handler)
            m_connection = QObject::connect(m_button, &QPushButton::clicked, m_button, std::move(handler));
    }

private:
    // The largest size up to the one asked for at which the caption fits the
    // button's width, so that an interval's name ("Perfect unison") is whole.
    void Fit()
    {
        QFont font = m_button->font();
        // An ampersand marks the shortcut letter and is not drawn, so it must not count towards
        // the width.
        const QString text = m_button->text().remove('&');
        // Ten pixels of the button's width are kept clear of the text.
        const int room = m_button->width() - 10;
        // Qt refuses a pixel size of zero or less, hence the lower bound of 1.
        int size = std::max(m_size, 1);
        font.setPixelSize(size);
        // Shrinks one pixel at a time and stops at 8 even if the text is still too wide. On a
        // button 90 wide the room is 80: a caption asked for at 14 that first measures 80 or less
        // at 11 is drawn at 11. A size of 8 or below is used as asked.
        while (size > 8 && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPixelSize(--size);
        m_button->setFont(font);
    }

    QPointer<QPushButton> m_button;
    QMetaObject::Connection m_connection;
    int m_size = 0;
};

// The colour is stored on the widget as its "Brush" property, while the tag lives only in this
// wrapper and so survives the widget.
class tQtShape final : public IViewShape {
public:
    explicit tQtShape(QWidget* shape) : m_shape(shape) {}
    std::intptr_t Tag() const override { return m_tag; }
    void SetTag(std::intptr_t tag) override { m_tag = tag; }
    // A widget on which the property was not set yet reads as 0.
    std::uint32_t BrushColor() const override { return m_shape ? m_shape->property("Brush").toUInt() : 0; }
    void SetBrushColor(std::uint32_t color) override
    {
        if (m_shape) {
            m_shape->setProperty("Brush", color);
            // Setting a dynamic property does not repaint a widget by itself, so the new colour
            // would otherwise wait for the next paint.
            m_shape->update();
        }
    }

private:
    QPointer<QWidget> m_shape;
    std::intptr_t m_tag = 0;
};

// A label with a tooltip that can also measure a text before it is set. A caller can compare
// TextWidth with Width, shorten the caption and put the whole text in the hint.
class tQtHintLabel final : public IViewHintLabel {
public:
    explicit tQtHintLabel(QLabel* label) : m_label(label) {}
    std::string Caption() const override { return m_label ? m_label->text().toStdString() : std::string(); }
    void SetCaption(const std::string& text) override
    {
        if (m_label)
            m_label->setText(QString::fromStdString(text));
    }
    std::string Hint() const override { return m_label ? m_label->toolTip().toStdString() : std::string(); }
    void SetHint(const std::string& text) override
    {
        if (m_label)
            m_label->setToolTip(QString::fromStdString(text));
    }
    int TextWidth(const std::string& text) const override
    {
        // Measured in the label's current font and without touching its caption, so the result
        // holds only as long as the font does.
        return m_label ? m_label->fontMetrics().horizontalAdvance(QString::fromStdString(text)) : 0;
    }
    int Width() const override { return m_label ? m_label->width() : 0; }

private:
    QPointer<QLabel> m_label;
};

class tQtSkinButton final : public IViewSkinButton {
public:
    explicit tQtSkinButton(tMYzqSkinButton* button) : m_button(button) {}
    int Left() const override { return m_button ? m_button->x() : 0; }
    void SetLeft(int left) override
    {
        if (m_button) {
            // Only the horizontal position changes. Placing a button also shows it, so a button
            // that was hidden comes back with its new place.
            m_button->move(left, m_button->y());
            m_button->show();
        }
    }
    int Width() const override { return m_button ? m_button->width() : 0; }
    void SetImage(int pictureIndex) override
    {
        // The caller names a picture by index, and ButtonFace turns the index into the image the
        // button draws.
        if (m_button)
            m_button->SetImage(tTalMainCommon::ButtonFace(pictureIndex));
    }
    void SetTransparentColor(std::uint32_t color) override
    {
        if (m_button)
            m_button->SetTransparentColor(color);
    }
    void SetCaptionRect(int left, int top, int right, int bottom) override
    {
        // The four values are edges and not a corner with a width and height.
        if (m_button)
            m_button->SetCaptionRect(TzqRect{left, top, right, bottom});
    }

private:
    QPointer<tMYzqSkinButton> m_button;
};

// Carries out calls on the common form. The answer area and the strip are looked up anew on each
// call, because this object is made in the view's constructor, before a main window is attached.
class tQtCommonFormOps final : public IViewCommonForm {
public:
    explicit tQtCommonFormOps(tQtExerciseView& owner) : m_owner(owner) {}
    void SetInfoIcon(int kind) override { Area().SetInfoIcon(kind); }
    void LayoutInfoLine(bool padShown) override { Area().LayoutInfoLine(padShown); }
    void LayoutAnswerArea() override { Area().LayoutAnswerArea(); }
    // The mask is read from the answer host at the moment of the call, so the host has to be up to
    // date before this is called.
    void UpdateAnswerArea() override { Area().UpdateAnswerArea(m_owner.Common().AnswerHost().Mask()); }
    void ShowExerciseTime() override
    {
        // Without a main window there is no strip and the time is simply not shown. The
        // stopwatch's tick, connected in the view's constructor, comes through here too.
        if (tStatusStrip* strip = Strip())
            strip->SetExerciseTime(QString::fromStdString(DataAxs::FormatHoursMinutes(TotalExerciseTime())));
    }
    void ShowProgress(int percent) override
    {
        if (tStatusStrip* strip = Strip())
            strip->ShowProgress(percent);
    }
    void CycleAnswerInput(int kind, bool forward, int start) override { Area().CycleAnswerInput(kind, forward, start); }
    void SizeInfoLabel() override {}
    int ClientWidth() const override
    {
        tCantorixMain* main = m_owner.MainWindow();
        // The width of the page area and not of the form itself; 0 until a main window is
        // attached, which callers must not divide by.
        return main != nullptr ? main->PageArea()->width() : 0;
    }

private:
    AnswerArea::tAnswerArea& Area() const { return m_owner.Common().AnswerArea(); }
    tStatusStrip* Strip() const { return m_owner.Strip(); }

    tQtExerciseView& m_owner;
};

// The time limit of exercise number ran out: its unanswered question is
// handed in as it stands.
void AnswerTimeUp(int number)
{
    // Reached both from the time limit timer and from the kernel through NotifyAnswerTimeUp. A
    // missing kernel or an unknown exercise ends it quietly.
    tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->ExerciseList().GetExercise(number) : nullptr;
    // A question already answered is left alone, so an answer given just before the limit is not
    // checked a second time.
    if (exercise != nullptr && !exercise->Answered())
        exercise->CheckAnswer();
}

// The kernel's calls on the common form and the main window while it selects
// an exercise and brings its controls up to date: the option setters check
// their menu entries and apply the value to the current exercise.
class tQtSelectionHost final : public IViewSelectionHost {
public:
    // Only the reference is stored here. The view is still being constructed at this point, so
    // nothing may be called on it yet.
    explicit tQtSelectionHost(tQtExerciseView& owner) : m_owner(owner) {}
    void SetSelectionInProgress(bool on) override { m_owner.Common().SelectionInProgress = on; }
    void NotifyAnswerTimeUp(int exercise) override { AnswerTimeUp(exercise); }
    void RefreshTrainingModes() override
    {
        // The home screen is known only after AttachMainWindow was given a menu dialog; before
        // that the call does nothing.
        if (tMenuDialog* home = m_owner.Home()) {
            home->RefreshTrainingModes();
            home->UpdateTeacherPanel();   // the teacher's shortcuts follow the login
        }
    }
    void HomeScreenResize() override
    {
        if (tMenuDialog* home = m_owner.Home())
            home->FormResize();
    }
    // The next-assignment buttons belong to the training-mode rows, made from
    // the user's course states.
    void UpdateNextAssignment() override { RefreshTrainingModes(); }
    std::string ApplicationTitle() const override
    {
        // The title is an application property, so it can be set without this class. An unset
        // property reads as an empty text and gives the default name.
        const QString title = qApp->property("cxApplicationTitle").toString();
        return title.isEmpty() ? std::string("Cantorix") : title.toStdString();
    }
    void SetStaffZoom(int zoom) override { m_owner.SetStaffZoom(zoom); }
    // Runs the handler by its name with no sender, so the state is applied by the same code as a
    // menu click; the result is not needed.
    void ApplyMidiInputState() override { (void)m_owner.Common().RunHandler("Menub_AnswerMIDIinClick", nullptr); }
    void SetTempoPosition(int tempo) override
    {
        if (QSpinBox* box = Tempo()) {
            // The box's valueChanged signal is connected to TalKernel->ApplyTempo in
            // AttachMainWindow. Unblocked, this setValue would send the kernel's own tempo back to
            // it as if the user had typed it.
            const QSignalBlocker quiet(box);   // the kernel set it: nothing to apply back
            box->setValue(tempo);
        }
    }
    void SetTempoEdit(bool readOnly, std::uint32_t color) override
    {
        QSpinBox* box = Tempo();
        if (box == nullptr)
            return;
        box->setReadOnly(readOnly);
        // Read-only takes away the arrows too, so the box does not look as if it could be changed.
        box->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
        // The strip is light: the form's white stands for the normal text colour, silver for grey.
        QPalette palette = box->palette();
        // Only exact white is replaced by the palette's text colour. Other colours are unpacked
        // with red in the lowest byte and darkened by a factor of 1.3, so silver 0xC0C0C0, 192 in
        // each part, ends near 147 and stays readable.
        const QColor text = color == 0xFFFFFFu ? QApplication::palette().color(QPalette::Text)
                                               : QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF).darker(130);
        palette.setColor(QPalette::Text, text);
        box->setPalette(palette);
    }
    void StopStopwatchTimer() override
    {
        // This timer's ticks refresh the exercise time, so after the stop the strip keeps the last
        // time it was given.
        if (auto* stopwatch = m_owner.Common().findChild<QTimer*>("Timer_Stopwatch"))
            stopwatch->stop();
    }
    void SetMainCaption(const std::string& text) override
    {
        if (tCantorixMain* main = m_owner.MainWindow())
            main->setWindowTitle(QString::fromStdString(text));
    }
    void SetupAnswerManagers() override { m_owner.Common().SetupAnswerManagers(); }
    // Showing the home screen: its modes and the teacher panel of whoever is logged in now.
    void LayoutStatusPanel(int) override
    {
        if (tStatusStrip* strip = Strip())
            strip->LayoutStatusPanel();
    }
    // The exercise's stored MIDI input state: the inputs start or stop as
    // the action's own handler does it.
    void SetWindowControls(std::uint32_t set) override
    {
        // The set is narrowed to 16 bits; bits above the lowest sixteen are dropped.
        m_owner.Common().AnswerArea().SetWindowControls(static_cast<std::uint16_t>(set));
    }
    void SetPlayToneOnClick(bool on) override
    {
        // As in the setters that follow, the menu entry is brought up to date even when no
        // exercise is shown; only the second step needs one.
        Check("Menub_PlayToneOnClick", on);
        if (tExerciseBaseClass* exercise = ShownExercise(); exercise != nullptr && exercise->AnswerManager())
            exercise->AnswerManager()->SetSoundOn(on);
    }
    void SetShowFirstTone(bool on) override
    {
        Check("Menub_ShowFirstTone", on);
        // The cast gives null both for no exercise and for one of another kind, so the option then
        // changes only its menu entry.
        if (auto* tones = dynamic_cast<tExTonesID*>(ShownExercise()))
            tones->SetShowFirstTone(on);
    }
    void SetShowClaps(bool on) override
    {
        Check("Menub_ShowClaps", on);
        if (auto* clap = dynamic_cast<tClapExercise*>(ShownExercise()))
            clap->SetWideStaff(on);
    }
    void SetShowPitchCurve(bool on) override
    {
        Check("Menub_ShowPitchCurve", on);
        if (auto* realTime = dynamic_cast<tExRealTime*>(ShownExercise()))
            realTime->SetShowPitchCurve(on);
    }
    void SetPlayFirstTone(bool on) override
    {
        Check("Menub_PlayFirstTone", on);
        // The flag is only stored; nothing is played at this point.
        if (auto* realTime = dynamic_cast<tExRealTime*>(ShownExercise()))
            realTime->PlayFirstTone = on;
    }
    void SetEvaluateNoteLength(bool on) override
    {
        Check("Menub_EvaluateNoteLength", on);
        tExerciseBaseClass* exercise = ShownExercise();
        if (exercise == nullptr)
            return;
        // The profile is written before the test on clap sounds, so it follows the option for an
        // exercise without claps as well.
        if (ProfilesUnit::Profiles() != nullptr)
            ProfilesUnit::Profiles()->EvaluateNoteLength = on;
        // What follows concerns clapped input only: recording the release, the clap's sound and
        // the scoring of lengths.
        if (!exercise->HasOption(kObClapSounds))
            return;
        // A clap's release then tells which note it held.
        if (exercise->AnswerManagerKind == 5)
            m_owner.Common().AnswerInstruments().ClapManager().RecordEndNote = on;
        // Depends on the stored setting and not on the new value, so the sample is loaded when the
        // option is switched off too.
        if (ProgramSettingsRec.Byte(kPsClapSoundSource) == 1)
            Rytme::LoadRhythmSound();
        if (exercise->HasOption(kObNoteLengths)) {
            // The rhythm objects score lengths from now on; a microphone
            // hears no lengths, so it stops until the user starts it again.
            exercise->SetClapMode(on);
            // Only switching the option on stops the microphone; switching it off leaves the input
            // as it is.
            if (on && TalKernel != nullptr)
                TalKernel->SwitchMicrophone(false, false);
        }
    }
    void SetAutoAnswer(int value) override
    {
        if (auto* tones = dynamic_cast<tExTonesID*>(ShownExercise()))
            tones->AutoAnswerMode = static_cast<std::uint8_t>(value);
        // The entry is found by the value stored in it, so the order of this submenu may change
        // without touching the code.
        CheckByTag("Menub_Autoanswer", value);
    }
    void SetToneNamingChoice(int value) override
    {
        // An unchanged style returns at once. The kernel can repeat its settings without
        // ResetAnswerInput being run on the current exercise each time.
        if (value == ToneNaming().Style)
            return;
        ToneNaming().Style = static_cast<std::uint8_t>(value);
        if (tExerciseBaseClass* exercise = ShownExercise())
            exercise->ResetAnswerInput();
    }
    void SetReplayQuestionLimit(int limit) override
    {
        if (tExerciseBaseClass* exercise = ShownExercise())
            exercise->SetRepeatLimit(limit);
        // This submenu is addressed by position, so its entries must stay in the order that
        // EntryOrFirst counts in.
        CheckEntry("Menub_ReplayQuestionLimit", OptionSetters::EntryOrFirst(limit, MainForms::kReplayLimitCount));
    }
    void SetAutoNewQuestion(bool on, int onlyIfCorrect) override
    {
        // Two settings share one submenu: whether the next question comes by itself, and whether
        // it does so only after a right answer.
        CheckEntry("Menub_AutoNewQuestion", OptionSetters::AutoNewEntry(on, onlyIfCorrect != 0));
        const tExerciseView& view = ExerciseViews::MainView();
        // Switching the option off also stops a timer that is already running, or one more
        // question would still arrive after the user had turned it off.
        if (!on && view.AutoNewQuestTimer != nullptr)
            view.AutoNewQuestTimer->SetEnabled(false);
        if (tExerciseBaseClass* exercise = ShownExercise()) {
            exercise->AutoNewQuestion = on;
            exercise->AutoNewQuestionRightOnly = onlyIfCorrect != 0;
        }
    }
    void SetAutoNewQuestionDelay(int seconds) override
    {
        CheckValueEntry("MenubSpin_AutoNewDelay", 0, seconds);
        const tExerciseView& view = ExerciseViews::MainView();
        // The timer takes the new delay only while an exercise is shown; the menu entry is checked
        // either way.
        if (ShownExercise() != nullptr && view.AutoNewQuestTimer != nullptr)
            view.AutoNewQuestTimer->SetInterval(OptionSetters::DelayInterval(seconds));
    }
    void SetAutoReplayQuestion(bool on) override
    {
        Check("Menub_AutoReplayQuestion", on);
        tExerciseBaseClass* exercise = ShownExercise();
        if (exercise == nullptr)
            return;
        const tExerciseView& view = ExerciseViews::MainView();
        // The timer is switched here only in state 2. In the other states just the flag below is
        // stored and the timer stays as it was.
        if (exercise->State() == 2 && view.Timer_AutoRepeatQuestion != nullptr)
            view.Timer_AutoRepeatQuestion->SetEnabled(on);
        exercise->AutoReplay = on;
    }
    void SetAutoReplayDelay(int seconds) override
    {
        CheckValueEntry("MenubSpin_AutoReplayDelay", 0, seconds);
        // The delay is set even when no exercise is shown, since the timer belongs to the view and
        // not to an exercise.
        if (TMainTimer* timer = ExerciseViews::MainView().Timer_AutoRepeatQuestion)
            timer->SetInterval(OptionSetters::DelayInterval(seconds));
    }
    void SetAnswerTimeLimit(int seconds) override
    {
        // The kernel keeps the limit in one byte. Clamping turns 300 into 255, where the bare cast
        // would make it 44.
        if (TalKernel != nullptr)
            TalKernel->QuestionTimeLimit = static_cast<std::uint8_t>(std::clamp(seconds, 0, 255));
        if (tExerciseBaseClass* exercise = ShownExercise()) {
            // The timer's tag carries the seconds. The tick handler set in the view's constructor
            // reads it, passes it to LimitTick and stores the result back for the next tick.
            if (TMainTimer* timer = ExerciseViews::MainView().QuestionTimeLimitTimer)
                timer->SetTag(seconds);
            // Zero seconds means no limit.
            exercise->TimeLimitOn = seconds > 0;
        }
        CheckValueEntry("Menub_AnswerTimeLimit", 0, seconds);
    }
    void SetNoteArticulation(int value) override
    {
        // A zero is passed over, so the exercise keeps the articulation it has.
        if (tExerciseBaseClass* exercise = ShownExercise(); exercise != nullptr && value != 0)
            exercise->SetNoteArticulation(value);
    }
    // The result, speed and extra tool windows are parts of the status strip, which the layout shows.
    void ShowToolWindow(int, bool) override {}
    void UpdateClefMenu(int clef) override
    {
        // Looks for the clef action whose stored number equals the one asked for. With no match
        // nothing is triggered and the clef choice stays.
        for (const char* name : {"Action_Clef_Double", "Action_Clef_Single", "Action_Clef_G", "Action_Clef_F",
                                 "Action_Clef_C", "Action_Clef_Text", "Action_Clef_G8vb"})
            if (QAction* action = m_owner.Common().Action(name); action != nullptr && action->data().toInt() == clef) {
                // Triggering runs the action's own handlers just as a click does, so the clef is
                // applied as well as checked. Leaving right after it keeps a second action from
                // firing.
                action->trigger();
                return;
            }
    }
    void ShowNoteInputTools(bool show) override
    {
        tCantorixMain* main = m_owner.MainWindow();
        if (main == nullptr)
            return;
        // The menu follows the request alone, while the input mode below also needs an exercise
        // that is answered note by note.
        if (QMenu* notation = main->Menu("Menu_Notation"))
            notation->setEnabled(show);
        main->SetNoteInput(show && m_owner.Common().AnswerInstruments().WritesNoteByNote(ShownExercise()));
    }
    void ShowTip(int tip) override { (void)Tips::ShowTip(tip, false, false); }
    // The tip about a too small window, only when the page did not fit.
    bool TipsEnabled() const override { return m_owner.Common().AnswerArea().AnswerAreaOverflow(); }
    void ShowPlainMessage(const std::string& text) override { DialogHelpers::ShowInfoMessage(text, ""); }

private:
    tStatusStrip* Strip() const { return m_owner.Strip(); }
    QSpinBox* Tempo() const
    {
        // The box is found by its object name on each call, so renaming it in the strip would
        // silently cut the tempo off.
        tStatusStrip* strip = Strip();
        return strip != nullptr ? strip->findChild<QSpinBox*>("UpDown_Tempo") : nullptr;
    }
    QAction* Entry(const char* name) const
    {
        // Null before a main window is attached or when it has no such entry; Check then skips it.
        tCantorixMain* main = m_owner.MainWindow();
        return main != nullptr ? main->Entry(name) : nullptr;
    }
    void Check(const char* name, bool on)
    {
        if (QAction* entry = Entry(name)) {
            // Qt ignores setChecked on an action that is not checkable, so this must come first.
            // Checking by code emits toggled() but not triggered(), so handlers of a user's click
            // do not run again.
            entry->setCheckable(true);
            entry->setChecked(on);
        }
    }
    // The entries of a submenu that carry values (separators and titles skipped by position).
    QList<QAction*> Entries(const char* menuName) const
    {
        // A missing window or submenu gives an empty list, which the callers below treat as
        // nothing to check.
        tCantorixMain* main = m_owner.MainWindow();
        QMenu* menu = main != nullptr ? main->Menu(menuName) : nullptr;
        return menu != nullptr ? menu->actions() : QList<QAction*>();
    }
    void CheckEntry(const char* menuName, int index)
    {
        const QList<QAction*> entries = Entries(menuName);
        // An index outside the menu is ignored, including a negative one from a search without a
        // result. Other entries are not unchecked here; that is left to an exclusive action group
        // if the menu has one.
        if (index >= 0 && index < entries.size()) {
            entries[index]->setCheckable(true);
            entries[index]->setChecked(true);
        }
    }
    void CheckByTag(const char* menuName, int tag)
    {
        const QList<QAction*> entries = Entries(menuName);
        // One tag is taken for each action, separators too, so a position in this list is also a
        // position in the menu. An action without data reads as 0.
        std::vector<int> tags;
        for (QAction* entry : entries)
            tags.push_back(entry->data().toInt());
        CheckEntry(menuName, OptionSetters::ChooseEntry(tags, tag));
    }
    // The entry rule over the value entries from first on.
    void CheckValueEntry(const char* menuName, int first, int value)
    {
        const QList<QAction*> entries = Entries(menuName);
        std::vector<int> tags;
        // The list starts at first, so what ChooseEntry returns counts from there. With first 2
        // and a choice of 1, the entry checked is number 3 of the menu.
        for (int i = first; i < entries.size(); ++i)
            tags.push_back(entries[i]->data().toInt());
        const int chosen = OptionSetters::ChooseEntry(tags, value);
        // The test must come before first is added: with first 2 a result of -1 would become 1 and
        // check an entry that carries no value.
        if (chosen >= 0)
            CheckEntry(menuName, first + chosen);
    }

    tQtExerciseView& m_owner;
};

}  // namespace

// Fills View and Selection with pointers to wrappers owned by this object, then registers both.
// The main window's parts are still empty at the end and are added by AttachMainWindow.
tQtExerciseView::tQtExerciseView(tTalMainCommon& common)
    : m_common(common),
      m_commonForm(std::make_unique<tQtCommonFormOps>(*this)),
      m_host(std::make_unique<tQtSelectionHost>(*this))
{
    tExerciseView& v = View;
    v.TalMainCommon = m_commonForm.get();
    v.CantorixMain = nullptr;   // the main window completes it
    IViewAction** areas[] = {&v.Action_Overview,      &v.Action_Ex1_ChordID,     &v.Action_Ex2_IntvID,
                             &v.Action_Ex3_IntvComp,   &v.Action_Ex4_RhythmImit,  &v.Action_Ex5_RhythmRead,
                             &v.Action_Ex6_RhythmCorr, &v.Action_Ex7_ChordINV,    &v.Action_Ex8_Scales,
                             &v.Action_Ex9_MelodyDict, &v.Action_Ex10_ChordProg,  &v.Action_Ex11_RhythmNotate,
                             &v.Action_Ex12_IntvSing,  &v.Action_Ex13_MeloRead,   &v.Action_Ex14_MeloImit};
    // Runs parallel to the list of fields above: the name at a position fills the field at the
    // same position, so both must be changed together.
    const char* areaNames[] = {"Action_Overview",      "Action_Ex1_ChordID",     "Action_Ex2_IntvID",
                               "Action_Ex3_IntvComp",   "Action_Ex4_RhythmImit",  "Action_Ex5_RhythmRead",
                               "Action_Ex6_RhythmCorr", "Action_Ex7_ChordINV",    "Action_Ex8_Scales",
                               "Action_Ex9_MelodyDict", "Action_Ex10_ChordProg",  "Action_Ex11_RhythmNotate",
                               "Action_Ex12_IntvSing",  "Action_Ex13_MeloRead",   "Action_Ex14_MeloImit"};
    // The bound is the length of both lists and has to grow with them.
    for (int i = 0; i < 15; ++i)
        *areas[i] = Action(areaNames[i]);
    // The five control actions are taken by position, in the order new question, repeat, third,
    // fourth and stop. The skin buttons below use the same order.
    v.Action_ExCtrl_NewQuestion = Action(common.ExCtrlActions[0]);
    v.Action_ExCtrl_RepeatQuestion = Action(common.ExCtrlActions[1]);
    v.Action_ExCtrl_Button3 = Action(common.ExCtrlActions[2]);
    v.Action_ExCtrl_Button4 = Action(common.ExCtrlActions[3]);
    v.Action_ExCtrl_Stop = Action(common.ExCtrlActions[4]);
    v.Action_ExCtrl_Undo = Action("Action_ExCtrl_Undo");
    IViewSkinButton** buttons[] = {&v.SkinButton_NewQuestion, &v.SkinButton_RepeatQuestion, &v.SkinButton_Button3,
                                   &v.SkinButton_Button4, &v.SkinButton_Stop};
    for (int i = 0; i < 5; ++i) {
        // The vector holds unique pointers, so the wrappers stay in place when it grows and the
        // bare pointers given to the view remain valid. The labels, timers, answer buttons and
        // shapes rely on this too.
        m_buttons.push_back(std::make_unique<tQtSkinButton>(common.ExCtrlButtons[static_cast<std::size_t>(i)]));
        *buttons[i] = m_buttons.back().get();
    }
    v.Action_Playstyle_Harm = Action("Action_Playstyle_Harm");
    v.Action_Playstyle_Up = Action("Action_Playstyle_Up");
    v.Action_Playstyle_Down = Action("Action_Playstyle_Down");
    v.Action_AnswerInput_Microphone = Action("Action_AnswerInput_Microphone");
    v.Menub_PlayTonic = Action("Menub_PlayTonic");

    // Widgets are found by object name. A form without this label leaves the field untouched, and
    // the rest of the setup goes on.
    if (auto* info = common.findChild<QLabel*>("Label_Info")) {
        m_labels.push_back(std::make_unique<tQtLabel>(info));
        v.Label_Info = m_labels.back().get();
    }
    if (auto* info2 = common.findChild<QLabel*>("Label_info2")) {
        m_labels.push_back(std::make_unique<tQtLabel>(info2));
        v.Label_Info2 = m_labels.back().get();
    }
    TMainTimer** timers[] = {&v.AutoNewQuestTimer, &v.QuestionTimeLimitTimer, &v.Timer_AutoRepeatQuestion,
                             &v.Timer_ClapAni};
    // Milliseconds for the timers above, position by position.
    const int intervals[] = {1001, 1000, 55, 100};
    for (int i = 0; i < 4; ++i) {
        m_timers.push_back(MainTimers::Make());
        // Every timer starts switched off; the code that needs one enables it later.
        m_timers.back()->SetEnabled(false);
        m_timers.back()->SetInterval(intervals[i]);
        *timers[i] = m_timers.back().get();
    }
    v.Panel1 = Control(common.Panel1());
    // The common form's tick handlers of the automatic new question and the answer time limit.
    v.AutoNewQuestTimer->SetOnTimer([](TMainTimer& timer) {
        // The timer works as a single shot. It is switched off before anything else, so the code
        // called below can start it again for the next question without that being undone here.
        timer.SetEnabled(false);
        tExerciseBaseClass* exercise = ShownExercise();
        if (exercise == nullptr)
            return;
        // A lesson whose last question is done ends here and does not ask for another question. An
        // exercise outside a lesson goes straight on.
        if (exercise->Lesson() != nullptr && exercise->IsLessonComplete())
            (void)TalKernel->FinishTutorLesson();
        else
            exercise->OnAutoNewQuestion(timer);
    });
    v.QuestionTimeLimitTimer->SetOnTimer([](TMainTimer& timer) {
        const StatusArea::tLimitTick tick = StatusArea::LimitTick(static_cast<int>(timer.Tag()));
        // The new tag is stored before the kernel and the exercise are called, so code they run
        // already sees the updated count.
        timer.SetTag(tick.tag);
        if (tick.refreshCounter && TalKernel != nullptr)
            TalKernel->UpdateQuestionCounter();
        if (tick.timeUp) {
            if (ShownExercise() != nullptr)
                AnswerTimeUp(TalKernel->CurrentExerciseNumber());
            // After the time is up the timer stops, even if no exercise is shown any more.
            timer.SetEnabled(false);
        }
    });
    // The instruments stay the property of the common form; what is made here are thin wrappers
    // around them.
    tAnswerInstruments& instruments = common.AnswerInstruments();
    m_staff = std::make_unique<tQtStaff>(instruments.Staff());
    v.Staff = m_staff.get();
    m_clapManager = std::make_unique<tQtClapManager>(instruments.ClapManager());
    v.ClapManager = m_clapManager.get();
    m_pitchManager = std::make_unique<tQtPitchManager>(instruments.PitchManager());
    v.PitchManager = m_pitchManager.get();
    m_correctionManager = std::make_unique<tQtRhythmCorrectionManager>(instruments.RhythmCorrectionManager());
    v.RhythmCorrectionManager = m_correctionManager.get();
    m_textInstrument = std::make_unique<tQtTextInstrument>(instruments.TextInstrument());
    v.TextInstrument = m_textInstrument.get();
    m_clapPad = std::make_unique<tQtClapPad>(common.ClapControl);
    v.ClapPad = m_clapPad.get();
    if (auto* bars = common.Panel1()->findChild<tBarStripWidget*>("PaintBox_Bars")) {
        m_bars = std::make_unique<tQtBarPaintBox>(bars);
        v.PaintBox_Bars = m_bars.get();
    }
    IViewAnswerButton** abButtons[] = {&v.ButtonA, &v.ButtonB};
    IViewShape** abShapes[] = {&v.ShapeA, &v.ShapeB};
    for (int i = 0; i < 2; ++i) {
        // The letter completes the object names, so the first round looks for "ButtonA" and
        // "ShapeA" and the second for "ButtonB" and "ShapeB".
        const QString letter = i == 0 ? "A" : "B";
        if (auto* button = common.Panel1()->findChild<QPushButton*>("Button" + letter)) {
            m_answerButtons.push_back(std::make_unique<tQtAnswerButton>(button));
            *abButtons[i] = m_answerButtons.back().get();
        }
        if (auto* shape = common.Panel1()->findChild<QWidget*>("Shape" + letter)) {
            m_shapes.push_back(std::make_unique<tQtShape>(shape));
            *abShapes[i] = m_shapes.back().get();
        }
    }
    // The stopwatch is the context object, so the connection ends with it. The lambda holds a bare
    // pointer to the form wrapper, so this view has to live as long as the stopwatch ticks.
    if (auto* stopwatch = common.findChild<QTimer*>("Timer_Stopwatch"))
        QObject::connect(stopwatch, &QTimer::timeout, stopwatch, [form = m_commonForm.get()] { form->ShowExerciseTime(); });

    Selection.Host = m_host.get();
    Selection.CommonForm = Control(&common);
    // Collects the named actions so that they can be found by name; actions without a name cannot
    // be looked up and are left out.
    for (QAction* action : common.findChildren<QAction*>())
        if (!action->objectName().isEmpty())
            Selection.Controls[action->objectName().toStdString()] = Action(action);

    // Registration comes last, so whoever asks for the current views finds them filled in as far
    // as the common form allows.
    ExerciseViews::SetMainView(&View);
    ExerciseViews::SetSelectionView(&Selection);
}

tQtExerciseView::~tQtExerciseView()
{
    // Each view is withdrawn only if it is still the registered one. Another object may have
    // registered its own since, and clearing that would leave the program without a view.
    if (&ExerciseViews::MainView() == &View)
        ExerciseViews::SetMainView(nullptr);
    if (&ExerciseViews::SelectionView() == &Selection)
        ExerciseViews::SetSelectionView(nullptr);
}

tStatusStrip* tQtExerciseView::Strip() const { return m_main != nullptr ? m_main->StatusStrip() : nullptr; }

// Second stage of the setup, run once the windows exist. Each of the three arguments may be null
// and its part is then left out. Call it once for a main window, since another call would connect
// the tempo box a second time and one change would be applied twice.
void tQtExerciseView::AttachMainWindow(tCantorixMain* main, QWidget* menuDialog, QWidget* homePanel)
{
    m_main = main;
    if (main != nullptr) {
        View.CantorixMain = main;
        Selection.MainClient = Control(main->PageArea());
        // The strip's icon shows the exercise the kernel has switched to.
        if (tStatusStrip* strip = main->StatusStrip()) {
            // The strip gets functions instead of values, so it asks for the exercise number when
            // it draws and cannot show an outdated one.
            strip->CurrentExercise = [] { return TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : 0; };
            // A zoom chosen on the strip takes the same path as one set by the kernel, so it
            // reaches the staff, is shown again on the strip and is saved.
            strip->OnZoom = [this](int zoom) { SetStaffZoom(zoom); };
            strip->CurrentZoom = [this] {
                tStaffWidget* staff = m_common.AnswerInstruments().Staff();
                return staff != nullptr ? staff->Staff().GetZoom() : 0;
            };
        }
        // The home screen hides the status strip, an exercise shows it.
        if (tStatusStrip* strip = main->StatusStrip()) {
            m_strip = std::make_unique<tQtWidgetAction>(strip);
            // Entered before the loop below, which skips names already in the map. This wrapper,
            // and the common form's actions entered earlier, therefore win over a main window
            // entry of the same name.
            Selection.Controls["ToolWin_Main"] = m_strip.get();
        }
        // The kernel switches the main window's own menu entries by name too.
        for (QAction* entry : main->findChildren<QAction*>())
            if (const std::string name = entry->objectName().toStdString(); !name.empty() && !Selection.Controls.count(name))
                Selection.Controls[name] = Action(entry);
        IViewHintLabel** hints[] = {&Selection.Label_ExerciseName, &Selection.Label_ReplayLimit,
                                    &Selection.Label_TimeToAnswer, &Selection.Label_LessonInfo1,
                                    &Selection.Label_LessonInfo2};
        // Parallel to the fields above; a label that is not found leaves its field as it was.
        const char* hintNames[] = {"Label_ExerciseName", "Label_ReplayLimit", "Label_TimeToAnswer",
                                   "Label_LessonInfo1", "Label_LessonInfo2"};
        for (int i = 0; i < 5; ++i)
            if (auto* label = main->findChild<QLabel*>(hintNames[i])) {
                m_hintLabels.push_back(std::make_unique<tQtHintLabel>(label));
                *hints[i] = m_hintLabels.back().get();
            }
        IViewLabel** scores[] = {&View.Label_Question, &View.Label_Score, &View.Label_CorrectTotal};
        // The names follow the order of the fields above. The first differs from its field:
        // "Label_QuestionXis" fills Label_Question.
        const char* names[] = {"Label_QuestionXis", "Label_Score", "Label_CorrectTotal"};
        for (int i = 0; i < 3; ++i)
            if (auto* label = main->findChild<QLabel*>(names[i])) {
                m_labels.push_back(std::make_unique<tQtLabel>(label));
                *scores[i] = m_labels.back().get();
            }
    }
    if (main != nullptr)
        m_common.RoutingTargets().OnMetronomeBeat = [window = QPointer<tCantorixMain>(main)](int beat, int beatsPerBar) {
            // The callback is stored outside the window and can outlive it. The guarded pointer
            // turns null when the window is destroyed, and the beat is then dropped.
            if (tStatusStrip* strip = window ? window->StatusStrip() : nullptr)
                strip->SetMetronomeBeat(beat, beatsPerBar);
        };
    // Melodic dictation switches three metronome entries of the main window itself.
    if (auto* dictation = TalKernel != nullptr ? dynamic_cast<tExMelodicDict*>(TalKernel->ExerciseList().GetExercise(9)) : nullptr)
        dictation->SetMetronomeMenus({Selection.Control("Menub_PlayWithmetronome"), Selection.Control("Menub_PlayLeadIn"),
                                      Selection.Control("Action_MetronomeVisible")});
    // Runs after m_main is set, since Strip() goes through it. Changes made by SetTempoPosition do
    // not arrive here because that method blocks the box's signals.
    if (QSpinBox* tempo = Strip() != nullptr ? Strip()->findChild<QSpinBox*>("UpDown_Tempo") : nullptr)
        // The user's tempo goes into the setup and the player; the box keeps what was typed.
        QObject::connect(tempo, &QSpinBox::valueChanged, tempo, [](int value) {
            if (TalKernel != nullptr)
                TalKernel->ApplyTempo(value, 2);
        });
    if (menuDialog != nullptr) {
        // A dialog of another class gives null, so Home() reports none, yet the dialog is still
        // registered as a control on the next line.
        m_home = qobject_cast<tMenuDialog*>(menuDialog);
        Selection.MenuDialog = Control(menuDialog);
    }
    if (homePanel != nullptr)
        View.MenuDialog_Panel1 = Control(homePanel);
}

tMenuDialog* tQtExerciseView::Home() const { return m_home; }

// Used both by the strip's zoom control and by the kernel. The value goes to the staff first, and
// the one read back from it is what gets shown and saved.
void tQtExerciseView::SetStaffZoom(int zoom)
{
    tStaffWidget* staff = m_common.AnswerInstruments().Staff();
    if (staff == nullptr)
        return;
    staff->Staff().SetZoom(zoom);
    staff->update();
    // Reading it back matters at the ends: a request for 40 leaves the staff at 30, and the strip
    // and the saved value then say 30 as well.
    const int shown = staff->Staff().GetZoom();   // the staff keeps its step within 5..30
    if (tStatusStrip* strip = Strip())
        strip->ShowStaffZoom(shown);
    // The zoom is stored for the exercise being shown; with none shown it changes the staff only.
    if (tExerciseBaseClass* exercise = ShownExercise())
        exercise->SaveUserExerciseValue(shown);
}

IViewControl* tQtExerciseView::Control(QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    // Looking up a new widget creates an empty slot, which is filled just below. Later calls find
    // the same wrapper, so a control keeps one address for as long as this view lives.
    auto& slot = m_controls[widget];
    if (!slot)
        slot = std::make_unique<tQtControl>(*this, widget);
    return slot.get();
}

QWidget* tQtExerciseView::Widget(const IViewControl* control) const
{
    // The way back from Control. The cast also accepts a null pointer, and a control of another
    // class gives null like a missing one.
    const auto* qt = dynamic_cast<const tQtControl*>(control);
    return qt != nullptr ? qt->Widget() : nullptr;
}

IViewAction* tQtExerciseView::Action(QAction* action)
{
    return m_actions.For(action);
}

IViewAction* tQtExerciseView::Action(const char* objectName)
{
    // The name is looked up among the common form's actions only; entries of the main window are
    // reached through Selection.Controls.
    return Action(m_common.Action(objectName));
}
