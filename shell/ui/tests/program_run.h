#pragma once

// A run of the real program offscreen on an empty data folder, for tests that
// drive it as a user would: dialog boxes answered by a fake, the first start's
// wizard cancelled, the exercise setup window confirmed, any other modal window
// noted and closed. Test backends: no sound and a loopback MIDI system.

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
#include "shell/standins.h"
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

inline tCantorixMain* FindMainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<tCantorixMain*>(top); main != nullptr && main->isVisible())
            return main;
    return nullptr;
}

// The size the main window is laid out at: the page fits, so the start of an
// exercise offers no tip about a too small window.
inline void MakeRoomy(tCantorixMain& main)
{
    if (main.size() != QSize(1280, 1024))
        main.resize(1280, 1024);
}

// Answers the modal windows of a newcomer's road on a timer of its own (Qt
// does not re-enter a driver's tick while a window's loop runs inside it).
class tModalWatcher {
public:
    tModalWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(30);
    }

    std::vector<std::string> answered;
    std::vector<std::string> unexpected;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            m_last = nullptr;
            return;
        }
        if (modal == m_last)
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

class tProgramRun {
    bool m_application = (EnsureTestApplication(), true);   // before the timers below

public:
    explicit tProgramRun(const char* folder) : m_shared(folder)
    {
        setenv("CANTORIX_SHARED_DIR", m_shared.Path().c_str(), 1);
        setenv("CANTORIX_AUDIO", "null", 1);
        StandIns::ResetRun();
    }
    ~tProgramRun()
    {
        unsetenv("CANTORIX_SHARED_DIR");
        unsetenv("CANTORIX_AUDIO");
    }
    tProgramRun(const tProgramRun&) = delete;
    tProgramRun& operator=(const tProgramRun&) = delete;

    FakeDialogHost host;
    tModalWatcher watcher;

private:
    DialogHelpers::ScopedDialogHost m_dialogs{host};
    tProgramForms m_forms;
    TempFolder m_shared;
    MidiPorts::LoopbackBackend m_loopback;
    MidiPorts::ScopedMidiBackend m_midi{m_loopback};
};

}  // namespace ProgramRun
