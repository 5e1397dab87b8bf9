/*
 * Creates the program's shared actions, the exercise page with its answer objects, and the timers,
 * and routes triggers, mouse taps and posted messages from there. Actions are built first because
 * the control buttons and the MIDI routing on the page take theirs by name or index. An action
 * does not know its code: it carries a handler name, looked up when it is triggered, so SetHandler
 * may be called at any later time. One event filter brings taps and size changes of the page to
 * the answer area, and the destructor takes the parts down in a fixed order.
 */
#include "shell/ui/talmaincommon.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QEvent>
#include <QIcon>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "core/ui/pictures.h"
#include "exercises/kernel.h"
#include "exercises/ui/barstrip.h"
#include "exercises/view.h"
#include "core/maintimer.h"
#include "exercises/ui/controlbutton.h"
#include "shell/answerarea.h"
#include "shell/kernel.h"
#include "shell/kernelanswerhost.h"
#include "shell/tips.h"
#include "shell/mainforms.h"
#include "shell/programsteps.h"
#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/solfege.h"
#include "shell/ui/answerinstruments.h"
#include "shell/ui/answerpage.h"
#include "shell/ui/routingtargets.h"
#include "shell/ui/settingstargets.h"
#include "setup/ui/setupdialog_common.h"
#include "audio/midiin.h"
#include "audio/soundfont.h"
#include "core/languages.h"
#include "exercises/ui/clappad.h"
#include "instruments/clapmanager.h"
#include "instruments/ui/notetoolbar.h"
#include "users/cloudsync.h"
#include "users/updatecheck.h"

namespace {

// Until a language file names them: the placeholder the class library
// shows, "x" and the component's role.
QString Placeholder(const char* objectName)
{
    QString name = QString::fromLatin1(objectName);
    const int cut = name.indexOf('_');
    // Only the part up to the first underscore is dropped: "Action_ExCtrl_Stop" becomes
    // "xExCtrl_Stop". A name without one is kept whole after the x.
    return "x" + (cut >= 0 ? name.mid(cut + 1) : name);
}

// Tiles the background picture over the info panel (centred when larger).
class tInfoPaintBox final : public QWidget {
public:
    explicit tInfoPaintBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName("Info_PaintBox");
        m_picture = QPixmap(64, 50);
        m_picture.fill(QColor(0x3b, 0x5c, 0x8c));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const MainForms::tTiling x = MainForms::TileAxis(width(), m_picture.width());
        const MainForms::tTiling y = MainForms::TileAxis(height(), m_picture.height());
        for (int row = 0; row < y.count; ++row)
            for (int col = 0; col < x.count; ++col)
                p.drawPixmap(x.offset + col * m_picture.width(), y.offset + row * m_picture.height(), m_picture);
    }

private:
    QPixmap m_picture;
};

// A rounded shape filled with its brush colour ($BBGGRR in the property "Brush").
class tShapeBox final : public QWidget {
public:
    explicit tShapeBox(QWidget* parent) : QWidget(parent) { setProperty("Brush", 0xFFFFFF); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const unsigned brush = property("Brush").toUInt();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x80, 0x80, 0x80));
        // Red is in the lowest byte, the reverse of the usual RGB notation: 0x0000FF is pure red.
        p.setBrush(QColor(brush & 0xFF, (brush >> 8) & 0xFF, (brush >> 16) & 0xFF));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// The feedback icon of the info line: cell (tag - 13) of the info icons.
class tInfoIconBox final : public QWidget {
public:
    // The tag is read at each paint, so a new icon needs only an update().
    tInfoIconBox(QWidget* parent, std::function<int()> tag) : QWidget(parent), m_tag(std::move(tag))
    {
        setObjectName("Paintbox_InfoIcon");
        m_icons = Pictures::LoadImageList("InfoIconPNGImages");
        resize(41, 41);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Tag 13 is the first icon. The -1 given while there is no answer area becomes -14 and
        // draws nothing.
        const int cell = m_tag() - 13;
        if (cell < 0 || cell >= static_cast<int>(m_icons.size()))
            return;
        QPainter p(this);
        p.drawPixmap(0, 0, m_icons[static_cast<std::size_t>(cell)]);
    }

private:
    std::function<int()> m_tag;
    std::vector<QPixmap> m_icons;
};

}  // namespace

tTalMainCommon::tTalMainCommon(QWidget* parent) : QWidget(parent)
{
    setObjectName("TalMainCommon");
    // Lets the form count as shown for Qt without a window appearing on the screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    // The order matters: CreatePage uses ExCtrlActions and the MIDI input action, which exist only
    // after this call.
    CreateActions();
    CreatePage();
    CreateTimers();
}

tTalMainCommon::~tTalMainCommon()
{
    Messages::Poster().Discard(this);
    m_setupDialogs.reset();
    // The instruments leave their managers before either goes.
    m_settings.reset();
    // The routing was built on the instruments by reference, so it goes before them. Once the
    // answer area is reset, the Tab handlers the instruments still hold find it null and do
    // nothing.
    m_routing.reset();
    m_answerArea.reset();
    m_instruments.reset();
}

// Turns the action table into QAction objects and enters each in m_actions by its object name,
// then adds the note actions and binds them to the note toolbar. This object owns the actions and
// groups.
void tTalMainCommon::CreateActions()
{
    // Needed only while the table is read; the groups themselves live on as children of this
    // object.
    std::map<int, QActionGroup*> groups;
    for (const MainForms::tActionRow& row : MainForms::Actions()) {
        auto* action = new QAction(Placeholder(row.objectName), this);
        action->setObjectName(row.objectName);
        action->setData(row.tag);
        // An empty string in the table means the action has no shortcut.
        if (*row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        action->setCheckable(row.checkable);
        action->setChecked(row.checked);
        action->setEnabled(row.enabled);
        // The high-score list is not offered: the action exists for its shortcut only.
        if (std::string_view(row.objectName) == "Action_Highscore")
            action->setVisible(false);
        // The home screen and the exercise areas, the clefs and the play
        // styles: the engine checks one of each, and that unchecks the rest.
        if (row.group != 0) {
            // The reference is to the map's own entry, which starts as null for a new number. The
            // first row with that number creates the group and later rows join it.
            QActionGroup*& group = groups[row.group];
            if (group == nullptr)
                group = new QActionGroup(this);
            group->addAction(action);
        }
        const std::string handler = row.handler;
        // The name is captured, not the handler. A trigger before a handler is installed does
        // nothing, and replacing a handler needs no new connection.
        connect(action, &QAction::triggered, this, [this, handler, action] { RunHandler(handler, action); });
        m_actions[row.objectName] = action;
    }
    // Counts the note actions from 0 and serves both as the index of the icon and as the action's
    // data, so the order of NoteActions() must match that of the pictures.
    int noteTag = 0;
    const std::vector<QPixmap> noteIcons = Pictures::LoadImageList("ImageList18x18");
    std::vector<QAction*> notes;
    for (const char* name : MainForms::NoteActions()) {
        auto* action = new QAction(Placeholder(name), this);
        action->setObjectName(name);
        if (static_cast<std::size_t>(noteTag) < noteIcons.size())
            action->setIcon(QIcon(noteIcons[static_cast<std::size_t>(noteTag)]));
        action->setData(noteTag++);
        action->setEnabled(false);
        m_actions[name] = action;
        notes.push_back(action);
    }
    // The note-entry toolbar binds them in the main window's order: the
    // eraser and whole to 32nd, the rest, dot and tuplets, the tie, then
    // double flat, flat, natural, sharp and double sharp.
    m_noteToolbar = std::make_unique<tQtNoteToolbar>(this);
    m_noteToolbar->IconSource = [noteIcons](int imageIndex) {
        // Only image 12 and image 1 have a picture here. Any other index is mapped to the list's
        // size, which is out of range and so gives an empty icon.
        const std::size_t cell = imageIndex == 12 ? Pictures::kNoteToolWholeBar : imageIndex == 1 ? 1 : noteIcons.size();
        return cell < noteIcons.size() ? QIcon(noteIcons[cell]) : QIcon();
    };
    // The bindings go by position and use 18 actions: 0 to 6 the note values, 7 the rest, 8 to 11
    // the groups, 12 the tie, 13 to 17 the accidentals. With fewer, none is bound. The note values
    // run backwards, so value 7 takes action 0 and value 1 takes action 6.
    if (notes.size() >= 18) {
        for (int value = 7; value >= 1; --value)
            m_noteToolbar->BindNoteValue(value, *notes[static_cast<std::size_t>(7 - value)]);
        m_noteToolbar->BindRest(*notes[7]);
        for (int group = 1; group <= 4; ++group)
            m_noteToolbar->BindGroup(group, *notes[static_cast<std::size_t>(7 + group)]);
        m_noteToolbar->BindTie(*notes[12]);
        // Paired by position with actions 13 to 17: 2 goes with 13, 10 with 15 and -2 with 17.
        const int accidentals[] = {2, 1, 10, -1, -2};
        for (std::size_t i = 0; i < 5; ++i)
            m_noteToolbar->BindAccidental(accidentals[i], *notes[13 + i]);
    }
    auto* mouse = new QAction(Placeholder("Action_Note_MouseAccidentals"), this);
    mouse->setObjectName("Action_Note_MouseAccidentals");
    mouse->setCheckable(true);
    m_actions[mouse->objectName().toStdString()] = mouse;

    const char* const control[] = {"Action_ExCtrl_NewQuestion", "Action_ExCtrl_RepeatQuestion",
                                   "Action_ExCtrl_Button3", "Action_ExCtrl_Button4", "Action_ExCtrl_Stop"};
    for (int i = 0; i < 5; ++i) {
        // The index is shared with CreateExerciseButtons, where button i takes action i and button
        // 4 gets the stop picture. Each name must be in the action table, as the result is used at
        // once.
        ExCtrlActions[i] = Action(control[i]);
        // The hint of each control action is its own key.
        ExCtrlActions[i]->setToolTip(ExCtrlActions[i]->shortcut().toString());
    }
}

// Builds the page from back to front and then the objects that work on it. Widgets are found by
// object name later, so those names must stay. Most start hidden until the answer area or the
// kernel shows them.
void tTalMainCommon::CreatePage()
{
    // No layout: the answer area places the page's children (kept in step
    // with the page's size by the event filter).
    m_panel1 = new QWidget(this);
    m_panel1->setObjectName("Panel1");
    m_panel1->resize(693, 493);
    m_panel1->setAutoFillBackground(true);
    // From here on resizes reach eventFilter, which skips the answer area's layout until that
    // object exists.
    m_panel1->installEventFilter(this);
    auto* info = new QWidget(m_panel1);
    info->setObjectName("Info_Panel");
    info->setGeometry(0, 0, m_panel1->width(), 50);
    auto* paint = new tInfoPaintBox(info);
    paint->resize(m_panel1->width(), 50);
    // The box is made before the answer area, hence the test at each paint.
    auto* icon = new tInfoIconBox(info, [this] { return m_answerArea ? m_answerArea->InfoIconTagValue() : -1; });
    icon->move(4, 4);
    icon->hide();
    auto* label = new QLabel(info);
    label->setObjectName("Label_Info");
    label->setGeometry(56, 0, m_panel1->width() - 60, 50);
    label->setStyleSheet("color: white; font-size: 15px;");
    auto* info2 = new QLabel(m_panel1);
    info2->setObjectName("Label_info2");
    // The page is light: the line keeps the text colour, bold, aligned with the controls below.
    info2->setStyleSheet("font-size: 15px; font-weight: bold;");
    info2->move(AnswerArea::kMargin, 0);
    info2->hide();
    // The imitation exercises' bar strip; the answer area shows and places it.
    auto* bars = new tBarStripWidget(m_panel1);
    bars->setObjectName("PaintBox_Bars");
    bars->SetPictures(tBarStripPictures::Load());
    bars->resize(m_panel1->width() - 20, BarStrip::kHeight);
    bars->hide();
    // The coloured frames behind the A and B buttons: 14 wider and higher than a button.
    for (const char* name : {"ShapeA", "ShapeB"}) {
        auto* shape = new tShapeBox(m_panel1);
        shape->setObjectName(name);
        shape->resize(114, 100);
        shape->hide();
    }
    for (const char* name : {"ButtonA", "ButtonB"}) {
        // The caption is the last letter of the name, so ButtonA shows A.
        auto* button = new QPushButton(QString::fromLatin1(name).right(1), m_panel1);
        button->setObjectName(name);
        QFont font = button->font();
        font.setBold(true);
        font.setPixelSize(36);
        button->setFont(font);
        button->resize(100, 88);
        button->hide();
    }
    // Must run before the clap manager is wired below, which needs the pad that this call stores
    // in ClapControl.
    CreateExerciseButtons(m_panel1);
    m_instruments = std::make_unique<tAnswerInstruments>(*m_panel1);
    // The callback is kept by the clap manager. QPointer turns null when the pad is destroyed, so
    // a late tap does not touch a deleted widget.
    const QPointer<tClapControl> pad = static_cast<tClapControl*>(ClapControl);
    m_instruments->ClapManager().OnTapState = [pad](bool down) {
        if (pad)
            pad->SetAnimation(down);
    };
    // The first tap of an answer ends the question's time limit.
    m_instruments->ClapManager().OnTakeStarted = [](tCXClapManager&) {
        if (TMainTimer* timer = ExerciseViews::MainView().QuestionTimeLimitTimer)
            timer->SetEnabled(false);
    };
    m_answerPage = std::make_unique<tQtAnswerPage>(*m_panel1);
    m_answerHost = std::make_unique<tKernelAnswerHost>([](int tip) { (void)Tips::ShowTip(tip, false, false); });
    // The answer area is built on references to the page and the host, so both have to be created
    // before it and outlive it.
    m_answerArea = std::make_unique<AnswerArea::tAnswerArea>(*m_answerPage, *m_answerHost);
    // Tab on the button instruments goes round the answer inputs, not Qt's widget order.
    const auto cycle = [this](std::uint8_t kind, bool forward, int start) {
        if (m_answerArea)
            m_answerArea->CycleAnswerInput(kind, forward, start);
    };
    m_instruments->MultipleChoice()->Choices().TabHandler = cycle;
    m_instruments->ChordQuality()->Qualities().TabHandler = cycle;
    m_instruments->Solfege()->Keyboard().TabHandler = cycle;
    // Needs the finished instruments, and the action made in CreateActions.
    m_routing = std::make_unique<tQtRoutingTargets>(*m_instruments, Action("Action_AnswerInput_MidiIn"));
    // The MIDI-input entry carries the lamp that lights while MIDI messages arrive.
    m_routing->OnMidiLamp = [this](bool on) {
        if (QAction* midiIn = Action("Action_AnswerInput_MidiIn"))
            midiIn->setIcon(QIcon(Pictures::LoadPicture(on ? "Image_MidiOn" : "Image_MidiOff")));
    };
    // Called once by hand so that the entry shows the unlit lamp before the first message arrives.
    m_routing->OnMidiLamp(false);
    m_settings = std::make_unique<tQtSettingsTargets>(*this);
    // A press on the page, the info line, the bar strip or the staff taps in the clap exercises.
    for (const char* name : {"Info_PaintBox", "Label_Info", "Paintbox_InfoIcon", "PaintBox_Bars", "Staff"})
        if (auto* w = m_panel1->findChild<QWidget*>(name))
            w->installEventFilter(this);
}

// Creates the dialogs at the first request and returns the same object afterwards; the reference
// is good until the destructor runs.
tQtSetupDialogs& tTalMainCommon::SetupDialogs()
{
    if (!m_setupDialogs) {
        // The hooks are set before the dialogs are constructed. They capture nothing of this
        // object, so they do not depend on its lifetime.
        SetupDialogUi::tHooks& hooks = SetupDialogUi::Hooks();
        hooks.ShowHelpTopic = [](int topic) { OSCommon::ShowHelpTopic(topic); };
        hooks.EnableMidiInput = [](int user) {
            if (tMIDIInList* inputs = MIDIInList())
                inputs->EnableInput(static_cast<std::uint8_t>(user));
        };
        m_setupDialogs = std::make_unique<tQtSetupDialogs>();
    }
    return *m_setupDialogs;
}

// Watches the page and the children that CreatePage registers. Taps are passed on but not
// consumed, so the widgets still get their own mouse events.
bool tTalMainCommon::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // In quick tapping Qt reports the second press as a double click, not as a press. Without that
    // type such taps would be missing from a clapped rhythm.
    if (m_answerArea && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                         type == QEvent::MouseButtonRelease)) {
        // A press a child ignored reaches the page again, as a copy with the same time.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool release = type == QEvent::MouseButtonRelease;
        // The release flag is part of the key, so a release with the same time stamp as its press
        // still counts, while a second copy of either is dropped.
        if (m_lastTap != std::pair{release, mouse->timestamp()}) {
            m_lastTap = {release, mouse->timestamp()};
            if (release)
                m_answerArea->BackgroundTapUp();
            else
                m_answerArea->BackgroundTapDown();
        }
    }
    if (watched == m_panel1 && event->type() == QEvent::Resize) {
        const int w = m_panel1->width();
        if (auto* info = m_panel1->findChild<QWidget*>("Info_Panel", Qt::FindDirectChildrenOnly)) {
            info->resize(w, info->height());
            for (QWidget* child : info->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->objectName() == "Info_PaintBox")
                    child->resize(w, child->height());
            // Keeps 4 pixels free at the right: a page 693 wide and a label at 56 give 633, the
            // same width CreatePage starts with.
            if (auto* label = info->findChild<QLabel*>("Label_Info"))
                label->resize(std::max(0, w - label->x() - 4), label->height());
        }
        // Comes after the info panel has its new width, so the layout finds the page in its final
        // state.
        if (m_answerArea)
            m_answerArea->LayoutAnswerArea();
    }
    return QWidget::eventFilter(watched, event);
}

void tTalMainCommon::CreateExerciseButtons(QWidget* parent)
{
    // The clap pad: its taps go to the clap manager, its lamp follows them,
    // Tab moves on to the answer inputs.
    auto* pad = new tClapControl(parent);
    // CreatePage casts this member back to tClapControl, so it must keep pointing to one.
    ClapControl = pad;
    ClapControl->setObjectName("ClapControl");
    ClapControl->hide();
    // The pad exists before the answer area does, so the handler tests for it at each call.
    pad->SetTabHandler([this](int kind, bool forward, int start) {
        if (m_answerArea)
            m_answerArea->CycleAnswerInput(kind, forward, start);
    });

    // Both pictures are loaded once, outside the loop; four buttons share the first.
    const QImage newQuestion = Pictures::LoadPicture("Image_NewQuestion").toImage();
    const QImage stop = Pictures::LoadPicture("Image_Stop").toImage();
    for (int i = 0; i < 5; ++i) {
        auto* button = new tMYzqSkinButton(parent);
        button->setObjectName(QString("ExCtrlButton%1").arg(i));
        button->SetImage(i == 4 ? stop : newQuestion);
        button->SetTransparentColor(0xFF00FF);
        // The caption is placed from the right edge, so the width is read only after the image is
        // set. A button 160 wide would have its caption from 34 to 159.
        const int w = button->width();
        button->SetCaptionRect(TzqRect{w - 126, 1, w - 1, 25});
        // Starting places only, 176 apart: 20, 196, 372, 548 and 724. The answer area moves the
        // buttons later.
        button->move(20 + 176 * i, 58);
        button->SetTag(i);
        // The same index as a Qt property, for code that reaches the button as a plain widget; it
        // must agree with SetTag.
        button->setProperty("Tag", i);
        button->SetFocusRectIndent(2);
        button->SetAction(ExCtrlActions[i]);
        TzqCaptionColors colors;
        colors.SetUp(0xEEEEEE);
        colors.SetDown(0xC0C0C0);
        colors.SetDisabled(0x808080);
        colors.SetOver(0xEEFFEE);
        button->SetCaptionColors(colors);
        button->hide();   // the kernel and the answer-area layout show them
        ExCtrlButtons[i] = button;
    }
}

// Callers choose a face by its position, so the order of the table is fixed and new faces belong
// at the end. Index 1 gives the stop picture; 11 is past the end and gives a null image, as does a
// negative index.
QImage tTalMainCommon::ButtonFace(int index)
{
    static const char* const kFaces[] = {"Image_NewQuestion", "Image_Stop",        "Image_Evaluate",
                                         "Image_PlayQuestion", "Image_PlayYourAnswer", "Image_PlayA",
                                         "Image_PlayB",        "Image_BeginClap",   "Image_RepeatClap",
                                         "Image_PlayOriginal", "Image_PlayChanged"};
    if (index < 0 || index >= static_cast<int>(std::size(kFaces)))
        return {};
    return Pictures::LoadPicture(kFaces[index]).toImage();
}

// Fits the instruments and the note toolbar to the current exercise, so it has to run again when
// that changes. Without a kernel or an exercise, null is passed on to both.
void tTalMainCommon::SetupAnswerManagers()
{
    tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
    m_instruments->SetupAnswerManagers(exercise);
    // The answer manager is asked for after the instruments were set up, so the toolbar gets the
    // one valid from then on.
    m_instruments->ConnectNoteToolbar(exercise != nullptr ? exercise->AnswerManager() : nullptr,
                                      m_noteToolbar->Toolbar());
}

// Creates the timers as named children and sets their intervals. Nothing is connected to them
// here; only the stopwatch runs from the start.
void tTalMainCommon::CreateTimers()
{
    struct Row {
        const char* name;
        int interval;
        bool running;
    };
    const Row timers[] = {{"Timer_Stopwatch", 1000, true},    {"Timer_FirstRunOnComputer", 120000, false},
                          {"AutoNewQuestTimer", 1001, false}, {"QuestionTimeLimitTimer", 1000, false},
                          {"Timer_MIDIinLED", 150, false},    {"Timer_ClapAni", 100, false},
                          {"Timer_AutoRepeatQuestion", 55, false}};
    for (const Row& row : timers) {
        auto* timer = new QTimer(this);
        timer->setObjectName(row.name);
        timer->setInterval(row.interval);
        if (row.running)
            timer->start();
    }
}

// Gives null for an unknown name, so a caller that is not sure of the name must test the result.
QAction* tTalMainCommon::Action(const std::string& objectName) const
{
    const auto it = m_actions.find(objectName);
    return it == m_actions.end() ? nullptr : it->second;
}

// A second handler under the same name replaces the first, and one may be set before or after its
// action exists.
void tTalMainCommon::SetHandler(const std::string& handler, std::function<void(QObject*)> run)
{
    m_handlers[handler] = std::move(run);
}

// Returns false when no handler has that name, which is not an error: the trigger is simply
// without effect.
bool tTalMainCommon::RunHandler(const std::string& handler, QObject* sender)
{
    const auto it = m_handlers.find(handler);
    if (it == m_handlers.end())
        return false;
    // A copy: the handler may install another one under its own name.
    const std::function<void(QObject*)> run = it->second;
    run(sender);
    return true;
}

// Serves the posted requests for the start page, the cloud sync and the update check. Both message
// parameters are ignored, and so are other messages.
void tTalMainCommon::HandleMessage(unsigned message, std::intptr_t, std::intptr_t)
{
    switch (message) {
    case WM_SHOWSTARTPAGE:
        // A request that comes during a switch of exercise, or without a kernel, is dropped and
        // not repeated later. Exercise 0 is the home screen.
        if (m_kernel && !m_kernel->Switching())
            m_kernel->SelectExercise(0, true, true);
        break;
    case WM_STARTCLOUDSYNC:
        // Counts the requests, so it also rises when there is no synchronizer to run.
        ++m_cloudSyncs;
        if (CloudSynchronizer != nullptr)
            CloudSynchronizer->SyncAll();
        break;
    case WM_STARTUPDATECHECK:
        ++m_updateChecks;
        // The new check is constructed first; the assignment then destroys the previous one, so at
        // most one is kept.
        m_updateCheck = std::make_unique<tUpdateCheck>(false);
        break;
    default:
        break;
    }
}
