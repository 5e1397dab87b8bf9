#pragma once

// Widgets for the DialogHelpers placement routines, and the panel that
// takes over a page control's children.

#include <QWidget>

#include "core/dialoghelpers.h"

// A widget's horizontal place; SetLeft keeps its top.
class WidgetPlacement final : public DialogHelpers::IPlacedControl {
public:
    explicit WidgetPlacement(QWidget& widget) : m_widget(widget) {}
    int Left() const override { return m_widget.x(); }
    int Width() const override { return m_widget.width(); }
    void SetLeft(int left) override { m_widget.move(left, m_widget.y()); }

private:
    QWidget& m_widget;
};

namespace DialogHelpers {

// A plain panel with the container's parent, bounds and place in the
// parent's layout; every child widget of the container moves onto it, 4
// pixels further right; the container is hidden. The parent owns the panel.
QWidget* ReplaceWithPanel(QWidget& container);

}  // namespace DialogHelpers
