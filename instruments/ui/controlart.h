#pragma once

// Pictures of the custom controls, painted by the program: the home
// screen's seven-cell radio glyph strip and the set-up of its host.

#include <QImage>

class TQVCbRbHost;

namespace ControlArt {

constexpr int kRadioCell = 16;

// Seven 16 x 16 cells on a clear ground: checked, unchecked, both under
// the mouse, two unused, disabled.
QImage RadioGlyphStrip();
// The home screen's host: blue caption under the mouse, black otherwise,
// Margin 5, the radio strip with NumGlyphs 7, transparent colour fuchsia.
void SetUpHomeScreenHost(TQVCbRbHost& host);

}  // namespace ControlArt
