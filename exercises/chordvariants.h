#pragma once

// Further arrangements of a chord's tones for the identification
// exercises: the inversions (mode 1) and the voicings whose tone order is
// not a plain inversion (mode 2). Variant 0 is the written form.

#include <array>
#include <cstdint>
#include <vector>

#include "music/notes.h"

namespace ChordVariants {

// Orderings of 1..m (m = 3, 4 or 5) without the identity and its
// rotations, in lexicographic order: 3, 20 and 115 of them. Empty for other m.
const std::vector<std::array<std::uint8_t, 5>>& VoicingOrders(int m);

}  // namespace ChordVariants

// Resizes variants and fills variants 1 and up from variant 0; any mode
// but 1 and 2, or an empty array, changes nothing.
void ChordVoicings(std::vector<tChordItem>& variants, int mode);
