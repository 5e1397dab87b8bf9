// Drawing of the staff's score into the sheet bitmap, and the input cursor.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "instruments/editmanager.h"
#include "instruments/staffcontrol.h"
#include "music/canvas.h"
#include "music/labeldraw.h"
#include "music/labels.h"
#include "music/sheetlayout.h"
#include "music/sheetoptions.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

bool PitchedClef(int clef) { return IsPitchedClef(clef); }

// Entries are read from the front in the order a signature adds its accidentals, so two sharps use
// 77 and 72. There are six of each, and DrawSystemLine caps its loop at six to stay inside the
// arrays.
constexpr int kSharpPitches[6] = {77, 72, 79, 74, 69, 76};
constexpr int kFlatPitches[6] = {71, 76, 69, 74, 67, 72};

// The pitch shift of key-signature positions from the treble clef's.
int KeyShift(int clef)
{
    // The result is added to a pitch from the tables above before the stave turns it into a
    // height. For the bass clef the first sharp becomes 77 - 24 = 53, for the alto clef 77 - 12 =
    // 65. Clefs without a case of their own use the treble pitches unchanged.
    switch (clef) {
    case kClefBass: return -24;
    case kClefAlto:
    case kClefTrebleOctaveDown: return -12;
    default: return 0;
    }
}

// How far (hundredths of a step) a ledger line reaches beyond a whole head's side.
constexpr int kWholeHeadLedgerPct = 30;

// Step texts for 1 to 4 semitones.
constexpr int kTxtIntervalStepFirst = 3581;

}  // namespace

// ---- primitives ------------------------------------------------------------

void tCXStaffControl::FillBackground(const tRect& rect)
{
    if (!m_canvas)
        return;
    // When a picture set is present it paints the whole background itself. The plain white box is
    // the fallback without one.
    if (m_pictures) {
        m_pictures->DrawStaffBackground(*m_canvas, rect);
        return;
    }
    FillBox(rect.Left, rect.Top, rect.Right, rect.Bottom, StaffColours::kWhite);
}

// Style, colour and width are set on each call, so a caller need not know what pen the previous
// drawing left behind. The pen stays changed afterwards. The canvas is used without a null test,
// which RenderSheet makes before any of its drawing starts.
void tCXStaffControl::DrawLine(int x1, int y1, int x2, int y2, tCanvasColour colour, int width)
{
    m_canvas->SetPenStyle(tPenStyle::Solid);
    m_canvas->SetPenColour(colour);
    m_canvas->SetPenWidth(width);
    m_canvas->Line(x1, y1, x2, y2);
}

void tCXStaffControl::FillBox(int left, int top, int right, int bottom, tCanvasColour colour)
{
    m_canvas->SetBrushStyle(tBrushStyle::Solid);
    m_canvas->SetBrushColour(colour);
    m_canvas->FillRect(left, top, right, bottom);
}

// ---- the sheet -----------------------------------------------------------------

void tCXStaffControl::PrepareInterior(const tRect& rect)
{
    if (!m_visible || !GetVoiceList())
        return;
    // RenderSheet sets m_pending to 4 when it has finished, so 4 means that the bitmap is up to
    // date. Any other value leads to a full render, with the overlays painted on top of the fresh
    // sheet.
    if (m_pending != 4) {
        RenderSheet({0, 0, m_bitmapWidth, m_bitmapHeight});
        PaintOverlays();
    }
}

// The rectangle merely decides whether to draw at all: if it meets the bitmap, the whole bitmap is
// rebuilt from the background up. Later steps paint over earlier ones, so the order of the calls
// is also the stacking order.
void tCXStaffControl::RenderSheet(const tRect& rect)
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list || !m_canvas || m_rendering ||
        !InstrumentGlobals::RectsMeet(rect, {0, 0, m_bitmapWidth, m_bitmapHeight}))
        return;
    // This flag turns away a nested call while a render is running. It is cleared at the very end,
    // so a new early return below this line would have to clear it too, or no later render would
    // start.
    m_rendering = true;
    FillBackground({0, 0, m_bitmapWidth, m_bitmapHeight});
    tCXSheetParams& sheet = list->Sheet();
    if (sheet.Staves().Count() > 0)
        LayoutStep();
    if (m_renderer)
        m_renderer->UseMusicFont();
    // Staff lines, clefs and header signs need the renderer. Without one, the background, the
    // cursor picture and the bar lines can still be drawn.
    if (m_renderer) {
        for (int line = 0; line < sheet.LineCount(); ++line)
            DrawSystemLine(line);
        DrawStaffNames();
        // The lowest bit alone counts here: modes 1 and 3 show the mark, mode 2 does not.
        if (list->SwingMode() & 1)
            DrawSwingMark();
    }
    if (sheet.Bars().Count() > 0 && sheet.Staves().Count() > 0) {
        LayoutStep();
        tCXEditVoice* edit = EditVoice();
        if (edit && edit->CursorShown) {
            LayoutStep();
            // The cursor is clipped to the visible part of the sheet and drawn before the notes,
            // so that heads and stems stay on top of it. Its rectangle is the one GetCursorRect
            // stored last.
            const tRect shown = InstrumentGlobals::IntersectRect(m_cursorRect, m_view);
            if (m_pictures && !shown.IsEmpty())
                m_pictures->DrawInputCursor(*m_canvas, shown);
        }
        DrawAccidentalChoice();
        if (m_renderer) {
            DrawColumns();
            // Heads, ledger lines and labels of all visible voices are already in place from
            // DrawColumns. DrawBeams has to precede DrawTupletBrackets, because it stores the stem
            // ends that the brackets must clear.
            for (tCXStaffVoice* voice : list->GetVisibleVoices()) {
                if (voice->Hidden)
                    continue;
                DrawBeams(*voice);
                DrawTupletBrackets(*voice);
                DrawTies(*voice);
                DrawRests(*voice);
                if (voice->ShowIntervalSteps)
                    DrawIntervalSteps(*voice);
            }
        }
        DrawBarLines();
    }
    DrawPageLabel();
    // From here on PrepareInterior treats the bitmap as current and skips rendering until
    // m_pending changes.
    m_pending = 4;
    m_rendering = false;
}

// Draws what belongs to one line of the sheet apart from notes and bar lines: staff lines, joining
// line, braces, clefs, staff mark, key signature and, depending on the line, the time signature or
// a bar number. It uses m_renderer unchecked, so the caller must have one.
void tCXStaffControl::DrawSystemLine(int line)
{
    tCXVoiceListStaff* list = GetVoiceList();
    tCXSheetParams& sheet = list->Sheet();
    const tSystem& system = sheet.Staves();
    const int thin = ThinPen();
    auto rowOf = [&](const tStave& stave) -> tSheetRect {
        // A stave with fewer rows than the sheet has lines yields an empty rectangle instead of an
        // access past the end of its rows.
        return line < static_cast<int>(stave.Rows().size()) ? stave.Rows()[static_cast<std::size_t>(line)]
                                                            : tSheetRect{};
    };
    // Staff lines; they end at the closing bar line of the last bar.
    const int linesEnd = StaffLinesEnd(line);
    for (const tStave* stave : system) {
        const tSheetRect row = rowOf(*stave);
        // StaffLinesEnd answers -1 when the row is not to be shortened. Otherwise the lines stop
        // at the closing bar line, but are never drawn beyond the row's own right edge.
        const int right = linesEnd >= 0 ? std::min(row.right, linesEnd) : row.right;
        // A rhythm stave has a single line, one step below the top of its row. The other staves
        // get five: with top 100 and step 10 they lie at 100, 110, 120, 130 and 140.
        if (stave->Clef == kClefRhythm) {
            DrawLine(row.left, row.top + m_step, right, row.top + m_step, StaffColours::kBlack, thin);
            continue;
        }
        for (int k = 0; k <= 4; ++k)
            DrawLine(row.left, row.top + k * m_step, right, row.top + k * m_step, StaffColours::kBlack, thin);
    }
    if (system.Count() >= 2) {
        const tSheetRect first = rowOf(*system.First());
        const tSheetRect last = rowOf(*system.Last());
        DrawLine(first.left, first.top, first.left, last.top + system.Last()->GetStaffHeight(),
                 StaffColours::kBlack, thin);
        // Braces over the rows of braced staves.
        if (m_pictures && m_pictures->BraceWidth() > 0) {
            for (int i = 0; i < system.Count(); ++i) {
                const int partner = system.PartnerOf(i);
                // Each pair is met twice, once from either side, and is drawn from its upper
                // stave. With staves 0 and 1 paired, index 0 finds partner 1 and draws, while
                // index 1 finds partner 0 and is passed over.
                if (partner <= i)
                    continue;
                const tSheetRect upper = rowOf(*system.GetStave(i));
                const tSheetRect lower = rowOf(*system.GetStave(partner));
                m_pictures->DrawBraces(*m_canvas, {upper.left - m_pictures->BraceWidth(), upper.top, upper.left,
                                                   lower.top + system.GetStave(partner)->GetStaffHeight() + 1});
            }
        }
    }
    // Clefs at their anchor lines.
    m_canvas->SetFontColour(StaffColours::kBlack);
    for (const tStave* stave : system) {
        const tSheetRect row = rowOf(*stave);
        const int middle = row.top + stave->GetStaffHeight() / 2;
        // The anchor is the staff line that the clef names. With top 100, step 10 and height 40
        // the middle is 120: treble clefs go to 130, the second line from the bottom, and the bass
        // clef to 110, the second from the top. Other clefs stay on the middle.
        int y = middle;
        if (stave->Clef == kClefTreble || stave->Clef == kClefTrebleOctaveDown)
            y = middle + m_step;
        else if (stave->Clef == kClefBass)
            y = middle - m_step;
        if (stave->Clef != 5)
            m_renderer->DrawClef(m_header.ClefX, y, stave->Clef);
    }
    // The current staff.
    if (auto* question = dynamic_cast<tCXQuestionVoiceList*>(list); question && question->StaffMark != 0) {
        const tCXStaffVoice* current = list->GetActiveVoice();
        // In an edit list the voice being edited takes precedence over the active voice. Without a
        // current voice there, the active one keeps the mark.
        if (auto* edit = dynamic_cast<tCXVoiceListEdit*>(list); edit && edit->GetCurrentVoice())
            current = edit->GetCurrentVoice();
        if (current)
            if (const tStave* stave = system.GetStave(current->StaffIndex())) {
                const tSheetRect row = rowOf(*stave);
                // The strip ends one thin pen width before the row's left edge, which keeps it
                // clear of the line joining the staves there.
                FillBox(row.left - Pct(50), row.top, row.left - thin, row.top + stave->GetStaffHeight() + 1,
                        StaffColours::kStaffMark);
            }
    }
    // Key signature.
    const int signature = list->Key().Signature();
    // A positive signature counts sharps, a negative one flats, and zero draws nothing. For -3 in
    // the bass clef the pitches are 71, 76 and 69 less 24, that is 47, 52 and 45, each placed one
    // KeyAccidentalWidth further right.
    if (sheet.GetOption(kSheetKeySignature) && signature != 0) {
        const bool sharps = signature > 0;
        for (const tStave* stave : system) {
            if (!PitchedClef(stave->Clef))
                continue;
            const tSheetRect row = rowOf(*stave);
            for (int k = 0; k < std::min(std::abs(signature), 6); ++k) {
                const int pitch = (sharps ? kSharpPitches[k] : kFlatPitches[k]) + KeyShift(stave->Clef);
                m_renderer->DrawAccidental(m_header.KeyX + k * m_header.KeyAccidentalWidth,
                                           row.top + stave->PitchToY(pitch), 0, sharps ? atSharp : atFlat, 100,
                                           false);
            }
        }
    }
    // The first line holds either reference tones or the time signature, never both, as they share
    // the same place in the header. Later lines can show a bar number instead.
    if (line == 0) {
        // Only the group a cue selects is shown, as on the piano and the guitar.
        const bool references = sheet.GetOption(kSheetReferenceTones) && list->Key().SelectedReferenceTones().Count() > 0;
        if (references) {
            DrawReferenceTones();
        } else if (sheet.GetOption(kSheetTimeSignature) && list->TimeSignature().Preset() != 0) {
            // The digits stand on the line two steps below the middle: on a
            // five-line staff the numerator fills the upper half, the
            // denominator the lower one.
            for (const tStave* stave : system)
                m_renderer->DrawTimeSignature(m_header.TimeSigX, TimeSignatureBaseY(*stave, rowOf(*stave).top),
                                              list->TimeSignature().Numerator(),
                                              list->TimeSignature().BeatDenominator());
        }
    } else if (ShowBarNumbers && system.Count() > 0) {
        const int first = sheet.Bars().FirstBarOfSystem(line);
        // Bars are counted from zero and shown from one, so a line that begins with bar index 8 is
        // labelled 9. A negative index means that no bar starts this line, and nothing is written.
        if (first >= 0)
            m_renderer->DrawText(sheet.Margins().left, rowOf(*system.First()).top - 4 * m_step,
                                 std::to_string(first + 1), StaffColours::kBlack, 180);
    }
}

int tCXStaffControl::TimeSignatureBaseY(const tStave& stave, int rowTop) const
{
    // With row top 100, height 40 and step 10 this gives 100 + 20 + 20 = 140, the bottom line of a
    // five-line staff.
    return rowTop + stave.GetStaffHeight() / 2 + 2 * m_step;
}

// Gives the x at which the staff lines of this line must stop, or -1 for no limit. A limit exists
// only on the line holding the sheet's last bar, and only when bar lines are switched on and that
// bar has one.
int tCXStaffControl::StaffLinesEnd(int line) const
{
    const tCXVoiceListStaff* list = GetVoiceList();
    if (!list || !list->Sheet().GetOption(kSheetBarLines))
        return -1;
    const tStaffBars& bars = list->Sheet().Bars();
    const tStaffBar* last = bars.GetBar(bars.Count() - 1);
    // The flags 1 to 5 are the ones DrawBarLines has a drawing for. A new kind of bar line must be
    // added in both places, or the staff lines will run past it.
    if (!last || last->LineIndex != line || last->Flag < 1 || last->Flag > 5)
        return -1;
    return last->Rect.right;
}

// Draws the selected tones one above the other at the time signature's centre, on the first row of
// the stave being edited. Without an edit voice the list's first voice decides the stave, and
// without that stave 0 is used.
void tCXStaffControl::DrawReferenceTones()
{
    tCXVoiceListStaff* list = GetVoiceList();
    const tCXStaffVoice* voice = EditVoice();
    if (!voice)
        if (auto* realTime = dynamic_cast<tCXQuestionVoiceList*>(list))
            voice = realTime->FirstVoice();
    const tStave* stave = list->System().GetStave(voice ? voice->StaffIndex() : 0);
    if (!stave || stave->Rows().empty())
        return;
    for (tCXNoteEx* note : list->Key().SelectedReferenceTones()) {
        // Their ledger lines belong to the same staff.
        note->BarNumber = 0;
        note->SetStaveIndex(voice ? voice->StaffIndex() : 0);
        // The tones get their position here on every render. Stave index and base point must be
        // set before DrawLedgerLines and DrawNote, since these place their strokes from the values
        // in the note.
        note->BasePoint = {m_header.TimeSigCentre, stave->Rows().front().top + stave->PitchToY(note->GetStaffPitch())};
        note->OffsetPoint = StemOffset(*note, !note->StemDown);
        DrawLedgerLines(*note);
        m_canvas->SetFontColour(StaffColours::kBlack);
        m_renderer->DrawNote(*note, note->StemDown ? 1 : 0, 0, 0);
    }
}

void tCXStaffControl::DrawStaffNames()
{
    tCXVoiceListStaff* list = GetVoiceList();
    int index = -1;
    for (const tStave* stave : list->System()) {
        // The counter moves on before any stave is skipped, so that it still matches the stave
        // when StaveMarks is asked for its marks below.
        ++index;
        tCXLabelStave* label = stave->Label();
        if (!label || stave->Rows().empty())
            continue;
        const tSheetRect row = stave->Rows().front();
        // The layout has to run before the label's Bounds are read for its width.
        CXLabel::LayoutInTextFont(*m_renderer, *label, m_step, false);
        const int above = stave->Clef == kClefBass || stave->Clef == kClefAlto ? Pct(50)
                          : stave->Clef == kClefRhythm                          ? Pct(200)
                                                                                 : Pct(170);
        const int left = row.left + Pct(15);
        const int right = left + (label->Bounds.right - label->Bounds.left);
        // The name stands above the highest note of its staff and that
        // note's accidental when the notes climb over the staff (a chord high
        // above the bass staff): a flat reaches a line space over its head.
        int bottom = row.top - above;
        if (const tStaveMarks* marks = list->StaveMarks(index); marks && marks->HighestPitch >= 0) {
            // The distance between pitches 64 and 60 on this stave serves as the line space, with
            // at least 1. Smaller y is higher, so min picks the higher place: with row top 100, a
            // usual gap of 17 and the top note 20 above the row, the choice is between 83 and 100
            // - 20 - 20 = 60, and 60 wins.
            const int space = std::max(std::abs(stave->PitchToY(64) - stave->PitchToY(60)), 1);
            bottom = std::min(bottom, row.top + stave->PitchToY(marks->HighestPitch) - 2 * space);
        }
        label->SetRect({left, bottom - label->GetHeight(), right, bottom});
        CXLabel::DrawLabel(*m_renderer, *label);
    }
}

void tCXStaffControl::DrawSwingMark()
{
    // The mark is drawn at half the staff's size, but never below 4: step 12 gives 6, step 6 gives
    // 4. The renderer's scale is shared with all other drawing, so it must be put back at the end
    // on every path.
    const int saved = m_renderer->StaffScale;
    const int scale = std::max(4, m_step / 2);
    m_renderer->StaffScale = scale;
    m_canvas->SetFontColour(StaffColours::kBlack);
    const int x = m_step;
    const int y = 5 * scale + InteriorRect().Top;
    auto eighth = [&](int at) {
        m_renderer->DrawNoteHead(at, y, {at + m_renderer->Scale(56), y}, 0, 1, 4);
    };
    eighth(x);
    eighth(x + m_renderer->Scale(210));
    // The beam runs from the stem of the first head to that of the second. Stems sit 56 from the
    // head's x and the heads are 210 apart, hence 56 to 266. The group of three below works alike:
    // its last head is at 280, so its beam ends at 336.
    FillBox(x + m_renderer->Scale(56), y - m_renderer->Scale(350), x + m_renderer->Scale(266),
            y - m_renderer->Scale(300), StaffColours::kBlack);
    m_renderer->DrawText(x + m_renderer->Scale(360), y - m_renderer->Scale(140), "=", StaffColours::kBlack, 180);
    const int x2 = x + m_renderer->Scale(760);
    for (int i = 0; i < 3; ++i)
        eighth(x2 + i * m_renderer->Scale(140));
    m_canvas->SetPenColour(StaffColours::kBlack);
    m_canvas->SetPenWidth(1);
    m_canvas->Bezier(x2, y - m_renderer->Scale(300), x2 + m_renderer->Scale(40), y - m_renderer->Scale(380),
                     x2 + m_renderer->Scale(100), y - m_renderer->Scale(380), x2 + m_renderer->Scale(140),
                     y - m_renderer->Scale(300));
    m_renderer->DrawText(x2 + m_renderer->Scale(50), y - m_renderer->Scale(370) - m_renderer->Scale(180), "3",
                         StaffColours::kBlack, 140);
    FillBox(x2 + m_renderer->Scale(56), y - m_renderer->Scale(350), x2 + m_renderer->Scale(336),
            y - m_renderer->Scale(300), StaffColours::kBlack);
    m_renderer->StaffScale = saved;
    m_renderer->UseMusicFont();
}

void tCXStaffControl::DrawAccidentalChoice()
{
    tCXNoteEx* drag = DragTone();
    tCXEditVoice* edit = EditVoice();
    // The picture appears while a tone is held with the mouse button pressed in an enabled
    // control, and not with the rubber cursor, in a voice of fixed pitch, or for a tone without a
    // pitch.
    if (!m_pictures || !drag || !edit || GetDragState() != kDragPressed || !Enabled || !MouseAccidentals ||
        Cursor() == crRubber || edit->FixedPitch || drag->GetPitch() < 0)
        return;
    // The picture stands at y 0 in the column of the held tone, and tones in the top range get
    // none. With a highest pitch of 96, pitch 75 still shows it and 76 does not.
    if (drag->GetPitch() >= HighestPitch() - 20)
        return;
    m_pictures->DrawMouseAccidentals(*m_canvas, drag->BasePoint.x, 0);
}

// ---- notes -----------------------------------------------------------------------

void tCXStaffControl::DrawColumns()
{
    tCXVoiceListStaff* list = GetVoiceList();
    std::vector<tCXStaffVoice*> voices;
    for (tCXStaffVoice* voice : list->GetVisibleVoices())
        voices.push_back(voice);
    std::vector<int> index(voices.size(), 0);
    const tCXSheetParams& sheet = list->Sheet();
    for (;;) {
        // -1 stands for no note found, which ends the loop once every voice is used up. Start
        // ticks must therefore not be negative.
        int tick = -1;
        for (std::size_t v = 0; v < voices.size(); ++v)
            if (index[v] < voices[v]->Count()) {
                const int start = voices[v]->GetNote(index[v])->StartTicks;
                if (tick < 0 || start < tick)
                    tick = start;
            }
        if (tick < 0)
            break;
        for (std::size_t v = 0; v < voices.size(); ++v) {
            tCXStaffVoice& voice = *voices[v];
            // The chord has to be worked out before the inner loop moves the index on, because the
            // search begins at the first note not yet drawn.
            const tChordStem chord = ChordStemAt(voice, index[v], tick);
            while (index[v] < voice.Count() && voice.GetNote(index[v])->StartTicks <= tick) {
                tCXNoteEx& note = *voice.GetNote(index[v]);
                ++index[v];
                // Hidden voices and rests still pass through the loop, so that the index moves on.
                // They are spared the head and ledger lines, while the label and chord symbol code
                // below runs for them as well. Rests get their sign later in DrawRests.
                if (!voice.Hidden && !note.Rest) {
                    // Ledger lines come first so that the head is painted over them.
                    DrawLedgerLines(note);
                    DrawNote(voice, note, chord.end && &note != chord.end);
                    if (&note == chord.end) {
                        // One stem for the chord: from its far head to the head the flag hangs on.
                        m_canvas->SetFontColour(NoteColour(note));
                        m_renderer->DrawVerticalLine(note.GetDrawPosition(), chord.farY);
                        m_canvas->SetFontColour(StaffColours::kBlack);
                    }
                }
                DrawNoteLabel(note);
                // A tied note continues the one before it, so it does not get the chord symbol a
                // second time.
                if (voice.ChordSymbolFlag() && !note.Tied) {
                    const tStaffBar* bar = sheet.Bars().GetBar(note.BarNumber);
                    // A note whose bar is not found is treated as standing on the first line. The
                    // range test then covers sheets without line rectangles.
                    const int line = bar ? bar->LineIndex : 0;
                    if (line >= 0 && line < static_cast<int>(sheet.LineRects.size()))
                        m_renderer->DrawChordSymbol(note, sheet.LineRects[static_cast<std::size_t>(line)].top);
                }
            }
        }
    }
}

void tCXStaffControl::DrawLedgerLines(tCXNoteEx& note)
{
    if (note.Rest)
        return;
    tCXVoiceListStaff* list = GetVoiceList();
    const tStave* stave = list->System().GetStave(note.StaveIndex);
    if (!stave || !PitchedClef(stave->Clef))
        return;
    const tRect row = NoteRow(note);
    int top = row.Top;
    // When the note's row comes back with top and bottom both 0, the first row of the stave takes
    // its place.
    if (top == 0 && row.Bottom == 0 && !stave->Rows().empty())
        top = stave->Rows().front().top;
    const int bottom = top + stave->GetStaffHeight();
    const int x = note.BasePoint.x;
    const int y = note.BasePoint.y;
    int left = x - m_step;
    int right = x + m_step;
    const bool wholeHead = note.NoteValue == 6 || note.NoteValue == 0;
    if (m_fontStyle == 1 && wholeHead)
        right += m_halfStep;
    // With x 200 and step 10 an ordinary head gets a line from 190 to 210. A whole head without an
    // accidental gets 30 hundredths of a step more on either side, 187 to 213. With an accidental
    // the left end stays at 190.
    if ((wholeHead || note.NoteValue == 7) && note.BeamGroup == 0) {
        // The whole head's ink reaches a step out on the left (and on the
        // right in the jazz look): the line stands out beyond it, short of
        // an accidental.
        if (note.GetDisplayAccidental().GetType() == atNoAccidental)
            left -= Pct(kWholeHeadLedgerPct);
        if (m_fontStyle != 1)
            right += Pct(kWholeHeadLedgerPct);
    }
    // The line nearest the staff is drawn first, then outwards as far as the head. With top 100
    // and step 10, a head at 75 gets lines at 90 and 80, one at 95 gets none. The second loop
    // mirrors this below the staff. Both rely on a step greater than zero to come to an end.
    for (int ly = top - m_step; ly >= y; ly -= m_step)
        DrawLine(left, ly, right, ly, StaffColours::kBlack, ThinPen());
    for (int ly = bottom + m_step; ly <= y; ly += m_step)
        DrawLine(left, ly, right, ly, StaffColours::kBlack, ThinPen());
}

tCXStaffControl::tChordStem tCXStaffControl::ChordStemAt(tCXStaffVoice& voice, int first, int tick) const
{
    // Unbeamed stemmed notes of one voice that start together share a stem;
    // the flag hangs on the head at its end (the highest one for stems up).
    std::vector<tCXNoteEx*> notes;
    for (int i = first; i < voice.Count() && voice.GetNote(i)->StartTicks <= tick; ++i) {
        tCXNoteEx* note = voice.GetNote(i);
        if (!note->Rest && note->BeamGroup == 0 && note->NoteValue >= 1 && note->NoteValue <= 5)
            notes.push_back(note);
    }
    // A single note keeps its own stem. The empty result has no end note, which tells DrawColumns
    // to leave all stems alone.
    if (notes.size() < 2)
        return {};
    // The first note's stem direction stands for the whole chord, so the notes of a chord must
    // agree on it.
    const bool down = notes.front()->StemDown;
    auto higher = [](const tCXNoteEx* a, const tCXNoteEx* b) { return a->BasePoint.y < b->BasePoint.y; };
    const auto [top, bottom] = std::minmax_element(notes.begin(), notes.end(), higher);
    // Smaller y is higher on the sheet. For stems up and heads at 120 and 140, the note at 120 is
    // the end that carries the flag and 140 is the far side where the stem starts.
    return down ? tChordStem{*bottom, (*top)->BasePoint.y} : tChordStem{*top, (*bottom)->BasePoint.y};
}

tCanvasColour tCXStaffControl::NoteColour(const tCXNoteEx& note) const
{
    // The test for input rests comes first, so such a note stays silver even when it is
    // preselected.
    if (note.GetFlag(kNoteFlagInputRest))
        return StaffColours::kSilver;
    if (note.Relation == qrPreselected)
        return StaffColours::kMaroon;
    return StaffColours::kBlack;
}

void tCXStaffControl::DrawNote(tCXStaffVoice& voice, tCXNoteEx& note, bool withoutStem)
{
    m_canvas->SetFontColour(NoteColour(note));
    const int rowTop = RowTop(note);
    // A head lies on a line when its distance from the row top is a whole number of steps: with
    // step 10, a distance of 30 is on a line and 25 is in a space. The lower bound of 1 prevents a
    // division by zero.
    const bool onLine = PosMod(note.BasePoint.y - rowTop, std::max(m_step, 1)) == 0;
    tCXAccidental& shown = note.GetDisplayAccidental();
    const tAccidentalType accidental = shown.GetType();
    const int accidentalX = AccidentalX(note);
    const bool wholeHead = note.BeamGroup == 0 && (note.NoteValue == 6 || note.NoteValue == 0 || note.NoteValue == 7);
    // Mode 0 draws the stem up, 1 draws it down and 2 leaves it out, as for the chord notes whose
    // common stem DrawColumns adds.
    const int stemMode = withoutStem ? 2 : (note.StemDown ? 1 : 0);
    if (accidental == atNoAccidental || (accidentalX == note.BasePoint.x && !wholeHead)) {
        m_renderer->DrawNote(note, stemMode, onLine ? 1 : 0, note.AccidentalColumn());
    } else {
        // A head moved beside its chord keeps its accidental left of the
        // chord; the wide whole-note head keeps it a little further off.
        shown.SetType(atNoAccidental);
        // The accidental's type is cleared for this one call so that the renderer draws the head
        // alone. It must be restored at once, since the change is made in the note itself and
        // would otherwise last beyond this drawing.
        m_renderer->DrawNote(note, stemMode, onLine ? 1 : 0, note.AccidentalColumn());
        shown.SetType(accidental);
        const int extra = wholeHead ? kWholeHeadAccidentalGapPct : 0;
        m_renderer->DrawAccidental(accidentalX, note.BasePoint.y,
                                   -tStaffTruetype::AccidentalWidth(accidental, note.AccidentalColumn()) - extra,
                                   accidental, 100, shown.GetDisplayStyle() != 0);
    }
    m_canvas->SetFontColour(StaffColours::kBlack);
    if (note.GetMarked()) {
        const int x = note.BasePoint.x;
        const int y = note.BasePoint.y;
        const int extra = note.Rest ? Pct(50) : 0;
        m_canvas->SetPenStyle(tPenStyle::Solid);
        m_canvas->SetPenWidth(1);
        m_canvas->SetPenColour(StaffColours::kSilver);
        m_canvas->SetBrushStyle(tBrushStyle::Solid);
        m_canvas->SetBrushColour(StaffColours::kGreen);
        // The mark is an oval below the head. With step 10 it is 8 wide and reaches from 11 to 19
        // under the base point, and 5 lower for a rest.
        m_canvas->Ellipse(x - Pct(40), y + Pct(110) + extra, x + Pct(40), y + Pct(190) + extra);
    }
}

void tCXStaffControl::DrawNoteLabel(tCXNoteEx& note)
{
    tCXLabelNote* label = note.GetLabel();
    if (!label)
        return;
    const int style = m_canvas->FontStyle();
    // Labels are bold in font style 1. The previous style is put back afterwards, so it does not
    // leak into later text.
    if (m_fontStyle == 1)
        m_canvas->SetFontStyle(kFontBold);
    CXLabel::DrawLabel(*m_renderer, *label);
    m_canvas->SetFontStyle(style);
}

void tCXStaffControl::DrawBeams(tCXStaffVoice& voice)
{
    for (int first = 0; first < voice.Count();) {
        const std::uint32_t group = voice.GetNote(first)->BeamGroup;
        int last = first;
        // A group is a run of neighbouring notes with the same BeamGroup. For 0, 0, 5, 5, 0 the
        // first two are skipped as unbeamed and the next two form a group. Rests inside a run do
        // not break it, but get no stem.
        while (last + 1 < voice.Count() && voice.GetNote(last + 1)->BeamGroup == group)
            ++last;
        if (group == 0) {
            first = last + 1;
            continue;
        }
        std::vector<tCXNoteEx*> notes;
        for (int i = first; i <= last; ++i)
            if (!voice.GetNote(i)->Rest)
                notes.push_back(voice.GetNote(i));
        first = last + 1;
        // A beam needs two sounding notes. With fewer, no stem is drawn here and no stem end is
        // stored.
        if (notes.size() < 2)
            continue;
        const bool up = !notes.front()->StemDown;
        int extreme = notes.front()->BasePoint.y;
        for (const tCXNoteEx* n : notes)
            extreme = up ? std::min(extreme, n->BasePoint.y) : std::max(extreme, n->BasePoint.y);
        const int thick = Pct(40);
        // The beam is level and its height follows the note nearest to it. With step 10, stems up
        // and heads at 130 and 120, the beam lies at 120 - 31 = 89, so the lower head gets the
        // longer stem.
        const int beamY = up ? extreme - Pct(310) : extreme + Pct(310);
        auto stemX = [&](const tCXNoteEx& n) { return n.GetDrawPosition().x; };
        for (tCXNoteEx* n : notes) {
            DrawLine(stemX(*n), n->BasePoint.y + m_renderer->ScaledStemAnchor(4, up).y, stemX(*n), beamY,
                     StaffColours::kBlack, ThinPen());
            // DrawTupletBrackets reads this value to keep its bracket outside the beam.
            n->SetStemEnd(beamY);
        }
        const int x1 = stemX(*notes.front());
        const int x2 = stemX(*notes.back()) + 1;
        auto beamAt = [&](int level, int left, int right) {
            // Further levels move from the outer beam towards the heads. With step 10 a beam is 4
            // thick and levels are 6 apart: for stems up at 89, level 0 fills 89 to 93 and level 1
            // fills 95 to 99. For stems down, beamY is the lower edge of level 0.
            const int offset = level * (thick + Pct(20));
            const int top = up ? beamY + offset : beamY - offset - thick;
            FillBox(left, top, right, top + thick, StaffColours::kBlack);
        };
        beamAt(0, x1, x2);
        // Note value 1 has three beams, 2 has two and the rest have one. Level 0 joins the whole
        // group, so the loop below handles just the extra ones.
        auto beams = [](const tCXNoteEx& n) { return n.NoteValue == 1 ? 3 : n.NoteValue == 2 ? 2 : 1; };
        for (int level = 1; level <= 2; ++level) {
            for (std::size_t i = 0; i < notes.size(); ++i) {
                if (beams(*notes[i]) <= level)
                    continue;
                const bool withNext = i + 1 < notes.size() && beams(*notes[i + 1]) > level;
                const bool withPrevious = i > 0 && beams(*notes[i - 1]) > level;
                // Each note draws the piece to its right neighbour, so one with a partner on the
                // left alone is already covered. A note without a partner gets a stub: to the
                // right, or to the left if it is the last. Values 2, 3, 2 thus give two stubs
                // pointing inwards.
                if (withNext)
                    beamAt(level, stemX(*notes[i]), stemX(*notes[i + 1]) + 1);
                else if (!withPrevious) {
                    const int x = stemX(*notes[i]);
                    if (i + 1 < notes.size())
                        beamAt(level, x, x + Pct(70));
                    else
                        beamAt(level, x - Pct(70), x + 1);
                }
            }
        }
    }
}

void tCXStaffControl::DrawTupletBrackets(tCXStaffVoice& voice)
{
    tCXVoiceListStaff* list = GetVoiceList();
    for (int i = 0; i < voice.Count(); ++i) {
        tCXNoteEx& note = *voice.GetNote(i);
        const int count = note.GetTupletCount();
        // The work is done on the last note of the tuplet, where the position equals the count.
        // The third test keeps the first index from going negative. For a count of 3 at index 5,
        // the bracket covers notes 3 to 5, which must be neighbours in the voice.
        if (count <= 1 || note.TupletPosition != count || i + 1 < count)
            continue;
        const int first = i - count + 1;
        const bool down = note.StemDown;
        const tRect row = NoteRow(note);
        const tStave* stave = list->System().GetStave(note.StaveIndex);
        const int staffBottom = row.Top + (stave ? stave->GetStaffHeight() : 4 * m_step);
        // The bracket starts just outside the staff and is pushed out by any stem that reaches
        // further. With row top 100 and step 10 it begins at 97 for stems up. A stem end at 89
        // moves it to 86.
        int y = down ? staffBottom + Pct(20) : row.Top - Pct(30);
        for (int k = first; k <= i; ++k) {
            const tCXNoteEx& n = *voice.GetNote(k);
            const int end = n.Rest ? n.BasePoint.y : n.StemEnd();
            y = down ? std::max(y, end + Pct(30)) : std::min(y, end - Pct(30));
        }
        const int x1 = voice.GetNote(first)->BasePoint.x - m_halfStep;
        const int x2 = note.BasePoint.x + m_halfStep;
        // The hooks at both ends point back to the notes: upwards when the bracket lies below
        // them, downwards when it lies above.
        const int turn = down ? -m_halfStep : m_halfStep;
        DrawLine(x1, y + turn, x1, y, StaffColours::kBlack, 1);
        DrawLine(x1, y, x2, y, StaffColours::kBlack, 1);
        DrawLine(x2, y, x2, y + turn, StaffColours::kBlack, 1);
        const std::string number = std::to_string(count);
        m_renderer->UseTextFont(StaffColours::kBlack, 180);
        // The width is measured in the same font and size that DrawText uses below, since the
        // number is centred by hand.
        const int w = m_canvas->TextWidth(number);
        m_renderer->RestoreFont();
        const int ty = down ? y + Pct(180) - Pct(180) : y - Pct(20) - Pct(180);
        m_renderer->DrawText((x1 + x2) / 2 - w / 2, ty, number, StaffColours::kBlack, 180);
    }
}

void tCXStaffControl::DrawTies(tCXStaffVoice& voice)
{
    tCXVoiceListStaff* list = GetVoiceList();
    const tStaffBars& bars = list->Sheet().Bars();
    // The settings are saved because the curves need a wider pen and a clear brush, and are put
    // back after the loop.
    const tPenStyle penStyle = m_canvas->PenStyle();
    const int penWidth = m_canvas->PenWidth();
    const tBrushStyle brushStyle = m_canvas->BrushStyle();
    m_canvas->SetPenStyle(tPenStyle::Solid);
    m_canvas->SetPenColour(StaffColours::kBlack);
    m_canvas->SetPenWidth(std::max(2, Pct(10)));
    m_canvas->SetBrushStyle(tBrushStyle::Clear);
    // The factor d chooses the side: 1 bends the curve below the heads, -1 above them. Both ends
    // are drawn in a little from the given x values.
    auto curve = [&](int x1, int x2, int y, int d) {
        const int s40 = m_renderer->Scale(40);
        const int s80 = m_renderer->Scale(80) * d;
        const int s130 = m_renderer->Scale(130) * d;
        m_canvas->Bezier(x1 + s40, y + s80, x1 + s40, y + s130, x2 - s40, y + s130, x2 - s40, y + s80);
    };
    for (int i = 1; i < voice.Count(); ++i) {
        const tCXNoteEx& note = *voice.GetNote(i);
        if (!note.Tied)
            continue;
        // A tie is always drawn from the note directly before in the voice, which is why the loop
        // starts at index 1.
        const tCXNoteEx& earlier = *voice.GetNote(i - 1);
        const tStaffBar* a = bars.GetBar(earlier.BarNumber);
        const tStaffBar* b = bars.GetBar(note.BarNumber);
        if (!a || !b)
            continue;
        const int d = note.StemDown ? -1 : 1;
        if (a->LineIndex == b->LineIndex) {
            curve(earlier.BasePoint.x, note.BasePoint.x, earlier.BasePoint.y, d);
        } else {
            // When the two notes stand on different lines, the tie is split: one curve runs out to
            // the end of the earlier bar, another leads in from the start of the later one, each
            // at the height of its own note.
            curve(earlier.BasePoint.x, a->Rect.right, earlier.BasePoint.y, d);
            curve(b->Rect.left, note.BasePoint.x, note.BasePoint.y, d);
        }
    }
    m_canvas->SetPenStyle(penStyle);
    m_canvas->SetPenWidth(penWidth);
    m_canvas->SetBrushStyle(brushStyle);
}

void tCXStaffControl::DrawRests(tCXStaffVoice& voice)
{
    tCXVoiceListStaff* list = GetVoiceList();
    for (tCXNoteEx* note : voice) {
        if (!note->Rest || note->GetFlag(kNoteFlagHidden))
            continue;
        // Rests that come from input or fill up a bar, and preselected ones, are grey to set them
        // apart from the rests of the score.
        const bool grey = note->GetFlag(kNoteFlagInputRest) || note->GetFlag(kNoteFlagFillerRest) ||
                          note->Relation == qrPreselected;
        m_canvas->SetFontColour(grey ? StaffColours::kGrey : StaffColours::kBlack);
        int y = note->BasePoint.y + Pct(50);
        const tStave* stave = list->System().GetStave(note->StaveIndex);
        // Rests of value 6 or 0 are set one step lower on a rhythm stave, in keeping with its
        // single line, which itself lies one step below the row top.
        if (stave && stave->Clef == kClefRhythm && (note->NoteValue == 6 || note->NoteValue == 0))
            y += m_step;
        m_renderer->DrawRest(note->BasePoint.x, y, note->NoteValue, note->Modifier == 1);
        m_canvas->SetFontColour(StaffColours::kBlack);
        DrawEvaluationMark(*note);
    }
}

void tCXStaffControl::DrawIntervalSteps(tCXStaffVoice& voice)
{
    for (int i = 0; i + 1 < voice.Count(); ++i) {
        const tCXNoteEx& a = *voice.GetNote(i);
        const tCXNoteEx& b = *voice.GetNote(i + 1);
        // Notes in different bars are not compared, and a negative pitch marks a note without one,
        // such as cannot give a distance.
        if (a.BarNumber != b.BarNumber || a.GetPitch() < 0 || b.GetPitch() < 0)
            continue;
        const int distance = std::abs(b.GetPitch() - a.GetPitch());
        if (distance > 4)
            continue;
        // The texts for 1 to 4 semitones have consecutive numbers, so a distance of 2 uses 3582.
        // Distance 0 has no text of its own there and is written as a plain 0.
        const std::string text = distance == 0 ? "0" : LangText(kTxtIntervalStepFirst + distance - 1);
        const tRect row = NoteRow(a);
        m_renderer->UseTextFont(StaffColours::kBlack, 140);
        const int w = m_canvas->TextWidth(text);
        m_renderer->RestoreFont();
        // The text stands at least half a step below the row, and lower if the first note is. With
        // row bottom 140 and step 10, a note at 120 gives 145 and one at 150 gives 160.
        const int y = std::max(a.BasePoint.y + m_step, row.Bottom + m_step / 2);
        m_renderer->DrawText((a.BasePoint.x + b.BasePoint.x) / 2 - w / 2, y, text, StaffColours::kBlack, 140);
    }
}

void tCXStaffControl::DrawBarLines()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list->Sheet().GetOption(kSheetBarLines))
        return;
    const int thin = ThinPen();
    for (const tStaffBar* bar : list->Sheet().Bars()) {
        // The right edge of the bar is the reference for all kinds, and second strokes are added
        // to its left. StaffLinesEnd returns this same x, so the staff lines meet the last bar
        // line. The offsets are fixed pixels and do not grow with the step.
        const int x = bar->Rect.right;
        const int top = bar->NoteAreaTop;
        const int bottom = bar->NoteAreaBottom;
        switch (bar->Flag) {
        case 1: DrawLine(x, top, x, bottom, StaffColours::kBlack, thin); break;
        case 2:
            DrawLine(x - 4, top, x - 4, bottom, StaffColours::kBlack, thin);
            DrawLine(x, top, x, bottom, StaffColours::kBlack, thin);
            break;
        case 3:
            DrawLine(x - 6, top, x - 6, bottom, StaffColours::kBlack, thin);
            FillBox(x - 3, top, x, bottom, StaffColours::kBlack);
            break;
        case 4:
            FillBox(x - 6, top, x - 3, bottom, StaffColours::kBlack);
            DrawLine(x, top, x, bottom, StaffColours::kBlack, thin);
            break;
        case 5:
            DrawLine(x - 6, top, x - 6, bottom - 1, StaffColours::kBlack, thin);
            FillBox(x - 3, top, x, bottom, StaffColours::kBlack);
            break;
        default: break;
        }
    }
}

void tCXStaffControl::DrawPageLabel()
{
    // RenderSheet calls this outside its own renderer test, so the test has to be made here.
    if (!m_pageLabel || !m_renderer || !m_canvas)
        return;
    CXLabel::LayoutInTextFont(*m_renderer, *m_pageLabel, m_step, false);
    CXLabel::DrawLabel(*m_renderer, *m_pageLabel);
}

// ---- the input cursor -------------------------------------------------------------

tRect tCXStaffControl::GetCursorRect(tStaffInsertPosition pos, bool recompute)
{
    if (!recompute)
        return m_cursorRect;
    tCXVoiceListStaff* list = GetVoiceList();
    tCXEditVoice* voice = EditVoice();
    // An index equal to the note count is valid and means the place after the last note.
    if (!list || !voice || pos.NoteIndex < 0 || pos.NoteIndex > voice->Count())
        return m_cursorRect;
    const int count = voice->Count();
    const int index = pos.NoteIndex;
    auto click = [&](int i) {
        const tLabelRect& r = voice->GetNote(i)->ClickRect();
        return tRect{r.left, r.top, r.right, r.bottom};
    };
    tRect r;
    if (count == 0) {
        const tStave* stave = list->System().GetStave(voice->StaffIndex());
        const tStaffBar* bar = list->Sheet().Bars().GetBar(0);
        if (!stave || !bar || stave->Rows().empty())
            return m_cursorRect;
        // In an empty voice there is no note to lean on, so the cursor is 20 wide and stands at
        // the first bar's start gap. A negative line index is read as the first row.
        const tSheetRect row = stave->Rows()[static_cast<std::size_t>(std::max<int>(bar->LineIndex, 0))];
        r = {bar->Rect.left + list->Sheet().StartGapPixels(), row.top, 0, row.bottom};
        r.Right = r.Left + 20;
    } else if (index >= count) {
        r = click(count - 1);
        // Behind the last note the cursor fills the rest of that note's bar and keeps the height
        // of its click area.
        r.Left = r.Right + 1;
        r.Right = BarRightOf(*voice->GetNote(count - 1));
    } else if (pos.Between && index > 0) {
        r = click(index - 1);
        r.Left = r.Right + 1;
        r.Right = voice->GetNote(index)->ClickRect().left - 1;
        // The gap between two notes can be empty, above all when the next one begins a new line.
        // With the earlier area ending at 119 and the next starting at 140 the cursor spans 120 to
        // 139. If the next starts at 30, it runs to the end of the earlier note's bar instead.
        if (r.Right <= r.Left)
            r.Right = BarRightOf(*voice->GetNote(index - 1));
    } else if (pos.Between) {
        r = click(0);
        // Before the first note the space from the bar's left edge is used. The right edge must be
        // taken from Left before Left is overwritten.
        r.Right = r.Left - 1;
        r.Left = BarLeftOf(*voice->GetNote(0));
    } else {
        r = click(index);
    }
    m_cursorRect = r;
    return r;
}
