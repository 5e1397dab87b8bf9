/*
 * Lets the toolbar rules drive QActions. The Bind calls wrap an action in an adapter and pass its
 * address to tManagerToolbarGUI, which then works through IToolbarAction; clicks travel back from
 * QAction::triggered to the handler set on the adapter. The adapters of a toolbar share its radio
 * group and its IconSource.
 */
#include "instruments/ui/notetoolbar.h"

void tQtToolbarAction::SetChecked(bool value)
{
    if (!value && m_action.actionGroup() == &m_radioGroup && m_action.isChecked()) {
        // An exclusive group keeps one action checked; step out of it to uncheck.
        m_radioGroup.setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        m_action.setChecked(false);
        m_radioGroup.setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        return;
    }
    m_action.setChecked(value);
}

int tQtToolbarAction::ImageIndex() const
{
    const QVariant index = m_action.property("imageIndex");
    // -1 tells that no index has been set yet.
    return index.isValid() ? index.toInt() : -1;
}

void tQtToolbarAction::SetImageIndex(int index)
{
    m_action.setProperty("imageIndex", index);
    // The pointer leads to the toolbar's public IconSource, so a source assigned after binding
    // still counts for later calls. An index set before that keeps its property but gets no icon,
    // and a null icon leaves the old one in place.
    if (m_icons != nullptr && *m_icons)
        if (const QIcon icon = (*m_icons)(index); !icon.isNull())
            m_action.setIcon(icon);
}

void tQtToolbarAction::SetAutoCheck(bool value, int groupIndex)
{
    // Without automatic check the action still shows a state (the current
    // accidental); only the toolbar sets it, a click does not toggle it.
    m_action.setCheckable(true);
    m_autoCheck = value;
    if (groupIndex == 1)
        m_radioGroup.addAction(&m_action);
}

QKeySequence KeypadShortcut(int keyCode)
{
    int key = 0;
    // Qt's digit keys are consecutive, so vkNumpad0 + 7 becomes Key_7. A code that matches no
    // branch leaves key at 0, and the empty sequence then clears the action's shortcut.
    if (keyCode >= vkNumpad0 && keyCode <= vkNumpad0 + 9)
        key = Qt::Key_0 + (keyCode - vkNumpad0);
    else if (keyCode == vkMultiply)
        key = Qt::Key_Asterisk;
    else if (keyCode == vkSubtract)
        key = Qt::Key_Minus;
    else if (keyCode == vkDecimal)
        key = Qt::Key_Period;
    else if (keyCode == vkDivide)
        key = Qt::Key_Slash;
    if (key == 0)
        return {};
    return QKeySequence(QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(key)));
}

void tQtToolbarAction::SetShortcut(int keyCode)
{
    m_action.setShortcut(KeypadShortcut(keyCode));
}

void tQtToolbarAction::SetExecuteHandler(std::function<void()> handler)
{
    // Dropping the earlier connection makes a new handler replace the old one; otherwise both
    // would run on a click.
    QObject::disconnect(m_connection);
    m_connection = QObject::connect(&m_action, &QAction::triggered, &m_action, [this, handler = std::move(handler)] {
        // The flag is read at click time, so SetAutoCheck may come before or after this call.
        // Undoing the toggle first lets the handler see the state from before the click, and
        // setChecked does not emit triggered again.
        if (!m_autoCheck)
            m_action.setChecked(!m_action.isChecked());   // Qt toggled it
        if (handler)
            handler();
    });
}

tQtNoteToolbar::tQtNoteToolbar(QObject* owner) : m_radioGroup(new QActionGroup(owner))
{
    m_radioGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

tQtToolbarAction& tQtNoteToolbar::Adapter(QAction& action)
{
    // The toolbar is given plain pointers, so adapters live on the heap, where growth of the
    // vector does not move them.
    m_adapters.push_back(std::make_unique<tQtToolbarAction>(action, *m_radioGroup, &IconSource));
    return *m_adapters.back();
}

void tQtNoteToolbar::BindNoteValue(int value, QAction& action)
{
    m_toolbar.BindNoteValueAction(value, &Adapter(action));
}

void tQtNoteToolbar::BindRest(QAction& action)
{
    m_toolbar.BindRestAction(&Adapter(action));
}

void tQtNoteToolbar::BindTie(QAction& action)
{
    m_toolbar.BindTieAction(&Adapter(action));
}

void tQtNoteToolbar::BindGroup(int group, QAction& action)
{
    m_toolbar.BindGroupAction(group, &Adapter(action));
}

void tQtNoteToolbar::BindAccidental(int type, QAction& action)
{
    m_toolbar.BindAccidentalAction(type, &Adapter(action));
}
