#pragma once

// A run of the real program for the listener's tests: an empty data folder,
// no sound, a loopback MIDI system, dialog boxes answered by a scripted
// host, the first start's wizard cancelled and the exercise setup window
// confirmed. A driver ticks on a timer of its own and walks the test's steps.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "exercises/kernel.h"
#include "instruments/ui/answerbuttons.h"
#include "platform/midiports.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/realprogram.h"
#include "shell/ui/tests/program_run.h"
#include "shell/ui/tests/test_app.h"

namespace ListenerRun {

inline QAction* FindAction(const char* objectName) { return ProgramRun::FindAnyAction(objectName); }
using ProgramRun::FindMainWindow;

inline void PressKey(tCantorixMain& main, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    QTest::keyClick(&main, key, modifiers);
}

// A click as a hand does it: the pointer comes onto the widget, then clicks.
inline void HandClick(QWidget* widget, QPoint at)
{
    QEnterEvent enter(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &enter);
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// The answer button whose caption is the text, visible and enabled.
inline tFramedButtonWidget* ChoiceButton(tCantorixMain& main, const std::string& caption)
{
    for (QWidget* widget : main.PageArea()->findChildren<QWidget*>()) {
        auto* choices = dynamic_cast<tMultipleChoiceWidget*>(widget);
        if (choices == nullptr || !choices->isVisible())
            continue;
        for (int i = 0; i < choices->Panel().GetButtonCount(); ++i)
            if (tFramedButtonWidget* button = choices->ButtonWidget(i);
                button != nullptr && button->Button().Caption() == caption && button->Button().Enabled())
                return button;
    }
    return nullptr;
}

// Answers the modal windows: the wizard is cancelled, the exercise setup
// confirmed; a test may take over any window by name first (`take`). Others,
// the program settings, tips and results windows too, are noted and closed.
class tModalWatcher : public ProgramRun::tModalWatcher {
public:
    tModalWatcher() : ProgramRun::tModalWatcher({.settings = false, .tips = false, .results = false}) {}
};

class tRun {
    bool m_application = (EnsureTestApplication(), true);

public:
    explicit tRun(const char* folder) : m_shared(folder)
    {
        setenv("CANTORIX_SHARED_DIR", m_shared.Path().c_str(), 1);
        setenv("CANTORIX_AUDIO", "null", 1);
        host.defaultAnswer = DialogHelpers::idNo;   // the closing program drops its results
    }
    // A second run over the same data folder, as a restart.
    tRun(const char* folder, const std::string& shared) : m_shared(folder)
    {
        setenv("CANTORIX_SHARED_DIR", shared.c_str(), 1);
        setenv("CANTORIX_AUDIO", "null", 1);
        host.defaultAnswer = DialogHelpers::idNo;
    }
    ~tRun()
    {
        unsetenv("CANTORIX_SHARED_DIR");
        unsetenv("CANTORIX_AUDIO");
    }
    const std::string& Shared() const { return m_shared.Path(); }

    // Runs the program; the driver gets the main window and its step number
    // every tick and returns the next step (-1 closes the window).
    int Drive(const std::function<int(tCantorixMain& main, int step)>& driver, int intervalMs = 60)
    {
        int step = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            tCantorixMain* main = FindMainWindow();
            if (main == nullptr)
                return;
            if (++ticks > 600) {   // a stuck step ends the run instead of the test
                main->close();
                return;
            }
            if (ProgramRun::WindowLoopReturning())
                return;
            step = driver(*main, step);
            if (step < 0) {
                timer.stop();
                main->close();
            }
        });
        timer.start(intervalMs);
        return RunCantorixProgram({});
    }

    int ticks = 0;
    FakeDialogHost host;
    tModalWatcher watcher;
    // The loopback MIDI system, for a test that gives the program a destination.
    MidiPorts::LoopbackBackend& Loopback() { return m_loopback; }

private:
    DialogHelpers::ScopedDialogHost m_dialogs{host};
    tProgramForms m_forms;
    TempFolder m_shared;
    MidiPorts::LoopbackBackend m_loopback;
    MidiPorts::ScopedMidiBackend m_midi{m_loopback};
};

}  // namespace ListenerRun
