#pragma once

// A run of the real program offscreen for the program-level tests: an empty
// data folder, the windows it opens answered as a newcomer answers them, and
// helpers to find its windows and actions and to press keys in them.

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "platform/midiports.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/realprogram.h"
#include "shell/ui/tests/test_app.h"

namespace ProgramRun {

// The common form's action of that name while the program runs.
inline QAction* FindAction(const char* objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TalMainCommon")
            if (auto* action = top->findChild<QAction*>(objectName))
                return action;
    return nullptr;
}

// The common form's action of that name, else the first of that name in
// any window.
inline QAction* FindAnyAction(const char* objectName)
{
    if (QAction* action = FindAction(objectName))
        return action;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* action = top->findChild<QAction*>(objectName))
            return action;
    return nullptr;
}

// The first widget of that type and object name in any window, or null.
template <class T>
T* FindWidget(const char* objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (T* found = top->findChild<T*>(objectName))
            return found;
    return nullptr;
}

// Which windows the watcher answers by itself besides the first start's
// configuration wizard (cancelled) and the exercise setup window (OK).
struct tWatchedWindows {
    bool settings = true;     // the program settings, OK
    bool tips = true;         // a tip, closed
    bool results = true;      // a results window the test opened, closed
    bool microphone = false;  // the microphone wizard, walked through with Next
    int intervalMs = 30;
};

// The windows the program opens on the main road, answered as a newcomer
// would (see tWatchedWindows). Any other modal window is a fault: it is noted
// and closed. A timer of its own, as Qt does not re-enter the driver's tick
// while a window's loop runs inside it.
class tModalWatcher {
public:
    explicit tModalWatcher(tWatchedWindows windows = {}) : m_windows(windows)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(m_windows.intervalMs);
    }

    std::vector<std::string> answered;   // in the order they came
    std::vector<std::string> unexpected;
    // A test's own windows, asked on every tick: true when it answered and
    // closed the window.
    std::function<bool(QWidget& modal)> custom;
    // A test's own windows, asked once per window: true when it answered it
    // (the window's name is then noted as answered).
    std::function<bool(QWidget& modal)> take;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            m_last = nullptr;   // a window shown again is answered again
            return;
        }
        // A test's own handler closes what it answers before it returns, so it is
        // asked before the check below: a window it closed and the program showed
        // again between two ticks (the same tips window, say) is answered again.
        if (custom && custom(*modal))
            return;
        const QString name = modal->objectName();
        if (m_windows.microphone && name == "tMicrophoneWizard") {
            // A wizard of several pages: Next on every tick until it closes.
            if (modal != m_last)
                answered.push_back("microphone");
            m_last = modal;
            if (auto* next = modal->findChild<QAbstractButton*>("Button_next"))
                QTest::mouseClick(next, Qt::LeftButton);
            return;
        }
        if (modal == m_last)   // answered, not yet closed
            return;
        m_last = modal;   // each branch answers it but the last, which closes it
        if (take && take(*modal)) {
            answered.push_back(name.toStdString());
        } else if (name == "tConfigWizard") {
            answered.push_back("wizard");
            if (auto* cancel = modal->findChild<QAbstractButton*>("Button_Cancel"))
                QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (name == "tExSetupParentForm") {
            answered.push_back("setup");
            if (auto* ok = modal->findChild<QAbstractButton*>("Button_Ok"))
                QTest::mouseClick(ok, Qt::LeftButton);
        } else if (m_windows.settings && name == "tProgramSettings") {
            answered.push_back("settings");
            if (auto* ok = modal->findChild<QAbstractButton*>("Button_Ok"))
                QTest::mouseClick(ok, Qt::LeftButton);
        } else if (m_windows.tips && name == "Tipform") {
            answered.push_back("tip");
            modal->close();
        } else if (m_windows.results && name == "tUserListParentForm") {
            answered.push_back("results");
            modal->close();
        } else {
            m_last = nullptr;
            unexpected.push_back(std::string(modal->metaObject()->className()) + " " + name.toStdString() + " \"" +
                                 modal->windowTitle().toStdString() + "\"");
            modal->close();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    tWatchedWindows m_windows;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

enum class tBackends { Test, Default };

// A run of the program on an empty data folder with the windows the
// installed program has, dialog boxes answered by the fake and the other
// windows by the watcher. Test backends: no sound and a loopback MIDI
// system; default backends: whatever the machine offers, as a newcomer's
// first start gets them.
class tProgramRun {
    bool m_application = (EnsureTestApplication(), true);   // before the timers below

public:
    explicit tProgramRun(const char* folder, tBackends backends = tBackends::Test) : m_shared(folder)
    {
        setenv("CANTORIX_SHARED_DIR", m_shared.Path().c_str(), 1);
        if (backends == tBackends::Test) {
            setenv("CANTORIX_AUDIO", "null", 1);
            m_loopback = std::make_unique<MidiPorts::LoopbackBackend>();
            m_midi = std::make_unique<MidiPorts::ScopedMidiBackend>(*m_loopback);
        } else {
            unsetenv("CANTORIX_AUDIO");
        }
    }
    ~tProgramRun()
    {
        unsetenv("CANTORIX_SHARED_DIR");
        unsetenv("CANTORIX_AUDIO");
    }
    const std::string& Shared() const { return m_shared.Path(); }

    FakeDialogHost host;
    tModalWatcher watcher;

private:
    DialogHelpers::ScopedDialogHost m_dialogs{host};
    tProgramForms m_forms;
    TempFolder m_shared;
    std::unique_ptr<MidiPorts::LoopbackBackend> m_loopback;
    std::unique_ptr<MidiPorts::ScopedMidiBackend> m_midi;

public:
    // The loopback MIDI system of test backends; null on the default ones.
    MidiPorts::LoopbackBackend* Loopback() const { return m_loopback.get(); }
};

// The size the main window is laid out at: the page fits, so the start of an
// exercise offers no tip about a too small window.
inline void MakeRoomy(tCantorixMain& main)
{
    if (main.size() != QSize(1280, 1024))
        main.resize(1280, 1024);
}

inline tCantorixMain* FindMainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<tCantorixMain*>(top); main != nullptr && main->isVisible())
            return main;
    return nullptr;
}

// A window that paused the exercise has closed, but its loop has not returned
// yet: a test's tick can run in that same pass of the loop, and what it presses
// then meets a paused exercise, which no hand is quick enough to do.
inline bool WindowLoopReturning()
{
    if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr || TalKernel->CurrentExerciseNumber() <= 0)
        return false;
    const tExerciseBaseClass* exercise = TalKernel->CurrentExercise();
    return exercise != nullptr && exercise->State() == 1;
}

// A key pressed in the main window as the user does: the window is active
// and the key goes to the widget that has the focus.
inline void PressKey(tCantorixMain& main, Qt::Key key)
{
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && focus->window() == &main ? focus : &main, key);
}

}  // namespace ProgramRun
