/*
 * Joins labels, which know only a measuring interface, to the renderer that supplies the font and
 * canvas; layout stores the positions in the label and drawing reads them back, so layout comes
 * first.
 */
#include "music/labeldraw.h"

namespace CXLabel {

void DrawBackground(ICanvas& canvas, const tCXLabelBase& label)
{
    if (!label.Framed)
        return;
    canvas.SetBrushStyle(tBrushStyle::Solid);
    canvas.SetBrushColour(label.BackColour);
    canvas.SetPenStyle(tPenStyle::Solid);
    canvas.SetPenColour(label.FrameColour);
    const int savedWidth = canvas.PenWidth();
    canvas.SetPenWidth(1);
    const tLabelRect& r = label.Bounds;
    canvas.RoundRect(r.left, r.top, r.right, r.bottom, 8, 8);
    canvas.SetPenWidth(savedWidth);
}

void LayoutInTextFont(tStaffTruetypeBase& renderer, tCXLabelBase& label, int unit, bool pale)
{
    ICanvas* canvas = renderer.GetCanvas();
    if (!canvas)
        return;
    // The label measures in whatever font is selected, so the text font must be in place first.
    renderer.UseTextFont(label.TextColour, label.TextSize);
    label.Layout(*canvas, unit, pale);
    renderer.RestoreFont();
}

void DrawLabel(tStaffTruetypeBase& renderer, const tCXLabelBase& label)
{
    ICanvas* canvas = renderer.GetCanvas();
    if (!canvas)
        return;
    // The box goes first, as its solid fill would cover the text.
    DrawBackground(*canvas, label);
    renderer.DrawText(label.TextX, label.TextY, label.Text, label.TextColour, label.TextSize);
}

}  // namespace CXLabel
