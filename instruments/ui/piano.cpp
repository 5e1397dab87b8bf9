/*
 * Paints the piano from the state of tCXPianoControl and shows its program menu. PaintInterior
 * sets the shared font, pen and brush, then calls the Draw methods back to front; they ask the
 * control for rectangles, marks and texts and the image sets for pictures. The menu runs the other
 * way: the control's callbacks make the widget rebuild or open it, and a chosen entry goes back
 * through ProgramMenuClick.
 */
#include "instruments/ui/piano.h"

#include <QActionGroup>
#include <QFontMetrics>
#include <QPainter>

#include "instruments/ui/imagesets.h"
#include "instruments/ui/instrumentgraphics.h"
#include "music/notes.h"

using namespace InstrumentGraphics;

namespace {

QFont PianoFont()
{
    QFont font("DejaVu Sans");
    // A pixel size keeps the text in step with the key rectangles, which are in pixels, whatever
    // the screen's DPI.
    font.setPixelSize(11);
    return font;
}

}  // namespace

tPianoWidget::tPianoWidget(QWidget* parent) : tFramedInstrumentWidget(std::make_unique<tCXPianoControl>(), parent)
{
    // The base class already holds the tCXPianoControl made above, which is what the static_cast
    // in Piano() relies on.
    Piano().OnProgramMenuBuilt = [this] { RebuildMenu(); };
    Piano().OnPopupProgramMenu = [this](int index, tPoint at) { PopupMenu(index, at); };
}

tCXPianoImages* tPianoWidget::PianoImages() const
{
    // Gives null when no frame set is present or it is of another type, so callers test the result
    // before drawing.
    return dynamic_cast<tCXPianoImages*>(Control().Frames());
}

void tPianoWidget::Shown()
{
    Piano().VisibilityChanged(true);
}

void tPianoWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    // An unclipped painter counts as a request for the whole interior.
    const QRect visible = rect.intersected(painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : rect);
    if (visible.isEmpty())
        return;
    painter.fillRect(visible, Qt::black);
    painter.setFont(PianoFont());
    painter.setPen(ToQColor(0xC0C0C0));
    painter.setBrush(Qt::NoBrush);
    tCXPianoControl& piano = Piano();

    // White keys and their marks come first because black keys overlap them; drawn later, a white
    // key's mark would spill over its black neighbours. The labels, answer marks and selector
    // follow so that no key covers them.
    DrawKeys(painter, piano.WhiteKeys(), piano.WhiteKeyCount(), false, visible);
    DrawKeyMark(painter, piano.KeyMark(false));
    for (const tPianoKeyMark& mark : piano.ReferenceToneMarks(false))
        DrawKeyMark(painter, mark);
    DrawKeys(painter, piano.BlackKeys(), piano.BlackKeyCount(), true, visible);
    DrawKeyMark(painter, piano.KeyMark(true));
    for (const tPianoKeyMark& mark : piano.ReferenceToneMarks(true))
        DrawKeyMark(painter, mark);
    DrawScaleDegrees(painter);
    DrawAnswerMarks(painter);
    DrawProgramSelector(painter);
}

void tPianoWidget::DrawKeys(QPainter& painter, const tRectList& keys, int count, bool black, const QRect& visible)
{
    const tCXPianoImages* images = PianoImages();
    tCXPianoControl& piano = Piano();
    const int namePitch = piano.ToneNameKeyPitch();
    // The list may hold more rectangles than the piano uses, or fewer than count, so the smaller
    // number rules.
    for (int i = 0; i < std::min(count, keys.Count()); ++i) {
        const tRectObject* key = keys.Item(i);
        if (!ToQRect(key->Rect).intersects(visible))
            continue;
        // The whole key is drawn and the clip cuts it, so that a partly
        // repainted key is never squeezed.
        const tRect dest = key->Rect;
        // Without an image set a key is still visible as a grey outline. The outline adds a pixel
        // at the right and bottom, hence the -1, and restore() brings back the pen that the tone
        // name below needs.
        if (!images) {
            painter.save();
            painter.setPen(ToQColor(0x808080));
            painter.setBrush(ToQColor(0));
            painter.drawRect(ToQRect(dest).adjusted(0, 0, -1, -1));
            painter.restore();
        } else if (black) {
            images->DrawBlackKey(painter, dest);
        } else {
            images->DrawWhiteKey(painter, dest);
            if (key->Pitch == 60 && piano.HasOption(poShowKeyHole) && !images->KeyHole().isNull()) {
                const QImage& hole = images->KeyHole();
                tRect r = InstrumentGlobals::CenterHorizontally(dest, {0, 0, hole.width(), hole.height()});
                r = InstrumentGlobals::AlignBottom(dest, r);
                images->DrawKeyHole(painter, InstrumentGlobals::OffsetRect(r, 1, 2));
            }
        }
        // A pitch of -1 means that no key shows a name, and the drag tone must exist because its
        // spelling decides the name.
        if (namePitch != -1 && namePitch == key->Pitch && piano.DragTone()) {
            const tCXNoteEx* drag = piano.DragTone();
            const QString name = QString::fromStdString(
                piano.GetToneName(drag->GetPitch(), drag->SpellingAccidental().GetType()));
            const QFontMetrics metrics(painter.font());
            const int h = metrics.height();
            // The strip reaches 20 pixels past both sides so that a name wider than the key stays
            // centred, and ends 4 pixels above it. A key 24 wide at 100 gets a strip from 80 to
            // 144.
            const QRect strip(dest.Left - 20, dest.Top - h - 4, dest.Width() + 40, h);
            painter.drawText(strip, Qt::AlignHCenter | Qt::AlignTop, name);
        }
    }
}

void tPianoWidget::DrawKeyMark(QPainter& painter, const tPianoKeyMark& mark)
{
    const tCXToneImages* images = ToneImages();
    if (!images || mark.Kind == tPianoKeyMark::tKind::None)
        return;
    if (mark.Kind == tPianoKeyMark::tKind::Drag)
        images->DrawDrag(painter, mark.Rect);
    else
        images->DrawHover(painter, mark.Rect);
}

void tPianoWidget::DrawScaleDegrees(QPainter& painter)
{
    const QFontMetrics metrics(painter.font());
    for (const tScaleDegreeLabel& label : Piano().ScaleDegreeLabels()) {
        const QString text = QString::fromStdString(label.Text);
        const int w = metrics.horizontalAdvance(text);
        // Centres the text on the key: a 7 wide text on a key 24 wide at 100 starts at 108. Text
        // wider than the key sticks out on both sides.
        const int x = label.KeyRect.Left + (label.KeyRect.Width() - w) / 2;
        const QRect box(x, label.Top, w + 1, metrics.height());
        painter.save();
        // The grey copy, one pixel right and down, is a shadow and must come before the text
        // itself.
        painter.setPen(ToQColor(label.OnBlackKey ? 0x808080 : 0xC0C0C0));
        painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, text);
        painter.setPen(label.OnBlackKey ? Qt::white : Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        painter.restore();
    }
}

void tPianoWidget::DrawAnswerMarks(QPainter& painter)
{
    const tCXToneImages* images = ToneImages();
    if (!images)
        return;
    const tAnswerMarks marks = Piano().AnswerMarks();
    for (const tAnswerMarkIcon& icon : marks.Icons)
        images->DrawIcon(painter, icon.Rect, icon.IconKind, true);
    for (const tAnswerMarkName& name : marks.Names)
        images->DrawToneText(painter, name.Rect, name.Text, name.Color, false);
}

void tPianoWidget::DrawProgramSelector(QPainter& painter)
{
    // Called before the image check, so the control's selector is updated even when there is
    // nothing to draw it with.
    const std::string caption = Piano().UpdateSelector();
    if (const tCXPianoImages* images = PianoImages())
        images->DrawSelector(painter, Piano().SelectorRect(), caption, Piano().SelectorHover());
}

void tPianoWidget::RebuildMenu()
{
    // clear() deletes the entries the menu owns but not the group, which is a separate child of
    // the menu and would pile up with each rebuild. On the first run the group is null and delete
    // does nothing.
    m_menu.clear();
    delete m_menuGroup;
    m_menuGroup = new QActionGroup(&m_menu);
    m_menuGroup->setExclusive(true);
    const std::vector<tProgramMenuItem>& items = Piano().ProgramMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action = m_menu.addAction(QString::fromStdString(items[i].Caption));
        action->setCheckable(true);
        action->setData(items[i].Tag);
        m_menuGroup->addAction(action);
        // The click reports the position in the list, not the Tag. PopupMenu relies on the same
        // order when it looks up the entry to check.
        const int index = static_cast<int>(i);
        QObject::connect(action, &QAction::triggered, &m_menu, [this, index] { Piano().ProgramMenuClick(index); });
    }
}

void tPianoWidget::PopupMenu(int checkedIndex, tPoint at)
{
    const QList<QAction*> actions = m_menu.actions();
    // An index out of range, such as -1, leaves the current check mark alone. Otherwise the
    // exclusive group unchecks the previous entry, and as setChecked does not emit triggered, no
    // program click results.
    if (checkedIndex >= 0 && checkedIndex < actions.size())
        actions[checkedIndex]->setChecked(true);
    // popup() returns at once; the choice arrives later through the entry's triggered signal.
    m_menu.popup(mapToGlobal(QPoint(at.x, at.y)));
}
