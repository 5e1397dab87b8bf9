#pragma once

// The on-screen piano: paints the keys, overlays, reference tones, scale
// degrees, answer marks and the program selector from the rules in
// instruments/piano.h, and shows the selector's menu of programs.

#include <memory>

#include <QMenu>

#include "instruments/piano.h"
#include "instruments/ui/framedinstrument.h"

class QActionGroup;
class tCXPianoImages;

class tPianoWidget : public tFramedInstrumentWidget {
public:
    explicit tPianoWidget(QWidget* parent = nullptr);

    tCXPianoControl& Piano() const { return static_cast<tCXPianoControl&>(Control()); }
    tCXPianoImages* PianoImages() const;
    // The selector's menu, rebuilt whenever the rules rebuild the program list.
    QMenu& ProgramMenu() { return m_menu; }

protected:
    void PaintInterior(QPainter& painter, const QRect& rect) override;
    void Shown() override;

private:
    void DrawKeys(QPainter& painter, const tRectList& keys, int count, bool black, const QRect& visible);
    void DrawKeyMark(QPainter& painter, const tPianoKeyMark& mark);
    void DrawScaleDegrees(QPainter& painter);
    void DrawAnswerMarks(QPainter& painter);
    void DrawProgramSelector(QPainter& painter);
    void RebuildMenu();
    void PopupMenu(int checkedIndex, tPoint at);

    QMenu m_menu;
    QActionGroup* m_menuGroup = nullptr;
};
