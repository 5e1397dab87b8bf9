#pragma once

// The rules of the instrument image sets that need no picture library: the
// marker-sliced frame format and its layout at any size, the piece
// arithmetic of frame drawing, the guitar's string rows, the piano's
// program-selector hit test and caption, icon placement, and the plain
// bases that the controls' rules read (sizes, layouts, client lists). The
// sets with their pictures and drawing live in instruments/ui/imagesets.h.
// Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "instruments/instrumentglobals.h"

// 17 rectangles: the interior and, per band, three pieces and their union.
struct tFrameLayout {
    tRect Interior;
    tRect LeftTop, LeftMiddle, LeftBottom, LeftBand;
    tRect TopLeft, TopMiddle, TopRight, TopBand;
    tRect RightTop, RightMiddle, RightBottom, RightBand;
    tRect BottomLeft, BottomMiddle, BottomRight, BottomBand;
    bool operator==(const tFrameLayout&) const = default;
};

// Read access to a picture's pixels as $BBGGRR colours (alpha ignored).
class IPixelView {
public:
    virtual ~IPixelView() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual tColor Pixel(int x, int y) const = 0;
};

namespace InstrumentImages {

constexpr tColor kStretchColor = 0xFFFF00;   // cyan: the span along which a band stretches
constexpr tColor kMarkerColor = 0xFF00FF;    // magenta: the interior

// Slices a frame picture: the magenta block is the interior; cyan on its
// first and last rows and columns marks the stretching middle pieces. A
// picture without markers gives an all-zero layout.
tFrameLayout AnalyseMarkers(const IPixelView& picture);
// The picture layout (of a w x h picture) laid out for target: corners keep
// their size, middle pieces stretch, the interior is what the bands leave.
tFrameLayout LayoutFor(const tFrameLayout& pictureLayout, int w, int h, const tRect& target);

struct tPiece {
    tRect dest;     // the visible part to draw into
    tRect source;   // the picture part mapped onto it
};
// The part of a frame piece to draw under clip; false when nothing shows. A
// stretched piece always shows its whole source span along the stretched axis.
bool PieceSource(const tRect& dest, const tRect& src, const tRect& clip, tPiece& out);

// The twelve pieces in drawing order, as member pointers of tFrameLayout.
using tPieceMember = tRect tFrameLayout::*;
const std::array<tPieceMember, 12>& FramePieceOrder();

// Guitar string rows: 32 pictures of 8 x 8 pixels, row 0 the thickest.
constexpr int kStringRowCount = 32;
constexpr int kStringRowSize = 8;
// The row index for a string pitch: 0 up to pitch 28, at most 26.
int StringRowIndex(int pitch);
struct tGreyAlpha {
    std::uint8_t grey = 0;
    std::uint8_t alpha = 0;
};
// Pixel row y (0..7) of string row index (0..31), premultiplied grey.
tGreyAlpha StringRowPixel(int index, int y);

// The selector: part 1 the left arrow (first 15 pixels), 2 the right arrow,
// 0 the middle; edges of the rectangle included.
bool SelectorHit(const tRect& selector, int x, int y, int& part);
// The program name without its number ("0 - Piano 1" shows "Piano 1"); 17
// characters or more become the first 13 and "...". Characters are code points.
std::string SelectorCaption(const std::string& text);
constexpr int kSelectorTextWidth = 131;   // the text is centred on this width
constexpr int kSelectorTextColor = 0x222222;

// Where an icon of w x h is drawn in rect: centred (full width: rect's left
// and right), then 1 right and 4 down.
tRect IconDest(const tRect& rect, int w, int h, bool fullWidth);
// Top-left of a text of w x h written centred in rect (its height minus 2).
tPoint ToneTextOrigin(const tRect& rect, int w, int h);

// The evaluation picture of a note colour index: 2 too high, 3 too low,
// 4 wrong, 5 right, 6 blue; -1 (none) for the others, black among them.
int EvaluationIconIndex(int colourIndex);

}  // namespace InstrumentImages

// Common part of every image set: the client list and the removal notice.
class tCXImageSetBase : public tComponentLink {
public:
    // Clients hear (sender = this set, kind): 0 the main picture, 1 another
    // picture or setting changed.
    virtual void AddClient(const void* client, tClientList::tChangeProc proc) { m_clients.AddClient(client, std::move(proc)); }
    virtual void RemoveClient(const void* client) { m_clients.RemoveClient(client); }
    const tClientList& Clients() const { return m_clients; }
    virtual void NotifyClients(std::uint8_t kind) { m_clients.Notify(this, kind); }
    // While set, picture changes notify nobody (the form is being read).
    bool Loading = false;

private:
    tClientList m_clients;
};

class tCXBackgroundImageBase : public tCXImageSetBase {
public:
    virtual bool HasPicture() const = 0;
};

class tCXToneImagesBase : public tCXImageSetBase {};

class tCXFrameImagesBase : public tCXImageSetBase {
public:
    // The layout of the picture itself; all zero without a picture.
    const tFrameLayout& PictureLayout() const { return m_layout; }
    int PictureWidth() const { return m_width; }
    int PictureHeight() const { return m_height; }
    bool HasFramePicture() const { return m_width > 0 && m_height > 0; }
    // Takes the picture's size and slices it (AnalyseMarkers); none clears.
    void SetFramePicture(const IPixelView* picture);

    tFrameLayout LayoutFor(const tRect& target) const;
    // Top band + bottom band (+ the white key of piano images).
    virtual int GetFullHeight() const;
    virtual int GetMinHeight() const { return GetFullHeight(); }
    // The full height less half the key height.
    virtual int GetCompactHeight() const;
    virtual int GetFrameWidth() const;   // left band + right band

protected:
    // The key picture's height that piano images add to the frame; 0 here.
    virtual int KeyHeight() const { return 0; }

private:
    tFrameLayout m_layout;
    int m_width = 0;
    int m_height = 0;
};

// What the piano reads of its frame set besides the frame: the pictures'
// sizes (0 without picture) and the selector's place for hit tests.
class IPianoImages {
public:
    virtual ~IPianoImages() = default;
    virtual int WhiteKeyWidth() const = 0;
    virtual int WhiteKeyHeight() const = 0;
    virtual int BlackKeyWidth() const = 0;
    virtual int BlackKeyHeight() const = 0;
    virtual tPoint SelectorSize() const = 0;

    // Written by the piano when it draws its selector; empty until then.
    tRect SelectorRect;
    bool SelectorHit(int x, int y, int& part) const
    {
        return !SelectorRect.IsEmpty() && InstrumentImages::SelectorHit(SelectorRect, x, y, part);
    }
};

enum tCXGuitarFretInlayScheme : std::uint8_t { fsAllFretsVisible, fsViolinFretsVisible, fsNoneFretsVisible };

// What the guitar reads and sets of its frame set besides the frame.
class IGuitarImages {
public:
    virtual ~IGuitarImages() = default;
    virtual tCXGuitarFretInlayScheme FretsVisible() const = 0;
    virtual void SetFretsVisible(tCXGuitarFretInlayScheme value) = 0;
    // Marks are centred on the fret wire (bowed instruments).
    bool PlaceOnFret = false;
};
