/*
 * Works out the geometry of a small string-instrument neck, lists what to draw on it and turns a
 * point into a tone. ComputeFretPositions must run first, because Layout and PositionToNote use
 * the size, fret positions and pitch limits it stores. The profile and the left-handed option are
 * read afresh on each call, while the stored positions are already mirrored, so a change of either
 * needs a new computation.
 */
#include "instruments/microguitar.h"

#include <algorithm>
#include <cmath>

#include "music/profiles.h"

const tCXStringProfile& tGuitarBase::Profile() const
{
    if (const tCXProfiles* profiles = ProfilesUnit::Profiles(); profiles && profiles->StringInstrument)
        return *profiles->StringInstrument;
    // Static, so that the returned reference outlives the call.
    static const tCXCustomStringProfile fallback;
    return fallback;
}

bool tGuitarBase::LeftHanded() const
{
    const tCXProfiles* profiles = ProfilesUnit::Profiles();
    return profiles && profiles->LeftHanded;
}

// Fret i lies at scale x (1 - 2^(-i/12)) + 8, with scale chosen so that the last fret falls about
// 3 pixels before the right edge. With width 211 and 12 frets the scale is 400, which puts fret 12
// near 208. Positions are filled up to 24 whatever the fret count.
void tGuitarBase::ComputeFretPositions(int height, int width, int fretCount)
{
    const tCXStringProfile& profile = Profile();
    const int strings = std::max(profile.StringCount(), 1);
    // Rounded down to a multiple of twice the string count, so that half a string band is a whole
    // number of pixels: 50 with 6 strings becomes 48.
    Height = height > 0 ? height / (2 * strings) * 2 * strings : 6 * std::max(strings, 4);
    Width = width;
    FretCount = fretCount;
    // Single precision, as the neck always was; positions are truncated.
    const float scale = static_cast<float>(width - 11)
                        / (1.0f - std::pow(2.0f, static_cast<float>(24 - fretCount) / 12.0f) / 4.0f);
    const float step = std::pow(2.0f, -1.0f / 12.0f);
    float d = scale;
    FretPositions[0] = 8;
    for (int i = 1; i <= 24; ++i) {
        d *= step;
        FretPositions[static_cast<std::size_t>(i)] = static_cast<int>(std::trunc(scale - d)) + 8;
    }
    if (LeftHanded())
        for (int& p : FretPositions)
            p = width - p;
    HighestNote = fretCount + profile.OpenString(profile.StringCount() - 1);
    LowestNote = profile.OpenString(0);
    if (!SmallGuitar)
        return;
    // Whole octaves bring a lowest string of 53 or less into 42 to 53: lowest 40 with highest 76
    // gives 12, and lowest 28 gives 24. In the second branch a lowest string of 55 gives -12 and
    // so 43.
    if (HighestNote < 84)
        DisplayShift = 12 * ((53 - LowestNote) / 12);
    else if (LowestNote > 53)
        DisplayShift = -12 * ((LowestNote - 54) / 12) - 12;
    else
        DisplayShift = 0;
}

tNeckPicture tGuitarBase::Layout(const tToneItem* tones, int count, int left, int top)
{
    using namespace ScreenGuitar;
    const tCXStringProfile& profile = Profile();
    const int strings = std::max(profile.StringCount(), 1);
    const int h = Height;
    tNeckPicture picture;
    picture.Neck = {left, top, left + Width, top + h};
    const int nut = left + FretPositions[0];
    picture.Lines.push_back({nut - 1, top, nut - 1, top + h, 0xFFFFFF});
    picture.Lines.push_back({nut, top, nut, top + h, kGoldColor});
    picture.Lines.push_back({nut + 1, top, nut + 1, top + h, 0});
    const tFretSet drawn = profile.DrawnFrets();
    const int last = std::clamp(FretCount, 0, 24);
    for (int i = 1; i <= last; ++i)
        if ((drawn >> i) & 1u) {
            const int x = left + FretPositions[static_cast<std::size_t>(i)];
            picture.Lines.push_back({x, top + 1, x, top + h - 1, kGoldColor});
        }
    for (int i = 1; i <= last; ++i) {
        const int kind = profile.InlayKind(i);
        if (kind <= 0)
            continue;
        const int x = left + (FretPositions[static_cast<std::size_t>(i - 1)] + FretPositions[static_cast<std::size_t>(i)]) / 2 - 2;
        if (kind == 1) {
            const int y = top + (h - 4) / 2;
            picture.Dots.push_back({x, y, x + 4, y + 4});
        } else {
            // The pair is placed symmetrically about the middle, give or take a pixel. With 6
            // strings, height 48 and top 0 the dots start at 13 and 30, between the string lines
            // at 11 and 19 and at 27 and 35.
            const int first = top + (strings / 3) * h / strings - 3;
            const int second = h + 2 * top - first - 5;
            picture.Dots.push_back({x, first, x + 4, first + 4});
            picture.Dots.push_back({x, second, x + 4, second + 4});
        }
    }
    StringPositions.assign(static_cast<std::size_t>(strings), 0);
    for (int j = 0; j < strings; ++j) {
        const int y = top + (h / (2 * strings)) * (2 * j + 1) - 1;
        StringPositions[static_cast<std::size_t>(j)] = y;
        picture.Lines.push_back({left, y, left + Width, y, kStringColor});
    }
    const bool fretted = !profile.IsBowedInstrument();
    const bool leftHanded = LeftHanded();
    std::vector<int> placed;
    for (int t = 0; t < count; ++t) {
        const int p = profile.WrittenToSounding(tones[t].pitch);
        if (p > HighestNote)
            continue;
        // Takes the highest string whose shifted open pitch is not above the tone. With open
        // strings 40, 45, 50 and shift 12, pitch 60 goes to string 1 at fret 3. If none fits,
        // string 0 stays and the negative fret drops the tone below.
        int string = 0;
        for (int k = profile.StringCount() - 1; k >= 0; --k)
            if (profile.OpenString(k) <= p - DisplayShift) {
                string = k;
                break;
            }
        const int fret = p - (DisplayShift + profile.OpenString(string));
        if (fret < 0 || fret > FretCount || fret > 24)
            continue;
        // Distance from the fret line toward the nut. Stopped tones of a bowed instrument sit on
        // the line itself; others sit 4 pixels before it. A pitch already placed moves 7 further,
        // so equal tones stand side by side, and the sign flips when the nut is on the right.
        int m = fretted || fret == 0 ? 4 : 0;
        m += 7 * static_cast<int>(std::count(placed.begin(), placed.end(), p));
        placed.push_back(p);
        if (leftHanded)
            m = -m;
        // String 0 is the lowest, but the stored lines start at the top.
        const int y = StringPositions[static_cast<std::size_t>(strings - 1 - string)];
        const int x = left + FretPositions[static_cast<std::size_t>(fret)] - m - 2;
        picture.Tones.push_back({x, y - 2, x + 5, y + 3});
    }
    return picture;
}

bool tGuitarBase::PositionToNote(int x, int y, tToneItem& out) const
{
    const tCXStringProfile& profile = Profile();
    const int strings = std::max(profile.StringCount(), 1);
    if (Height <= 1 || Width <= 1)
        return false;
    y = std::clamp(y, 1, Height - 1);
    x = std::clamp(x, 1, Width - 1);
    const bool leftHanded = LeftHanded();
    int fret = 24;
    // Finds the first fret line at or beyond x, so a point between two lines belongs to the higher
    // fret and one before the nut to the open string. Mirrored positions fall as the fret number
    // grows, hence the reversed comparison.
    for (int i = 0; i <= 23; ++i) {
        const int edge = FretPositions[static_cast<std::size_t>(i)] - 1;
        if (leftHanded ? edge <= x : edge >= x) {
            fret = i;
            break;
        }
    }
    if (fret > FretCount)
        return false;
    const int spacing = Height / strings;
    // Counted from the bottom, where string 0 lies: with height 48 and 6 strings, y 43 gives 0 and
    // y 3 gives 5.
    const int string = std::clamp((Height - y - spacing / 2) / spacing, 0, strings - 1);
    const int note = fret + profile.OpenString(string);
    if (note < LowestNote || note > HighestNote)
        return false;
    out = {static_cast<std::int8_t>(profile.SoundingToWritten(note)), 0, 0, static_cast<std::uint8_t>(string)};
    return true;
}
