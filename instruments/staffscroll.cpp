// Scrolling, page following and the play-along overlays of the staff.

#include <algorithm>
#include <cmath>

#include "instruments/imagesets.h"
#include "instruments/staffcontrol.h"
#include "music/canvas.h"
#include "music/realtimelists.h"
#include "music/sheetoptions.h"
#include "music/voicelists.h"

namespace {

// Timer period for the follow glide. The step formula in ScrollToBar has the same 100 written into
// it, so change the two together or the glide no longer fits its bar.
constexpr int kScrollInterval = 100;

// Gives -1 when GetBar finds no bar. ScrollToBar leans on this when it asks about bar + 1 and bar
// + 2 near the end of the piece.
int LineOfBar(const tCXSheetParams& sheet, int bar)
{
    const tStaffBar* b = sheet.Bars().GetBar(bar);
    return b ? b->LineIndex : -1;
}

}  // namespace

// ---- the scroll bar and the view -----------------------------------------------

void tCXStaffControl::UpdateScrollBar()
{
    const tRect interior = InteriorRect();
    // The scroll range is the part of the bitmap that does not fit: a bitmap of 1000 in an
    // interior of 600 gives Max 400.
    if (interior.Height() < m_bitmapHeight) {
        m_scrollBar.Max = m_bitmapHeight - interior.Height();
        m_scrollBar.Top = Top() + interior.Top;
        m_scrollBar.Left = Left() + interior.Right - m_scrollBar.Width;
        m_scrollBar.Height = interior.Height();
        m_scrollBar.Position = std::clamp(m_view.Top, 0, m_scrollBar.Max);
        m_scrollBarActive = true;
    } else {
        m_scrollBarActive = false;
        m_scrollBar.Max = 0;
        m_scrollBar.Position = 0;
        // Everything fits, so the view goes back to the whole bitmap; an offset left from an
        // earlier, taller layout would hide the top lines.
        m_view.Top = 0;
        m_view.Bottom = m_bitmapHeight;
        Invalidate();
    }
    // m_scrollBarActive stays apart from Visible because page following asks whether there is room
    // to scroll, not whether the bar is shown.
    m_scrollBar.Visible = m_scrollBarActive && m_visible;
    if (OnScrollBarChanged)
        OnScrollBarChanged();
}

void tCXStaffControl::SetScrollPosition(int position)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With Max 400, a request for 450 becomes 400.
    position = std::clamp(position, 0, std::max(m_scrollBar.Max, 0));
    // Taken before Top moves, since the height depends on both edges and the view must keep its
    // size.
    const int height = m_view.Height();
    m_scrollBar.Position = position;
    m_view.Top = position;
    m_view.Bottom = position + height;
    // Must follow the change to m_view. ScrollToBar reads m_range straight after a jump and needs
    // the new values.
    UpdateVisibleRange();
    Invalidate();
    if (OnScrollBarChanged)
        OnScrollBarChanged();
}

void tCXStaffControl::UpdateVisibleRange()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    // The tests for "< 0" below use a negative value as "not found yet", so each search must start
    // from the reset range.
    m_range = {};
    const tCXSheetParams& sheet = list->Sheet();
    const auto& lines = sheet.LineRects;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i <= count - 2; ++i) {
        const tSheetRect& r = lines[static_cast<std::size_t>(i)];
        if (r.top < m_view.Top && r.bottom > m_view.Top && m_range.FirstPartLine < 0)
            m_range.FirstPartLine = i;
        if (r.top >= m_view.Top && r.bottom >= m_view.Top) {
            m_range.FirstWholeLine = i;
            break;
        }
    }
    for (int i = count - 1; i >= std::max(m_range.FirstWholeLine, 0); --i) {
        const tSheetRect& r = lines[static_cast<std::size_t>(i)];
        if (r.top < m_view.Bottom && r.bottom > m_view.Bottom && m_range.LastPartLine < 0)
            m_range.LastPartLine = i;
        if (r.top <= m_view.Bottom && r.bottom <= m_view.Bottom) {
            m_range.LastWholeLine = i;
            break;
        }
    }
    const tStaffBars& bars = sheet.Bars();
    // A bar counts only when its full height is in view; one that is cut at either edge is left
    // out.
    auto inside = [&](const tStaffBar& bar) { return bar.Rect.top >= m_view.Top && bar.Rect.bottom <= m_view.Bottom; };
    for (int i = 0; i <= bars.Count() - 2; ++i)
        if (inside(*bars.GetBar(i))) {
            m_range.FirstBar = i;
            break;
        }
    if (m_range.FirstBar >= 0)
        for (int i = bars.Count() - 1; i >= 0; --i)
            if (inside(*bars.GetBar(i))) {
                m_range.LastBar = i;
                break;
            }
}

// ---- page following ------------------------------------------------------------------

void tCXStaffControl::ScrollToBar(int bar)
{
    tCXVoiceListStaff* list = GetVoiceList();
    // Repeated calls for the same bar end here, so they neither repaint nor disturb a running
    // glide.
    if (!m_visible || !list || bar == m_currentBar)
        return;
    const tCXSheetParams& sheet = list->Sheet();
    const bool shown = sheet.GetOption(kSheetCurrentBar);
    // The old mark has to go before m_currentBar changes, because DrawCurrentBarMark takes the bar
    // from that member.
    if (m_currentBar >= 0 && shown)
        DrawCurrentBarMark(true);
    m_currentBar = bar;
    if (bar >= 0 && shown) {
        PaintOverlays();
        Invalidate();
    }
    // A negative bar means no current bar. Following stops then, and also when the mark is
    // switched off.
    if (bar < 0 || !shown) {
        m_scrollTimer->SetEnabled(false);
        return;
    }
    if (!sheet.GetOption(kSheetFollowPlayback) || !m_scrollBarActive)
        return;
    const int line = LineOfBar(sheet, bar);
    if (line < 0)
        return;
    // Jumps the bar's line to the top of the view. With a range of 8 to 19, bars 8 and 20 jump and
    // bar 9 does not. A running glide is left to finish, as a jump would cut across it.
    if ((bar <= m_range.FirstBar || bar > m_range.LastBar) && !m_scrollTimer->Enabled())
        SetScrollPosition(sheet.LineRects[static_cast<std::size_t>(line)].top);
    // Read only now, since the jump above may have recomputed the range.
    const int lastWhole = m_range.LastWholeLine;
    const int after2 = LineOfBar(sheet, bar + 2);
    const int after1 = LineOfBar(sheet, bar + 1);
    // Looks ahead so the next line is in view before it is played. Two bars ahead is enough reason
    // only if the current line lies below the first whole one, so that moving up by a line does
    // not push it out; one bar ahead is reason enough by itself.
    const bool mustMove = (after2 >= 0 && after2 > lastWhole && m_range.FirstWholeLine < line) ||
                          (after1 >= 0 && after1 > lastWhole);
    auto* realTime = dynamic_cast<tCXVoiceListRealTime*>(list);
    const int lastLine = sheet.LineCount() - 1;
    const int barMs = realTime ? RealTime::RoundHalfEven(list->TimeSignature().BarDurationMs(realTime->Tempo())) : 0;
    // Without a meter or tempo a bar has no duration to glide over.
    if (mustMove && realTime && line != lastLine && barMs > 0) {
        // Spreads one line height over one bar. A height of 150 and a bar of 2000 ms give 7 + 1 =
        // 8 per tick, done after 19 of the bar's 20 ticks; 7 would reach only 140. The added 1
        // also keeps the step above zero when the division gives 0.
        m_scrollStep = sheet.Metrics.LineHeight * 100 / barMs + 1;
        m_scrollTarget = m_view.Top + sheet.Metrics.LineHeight;
        m_scrollTimer->SetInterval(kScrollInterval);
        m_scrollTimer->SetEnabled(true);
    } else {
        m_scrollTimer->SetEnabled(false);
    }
}

void tCXStaffControl::ScrollTimerTick()
{
    int position = m_scrollBar.Position + m_scrollStep;
    // Reaching Max must end the glide too. With Max 400, target 450 and step 8, the position is
    // clamped to 400 on each tick and would never get to 450, so the timer would run on. The
    // target set here is clamped in SetScrollPosition.
    if (position >= m_scrollTarget || position >= m_scrollBar.Max) {
        m_scrollTimer->SetEnabled(false);
        position = m_scrollTarget;
    }
    SetScrollPosition(position);
}

// ---- overlays ------------------------------------------------------------------

void tCXStaffControl::PaintOverlays()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list || !m_canvas)
        return;
    // The pitch items are replayed from the start. CurveX moves the note index only forwards, so
    // an index left from the last paint would put early items on late notes.
    m_curveNote = 0;
    m_curveLine = 0;
    m_curvePenDown = false;
    if (auto* pitch = dynamic_cast<tCXVoiceListPitch*>(list))
        DrawPitchItems(pitch->Pitches());
    // Uses the positions that TapDown and TapUp stored in each clap; nothing is placed again here.
    if (auto* rhythm = dynamic_cast<tCXVoiceListRhythm*>(list); rhythm && list->Sheet().GetOption(kSheetTapMarks))
        for (const tClap* clap : rhythm->Claps())
            DrawTapMark(*clap);
    DrawCurrentBarMark(false);
    for (tCXStaffVoice* voice : list->GetVisibleVoices())
        for (const tCXNoteEx* note : *voice)
            DrawEvaluationMark(*note);
}

void tCXStaffControl::DrawCurrentBarMark(bool erase)
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list || !m_canvas || !list->Sheet().GetOption(kSheetCurrentBar))
        return;
    const tStaffBar* bar = list->Sheet().Bars().GetBar(m_currentBar);
    if (!bar)
        return;
    // The mark covers the lowest 30 percent of the bar: for a box from 200 to 300 it starts at
    // 270. Drawing and erasing share this rectangle, so they cover the same area.
    const int top = bar->Rect.bottom - (bar->Rect.bottom - bar->Rect.top) * 30 / 100;
    if (erase)
        FillBackground({bar->Rect.left, top, bar->Rect.right, bar->Rect.bottom});
    else
        FillBox(bar->Rect.left, top, bar->Rect.right, bar->Rect.bottom, StaffColours::kGreen);
}

void tCXStaffControl::DrawEvaluationMark(const tCXNoteEx& note)
{
    if (!m_pictures || !m_canvas || note.ColourIndex == 7 || InstrumentImages::EvaluationIconIndex(note.ColourIndex) < 0)
        return;
    const tRect row = NoteRow(note);
    // Starts below whichever reaches lower, the note or its row, and moves down by another m_step,
    // the height of a tap mark, when those are shown.
    const int top = std::max<int>(note.BoundsRect().bottom, row.Bottom) + Pct(50) + (m_showTapMarks ? m_step : 0) - 4;
    m_pictures->DrawEvaluationIcon(*m_canvas, note.BasePoint.x, top, note.ColourIndex);
}

// ---- the pitch curve -------------------------------------------------------------

int tCXStaffControl::CurveX(int timeMs, int& noteIndex) const
{
    auto* list = dynamic_cast<tCXVoiceListRealTime*>(GetVoiceList());
    const tCXStaffVoice* voice = list ? list->MainVoice() : nullptr;
    if (!voice || voice->IsEmpty())
        return 0;
    noteIndex = std::clamp(noteIndex, 0, voice->Count() - 1);
    // Advances the caller's index to the last note that starts before the time, and never goes
    // back. With starts at 0, 500 and 1000, a time of 1200 gives note 2, while exactly 500 stays
    // on note 0. Items should therefore come in time order.
    while (noteIndex + 1 < voice->Count() && RealTime::NoteStartMs(*voice->GetNote(noteIndex + 1)) < timeMs)
        ++noteIndex;
    return list->CursorXAtTime(timeMs, noteIndex);
}

void tCXStaffControl::DrawPitchItems(const tListOfPitch& items)
{
    auto* list = dynamic_cast<tCXVoiceListRealTime*>(GetVoiceList());
    // These checks also cover DrawPitchItem, which casts the list and uses the main voice without
    // testing them again.
    if (!m_showPitchCurve || !m_canvas || !list || !list->MainVoice() || list->MainVoice()->IsEmpty())
        return;
    for (const tPitchItem* item : items)
        DrawPitchItem(*item, list->TimeOffset());
}

void tCXStaffControl::DrawPitchItem(const tPitchItem& item, int delay)
{
    auto* list = static_cast<tCXVoiceListRealTime*>(GetVoiceList());
    const tCXStaffVoice& voice = *list->MainVoice();
    const tCXSheetParams& sheet = list->Sheet();
    m_canvas->SetPenStyle(tPenStyle::Solid);
    m_canvas->SetPenWidth(2);
    m_canvas->SetPenColour(StaffColours::kSkyBlue);
    auto lineOfNote = [&](int index) { return LineOfBar(sheet, voice.GetNote(index)->BarNumber); };
    // An end time of 0 marks a single point rather than a span. It is joined to the point before
    // it only if the pen is down and both lie on the same staff line.
    if (item.EndTime == 0) {
        const int t = item.StartTime - delay;
        const int x = CurveX(t, m_curveNote);
        const int y = list->StaffYAtTime(m_curveNote, item);
        const int line = lineOfNote(m_curveNote);
        if (m_curvePenDown && line == m_curveLine)
            m_canvas->Line(m_curvePoint.x, m_curvePoint.y, x, y);
        m_curvePoint = {x, y};
        m_curveLine = line;
        // Takes effect at the next point: after a pitch below 1 no stroke leads on, so a gap in
        // the sound stays a gap in the curve.
        m_curvePenDown = item.Pitch >= 1;
        return;
    }
    // Works on copies, so that finding the end of the span does not move the shared index.
    int startNote = m_curveNote;
    const int x1 = CurveX(item.StartTime - delay, startNote);
    int endNote = startNote;
    const int x2 = CurveX(item.EndTime - delay, endNote);
    const int y1 = list->StaffYAtTime(startNote, item);
    const int line1 = lineOfNote(startNote);
    const int line2 = lineOfNote(endNote);
    // A span on one line is level at the pitch's height. An unknown line is treated the same way,
    // as there is no line break to draw around.
    if (line1 == line2 || line1 < 0 || line2 < 0) {
        m_canvas->Line(x1, y1, x2, y1);
    } else {
        // Along each line to its last bar, on from the next line's first bar.
        const tStaffBar* last = sheet.Bars().GetBar(sheet.Bars().LastBarOfSystem(line1));
        m_canvas->Line(x1, y1, last ? last->Rect.right : x1, y1);
        // The height is worked out again at the end note, because the same pitch lies further down
        // the sheet on the next line.
        const int y2 = list->StaffYAtTime(endNote, item);
        const tStaffBar* first = sheet.Bars().GetBar(sheet.Bars().FirstBarOfSystem(line2));
        m_canvas->Line(first ? first->Rect.left : x2, y2, x2, y2);
    }
    // Keeps the start note, not the end note: the next item may begin before the end note does,
    // and CurveX could not step back to it.
    m_curveNote = startNote;
}

// ---- tap marks -----------------------------------------------------------------------

int tCXStaffControl::ClapX(int timeMs, int noteIndex) const
{
    auto* list = dynamic_cast<tCXVoiceListRealTime*>(GetVoiceList());
    const tCXStaffVoice* voice = list ? list->MainVoice() : nullptr;
    if (!voice || voice->IsEmpty())
        return 0;
    int i = std::clamp(noteIndex, 0, voice->Count() - 1);
    // A tap ahead of its note is measured from the note before, so it appears in the space leading
    // up to the note it was meant for.
    if (i > 0 && timeMs < RealTime::NoteStartMs(*voice->GetNote(i)))
        --i;
    const tCXNoteEx& note = *voice->GetNote(i);
    const int start = RealTime::NoteStartMs(note);
    const int duration = RealTime::RoundHalfEven(note.GetDurationMs(list->Tempo()));
    // A note of no length keeps its taps on itself.
    if (duration <= 0)
        return note.BasePoint.x;
    int w = note.ColumnWidth();
    // Before a barline or at the end of the voice the width stretches to the bar's right edge, so
    // late taps use that space as well.
    if (note.BarlineCode != 0 || i == voice->Count() - 1)
        w = std::max(w, BarRightOf(note) - note.BasePoint.x);
    // Share of the note's time turned into a share of its width. For a note at x 100, width 40,
    // start 1000 and duration 500, a tap at 1250 lands on 120.
    const int dx = static_cast<int>(std::lround(static_cast<double>(w) * (timeMs - start) / duration));
    // Whatever exceeds the width is carried over to the next note. In the same example a tap at
    // 1600 gives 48, so with the next note at 150 it lands on 158.
    if (dx > w && i + 1 < voice->Count())
        return voice->GetNote(i + 1)->BasePoint.x + dx - w;
    return note.BasePoint.x + dx;
}

void tCXStaffControl::TapDown(tClap& clap)
{
    auto* list = dynamic_cast<tCXVoiceListRealTime*>(GetVoiceList());
    const tCXStaffVoice* voice = list ? list->MainVoice() : nullptr;
    if (!voice || clap.NoteIndex < 0 || clap.NoteIndex >= voice->Count())
        return;
    clap.StartX = ClapX(clap.Time, clap.NoteIndex);
    const tRect row = NoteRow(*voice->GetNote(clap.NoteIndex));
    // Only as wide as the onset triangle for now; TapUp later extends the right edge.
    clap.Rect1 = {clap.StartX - Pct(30), row.Top, clap.StartX + Pct(30) + 1, row.Top + m_step};
    clap.Rect2 = {};
    DrawTapMark(clap);
    Invalidate();
}

void tCXStaffControl::TapUp(tClap& clap)
{
    auto* list = dynamic_cast<tCXVoiceListRealTime*>(GetVoiceList());
    const tCXStaffVoice* voice = list ? list->MainVoice() : nullptr;
    // A clap without a release note keeps the plain onset mark from TapDown.
    if (!voice || clap.ReleaseNoteIndex < 0 || clap.ReleaseNoteIndex >= voice->Count() || clap.NoteIndex < 0 ||
        clap.NoteIndex >= voice->Count())
        return;
    clap.EndX = ClapX(clap.ReleaseTime, clap.ReleaseNoteIndex);
    const tCXNoteEx& start = *voice->GetNote(clap.NoteIndex);
    const tCXNoteEx& end = *voice->GetNote(clap.ReleaseNoteIndex);
    const tCXSheetParams& sheet = list->Sheet();
    if (LineOfBar(sheet, start.BarNumber) == LineOfBar(sheet, end.BarNumber)) {
        clap.Rect1.right = clap.EndX + 1;
        clap.Rect2 = {};
    } else {
        // The hold crosses a line break: Rect1 runs to the end of the first row, and Rect2 picks
        // up at the notes' left edge on the row of the release.
        clap.Rect1.right = NoteRow(start).Right;
        const tRect row = NoteRow(end);
        clap.Rect2 = {m_header.NotesX, row.Top, clap.EndX + 1, row.Top + m_step};
    }
    DrawTapMark(clap);
    Invalidate();
}

void tCXStaffControl::PlaceAllTapMarks()
{
    auto* list = dynamic_cast<tCXVoiceListRhythm*>(GetVoiceList());
    if (!list)
        return;
    ICanvas* canvas = m_canvas;
    m_canvas = nullptr;   // placing only; the overlays draw them
    // Down comes before up, because TapUp only extends the Rect1 that TapDown builds.
    for (tClap* clap : list->Claps()) {
        TapDown(*clap);
        TapUp(*clap);
    }
    m_canvas = canvas;
}

void tCXStaffControl::DrawTapMark(const tClap& clap)
{
    if (!m_showTapMarks || !m_canvas)
        return;
    // Pen and brush are put back at the end, so the mark leaves no trace in what is drawn after
    // it.
    const tPenStyle penStyle = m_canvas->PenStyle();
    const tCanvasColour penColour = m_canvas->PenColour();
    const int penWidth = m_canvas->PenWidth();
    const tBrushStyle brushStyle = m_canvas->BrushStyle();
    const tCanvasColour brushColour = m_canvas->BrushColour();
    const int half = Pct(30);
    // A fresh tap is 2 * half + 1 wide. With half at 6 that is 13, and a hold shows only above 18,
    // so a short press stays a single triangle.
    const bool isLong = clap.ReleaseNoteIndex >= 0 && clap.Rect1.right - clap.Rect1.left > 3 * half;
    if (isLong) {
        const tCanvasColour colour = StaffColours::RelationColour(clap.ReleaseMark);
        // Drawn before the onset triangle, which then covers the start of the line.
        DrawLine(clap.StartX, clap.Rect1.bottom - 1, clap.Rect1.right, clap.Rect1.bottom - 1, colour, 2);
        if (clap.Rect2.right > clap.Rect2.left)
            DrawLine(clap.Rect2.left, clap.Rect2.bottom - 1, clap.Rect2.right, clap.Rect2.bottom - 1, colour, 2);
    }
    m_canvas->SetPenStyle(tPenStyle::Solid);
    m_canvas->SetPenWidth(1);
    m_canvas->SetPenColour(StaffColours::kGrey);
    m_canvas->SetBrushStyle(tBrushStyle::Solid);
    m_canvas->SetBrushColour(StaffColours::RelationColour(clap.OnsetMark));
    m_canvas->Triangle(clap.StartX, clap.Rect1.top, clap.StartX - half, clap.Rect1.bottom, clap.StartX + half,
                       clap.Rect1.bottom);
    if (isLong) {
        // The release triangle goes where the hold ends: on the second row if the mark wrapped,
        // otherwise on the first.
        const tLabelRect& r = clap.Rect2.right > clap.Rect2.left ? clap.Rect2 : clap.Rect1;
        const int small = Pct(12);
        m_canvas->SetBrushColour(StaffColours::RelationColour(clap.ReleaseMark));
        m_canvas->Triangle(clap.EndX, r.top + Pct(40), clap.EndX - small, r.bottom, clap.EndX + small, r.bottom);
    }
    m_canvas->SetPenStyle(penStyle);
    m_canvas->SetPenColour(penColour);
    m_canvas->SetPenWidth(penWidth);
    m_canvas->SetBrushStyle(brushStyle);
    m_canvas->SetBrushColour(brushColour);
}
