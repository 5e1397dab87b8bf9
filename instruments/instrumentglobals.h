#pragma once

// What every instrument control and image set shares: rectangles and their
// helpers, the hit rectangle with a pitch, the icon kind of an answer
// relation, the premultiplied colour overlay, tiling arithmetic, client
// call-back lists and the removal notice between components that refer to
// each other. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "music/notes.h"
#include "music/objlist.h"

// Colours are $BBGGRR: red in the low byte.
using tColor = std::uint32_t;

constexpr int ColorRed(tColor c) { return static_cast<int>(c & 0xFF); }
constexpr int ColorGreen(tColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColorBlue(tColor c) { return static_cast<int>((c >> 16) & 0xFF); }

struct tPoint {
    int x = 0;
    int y = 0;
    bool operator==(const tPoint&) const = default;
};

// Right and bottom are exclusive.
struct tRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const tRect&) const = default;
};

namespace InstrumentGlobals {

tRect OffsetRect(tRect r, int dx, int dy);
// Shrinks (positive) or widens (negative) every side.
tRect InflateRect(tRect r, int dx, int dy);
// Empty (all zero) when the rectangles do not meet.
tRect IntersectRect(const tRect& a, const tRect& b);
bool RectsMeet(const tRect& a, const tRect& b);
// The smallest rectangle holding both; an empty one does not count.
tRect UnionRect(const tRect& a, const tRect& b);
// Right and bottom exclusive.
bool PtInRect(const tRect& r, int x, int y);
// Edges included (the selector's hit test).
bool PtInRectInclusive(const tRect& r, int x, int y);

// Inner moved to the centre of Outer; the offset is the size difference
// halved toward zero. An empty rectangle leaves Inner as it is.
tRect CenterHorizontally(const tRect& outer, const tRect& inner);
tRect CenterVertically(const tRect& outer, const tRect& inner);
tRect CenterRect(const tRect& outer, const tRect& inner);
tRect AlignBottom(const tRect& outer, const tRect& inner);
tRect AlignTop(const tRect& outer, const tRect& inner);
void ClearRect(tRect& r);

// Icon kinds of tone images: 0 open string, 1 selected, 2 preselected,
// 3 correct, 4 wrong, 5 drag.
std::uint8_t RelationToIconKind(tQuestionRelation relation);

struct tPremultipliedPixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const tPremultipliedPixel&) const = default;
};
// The one pixel of a uniform overlay: alpha, each channel c x alpha / 255 rounded.
tPremultipliedPixel FillColorOverlayPixel(std::uint8_t alpha, tColor color);

// The tiles that fill dest with a w x h picture from dest's top-left, row by
// row; the last column and row are cut. Nothing for a size below 1.
std::vector<tRect> TileRects(const tRect& dest, int w, int h);

}  // namespace InstrumentGlobals

// One hit area of an instrument.
class tRectObject {
public:
    tRectObject() = default;
    tRectObject(const tRect& rect, int pitch) : Rect(rect), Pitch(pitch) {}
    virtual ~tRectObject() = default;

    virtual void SetStateBits(std::uint32_t bits) { State |= bits; }
    virtual void ClearStateBits(std::uint32_t bits) { State &= ~bits; }
    virtual bool HasStateBits(std::uint32_t bits) const { return (State & bits) != 0; }

    int GetLeft() const { return Rect.Left; }
    int GetTop() const { return Rect.Top; }
    int GetWidth() const { return Rect.Width(); }
    // Moves the rectangle so that its left edge is x, keeping its width.
    void SetLeft(int x);

    tRect Rect;
    std::int32_t Pitch = -1;
    std::uint32_t State = 0;
};

class tRectList : public tObjectList<tRectObject> {
public:
    tRectList() : tObjectList<tRectObject>(true) {}
    tRectObject* Rect(int index) const { return Item(index); }
};

// A component that others refer to without owning: a referrer joins its
// removal list and hears once, before the component goes, that it is being
// removed. Image sets and managers are such components.
class tComponentLink {
public:
    tComponentLink() = default;
    virtual ~tComponentLink();
    tComponentLink(const tComponentLink&) = delete;
    tComponentLink& operator=(const tComponentLink&) = delete;

    using tRemovedProc = std::function<void(tComponentLink* removed)>;
    // One entry per referrer; a second call replaces the procedure.
    void AddRemovalWatcher(const void* referrer, tRemovedProc proc);
    void RemoveRemovalWatcher(const void* referrer);

private:
    struct tWatcher {
        const void* referrer;
        tRemovedProc proc;
    };
    std::vector<tWatcher> m_watchers;
};

// Change call-backs of an image set's clients, called in list order with
// (sender, kind).
class tClientList {
public:
    using tChangeProc = std::function<void(void* sender, std::uint8_t kind)>;
    void AddClient(const void* client, tChangeProc proc);
    // The first entry of client; nothing when absent.
    void RemoveClient(const void* client);
    bool HasClient(const void* client) const;
    int Count() const { return static_cast<int>(m_clients.size()); }
    void Notify(void* sender, std::uint8_t kind) const;

private:
    struct tClient {
        const void* client;
        tChangeProc proc;
    };
    std::vector<tClient> m_clients;
};
