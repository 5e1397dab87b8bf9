#pragma once

// Copy, clear and accumulate spans of float rings with wrap-around. The
// position may lie up to one ring length outside the ring. The vector forms
// move whole groups of four floats: positions, counts and offsets are
// rounded down to groups, so callers pass multiples of four and 16-byte
// aligned arrays; the scalar forms work on single floats.

namespace PitchDsp {

// Fills the shared zero and minus-one vectors; every detector calls it.
void InitVectorConstants();
const float* ZeroVector();
const float* MinusOneVector();

void ClearRing(int size, float* ring, int position, int count);
void ClearRingScalar(int size, float* ring, int position, int count);

// linear[offset...] := ring span.
void ReadFromRing(int size, const float* ring, int position, int count, int offset, float* linear);
void ReadFromRingScalar(int size, const float* ring, int position, int count, int offset, float* linear);
// linear[offset...] := -ring span.
void ReadNegatedFromRing(int size, const float* ring, int position, int count, int offset, float* linear);

// ring span := linear[offset...].
void CopyToRing(int size, float* ring, int position, int count, int offset, const float* linear);
void CopyToRingVector(int size, float* ring, int position, int count, int offset, const float* linear);

// ring span += linear[offset...] (times factor).
void AddToRing(int size, float* ring, int position, int count, int offset, const float* linear);
void AddToRingVector(int size, float* ring, int position, int count, int offset, const float* linear);
void MultiplyAddToRing(int size, float* ring, int position, int count, int offset, const float* linear,
                       float factor);

}  // namespace PitchDsp
