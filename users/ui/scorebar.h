#pragma once

// UserRslt.DrawScoreBar on a QPainter: the score text and the coloured bar
// of every results and users grid cell, laid out by UserRslt::LayoutScoreBar.

#include <QColor>
#include <QRect>

#include "users/resultsgrid.h"

class QPainter;

namespace UserRslt {

// 0x00BBGGRR as a Qt colour.
QColor ColourOf(std::uint32_t bgr);
// The percentage's colour over a fill and beside it, readable on both.
QColor OverFill(const QColor& fill);
QColor BesideFill(const QColor& fill);
// Draws into rect with the painter's font; the font colour returns to black.
void DrawScoreBar(QPainter& painter, const tBarValues& values, const QRect& rect, bool wide);

}  // namespace UserRslt
