#pragma once

// The note-entry toolbar's actions as QActions: radio group 1 is an exclusive
// QActionGroup, shortcuts are keypad keys, and an image index becomes the
// action's icon through the form's image source (kept as the action's
// "imageIndex" property too).

#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QIcon>

#include "instruments/notetoolbar.h"

class tQtToolbarAction : public IToolbarAction {
public:
    // The action stays the form's; radioGroup takes the note values.
    using tIconSource = std::function<QIcon(int imageIndex)>;
    tQtToolbarAction(QAction& action, QActionGroup& radioGroup, const tIconSource* icons = nullptr)
        : m_action(action), m_radioGroup(radioGroup), m_icons(icons)
    {
    }

    bool Checked() const override { return m_action.isChecked(); }
    void SetChecked(bool value) override;
    bool Enabled() const override { return m_action.isEnabled(); }
    void SetEnabled(bool value) override { m_action.setEnabled(value); }
    int Tag() const override { return m_tag; }
    void SetTag(int value) override { m_tag = value; }
    void SetImageIndex(int index) override;
    int ImageIndex() const override;
    void SetAutoCheck(bool value, int groupIndex) override;
    void SetShortcut(int keyCode) override;
    void SetExecuteHandler(std::function<void()> handler) override;

    QAction& Action() const { return m_action; }

private:
    QAction& m_action;
    QActionGroup& m_radioGroup;
    const tIconSource* m_icons;
    int m_tag = 0;
    bool m_autoCheck = true;
    QMetaObject::Connection m_connection;
};

// The keypad key of a key code (96..111), or an empty sequence.
QKeySequence KeypadShortcut(int keyCode);

// Owns the adapters and the radio group for one toolbar's actions.
class tQtNoteToolbar {
public:
    explicit tQtNoteToolbar(QObject* owner);

    // The icon of an image index of the toolbar (1 the whole note, 12 the
    // whole bar); unset, an index changes no icon.
    tQtToolbarAction::tIconSource IconSource;

    tManagerToolbarGUI& Toolbar() { return m_toolbar; }
    // The binding of the main window, in its order.
    void BindNoteValue(int value, QAction& action);
    void BindRest(QAction& action);
    void BindTie(QAction& action);
    void BindGroup(int group, QAction& action);
    void BindAccidental(int type, QAction& action);

private:
    tQtToolbarAction& Adapter(QAction& action);

    QActionGroup* m_radioGroup;
    std::vector<std::unique_ptr<tQtToolbarAction>> m_adapters;
    tManagerToolbarGUI m_toolbar;
};
