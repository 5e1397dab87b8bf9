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
            return top->findChild<QAction*>(objectName);
    return nullptr;
}

// The windows the program opens on the main road, answered as a newcomer
// would: the first start's configuration wizard is cancelled, the exercise
// setup window (a new user practises freely) and the program settings
// confirmed with OK, a tip and a results window the test opened closed. Any other modal window is a fault: it is
// noted and closed. A timer of its own, as Qt
// does not re-enter the driver's tick while a window's loop runs inside it.
class tModalWatcher {
public:
    tModalWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(30);
    }

    std::vector<std::string> answered;   // in the order they came
    std::vector<std::string> unexpected;
    // A test's own windows: true when it answered and closed the window.
    std::function<bool(QWidget& modal)> custom;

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
        if (modal == m_last)   // answered, not yet closed
            return;
        const QString name = modal->objectName();
        if (name == "tConfigWizard") {
            m_last = modal;
            answered.push_back("wizard");
            if (auto* cancel = modal->findChild<QAbstractButton*>("Button_Cancel"))
                QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (name == "tExSetupParentForm") {
            m_last = modal;
            answered.push_back("setup");
            if (auto* ok = modal->findChild<QAbstractButton*>("Button_Ok"))
                QTest::mouseClick(ok, Qt::LeftButton);
        } else if (name == "tProgramSettings") {
            m_last = modal;
            answered.push_back("settings");
            if (auto* ok = modal->findChild<QAbstractButton*>("Button_Ok"))
                QTest::mouseClick(ok, Qt::LeftButton);
        } else if (name == "Tipform") {
            m_last = modal;
            answered.push_back("tip");
            modal->close();
        } else if (name == "tUserListParentForm") {
            m_last = modal;
            answered.push_back("results");
            modal->close();
        } else {
            unexpected.push_back(std::string(modal->metaObject()->className()) + " " + name.toStdString() + " \"" +
                                 modal->windowTitle().toStdString() + "\"");
            modal->close();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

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
