/*
 * Builds the further arrangements of a chord from its written form in variant 0. ChordVoicings
 * picks the mode: Inversions moves the lowest tones up an octave one after another, while Voicings
 * reorders the tones by the tables of VoicingOrders and then lifts each above the one before. Both
 * work on pitch offsets in semitones, shift whole chords down by octaves when they sit too high,
 * and from five tones up keep the bottom tone in place.
 */
#include "exercises/chordvariants.h"

#include <algorithm>
#include <numeric>

namespace {

using tOrder = std::array<std::uint8_t, 5>;

// Walks all permutations of 1..m and drops the m rotations, so m! - m remain. Places from m on
// stay 0.
std::vector<tOrder> MakeOrders(int m)
{
    std::vector<tOrder> orders;
    std::array<std::uint8_t, 5> p{};
    std::iota(p.begin(), p.begin() + m, std::uint8_t{1});
    do {
        // A rotation of the identity steps up by one (mod m) everywhere.
        bool rotation = true;
        // For m = 3 the order 2 3 1 passes (2 % 3 + 1 = 3, 3 % 3 + 1 = 1) and is dropped; 1 3 2
        // fails at once and is kept.
        for (int j = 1; j < m; ++j)
            rotation = rotation && p[static_cast<std::size_t>(j)] == p[static_cast<std::size_t>(j - 1)] % m + 1;
        if (!rotation)
            orders.push_back(p);
    } while (std::next_permutation(p.begin(), p.begin() + m));
    return orders;
}

void Inversions(std::vector<tChordItem>& variants)
{
    // A copy, because the resize below may move the array.
    const tChordItem base = variants[0];
    const int n = base.count;
    const int c = n <= 4 ? n - 1 : n - 2;
    variants.resize(static_cast<std::size_t>(c + 1));
    for (int k = 1; k <= c; ++k) {
        tChordItem v = base;
        // Drops the inversion an octave when tone k is 9 or more: 0 4 7 11 with k = 3 gives -1 0 4
        // 7 instead of 11 12 16 19.
        const int s = base.tones[static_cast<std::size_t>(k)].pitch >= 9 ? 12 : 0;
        int placed = 0;
        auto place = [&](tToneItem tone, int shift) {
            tone.pitch = static_cast<std::int8_t>(tone.pitch + shift);
            // Above every placed tone not higher than it: offsets stay ascending.
            int at = placed;
            while (at > 0 && v.tones[static_cast<std::size_t>(at - 1)].pitch > tone.pitch)
                --at;
            for (int i = placed; i > at; --i)
                v.tones[static_cast<std::size_t>(i)] = v.tones[static_cast<std::size_t>(i - 1)];
            v.tones[static_cast<std::size_t>(at)] = tone;
            ++placed;
        };
        if (n >= 5)
            place(base.tones[0], -s);
        const int firstUp = n <= 4 ? k : k + 1;
        for (int i = firstUp; i < n; ++i)
            place(base.tones[static_cast<std::size_t>(i)], -s);
        const int lowFirst = n <= 4 ? 0 : 1;
        const int lowLast = n <= 4 ? k - 1 : k;
        for (int i = lowFirst; i <= lowLast; ++i)
            place(base.tones[static_cast<std::size_t>(i)], 12 - s);
        v.count = static_cast<std::uint8_t>(n);
        variants[static_cast<std::size_t>(k)] = v;
    }
}

void Voicings(std::vector<tChordItem>& variants)
{
    const tChordItem base = variants[0];
    const int n = base.count;
    const int m = std::min(n <= 4 ? n : n - 1, 5);
    const int d = n - m;
    const auto& orders = ChordVariants::VoicingOrders(m);
    variants.resize(1 + orders.size());
    for (std::size_t k = 1; k <= orders.size(); ++k) {
        const tOrder& o = orders[k - 1];
        tChordItem v = base;
        for (int j = 0; j < m; ++j)
            v.tones[static_cast<std::size_t>(d + j)] = base.tones[static_cast<std::size_t>(d + o[static_cast<std::size_t>(j)] - 1)];
        for (int i = 1; i < n; ++i) {
            const int previous = v.tones[static_cast<std::size_t>(i - 1)].pitch;
            int offset = v.tones[static_cast<std::size_t>(i)].pitch;
            // After 16, a 4 rises by 12 * (12 / 12 + 1) = 24 to 28; an equal pitch stays.
            if (offset < previous)
                offset += 12 * ((previous - offset) / 12 + 1);
            v.tones[static_cast<std::size_t>(i)].pitch = static_cast<std::int8_t>(offset);
        }
        const int h = (v.tones[static_cast<std::size_t>(n - 1)].pitch - v.tones[0].pitch) / 2;
        // Takes off the whole octaves in half the span once that half exceeds 12: a span of 26
        // gives 13, so 12 is subtracted.
        int s = h > 12 ? (h / 12) * 12 : 0;
        if (v.tones[0].pitch >= 9)
            s += 12;
        for (int i = 0; i < n; ++i)
            v.tones[static_cast<std::size_t>(i)].pitch = static_cast<std::int8_t>(v.tones[static_cast<std::size_t>(i)].pitch - s);
        variants[k] = v;
    }
}

}  // namespace

const std::vector<std::array<std::uint8_t, 5>>& ChordVariants::VoicingOrders(int m)
{
    // Made once: the tables never change.
    static const std::array<std::vector<tOrder>, 3> tables = {MakeOrders(3), MakeOrders(4), MakeOrders(5)};
    static const std::vector<tOrder> none;
    return m >= 3 && m <= 5 ? tables[static_cast<std::size_t>(m - 3)] : none;
}

void ChordVoicings(std::vector<tChordItem>& variants, int mode)
{
    // Both helpers read variant 0, so it must exist.
    if (variants.empty() || (mode != 1 && mode != 2))
        return;
    if (mode == 1)
        Inversions(variants);
    else
        Voicings(variants);
}
