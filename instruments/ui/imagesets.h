#pragma once

// The image sets that carry the instruments' artwork: the shared window
// background, marker-sliced frames, the tone overlays and icons, and the
// guitar, piano and staff sets. Each prepares its pictures once and tells its
// client controls when one changes; a set that goes away tells the controls
// that refer to it (tComponentLink). Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QImage>
#include <QPixmap>

#include "instruments/imagesets.h"
#include "instruments/staffcontrol.h"

class QPainter;
class QWidget;

class tCXBackgroundImage : public tCXBackgroundImageBase {
public:
    const QImage& Picture() const { return m_picture; }
    // Prepares the tiled (or, Stretched, the plain) copy; kind 0 to the clients.
    void SetPicture(const QImage& picture);
    bool HasPicture() const override { return !m_prepared.isNull(); }
    bool Stretched = false;   // set before the picture
    std::function<void()> OnChanged;

    // The part of the background at origin (window coordinates) into dest.
    void DrawPart(QPainter& painter, const tRect& origin, const tRect& dest) const;
    // What lies behind the widget's visible rectangle, taken at its place in
    // its window.
    void DrawBehind(QPainter& painter, const QWidget& widget) const;

    void NotifyClients(std::uint8_t kind) override;

private:
    QImage m_picture;
    QImage m_prepared;
    QPixmap m_tile;
};

class tCXFrameImages : public tCXFrameImagesBase {
public:
    const QImage& Picture() const { return m_prepared; }
    // Slices the picture by its markers; kind 0 to the clients unless loading.
    void SetPicture(const QImage& picture);
    // The twelve pieces of layout, the interior left out.
    void DrawFrame(QPainter& painter, const tFrameLayout& layout, const tRect& clip) const;
    void DrawPiece(QPainter& painter, const tRect& dest, const tRect& src, const tRect& clip) const;

    void NotifyClients(std::uint8_t kind) override;
    // Optional: the client list already repaints the users of the frames.
    std::function<void()> OnFrameChanged;    // kind 0
    std::function<void()> OnClientChanged;   // kind 1

protected:
    // A picture of the set other than the frame changed: kind 1 unless loading.
    void PictureOfSetChanged();

private:
    QImage m_prepared;
};

class tCXToneImages : public tCXToneImagesBase {
public:
    tCXToneImages();

    std::uint8_t HoverAlpha() const { return m_hoverAlpha; }
    std::uint8_t DragAlpha() const { return m_dragAlpha; }
    tColor HoverColor() const { return m_hoverColor; }
    tColor DragColor() const { return m_dragColor; }
    // Each rebuilds its overlay only when the value changes.
    void SetHoverAlpha(std::uint8_t value);
    void SetHoverColor(tColor value);
    void SetDragAlpha(std::uint8_t value);
    void SetDragColor(tColor value);
    const QImage& HoverOverlay() const { return m_hoverOverlay; }
    const QImage& DragOverlay() const { return m_dragOverlay; }

    // Icons by kind: 0 open string, 1 select, 2 preselect, 3 correct, 4 wrong, 5 drag.
    void SetIcon(int kind, const QImage& picture);
    const QImage& Icon(int kind) const;
    tColor DragFontColor = 0;

    void DrawHover(QPainter& painter, const tRect& rect) const;
    void DrawDrag(QPainter& painter, const tRect& rect) const;
    void DrawIcon(QPainter& painter, const tRect& rect, int kind, bool fullWidth) const;
    // Text centred in rect in DejaVu Sans 9 px; a solid brush takes the colour
    // under rect's top-left corner.
    void DrawToneText(QPainter& painter, const tRect& rect, const std::string& text, tColor colour, bool solidBrush,
                      bool bold = false) const;

private:
    std::uint8_t m_hoverAlpha = 50;
    std::uint8_t m_dragAlpha = 96;
    tColor m_hoverColor = 0;
    tColor m_dragColor = 0;
    QImage m_hoverOverlay;
    QImage m_dragOverlay;
    std::array<QImage, 6> m_icons;
};

enum tCXGuitarDotInlayScheme : std::uint8_t { dsCommon, dsRare, dsNone };

// The guitar options the images read.
struct tCXGuitarDrawOptions {
    bool LeftHanded = false;
    bool StringTuning = false;
};

class tCXGuitarImages : public tCXFrameImages, public IGuitarImages {
public:
    tCXGuitarImages();

    void SetDotInlay(const QImage& picture);
    void SetFret(const QImage& picture);
    // Always copied, so that tiling never shares the picture.
    void SetFretBoard(const QImage& picture);
    const QImage& DotInlay() const { return m_dotInlay; }
    const QImage& Fret() const { return m_fret; }
    const QImage& FretBoard() const { return m_fretBoard; }

    tCXGuitarDotInlayScheme DotInlayScheme() const { return m_dotInlayScheme; }
    void SetDotInlayScheme(tCXGuitarDotInlayScheme value);
    tCXGuitarFretInlayScheme FretsVisible() const override { return m_fretsVisible; }
    void SetFretsVisible(tCXGuitarFretInlayScheme value) override;
    bool FretVisible(int fret) const { return fret >= 0 && fret < 32 && ((m_visibleFrets >> fret) & 1u); }
    tColor StringTextColor = 0;
    const QImage& StringRow(int index) const { return m_stringRows[static_cast<std::size_t>(index)]; }

    void DrawFretBoard(QPainter& painter, const tRect& rect) const;
    void DrawFret(QPainter& painter, const tRect& rect, const tCXGuitarDrawOptions& options, int index) const;
    void DrawDotInlay(QPainter& painter, const tRect& rect, const tCXGuitarDrawOptions& options, int count,
                      int index) const;
    void DrawString(QPainter& painter, const tRect& rect, const std::string& label, int indent,
                    const tCXGuitarDrawOptions& options, int pitch) const;

private:
    QImage m_dotInlay;
    QImage m_fret;
    QImage m_fretBoard;
    tCXGuitarDotInlayScheme m_dotInlayScheme = dsCommon;
    tCXGuitarFretInlayScheme m_fretsVisible = fsAllFretsVisible;
    std::uint32_t m_visibleFrets = 0;
    std::array<QImage, InstrumentImages::kStringRowCount> m_stringRows;
};

class tCXPianoImages : public tCXFrameImages, public IPianoImages {
public:
    void SetWhiteKey(const QImage& picture);
    void SetBlackKey(const QImage& picture);
    void SetKeyHole(const QImage& picture);
    void SetSelector(const QImage& picture);
    void SetSelectorHover(const QImage& picture);
    const QImage& WhiteKey() const { return m_whiteKey; }
    const QImage& BlackKey() const { return m_blackKey; }
    const QImage& KeyHole() const { return m_keyHole; }
    const QImage& Selector() const { return m_selector; }
    const QImage& SelectorHoverPicture() const { return m_selectorHover; }

    int WhiteKeyWidth() const override { return m_whiteKey.width(); }
    int WhiteKeyHeight() const override { return m_whiteKey.height(); }
    int BlackKeyWidth() const override { return m_blackKey.width(); }
    int BlackKeyHeight() const override { return m_blackKey.height(); }
    tPoint SelectorSize() const override { return {m_selector.width(), m_selector.height()}; }

    void DrawWhiteKey(QPainter& painter, const tRect& dest) const;
    void DrawBlackKey(QPainter& painter, const tRect& dest) const;
    void DrawKeyHole(QPainter& painter, const tRect& dest) const;
    // The program name (SelectorCaption) centred on the selector's text width.
    void DrawSelector(QPainter& painter, const tRect& rect, const std::string& text, bool hover) const;

    // The form has been read: kind 1 when key pictures are set.
    void Loaded();

protected:
    int KeyHeight() const override { return m_whiteKey.height(); }

private:
    void KeyPictureChanged();

    QImage m_whiteKey;
    QImage m_blackKey;
    QImage m_keyHole;
    QImage m_selector;
    QImage m_selectorHover;
};

class tCXStaffImages : public tCXFrameImages, public IStaffPictures {
public:
    tCXStaffImages();

    // The staff's pictures on its sheet canvas (a tQtCanvas); in
    // instruments/ui/staffimages.cpp.
    void DrawStaffBackground(ICanvas& canvas, const tRect& rect) const override;
    int BraceWidth() const override;
    void DrawBraces(ICanvas& canvas, const tRect& dest) const override;
    void DrawMouseAccidentals(ICanvas& canvas, int x, int y) const override;
    void DrawEvaluationIcon(ICanvas& canvas, int x, int y, int colourIndex) const override;
    void DrawInputCursor(ICanvas& canvas, const tRect& rect) const override;

    enum tPicture : std::uint8_t {
        Braces, GClef, BassClef, AltoClef, Alto2Clef, PercussionClef, MouseAccidentals, StaffBackground, Triad3,
        PictureCount
    };
    void SetPicture(tPicture which, const QImage& picture);
    const QImage& PictureOf(tPicture which) const { return m_pictures[which]; }
    using tCXFrameImages::SetPicture;

    // Evaluation pictures by note colour index (2..6).
    std::array<QImage, 7> EvaluationImages;

    std::uint8_t InputCursorAlpha() const { return m_inputCursorAlpha; }
    tColor InputCursorColor() const { return m_inputCursorColor; }
    void SetInputCursorAlpha(std::uint8_t value);
    void SetInputCursorColor(tColor value);
    std::uint8_t NoteMarkingAlpha() const { return m_noteMarkingAlpha; }
    tColor NoteMarkingColor() const { return m_noteMarkingColor; }
    void SetNoteMarkingAlpha(std::uint8_t value);
    void SetNoteMarkingColor(tColor value);
    const QImage& InputCursorOverlay() const { return m_inputCursor; }
    const QImage& NoteMarking() const { return m_noteMarking; }

    void DrawStaffBackground(QPainter& painter, const tRect& rect) const;
    void DrawBraces(QPainter& painter, const tRect& dest) const;
    void DrawMouseAccidentals(QPainter& painter, int x, int y) const;
    // The picture by colour index (2 too high .. 6 blue); nothing for the others.
    void DrawEvaluationIcon(QPainter& painter, int x, int y, int colourIndex) const;
    int GetEvaluationIconWidth() const;
    void DrawInputCursor(QPainter& painter, const tRect& rect) const;

private:
    void RebuildInputCursor();
    void RebuildNoteMarking();

    std::array<QImage, PictureCount> m_pictures;
    std::uint8_t m_inputCursorAlpha = 50;
    tColor m_inputCursorColor = 0xFFFF;
    std::uint8_t m_noteMarkingAlpha = 255;
    tColor m_noteMarkingColor = 0x8000;
    QImage m_inputCursor;
    QImage m_noteMarking;
};
