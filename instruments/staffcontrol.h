#pragma once

// The notation staff as an instrument: it lays a staff voice list out as a
// score (header, columns, system lines, note positions, accidentals, staff
// margins), draws it on a canvas, turns pointer input into instrument
// messages, scrolls and follows playback, and draws the play-along overlays
// (current bar, pitch curve, tap marks, evaluation icons). Plain rules: the
// widget in instruments/ui/staff.h owns the sheet bitmap and its canvas, the
// scroll bar widget and the pictures. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/maintimer.h"
#include "instruments/framedinstrument.h"
#include "music/musicfont.h"
#include "music/notes.h"

class ICanvas;
class TCXLabelPage;
class tCXCurrentAccidentals;
class tCXEditVoice;
class tCXStaffVoice;
class tCXVoiceListStaff;
class tClap;
class tListOfPitch;
class tPitchItem;
class tStave;

// The pictures the staff draws besides its glyphs; the staff images of
// instruments/ui implement it over the sheet's Qt canvas.
class IStaffPictures {
public:
    virtual ~IStaffPictures() = default;
    virtual void DrawStaffBackground(ICanvas& canvas, const tRect& rect) const = 0;
    virtual int BraceWidth() const = 0;   // 0 without a brace picture
    virtual void DrawBraces(ICanvas& canvas, const tRect& dest) const = 0;
    // The accidental-choice picture centred on x, its top at y.
    virtual void DrawMouseAccidentals(ICanvas& canvas, int x, int y) const = 0;
    // The icon of a note colour index (2..6) centred on x; nothing for the others.
    virtual void DrawEvaluationIcon(ICanvas& canvas, int x, int y, int colourIndex) const = 0;
    virtual void DrawInputCursor(ICanvas& canvas, const tRect& rect) const = 0;
};

// The vertical scroll bar as the rules keep it; the widget mirrors it.
struct tStaffScrollBar {
    int Max = 0;
    int Position = 0;
    int Left = 0;    // in the staff's parent
    int Top = 0;
    int Height = 0;
    int Width = 16;  // the widget's width, set by the widget
    int LargeChange = 50;
    int SmallChange = 10;
    bool Visible = false;
};

// Header positions of the sheet (sheet pixels).
struct tStaffHeader {
    int ClefX = 0;
    int KeyX = 0;
    int KeyAccidentalWidth = 0;
    int TimeSigX = 0;
    int NotesX = 0;
    int TimeSigCentre = 0;
};

// Query 20's record as the staff fills it.
struct tStaffInsertPosition {
    int NoteIndex = -1;
    bool Between = true;
    int Staff = -1;
    int Bar = -1;
};

// The six indices of the visible part of the sheet, -1 until known.
struct tVisibleRange {
    int FirstWholeLine = -1;
    int LastWholeLine = -1;
    int FirstPartLine = -1;
    int LastPartLine = -1;
    int FirstBar = -1;
    int LastBar = -1;
};

namespace StaffColours {
constexpr tCanvasColour kBlack = 0x000000;
constexpr tCanvasColour kSilver = 0xC0C0C0;
constexpr tCanvasColour kMaroon = 0x000080;
constexpr tCanvasColour kBlue = 0xFF0000;
constexpr tCanvasColour kGrey = 0x808080;
constexpr tCanvasColour kGreen = 0x008000;        // current bar, mark ellipses
constexpr tCanvasColour kStaffMark = 0x16E189;    // (137, 225, 22)
constexpr tCanvasColour kSkyBlue = 0xFFBA00;      // (0, 186, 255)
constexpr tCanvasColour kWhite = 0xFFFFFF;
// The colour of a question relation (tap marks).
tCanvasColour RelationColour(int relation);
}  // namespace StaffColours

class tCXStaffControl : public tCXFramedInstrument {
public:
    tCXStaffControl();
    ~tCXStaffControl() override;

    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::Staff; }

    // ---- control ----
    void SetZoom(int zoom);
    int GetZoom() const { return m_step * 10; }
    int Step() const { return m_step; }
    int HalfStep() const { return m_halfStep; }
    void SetNoteSpacing(int mode);
    int NoteSpacingMode() const { return m_spacingMode; }
    // False when the renderer or its font file is missing or does not
    // register; the staff then has style 0 and no renderer.
    bool SetMusicFont(int style);
    int MusicFontStyle() const { return m_fontStyle; }
    tStaffTruetype* Renderer() const { return m_renderer.get(); }
    void SetFontsFolder(const std::string& folder) { m_fontsFolder = folder; }
    void InvalidateLayout(int level);
    int PendingLayout() const { return m_pending; }
    void SetPageLabelText(const std::string& text);
    TCXLabelPage* PageLabel() const { return m_pageLabel.get(); }
    void SetShowPitchCurve(bool value);
    bool ShowPitchCurve() const { return m_showPitchCurve; }
    void SetShowTapMarks(bool value);
    bool ShowTapMarks() const { return m_showTapMarks; }
    void ResetScroll();
    int GetNotesStartX();
    void AdjustStavesToRange();
    void AssignStemDirections();
    bool ShowBarNumbers = false;
    bool MouseAccidentals = false;
    bool ClickSelectsStaff = false;

    // The manager's staff voice list, or nullptr.
    tCXVoiceListStaff* GetVoiceList() const;
    tCXEditVoice* EditVoice() const;

    void SetFrames(tCXFrameImagesBase* value) override;
    IStaffPictures* StaffPictures() const { return m_pictures; }
    // Pictures that do not come with the frames (tests, the shots tool).
    void SetStaffPictures(IStaffPictures* pictures) { m_pictures = pictures; }
    void SetInstrumentManager(tCXInstrumentManagerBase* value) override;
    int GetTonePitch() const override;
    int GetLowestPitch() const override { return LowestPitch(); }
    int GetHighestPitch() const override { return HighestPitch(); }
    int LowestPitch() const { return PitchLimit(true); }
    int HighestPitch() const { return PitchLimit(false); }
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;
    void LayoutChanged() override;
    // Before the widget shows or hides.
    void VisibilityChanged(bool visible);
    bool Visible() const { return m_visible; }

    // ---- the sheet bitmap, owned by the widget ----
    // The canvas on the bitmap (score and overlays); the renderer draws on it.
    void SetSheetCanvas(ICanvas* canvas);
    ICanvas* SheetCanvas() const { return m_canvas; }
    int BitmapWidth() const { return m_bitmapWidth; }
    int BitmapHeight() const { return m_bitmapHeight; }
    // The widget resizes its bitmap and sets the canvas again.
    std::function<void(int width, int height)> OnBitmapResized;
    const tRect& ViewRect() const { return m_view; }

    // ---- score layout ----
    void LayoutStep();
    // Runs the stages up to level 4.
    void LayoutAll();
    void CalcSheetLayout();
    void LayoutHeader(int leftX);
    const tStaffHeader& Header() const { return m_header; }
    int NoteSpacing(int ticks, bool proportional) const;
    void LayoutColumns();
    void LayoutAllVoices();
    void FitStaveMargins(bool reset, int staff, int highest, int lowest);
    void FitAllStaveMargins(bool reset);
    int SpacingReference() const { return m_spacingReference; }

    // ---- pointer input ----
    int PitchAtY(int y);
    bool FindNoteAtPoint(int x, int y, bool& between, int& index);
    void MouseAccidental(int staffPitch, int x);
    void MouseDown(tMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(tMouseButton button, int x, int y) override;
    // The wheel in steps of 120 per notch.
    void MouseWheel(int delta);
    void UpdateCursorShape();
    void UpdateDragCursor(const tCXNoteEx* dragTone);
    int DefaultCursorShape() const;
    bool Enabled = true;
    int HitLine() const { return m_hitLine; }

    // ---- drawing ----
    // Renders the score into the bitmap (sheet rectangle) and the overlays.
    void RenderSheet(const tRect& rect);
    // The input cursor's rectangle; without recompute the stored one.
    tRect GetCursorRect(tStaffInsertPosition pos, bool recompute);
    const tRect& CursorRect() const { return m_cursorRect; }
    // Brings the bitmap up to date for a paint of the interior: the
    // rendering when the layout is not complete.
    void PrepareInterior(const tRect& rect);

    // ---- scrolling and overlays ----
    const tStaffScrollBar& ScrollBar() const { return m_scrollBar; }
    bool ScrollBarActive() const { return m_scrollBarActive; }
    void SetScrollBarWidth(int width) { m_scrollBar.Width = width; }
    void UpdateScrollBar();
    // The scroll bar's change: the view follows the position.
    void SetScrollPosition(int position);
    std::function<void()> OnScrollBarChanged;
    void UpdateVisibleRange();
    const tVisibleRange& VisibleRange() const { return m_range; }
    void ScrollToBar(int bar);
    int CurrentBar() const { return m_currentBar; }
    TMainTimer& ScrollTimer() { return *m_scrollTimer; }
    int ScrollStep() const { return m_scrollStep; }
    int ScrollTarget() const { return m_scrollTarget; }
    void PaintOverlays();
    // Clap geometry.
    int ClapX(int timeMs, int noteIndex) const;
    void TapDown(tClap& clap);
    void TapUp(tClap& clap);
    void DrawTapMark(const tClap& clap);
    void PlaceAllTapMarks();
    void DrawPitchItems(const tListOfPitch& items);

private:
    int PitchLimit(bool lowest) const;
    // Layout helpers.
    void PrepareScale();
    bool HasSheet() const;
    int Pct(int percent) const { return (percent * m_step + 50) / 100; }
    int ThinPen() const { return m_step < 20 ? 1 : 2; }
    void LayoutVoiceNotes(tCXStaffVoice& voice, bool isEdit);
    void LayoutNote(tCXStaffVoice& voice, int index, tCXNoteEx& note);
    void ChooseDisplayAccidental(tCXStaffVoice& voice, int index, tCXNoteEx& note, tCXCurrentAccidentals& current);
    void StackAccidentals(tCXStaffVoice& voice);
    // A staff-layout slot of the note's working data, and the half width of
    // a note head's ink in hundredths of a step.
    static constexpr int kLayoutAccidentalXSlot = 2;
    static constexpr int kHeadHalfWidthPct = 65;
    // How much further left (hundredths of a step) an accidental stands before
    // a whole-note head, which is wider than the heads its place is measured
    // for: its ink reaches about a third of a step further out, and the sign
    // keeps the gap it keeps before a filled head.
    static constexpr int kWholeHeadAccidentalGapPct = 60;
    void UnifyChordStems(tCXStaffVoice& voice);
    void ShiftCollisions();
    void ShiftColumn(std::size_t count, const std::function<tCXNoteEx&(std::size_t)>& noteAt,
                     const std::function<bool(std::size_t, std::size_t)>& sameVoice);
    // Where the note's stem starts, from its head point.
    tNotePoint StemOffset(const tCXNoteEx& note, bool up) const;
    // The head x its accidental is placed from (the chord's left head).
    static int AccidentalX(const tCXNoteEx& note) { return note.LayoutData.ints[kLayoutAccidentalXSlot]; }
    static void SetAccidentalX(tCXNoteEx& note, int x) { note.LayoutData.ints[kLayoutAccidentalXSlot] = x; }
    void SetClickRects(tCXStaffVoice& voice);
    void PlaceLabel(tCXStaffVoice& voice, tCXNoteEx& note);
    int RowTop(const tCXNoteEx& note) const;
    tRect NoteRow(const tCXNoteEx& note) const;
    void PlaceInputCursor();
    int BarRightOf(const tCXNoteEx& note) const;
    int BarLeftOf(const tCXNoteEx& note) const;
    int PitchAtRow(int rowTop, int clef, int y, bool upperGrand, bool lowerGrand);

    // Drawing helpers.
    void FillBackground(const tRect& rect);
    void DrawLine(int x1, int y1, int x2, int y2, tCanvasColour colour, int width);
    void FillBox(int left, int top, int right, int bottom, tCanvasColour colour);
    void DrawSystemLine(int line);
    // Where the time signature's digits stand (the line two steps below the middle).
    int TimeSignatureBaseY(const tStave& stave, int rowTop) const;
    // The x where a line's staff lines stop, -1 for the line's own right edge.
    int StaffLinesEnd(int line) const;
    void DrawStaffNames();
    void DrawSwingMark();
    void DrawAccidentalChoice();
    void DrawColumns();
    void DrawLedgerLines(tCXNoteEx& note);
    // The notes of a chord's one stem: the head at the stem's end (null
    // without a chord) and the y of the head farthest from it.
    struct tChordStem {
        tCXNoteEx* end = nullptr;
        int farY = 0;
    };
    tChordStem ChordStemAt(tCXStaffVoice& voice, int first, int tick) const;
    tCanvasColour NoteColour(const tCXNoteEx& note) const;
    void DrawNote(tCXStaffVoice& voice, tCXNoteEx& note, bool withoutStem = false);
    void DrawNoteLabel(tCXNoteEx& note);
    void DrawBeams(tCXStaffVoice& voice);
    void DrawTupletBrackets(tCXStaffVoice& voice);
    void DrawTies(tCXStaffVoice& voice);
    void DrawRests(tCXStaffVoice& voice);
    void DrawIntervalSteps(tCXStaffVoice& voice);
    void DrawBarLines();
    void DrawPageLabel();
    void DrawReferenceTones();
    void DrawEvaluationMark(const tCXNoteEx& note);
    void DrawCurrentBarMark(bool erase);
    void DrawPitchItem(const tPitchItem& item, int delay);
    int CurveX(int timeMs, int& noteIndex) const;

    // Scrolling.
    void ScrollTimerTick();

    int m_step = 10;
    int m_halfStep = 5;
    int m_pressX = 0;
    tCXAccidental* m_managerAccidental = nullptr;
    tCXAccidental m_ownAccidental{1};
    std::unique_ptr<TCXLabelPage> m_pageLabel;
    bool m_noHover = true;
    int m_hoverIndex = -1;
    bool m_moveTracking = true;
    int m_pending = 0;
    tRect m_cursorRect;
    int m_fontStyle = 0;
    std::unique_ptr<tStaffTruetype> m_renderer;
    std::string m_fontsFolder;
    tVisibleRange m_range;
    int m_spacingReference = 300;
    int m_hitLine = -1;
    int m_bitmapWidth = 200;
    int m_bitmapHeight = 200;
    ICanvas* m_canvas = nullptr;
    tRect m_view{0, 0, -1, 0};
    int m_curveNote = 0;
    int m_curveLine = 0;
    bool m_curvePenDown = false;
    tNotePoint m_curvePoint;
    tStaffScrollBar m_scrollBar;
    bool m_showTapMarks = true;
    bool m_showPitchCurve = false;
    int m_spacingMode = 0;
    int m_currentBar = -1;
    int m_scrollStep = 0;
    int m_scrollTarget = 0;
    std::unique_ptr<TMainTimer> m_scrollTimer;
    bool m_scrollBarActive = false;
    bool m_visible = true;
    IStaffPictures* m_pictures = nullptr;
    tStaffHeader m_header;
    bool m_rendering = false;
};
