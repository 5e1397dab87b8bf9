#pragma once

// Helpers the kernel applies to all forms: the forms' background colour,
// the main font, one height for push buttons, and the two-state glyphs of
// speed buttons (the picture and its greyed disabled look side by side).
// Main thread only.

#include <cstdint>
#include <string>

#include <QColor>
#include <QIcon>
#include <QImage>

class QWidget;

namespace FormHelpers {

// A stored colour is $BBGGRR.
QColor ColorFromBgr(std::uint32_t bgr);
// The form's Tag (dynamic property "Tag"; 0 when unset).
int Tag(const QWidget& widget);

// Every top-level form except dialogs and forms with Tag 1 gets the colour.
void SetFormsColor(std::uint32_t bgr);
void SetFormColor(QWidget& form, std::uint32_t bgr);

// Push buttons of the form with Tag 0: height 21 and 2 pixels lower. A
// button in a layout gets only the height, its place is the layout's.
void FixFormButtons(QWidget& form);
// Every top-level form; forms made afterwards call FixFormButtons
// themselves when FormButtonsFixed() says so.
void FixAllFormButtons();
bool FormButtonsFixed();

// The main font; an empty name gives DejaVu Sans at size 12 with the style
// kept. style: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
void ApplyMainFont(QWidget& window, const std::string& name, int size, int style);

// Width 2W: the picture on the left, on the right its disabled look, where
// every pixel that is not the transparent colour turns into a light grey.
// A picture that is not transparent gives two equal halves; a null image
// stays null.
QImage MakeTwoStateGlyph(const QImage& image, bool transparent, QColor transparentColor);
// A two-state glyph as an icon: its left half normal, its right half disabled.
QIcon TwoStateIcon(const QImage& glyph);

// The forms whose button pictures LoadButtonGlyphs sets.
constexpr int kGlyphsHomeScreen = 1;        // the area buttons, with their disabled look
constexpr int kGlyphsProgramSettings = 2;   // the play buttons
constexpr int kGlyphsChordEditors = 4;      // the structure and progression editors' play button
constexpr int kGlyphsCustomTuner = 8;       // the string tuning dialog's play button
// Every button gets its own copy of the picture. root: the form to look in
// (for a form being made), null for every top-level window.
void LoadButtonGlyphs(int targets, QWidget* root = nullptr);

}  // namespace FormHelpers
