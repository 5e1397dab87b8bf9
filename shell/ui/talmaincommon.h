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

#include "platform/messages.h"

class IShellKernel;
class QAction;
class QPushButton;
class QTimer;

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

    std::array<QAction*, 5> ExCtrlActions{};
    std::array<QPushButton*, 5> ExCtrlButtons{};
    QWidget* ClapControl = nullptr;

    void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

    // The update check's line; tests read it.
    int UpdateChecksStarted() const { return m_updateChecks; }
    int CloudSyncsStarted() const { return m_cloudSyncs; }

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
    int m_updateChecks = 0;
    int m_cloudSyncs = 0;
};
