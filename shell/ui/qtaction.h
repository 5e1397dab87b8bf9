#pragma once

// A common-form or menu action as the engine's IViewAction. Main thread.

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "exercises/view.h"

class tQtAction final : public IViewAction {
public:
    explicit tQtAction(QAction* action) : m_action(action) {}
    bool Enabled() const override { return m_action && m_action->isEnabled(); }
    void SetEnabled(bool on) override
    {
        if (m_action)
            m_action->setEnabled(on);
    }
    bool Visible() const override { return m_action && m_action->isVisible(); }
    void SetVisible(bool on) override
    {
        if (m_action)
            m_action->setVisible(on);
    }
    bool Checked() const override { return m_action && m_action->isChecked(); }
    void SetChecked(bool on) override
    {
        if (m_action) {
            // The engine sets the state of actions that are not check actions too.
            if (on && !m_action->isCheckable())
                m_action->setCheckable(true);
            m_action->setChecked(on);
        }
    }
    std::string Caption() const override { return m_action ? m_action->text().toStdString() : std::string(); }
    void SetCaption(const std::string& text) override
    {
        if (m_action)
            m_action->setText(QString::fromStdString(text));
    }
    void Execute() override
    {
        if (m_action)
            m_action->trigger();
    }

private:
    QPointer<QAction> m_action;
};

// A widget the engine shows, hides or switches by name like an action (the
// main window's status strip): no check state, no caption, nothing to run.
class tQtWidgetAction final : public IViewAction {
public:
    explicit tQtWidgetAction(QWidget* widget) : m_widget(widget) {}
    bool Enabled() const override { return m_widget && m_widget->isEnabled(); }
    void SetEnabled(bool on) override
    {
        if (m_widget)
            m_widget->setEnabled(on);
    }
    bool Visible() const override { return m_widget && m_widget->isVisible(); }
    void SetVisible(bool on) override
    {
        if (m_widget)
            m_widget->setVisible(on);
    }
    bool Checked() const override { return false; }
    void SetChecked(bool) override {}
    std::string Caption() const override { return {}; }
    void SetCaption(const std::string&) override {}
    void Execute() override {}

private:
    QPointer<QWidget> m_widget;
};

// One wrapper per action, made on first use and kept while the owner lives.
class tQtActionWrappers {
public:
    IViewAction* For(QAction* action)
    {
        if (action == nullptr)
            return nullptr;
        auto& slot = m_wrappers[action];
        if (!slot)
            slot = std::make_unique<tQtAction>(action);
        return slot.get();
    }

private:
    std::map<QAction*, std::unique_ptr<tQtAction>> m_wrappers;
};
