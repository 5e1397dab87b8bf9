#include "shell/sampleresults.h"
#include "shell/ui/cantorixmain.h"

#include "shell/answerarea.h"

#include <string_view>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "audio/audioinput.h"
#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "platform/langtexts.h"
#include "shell/kernelanswerhost.h"
#include "core/userstore.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/view.h"
#include "instruments/cursormanagers.h"
#include "instruments/editmanager.h"
#include "shell/actionhandlers.h"
#include "shell/document.h"
#include "shell/kernel.h"
#include "shell/mainforms.h"
#include "shell/optionsetters.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/talmaincommon.h"

namespace {

constexpr unsigned WM_SELECTEXERCISE = 1026;
constexpr int kTxtPracticeTime = 4527;   // "Practice time today:"

QString Placeholder(const char* objectName)
{
    QString name = QString::fromLatin1(objectName);
    const int cut = name.indexOf('_');
    return "x" + (cut >= 0 ? name.mid(cut + 1) : name);
}

// Windows virtual-key numbers of the keys the common form's rules name.
int VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Control: return 17;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Right: return 39;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_F3: return 114;
    default: break;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;   // the same codes as the digits and capitals
    return 0;
}

std::int32_t CurrentUserId()
{
    tUserFileList* store = UserFileList();
    const tUserInfo* user = store ? store->CurrentUser() : nullptr;
    return user ? user->userID : 0;
}

}  // namespace

tCantorixMain::tCantorixMain(tTalMainCommon& common, IShellKernel& kernel, QWidget* parent)
    : QMainWindow(parent), m_common(common), m_kernel(kernel)
{
    setObjectName("CantorixMain");
#ifdef CX_DEVELOPER_KEYS
    DeveloperKeys = true;
#endif
    setMinimumSize(MainForms::kMinWidth, MainForms::kMinHeight);
    setAcceptDrops(true);
    menuBar()->setObjectName("TBXToolbar2");
    BuildMenus();
    CreateStatusStrip();
    // FormCreate: this window receives MIDI input and the microphone's messages.
    if (tMIDIInList* inputs = MIDIInList())
        inputs->SetOwnerWindow(this);
    ConnectMainWindow();
    AudioNotifyWnd = this;
    if (CXMidiPlayer != nullptr)
        CXMidiPlayer->SetNotifyWindow(this);
    // Linux keeps the Exit entry: there is no application menu to quit from.
    if (QAction* exitEntry = Entry("Menub_ExitCantorix"))
        exitEntry->setShortcut(QKeySequence::Quit);
    if (QAction* notesOff = Entry("Menub_MIDIallnotesoff"))
        notesOff->setShortcut(QKeySequence("Ctrl+Shift+F11"));
    qApp->installEventFilter(this);   // key preview
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { AttentionChanged(state == Qt::ApplicationActive); });
}

// The user turned to another program: the running exercise pauses (its
// clock stops, a playing question ends) and runs again when the user comes
// back. An exercise that was not running is left as it was.
void tCantorixMain::AttentionChanged(bool attended)
{
    tExerciseBaseClass* exercise = ShownExercise();
    if (!attended) {
        if (exercise != nullptr && exercise->State() == 2) {
            TalKernel->PauseExercise(true);
            m_pausedForAttention = true;
        }
        return;
    }
    if (std::exchange(m_pausedForAttention, false) && exercise != nullptr && exercise->State() == 1)
        TalKernel->PauseExercise(false);
}

tCantorixMain::~tCantorixMain()
{
    qApp->removeEventFilter(this);
    if (tMIDIInList* inputs = MIDIInList())
        inputs->SetOwnerWindow(nullptr);
    if (AudioNotifyWnd.load() == this)
        AudioNotifyWnd = nullptr;
    if (CXMidiPlayer != nullptr)
        CXMidiPlayer->SetNotifyWindow(nullptr);
    Messages::Poster().Discard(this);
}

void tCantorixMain::BuildMenus()
{
    for (const MainForms::tMenuRow& row : MainForms::MenuTree()) {
        QMenu* parentMenu = *row.parent ? Menu(row.parent) : nullptr;
        switch (row.kind) {
        case MainForms::tEntryKind::Menu: {
            QMenu* menu = parentMenu ? parentMenu->addMenu(Placeholder(row.objectName))
                                     : menuBar()->addMenu(Placeholder(row.objectName));
            menu->setObjectName(row.objectName);
            menu->menuAction()->setObjectName(row.objectName);
            m_menus[row.objectName] = menu;
            m_entries[row.objectName] = menu->menuAction();
            break;
        }
        case MainForms::tEntryKind::Separator: {
            QAction* separator = parentMenu->addSeparator();
            separator->setObjectName(row.objectName);
            m_entries[row.objectName] = separator;
            break;
        }
        case MainForms::tEntryKind::Entry: {
            QAction* source = *row.action ? m_common.Action(row.action) : nullptr;
            QAction* entry = source ? Mirror(source, row.objectName, parentMenu)
                                    : parentMenu->addAction(Placeholder(row.objectName));
            entry->setObjectName(row.objectName);
            // The debug information entry is a hidden one that does nothing.
            if (std::string_view(row.objectName) == "Menub_DebugInfo")
                entry->setVisible(false);
            if (!source)
                entry->setData(row.tag);
            if (row.radio) {
                entry->setCheckable(true);
                auto* group = parentMenu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
                if (group == nullptr)
                    group = new QActionGroup(parentMenu);
                group->addAction(entry);
            }
            // A recent-file entry stays hidden until the kernel gives it a course file.
            if (std::string_view(row.objectName).starts_with("MenuRecentFile"))
                entry->setVisible(false);
            // A hidden entry of the developers' that does nothing: never offered.
            if (std::string_view(row.objectName) == "Menub_DebugInfo")
                entry->setVisible(false);
            m_entries[row.objectName] = entry;
            break;
        }
        }
    }
    if (QMenu* notation = Menu("Menu_Notation"))
        notation->setEnabled(false);
}

QAction* tCantorixMain::Mirror(QAction* source, const std::string& objectName, QMenu* menu)
{
    // A menu entry linked to an action shows its caption, state and key and runs it.
    QAction* entry = menu->addAction(source->text());
    entry->setObjectName(QString::fromStdString(objectName));
    const auto copy = [entry, source] {
        entry->setText(source->text());
        entry->setEnabled(source->isEnabled());
        entry->setCheckable(source->isCheckable());
        entry->setChecked(source->isChecked());
        entry->setShortcut(source->shortcut());
        entry->setData(source->data());
        entry->setVisible(source->isVisible());
        entry->setIcon(source->icon());   // the MIDI input's lamp
        // A menu draws a checkable entry's icon in place of its check mark:
        // there the state counts.
        entry->setIconVisibleInMenu(!source->isCheckable());
    };
    copy();
    connect(source, &QAction::changed, entry, copy);
    connect(entry, &QAction::triggered, source, [source](bool checked) {
        if (source->isCheckable())
            source->setChecked(!checked);   // trigger() toggles it to the entry's state
        source->trigger();
    });
    return entry;
}

void tCantorixMain::ConnectMainWindow()
{
    for (const MainForms::tBindingRow& row : MainForms::MenuBindings()) {
        QAction* entry = Entry(row.entry);
        if (entry == nullptr)
            continue;
        const std::string handler = row.handler;
        if (QMenu* menu = Menu(row.entry)) {
            // A submenu's binding: an item handler gets the chosen entry, any
            // other handler runs as the submenu opens. Generated entries are
            // bound on their own.
            if (handler == "AddIntervalItemClick")
                continue;
            if (handler.find("ItemClick") != std::string::npos || handler.rfind("MenubSpin_", 0) == 0)
                connect(menu, &QMenu::triggered, this, [this, handler](QAction* chosen) { m_common.RunHandler(handler, chosen); });
            else
                connect(menu, &QMenu::aboutToShow, this, [this, handler, entry] { m_common.RunHandler(handler, entry); });
            continue;
        }
        connect(entry, &QAction::triggered, this, [this, handler, entry] { m_common.RunHandler(handler, entry); });
    }
    AddGeneratedEntries();
}

void tCantorixMain::AddGeneratedEntries()
{
    if (QMenu* exercises = Menu("Menu_Exercises")) {
        auto* group = new QActionGroup(exercises);
        for (const int area : MainForms::ExerciseMenuOrder()) {
            const MainForms::tActionRow& row = MainForms::Actions()[static_cast<std::size_t>(8 + area)];
            QAction* entry = Mirror(m_common.Action(row.objectName), "Menub_Exercise" + std::to_string(area), exercises);
            entry->setCheckable(true);
            group->addAction(entry);
            m_entries[entry->objectName().toStdString()] = entry;
        }
    }
    const auto addNumbered = [this](const char* menuName, int count, const char* prefix, const char* handler) {
        QMenu* menu = Menu(menuName);
        if (menu == nullptr)
            return;
        auto* group = new QActionGroup(menu);
        for (int tag = 0; tag < count; ++tag) {
            QAction* entry = menu->addAction(Placeholder(menuName) + QString::number(tag));
            entry->setObjectName(QString("%1%2").arg(prefix).arg(tag));
            entry->setData(tag);
            entry->setCheckable(true);
            group->addAction(entry);
            const std::string h = handler;
            connect(entry, &QAction::triggered, this, [this, h, entry] { m_common.RunHandler(h, entry); });
            m_entries[entry->objectName().toStdString()] = entry;
        }
    };
    addNumbered("Menub_GuitarTunings", MainForms::kGuitarTuningCount, "Menub_GuitarTuning", "StringTuningItemClick");
    addNumbered("Menub_ReplayQuestionLimit", MainForms::kReplayLimitCount, "Menub_ReplayLimit", "ReplayLimitItemClick");
    if (QMenu* intervals = Menu("Menu_AddInterval")) {
        for (int i = 0; i < MainForms::kAddIntervalCount; ++i) {
            // Ninth down .. second down, the prime, a separator, second up .. ninth up;
            // each entry's tag is its number of diatonic steps.
            if (i == MainForms::kAddIntervalSeparator) {
                intervals->addSeparator()->setObjectName(QString("Menu_AddInterval%1").arg(i));
                continue;
            }
            QAction* entry = intervals->addAction(QString("xInterval%1").arg(i));
            entry->setObjectName(QString("Menu_AddInterval%1").arg(i));
            entry->setData(MainForms::AddIntervalSteps(i));
            entry->setShortcut(QKeySequence(QString::fromLatin1(MainForms::AddIntervalShortcut(i).data(),
                                                                static_cast<int>(MainForms::AddIntervalShortcut(i).size()))));
            connect(entry, &QAction::triggered, this,
                    [this, entry] { m_common.RunHandler("AddIntervalItemClick", entry); });
        }
    }
}

void tCantorixMain::CreateStatusStrip()
{
    auto* central = new QWidget(this);
    central->setObjectName("MainClient");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = m_strip = new tStatusStrip(central);
    auto* debugSize = new QLabel(strip);
    debugSize->setObjectName("Label_DebugWindowSize");
    debugSize->setText(QString("%1 x %2").arg(MainForms::DebugWindowSize(0).width).arg(MainForms::DebugWindowSize(0).height));
    debugSize->adjustSize();
    debugSize->hide();
    layout->addWidget(strip);
    m_pageArea = new QWidget(central);
    m_pageArea->setObjectName("PageArea");
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageArea, 1);
    setCentralWidget(central);

    // The note-entry toolbar: the common form's note actions, which the
    // manager of a voice-editing exercise keeps checked and enabled (the
    // mouse accidentals stay in the Notation menu).
    m_noteBar = new QToolBar(this);
    m_noteBar->setObjectName("Toolwin_Noteinput");
    m_noteBar->setMovable(false);
    m_noteBar->setFloatable(false);
    m_noteBar->setIconSize(QSize(18, 18));
    for (const char* name : MainForms::NoteActions())
        if (QAction* action = m_common.Action(name))
            m_noteBar->addAction(action);
    addToolBar(Qt::TopToolBarArea, m_noteBar);
    m_noteBar->hide();
}

void tCantorixMain::SetNoteInput(bool on)
{
    m_noteInput = on;
    UpdateNoteToolbar();
}

void tCantorixMain::UpdateNoteToolbar()
{
    if (m_noteBar != nullptr)
        m_noteBar->setVisible(m_noteInput && ProgramSettingsRec.Byte(ActionHandlers::ToolWindowShownByte(7)) != 0);
}

void tCantorixMain::ShowPage(QWidget* page)
{
    if (m_page == page)
        return;
    if (m_page != nullptr)
        m_pageArea->layout()->removeWidget(m_page);
    m_page = page;
    if (page != nullptr) {
        page->setParent(m_pageArea);
        m_pageArea->layout()->addWidget(page);
        page->show();
    }
}

QAction* tCantorixMain::Entry(const std::string& objectName) const
{
    const auto it = m_entries.find(objectName);
    return it == m_entries.end() ? nullptr : it->second;
}

QMenu* tCantorixMain::Menu(const std::string& objectName) const
{
    const auto it = m_menus.find(objectName);
    return it == m_menus.end() ? nullptr : it->second;
}

void tCantorixMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void tCantorixMain::FormShow()
{
    const tWindowRect stored = ProgramSettingsRec.WindowRect(0);
    std::vector<MainForms::tRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect r = primary->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen())
            continue;
        const QRect r = screen->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    const MainForms::tRect placed = PlacedBounds(stored, screens);
    setGeometry(placed.left, placed.top, placed.width, placed.height);
    if (stored.State == 2)
        setWindowState(Qt::WindowMaximized);
}

int tCantorixMain::LeastHeight() const
{
    // The menu bar and the status strip stand above the page.
    return menuBar()->sizeHint().height() + m_strip->minimumHeight() + AnswerArea::kDefaultInputsHeight;
}

MainForms::tRect tCantorixMain::PlacedBounds(const tWindowRect& stored, std::span<const MainForms::tRect> screens) const
{
    return MainForms::PlaceMainWindow(
        {stored.Left, stored.Top, std::max(0, stored.Width()), std::max(0, stored.Height())}, screens, LeastHeight());
}

void tCantorixMain::closeEvent(QCloseEvent* event)
{
    if (!m_kernel.ConfirmProgramClose(CurrentUserId())) {
        event->ignore();
        return;
    }
    event->accept();
    if (OnClosed)
        OnClosed();
}

bool tCantorixMain::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride && AnswerButtonOfKey(*static_cast<QKeyEvent*>(event)) != nullptr) {
        // Alt+A and Alt+B answer the comparison, not the menus' mnemonics.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // An ignored key travels up the parents as the same event: it is
        // handled where it first arrived only.
        auto* widget = static_cast<QWidget*>(watched);
        if (event == m_keyEvent && m_keyReceiver != nullptr && widget != m_keyReceiver &&
            widget->isAncestorOf(m_keyReceiver))
            return QMainWindow::eventFilter(watched, event);
        m_keyEvent = event;
        m_keyReceiver = widget;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease) {
            if (!key->isAutoRepeat())
                KeyUp(key->key());
        } else if (QAbstractButton* answer = AnswerButtonOfKey(*key)) {
            answer->setFocus(Qt::ShortcutFocusReason);
            answer->click();
            return true;
        } else if (KeyDown(key->key(), key->modifiers(), key->isAutoRepeat())) {
            return true;
        }
    } else if (event->type() == QEvent::ToolTip && watched->objectName() == QLatin1String("Label_ExerciseTime")) {
        // The hint tells the practice time to the second.
        static_cast<QWidget*>(watched)->setToolTip(
            QString::fromStdString(LangText(kTxtPracticeTime) + " " + DataAxs::FormatDuration(TotalExerciseTime())));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        StatusLabelClick(watched->objectName());
    }
    return QMainWindow::eventFilter(watched, event);
}

QAbstractButton* tCantorixMain::AnswerButtonOfKey(const QKeyEvent& key) const
{
    if (key.modifiers() != Qt::AltModifier || (key.key() != Qt::Key_A && key.key() != Qt::Key_B) ||
        m_kernel.CurrentExercise() <= 0)
        return nullptr;
    auto* button = findChild<QAbstractButton*>(key.key() == Qt::Key_A ? "ButtonA" : "ButtonB");
    return button != nullptr && button->isVisible() && button->isEnabled() ? button : nullptr;
}

void tCantorixMain::StatusLabelClick(const QString& label)
{
    if (label == QLatin1String("Label_CorrectTotal") || label == QLatin1String("Label_Score")) {
        if (QAction* results = m_common.Action("Action_Results"); results != nullptr && results->isEnabled())
            results->trigger();
    } else if (label == QLatin1String("Label_LessonInfo1") || label == QLatin1String("Label_LessonInfo2")) {
        if (QAction* info = m_common.Action("Action_Tutor_LessonInfo"); info != nullptr && info->isEnabled())
            info->trigger();
    } else if (label == QLatin1String("Label_DebugWindowSize")) {
        m_debugSizeTag = MainForms::NextDebugSizeTag(m_debugSizeTag);
        const MainForms::tWindowSize size = MainForms::DebugWindowSize(m_debugSizeTag);
        resize(size.width, size.height);
        if (auto* debugSize = findChild<QLabel*>("Label_DebugWindowSize")) {
            debugSize->setText(QString("%1 x %2").arg(size.width).arg(size.height));
            debugSize->adjustSize();
        }
    }
}

bool tCantorixMain::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    tExerciseBaseClass* exercise = m_kernel.CurrentExercise() > 0 ? ShownExercise() : nullptr;
    tCXBasicManager* manager = exercise != nullptr ? exercise->AnswerManager() : nullptr;
    auto* editManager = dynamic_cast<tCXEditVoiceManager*>(manager);
    auto* cursorManager = dynamic_cast<tCXVisibleCursorManager*>(manager);
    const QAction* autoNewOff = Entry("Menub_AutoNew_Disabled");
    MainForms::tKeyState state;
    state.key = VirtualKey(key);
    state.shift = modifiers.testFlag(Qt::ShiftModifier);
    state.ctrl = modifiers.testFlag(Qt::ControlModifier);
    state.alt = modifiers.testFlag(Qt::AltModifier);
    state.exerciseCurrent = m_kernel.CurrentExercise() > 0;
    state.clapExercise = exercise != nullptr && exercise->HasOption(kObMicClaps);
    state.editVoiceManager = editManager != nullptr;
    state.visibleCursorManager = cursorManager != nullptr;
    state.autoNewEnabled = autoNewOff != nullptr && autoNewOff->isEnabled();
    const MainForms::tKeyResult result = MainForms::MainFormKeyDown(state, DeveloperKeys);
    // An action runs only while the user may run it from its button or entry.
    const auto run = [this](const char* name) {
        QAction* action = m_common.Action(name);
        if (action == nullptr || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    };
    bool consumed = result.clearKey;
    switch (result.action) {
    case MainForms::tKeyAction::ClapTapDown:
        // A held key repeats; the tap lasts until its release.
        if (!autoRepeat)
            if (IViewClapManager* pad = ExerciseViews::MainView().ClapManager)
                pad->TapDown(0);
        break;
    case MainForms::tKeyAction::Overview:
        m_common.Action("Action_Overview")->trigger();
        break;
    case MainForms::tKeyAction::ToggleAutoNew: {
        const bool on = ProgramSettingsRec.Byte(OptionSetters::kPsAutoNew) != 0;
        const bool ifCorrect = ProgramSettingsRec.Byte(OptionSetters::kPsAutoNewIfCorrect) != 0;
        const char* entry = on ? "Menub_AutoNew_Disabled" : ifCorrect ? "Menub_AutoNew_IfCorrect" : "Menub_AutoNew_Always";
        if (QAction* item = Entry(entry))
            item->trigger();
        consumed = true;
        break;
    }
    case MainForms::tKeyAction::EndDrag:
        editManager->EndDrag(true);
        break;
    case MainForms::tKeyAction::CursorBack:
    case MainForms::tKeyAction::CursorForward:
        (void)cursorManager->StepCursor(result.action == MainForms::tKeyAction::CursorBack ? -1 : 1);
        consumed = true;
        break;
    case MainForms::tKeyAction::Undo:
        consumed = run("Action_ExCtrl_Undo");
        break;
    case MainForms::tKeyAction::NewQuestion:
        consumed = run("Action_ExCtrl_NewQuestion");
        break;
    case MainForms::tKeyAction::RepeatQuestion:
        consumed = run("Action_ExCtrl_RepeatQuestion");
        break;
    case MainForms::tKeyAction::Stop:
        consumed = run("Action_ExCtrl_Stop");
        break;
    case MainForms::tKeyAction::None:
        break;
    }
    if (result.devKey == MainForms::tDevKey::ToggleDebugSize)
        if (auto* label = findChild<QWidget*>("Label_DebugWindowSize"))
            label->setVisible(!label->isVisible());
    if (result.devKey == MainForms::tDevKey::SampleResults)
        (void)AddTemporaryResultsToUser();
    return consumed;
}

void tCantorixMain::KeyUp(int key)
{
    const tExerciseBaseClass* exercise = m_kernel.CurrentExercise() > 0 ? ShownExercise() : nullptr;
    if (VirtualKey(key) == 17 && exercise != nullptr && exercise->HasOption(kObMicClaps))
        if (IViewClapManager* pad = ExerciseViews::MainView().ClapManager)
            pad->TapUp(0);
}

void tCantorixMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void tCantorixMain::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    OpenFiles(files);
}

void tCantorixMain::OpenFiles(const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    Documents::OpenDocumentFile(files.front());   // further files are ignored
    if (!isVisible())
        return;
    if (m_kernel.CurrentExercise() == 0)
        m_kernel.SetCurrentExercise(-1);   // so that the home screen is selected anew
    m_kernel.SelectExercise(0, true, true);
}

void tCantorixMain::HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    switch (message) {
    case WM_MIDIIN:
        if (tMIDIInList* inputs = MIDIInList())
            (void)inputs->HandleMidiMessage(message, lParam);
        break;
    case WM_SELECTEXERCISE:
        m_kernel.SelectExercise(static_cast<int>(wParam), true, true);
        break;
    case WM_PLAYEREVENT:
        // The whole lParam: the playback id rides in its high bits.
        m_kernel.DispatchPlayerEvent(lParam, wParam);
        break;
    case WM_MICPITCH:
        m_kernel.HandleMicPitches(wParam, lParam);
        break;
    case WM_MICCLAP:
        m_kernel.HandleMicClap(lParam);
        break;
    case WM_MICLEVEL:
        m_kernel.HandleMicLevel(lParam);
        break;
    default:
        break;
    }
}
