/*
 * Rectangle arithmetic, small drawing helpers, and the lists through which objects tell others of
 * changes or of their own end. Rectangles exclude their right and bottom edges except in
 * PtInRectInclusive, and an empty one stands for nothing: unions drop it, and the centring and
 * aligning functions then return the inner rectangle unmoved. Both lists call out from a copy, so
 * a callback may change the list it is called from.
 */
#include "instruments/instrumentglobals.h"

#include <algorithm>
#include <cmath>

namespace InstrumentGlobals {

tRect OffsetRect(tRect r, int dx, int dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// Positive amounts move the sides inward: 0, 0, 10, 10 with 2, 2 becomes 2, 2, 8, 8.
tRect InflateRect(tRect r, int dx, int dy)
{
    return {r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy};
}

tRect IntersectRect(const tRect& a, const tRect& b)
{
    const tRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    // Rectangles that lie apart give crossed edges here, which are replaced by the zero rectangle.
    return r.IsEmpty() ? tRect{} : r;
}

bool RectsMeet(const tRect& a, const tRect& b)
{
    return !IntersectRect(a, b).IsEmpty();
}

tRect UnionRect(const tRect& a, const tRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

bool PtInRect(const tRect& r, int x, int y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

bool PtInRectInclusive(const tRect& r, int x, int y)
{
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

tRect CenterHorizontally(const tRect& outer, const tRect& inner)
{
    if (outer.IsEmpty() || inner.IsEmpty())
        return inner;
    const int left = outer.Left + (outer.Width() - inner.Width()) / 2;
    return OffsetRect(inner, left - inner.Left, 0);
}

tRect CenterVertically(const tRect& outer, const tRect& inner)
{
    if (outer.IsEmpty() || inner.IsEmpty())
        return inner;
    const int top = outer.Top + (outer.Height() - inner.Height()) / 2;
    return OffsetRect(inner, 0, top - inner.Top);
}

tRect CenterRect(const tRect& outer, const tRect& inner)
{
    return CenterVertically(outer, CenterHorizontally(outer, inner));
}

tRect AlignBottom(const tRect& outer, const tRect& inner)
{
    if (outer.IsEmpty() || inner.IsEmpty())
        return inner;
    return OffsetRect(inner, 0, outer.Bottom - inner.Bottom);
}

tRect AlignTop(const tRect& outer, const tRect& inner)
{
    if (outer.IsEmpty() || inner.IsEmpty())
        return inner;
    return OffsetRect(inner, 0, outer.Top - inner.Top);
}

void ClearRect(tRect& r)
{
    r = tRect{};
}

std::uint8_t RelationToIconKind(tQuestionRelation relation)
{
    switch (relation) {
    case qrNotSelected: return 0;
    case qrPreselected: return 2;
    case qrSelected: return 1;
    case qrCorrect: return 3;
    case qrWrong: return 4;
    }
    // Reached by a value outside the listed ones, which then gets the same icon as qrNotSelected.
    return 0;
}

tPremultipliedPixel FillColorOverlayPixel(std::uint8_t alpha, tColor color)
{
    const auto scale = [alpha](int c) {
        // Premultiplies with rounding: 100 at alpha 128 gives 50.2, stored as 50.
        return static_cast<std::uint8_t>(std::lround(c * static_cast<double>(alpha) / 255.0));
    };
    return {scale(ColorRed(color)), scale(ColorGreen(color)), scale(ColorBlue(color)), alpha};
}

std::vector<tRect> TileRects(const tRect& dest, int w, int h)
{
    std::vector<tRect> tiles;
    // A tile size of 0 would never advance the loops below.
    if (w < 1 || h < 1 || dest.IsEmpty())
        return tiles;
    // The last column and row are cropped to dest: a width of 25 with tiles of 10 gives 10, 10 and
    // 5.
    for (int y = dest.Top; y < dest.Bottom; y += h)
        for (int x = dest.Left; x < dest.Right; x += w)
            tiles.push_back({x, y, std::min(x + w, dest.Right), std::min(y + h, dest.Bottom)});
    return tiles;
}

}  // namespace InstrumentGlobals

void tRectObject::SetLeft(int x)
{
    if (x == Rect.Left)
        return;
    // The width must be read before Left changes, so that the rectangle moves instead of being
    // resized.
    const int width = Rect.Width();
    Rect.Left = x;
    Rect.Right = x + width;
}

tComponentLink::~tComponentLink()
{
    // A watcher may drop other links while it hears the notice: work on a copy.
    const std::vector<tWatcher> watchers = std::move(m_watchers);
    m_watchers.clear();
    // The derived parts are already destroyed at this point, so a watcher can use the pointer only
    // to tell which object went.
    for (const tWatcher& w : watchers)
        if (w.proc)
            w.proc(this);
}

void tComponentLink::AddRemovalWatcher(const void* referrer, tRemovedProc proc)
{
    // One entry per referrer: adding again replaces the proc, so a referrer hears the end once.
    for (tWatcher& w : m_watchers)
        if (w.referrer == referrer) {
            w.proc = std::move(proc);
            return;
        }
    m_watchers.push_back({referrer, std::move(proc)});
}

void tComponentLink::RemoveRemovalWatcher(const void* referrer)
{
    std::erase_if(m_watchers, [referrer](const tWatcher& w) { return w.referrer == referrer; });
}

void tClientList::AddClient(const void* client, tChangeProc proc)
{
    // Duplicates are kept: a client added twice is called twice and needs two RemoveClient calls,
    // each dropping its first entry.
    m_clients.push_back({client, std::move(proc)});
}

void tClientList::RemoveClient(const void* client)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [client](const tClient& c) { return c.client == client; });
    if (it != m_clients.end())
        m_clients.erase(it);
}

bool tClientList::HasClient(const void* client) const
{
    return std::any_of(m_clients.begin(), m_clients.end(), [client](const tClient& c) { return c.client == client; });
}

void tClientList::Notify(void* sender, std::uint8_t kind) const
{
    // A client added or removed during the round counts from the next one.
    const std::vector<tClient> clients = m_clients;
    for (const tClient& c : clients)
        if (c.proc)
            c.proc(sender, kind);
}
