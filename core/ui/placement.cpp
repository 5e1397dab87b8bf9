/*
 * Swaps a container for a plain panel: the panel takes over its geometry, size policy and layout
 * slot, then its controls. Each control's place, size and visibility are read before setParent,
 * which hides a widget.
 */
#include "core/ui/placement.h"

#include <QLayout>
#include <QList>
#include <QTabWidget>

namespace DialogHelpers {
namespace {

// A tab widget's controls are its pages; anything else's, its child widgets.
QList<QWidget*> ControlsOf(QWidget& container)
{
    QList<QWidget*> controls;
    if (auto* tabs = qobject_cast<QTabWidget*>(&container)) {
        for (int i = 0; i < tabs->count(); ++i)
            controls << tabs->widget(i);
        return controls;
    }
    return container.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

QWidget* ReplaceWithPanel(QWidget& container)
{
    // isHidden reports an explicit hide, so children of a window that is not shown yet still count
    // as shown.
    const bool shown = !container.isHidden();
    auto* panel = new QWidget(container.parentWidget());
    panel->setGeometry(container.geometry());
    panel->setSizePolicy(container.sizePolicy());
    // replaceWidget hands back the old layout item, which the caller must delete.
    if (QWidget* parent = container.parentWidget(); parent && parent->layout())
        delete parent->layout()->replaceWidget(&container, panel);
    auto* tabs = qobject_cast<QTabWidget*>(&container);
    // Taken before the loop, since the current page changes as pages leave.
    QWidget* const currentPage = tabs ? tabs->currentWidget() : nullptr;
    for (QWidget* control : ControlsOf(container)) {
        // A tab page sits in an inner stack, so its own position is not relative to the tab
        // widget.
        const QPoint place = control->mapTo(&container, QPoint(0, 0));
        const QSize size = control->size();
        const bool visible = tabs ? control == currentPage : !control->isHidden();
        control->setParent(panel);
        control->setGeometry(QRect(place + QPoint(4, 0), size));
        control->setVisible(visible);
    }
    container.hide();
    panel->setVisible(shown);
    return panel;
}

}  // namespace DialogHelpers
