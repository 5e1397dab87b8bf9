#pragma once

// The common form: never shown; it owns the exercise page Panel1, every
// action of the main window (Tag in QAction::data), the timers and the
// exercise-control buttons. The visible window mirrors its actions in its
// menus and posts nothing to it but window messages 1025 to 1027.

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include <QImage>

#include <memory>

#include "platform/messages.h"

class IShellKernel;
class QAction;
class QTimer;
class tAnswerInstruments;
class tKernelAnswerHost;
class tMYzqSkinButton;
class tQtAnswerPage;
class tQtNoteToolbar;
class tQtRoutingTargets;
class tQtSettingsTargets;
class tUpdateCheck;
class tQtSetupDialogs;
namespace AnswerArea {
class tAnswerArea;
}

class tTalMainCommon final : public QWidget, public Messages::IMessageReceiver {
    Q_OBJECT
public:
    explicit tTalMainCommon(QWidget* parent = nullptr);
    ~tTalMainCommon() override;

    // The kernel arrives after the common form (start-up order).
    void SetKernel(IShellKernel* kernel) { m_kernel = kernel; }

    QWidget* Panel1() const { return m_panel1; }
    QAction* Action(const std::string& objectName) const;
    // Runs the handler of a menu entry or action by its name; false for
    // a handler that is not part of this build.
    bool RunHandler(const std::string& handler, QObject* sender);
    void SetHandler(const std::string& handler, std::function<void(QObject*)> run);

    // Set by the kernel while it selects an exercise (cleared when an exercise
    // is shown; the home screen leaves it set until the next selection).
    bool SelectionInProgress = false;

    std::array<QAction*, 5> ExCtrlActions{};
    std::array<tMYzqSkinButton*, 5> ExCtrlButtons{};
    QWidget* ClapControl = nullptr;

    // The answer instruments and managers, and the page's layout.
    tAnswerInstruments& AnswerInstruments() const { return *m_instruments; }
    AnswerArea::tAnswerArea& AnswerArea() const { return *m_answerArea; }
    tKernelAnswerHost& AnswerHost() const { return *m_answerHost; }
    tQtRoutingTargets& RoutingTargets() const { return *m_routing; }
    tQtSettingsTargets& SettingsTargets() const { return *m_settings; }
    // The small setup dialogs (pitch range, permissions, keys, progressions,
    // structures), made on first use and kept with the forms.
    tQtSetupDialogs& SetupDialogs();
    // Connects the current exercise to its answer manager and the instruments,
    // and the note-entry actions to the manager when it edits a voice.
    void SetupAnswerManagers();
    tQtNoteToolbar& NoteToolbar() const { return *m_noteToolbar; }
    // Face picture of the exercise-control buttons by the exercises' index 0..10;
    // a null image outside.
    static QImage ButtonFace(int index);

    void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

    // The update check's line; tests read it.
    int UpdateChecksStarted() const { return m_updateChecks; }
    int CloudSyncsStarted() const { return m_cloudSyncs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreatePage();
    void CreateExerciseButtons(QWidget* parent);
    void CreateTimers();
    void ActionExecuted(QAction* action);

    IShellKernel* m_kernel = nullptr;
    QWidget* m_panel1 = nullptr;
    std::map<std::string, QAction*> m_actions;
    std::map<std::string, std::function<void(QObject*)>> m_handlers;
    std::unique_ptr<tAnswerInstruments> m_instruments;
    std::unique_ptr<tQtAnswerPage> m_answerPage;
    std::unique_ptr<tKernelAnswerHost> m_answerHost;
    std::unique_ptr<AnswerArea::tAnswerArea> m_answerArea;
    std::pair<bool, quint64> m_lastTap{false, 0};   // the last page tap: release, time
    std::unique_ptr<tQtRoutingTargets> m_routing;
    std::unique_ptr<tQtSettingsTargets> m_settings;
    std::unique_ptr<tQtNoteToolbar> m_noteToolbar;
    std::unique_ptr<tUpdateCheck> m_updateCheck;   // the last one asked for
    std::unique_ptr<tQtSetupDialogs> m_setupDialogs;
    int m_updateChecks = 0;
    int m_cloudSyncs = 0;
};
