/*
 * Computes pixel positions for showing a tone structure: marks on a keyboard, heads and signs on a
 * staff, and the bounds of the panel beside the selected item. The keyboard and staff routines
 * walk the tones in order and leave out pitches above kHighestShown. On the staff a tone also
 * depends on those before it, through the signs still in force in a melody, or the head shifts and
 * sign columns in a chord.
 */
#include "setup/itemstructure.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace ItemStructure {

namespace {

// Offsets within an octave of 77 pixels, seven white keys of 11 each. The octave starts on F, so
// kKeyboardLowest must be an F for this table and IsBlackKeyboardKey to hold.
constexpr std::array<int, 12> kKeyOffsets = {2, 7, 13, 18, 24, 29, 35, 46, 51, 57, 62, 68};
// Diatonic step of each pitch class; a black key without an accidental is
// written on the letter above.
constexpr std::array<int, 12> kStepOf = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr std::array<int, 7> kNaturalOf = {0, 2, 4, 5, 7, 9, 11};
constexpr int kNoLevel = -1;

}  // namespace

// Expects a pitch at or above kKeyboardLowest, because the division rounds toward zero. A key 14
// semitones above it lies at 77 + 13 = 90.
int KeyboardOffset(int pitch)
{
    const int offset = pitch - kKeyboardLowest;
    return (offset / 12) * 77 + kKeyOffsets[static_cast<std::size_t>(PosMod(offset, 12))];
}

bool IsBlackKeyboardKey(int pitch)
{
    const int offset = PosMod(pitch - kKeyboardLowest, 12);
    return offset == 1 || offset == 3 || offset == 5 || offset == 8 || offset == 10;
}

std::vector<tBox> KeyboardMarks(const tToneItem* tones, int count)
{
    std::vector<tBox> marks;
    for (int i = 0; i < count; ++i) {
        const int p = tones[i].pitch;
        if (p < kKeyboardLowest || p > kHighestShown)
            continue;
        const int x = KeyboardOffset(p);
        const int top = IsBlackKeyboardKey(p) ? 5 : 13;
        marks.push_back({x, top, x + 6, top + 6});
    }
    return marks;
}

tStaffDrawing DrawStaffStructure(const tBox& area, const tToneItem* tones, int count, bool chordMode, int pictureHeight)
{
    tStaffDrawing d;
    int x = area.Left + 25 + (chordMode ? 10 : 0);
    d.PictureX = area.Left;
    d.PictureY = (50 - pictureHeight) / 2 + 10;
    d.TopLine = (50 - pictureHeight) / 2 + 22;
    const int T = d.TopLine;
    const int room = area.Right - x;
    // A melody too long for the room is squeezed, but not below 12 pixels a note: 10 tones in 200
    // pixels get 200 / 11 = 18.
    d.NoteSpacing = (chordMode || count * 22 < room) ? 22 : std::clamp(room / (count + 1), 12, 22);

    std::set<int> sharpSeen;
    std::set<int> flatSeen;
    std::vector<int> ys(static_cast<std::size_t>(std::max(count, 0)), 0);
    std::vector<int> levels(ys.size(), kNoLevel);
    std::vector<bool> shifted(ys.size(), false);
    for (int i = 0; i < count; ++i) {
        const int p = tones[i].pitch;
        if (p > kHighestShown)
            continue;
        // The accidental moves the pitch to its written letter, and acc becomes the sign that
        // letter needs. Pitch 61 with accidental -1 is written on C (w 60, acc 1); with 0 it falls
        // on D (w 62, acc -1).
        const int m = p + tones[i].accidental;
        const int o = m / 12;
        const int s = kStepOf[static_cast<std::size_t>(PosMod(m, 12))];
        // A diatonic step is 2 pixels, and 45 is the F on the top line (7 * 6 + 3).
        const int y = T + 2 * (45 - (7 * o + s));
        ys[static_cast<std::size_t>(i)] = y;
        const int w = 12 * o + kNaturalOf[static_cast<std::size_t>(s)];
        int acc = p - w;

        int sh = 0;
        // A head less than two steps from its neighbour moves 5 pixels right, unless that
        // neighbour has moved already. In 60, 65, 67 the 65 moves early, so the 67 can stay in the
        // column.
        if (chordMode && i > 0 && !shifted[static_cast<std::size_t>(i - 1)]) {
            const bool second = std::abs(ys[static_cast<std::size_t>(i - 1)] - y) < 4;
            const bool fourthThenSecond = p - tones[0].pitch == 5 && count > 2 && i < count - 1 && tones[i + 1].pitch - p == 2;
            if (second || fourthThenSecond)
                sh = 5;
        }
        shifted[static_cast<std::size_t>(i)] = sh != 0;

        if (w >= 80) {
            // Pitch 81 is the first natural above the staff to need a line, (0 + 5 - 3) / 2 = 1;
            // 84 gets (7 + 0 - 3) / 2 = 2.
            const int k = ((w - 72) / 12 * 7 + s - 3) / 2;
            for (int j = 1; j <= k; ++j)
                d.LedgerLines.push_back({x - 2 + sh, x + 7 + sh, T - 4 * j});
        } else if (w <= 60) {
            const int k = (16 - s - (w - 36) / 12 * 7) / 2;
            for (int j = 1; j <= k; ++j)
                d.LedgerLines.push_back({x - 2 + sh, x + 7 + sh, T + 16 + 4 * j});
        }
        d.Images.push_back({tStaffImage::Head, x + sh, y - 2});

        bool natural = false;
        // The sets hold the letters, octave included, whose sharp or flat is still in force; no
        // letter is in both. Chords never fill them. After 61 written as C sharp, a 60 gets a
        // natural, which clears the entry, and a further 60 gets no sign.
        const bool seen = sharpSeen.count(w) || flatSeen.count(w);
        if (seen) {
            if (acc == -1) {
                if (flatSeen.count(w))
                    acc = 0;
                natural = sharpSeen.count(w) > 0;
            } else if (acc == 0) {
                natural = true;
            } else if (acc == 1) {
                if (sharpSeen.count(w))
                    acc = 0;
                natural = flatSeen.count(w) > 0;
            }
        } else if (i > 0 && tones[i - 1].pitch == p) {
            // Double signs never enter the sets, so this is what keeps an immediate repeat from
            // showing them again.
            acc = 0;
        }

        int sa = 0;
        if (chordMode) {
            int level = kNoLevel;
            if (acc != 0 || natural) {
                // Signs on tones less than six steps apart go into columns 5 pixels further left,
                // at levels 0, 1 and 2. A fourth close one starts again at level 0. If the
                // previous tone has no sign, the one before it is compared.
                const auto near = [&](int j) { return std::abs(ys[static_cast<std::size_t>(j)] - y) < 12; };
                const auto low = [&](int j) { return levels[static_cast<std::size_t>(j)] == 0 || levels[static_cast<std::size_t>(j)] == 1; };
                if (i > 0 && near(i - 1) && low(i - 1))
                    level = levels[static_cast<std::size_t>(i - 1)] + 1;
                else if (i > 1 && levels[static_cast<std::size_t>(i - 1)] == kNoLevel && near(i - 2) && low(i - 2))
                    level = levels[static_cast<std::size_t>(i - 2)] + 1;
                else
                    level = 0;
                sa = 5 * level;
            }
            levels[static_cast<std::size_t>(i)] = level;
        }

        switch (acc) {
        case -2:
            d.Images.push_back({tStaffImage::Flat, x - 5 - sa, y - 5});
            d.Images.push_back({tStaffImage::Flat, x - 9 - sa, y - 5});
            break;
        case -1:
            d.Images.push_back({tStaffImage::Flat, x - 5 - sa, y - 5});
            if (!chordMode) {
                flatSeen.insert(w);
                sharpSeen.erase(w);
            }
            if (natural)
                d.Images.push_back({tStaffImage::Natural, x - 11 - sa, y - 6});
            break;
        case 0:
            if (natural) {
                d.Images.push_back({tStaffImage::Natural, x - 6 - sa, y - 6});
                if (!chordMode) {
                    flatSeen.erase(w);
                    sharpSeen.erase(w);
                }
            }
            break;
        case 1:
            d.Images.push_back({tStaffImage::Sharp, x - 6 - sa, y - 6});
            if (!chordMode) {
                sharpSeen.insert(w);
                flatSeen.erase(w);
            }
            if (natural)
                d.Images.push_back({tStaffImage::Natural, x - 11 - sa, y - 6});
            break;
        case 2:
            d.Images.push_back({tStaffImage::DoubleSharp, x - 6 - sa, y - 2});
            break;
        default:
            break;
        }
        if (!chordMode)
            x += d.NoteSpacing;
    }
    return d;
}

tPanelPlacement PlaceStructurePanel(const tBox& itemRect, int selectedIndex, int inputKind, int neckWidth,
                                    int neckHeight, int staffPictureWidth)
{
    tPanelPlacement placement;
    if (selectedIndex < 0)
        return placement;
    if (itemRect.Right <= itemRect.Left || itemRect.Bottom <= itemRect.Top) {
        // An empty item rectangle yields a zero-size box far above the view, and Visible is not
        // set.
        placement.Bounds = {itemRect.Left + kPanelOffset, -500, itemRect.Left + kPanelOffset, -500};
        return placement;
    }
    placement.Visible = true;
    const int left = itemRect.Left + kPanelOffset;
    int top = itemRect.Top - 1;
    int width = kKeyboardWidth;
    int height = kKeyboardHeight;
    if (inputKind == 2) {
        // Below the first item the panel is raised, by a quarter of the neck's height here: 20
        // pixels for a neck of 80.
        top -= selectedIndex > 0 ? neckHeight / 4 : 0;
        width = neckWidth - 2;
        height = neckHeight;
    } else if (inputKind != 1) {
        top -= selectedIndex > 0 ? 27 : 0;
        width = staffPictureWidth;
        height = kStaffPanelHeight;
    }
    placement.Bounds = {left, top, left + width, top + height};
    return placement;
}

}  // namespace ItemStructure
