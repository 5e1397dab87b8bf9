/*
 * Moves spans of samples between linear arrays and float rings. Each public function hands a small
 * per-sample or per-group operation to ScalarWalk or GroupWalk, which bring the position into the
 * ring, cap the count and split the span where it passes the ring's end. The negating read
 * multiplies by a shared vector that InitVectorConstants must have filled first; until then it
 * holds zeros and the result would be zeros.
 */
#include "pitchplugin/pitchdsp.h"

namespace PitchDsp {

namespace {

// Shared by every detector in the library; filled before first use.
alignas(4096) float g_zeroVector[4];
alignas(4096) float g_minusOneVector[4];

int IntoRing(int size, int position)
{
    // One correction only, so positions from -size to 2 * size - 1 land inside; the walks test the
    // result and do nothing for others.
    if (position < 0)
        return position + size;
    if (position > size - 1)
        return position - size;
    return position;
}

// One-at-a-time walk: op(ringIndex, linearIndex) over the span, wrapping once.
template <typename Op>
void ScalarWalk(int size, int position, int count, int offset, Op op)
{
    if (size <= 0 || count <= 0)
        return;
    const int start = IntoRing(size, position);
    if (start < 0 || start >= size)
        return;
    // At most one lap, so no ring sample is visited twice and the part after the wrap ends at or
    // before start.
    if (count > size)
        count = size;
    if (start + count < size) {
        for (int i = 0; i < count; ++i)
            op(start + i, offset + i);
        return;
    }
    // With size 8, position -2 and count 5, start is 6: ring 6 and 7 pair with the first two
    // linear samples, then ring 0 to 2 with the next three.
    const int first = size - start;
    for (int i = 0; i < first; ++i)
        op(start + i, offset + i);
    for (int i = 0; i < count - first; ++i)
        op(i, offset + first + i);
}

// Group walk: op(ringGroupStart, linearGroupStart) per group of four.
template <typename Op>
void GroupWalk(int size, int position, int count, int offset, Op op)
{
    if (size < 4 || count <= 0)
        return;
    const int start = IntoRing(size, position);
    if (start < 0 || start >= size)
        return;
    if (count > size)
        count = size;
    const int groups = size / 4;
    const int first = start / 4;
    // The end is rounded down rather than the count: start 3 with count 2 still moves the whole
    // group 0 to 3, while start 2 with count 1 moves nothing.
    const int end = (start + count) / 4;
    int linear = (offset / 4) * 4;
    if (end < groups) {
        for (int g = first; g < end; ++g, linear += 4)
            op(4 * g, linear);
        return;
    }
    // For size 16, start 12 and count 8, first is 3 and end is 5: group 3 comes first, then group
    // 0, while linear runs on from 0 to 4.
    for (int g = first; g < groups; ++g, linear += 4)
        op(4 * g, linear);
    for (int g = 0; g < end - groups; ++g, linear += 4)
        op(4 * g, linear);
}

}  // namespace

void InitVectorConstants()
{
    for (int i = 0; i < 4; ++i) {
        g_zeroVector[i] = 0.0f;
        g_minusOneVector[i] = -1.0f;
    }
}

const float* ZeroVector() { return g_zeroVector; }
const float* MinusOneVector() { return g_minusOneVector; }

void ClearRing(int size, float* ring, int position, int count)
{
    GroupWalk(size, position, count, 0, [&](int r, int) {
        for (int q = 0; q < 4; ++q)
            ring[r + q] = g_zeroVector[q];
    });
}

void ClearRingScalar(int size, float* ring, int position, int count)
{
    ScalarWalk(size, position, count, 0, [&](int r, int) { ring[r] = 0.0f; });
}

void ReadFromRing(int size, const float* ring, int position, int count, int offset, float* linear)
{
    GroupWalk(size, position, count, offset, [&](int r, int l) {
        for (int q = 0; q < 4; ++q)
            linear[l + q] = ring[r + q];
    });
}

void ReadFromRingScalar(int size, const float* ring, int position, int count, int offset, float* linear)
{
    ScalarWalk(size, position, count, offset, [&](int r, int l) { linear[l] = ring[r]; });
}

void ReadNegatedFromRing(int size, const float* ring, int position, int count, int offset, float* linear)
{
    GroupWalk(size, position, count, offset, [&](int r, int l) {
        for (int q = 0; q < 4; ++q)
            linear[l + q] = ring[r + q] * g_minusOneVector[q];
    });
}

void CopyToRing(int size, float* ring, int position, int count, int offset, const float* linear)
{
    ScalarWalk(size, position, count, offset, [&](int r, int l) { ring[r] = linear[l]; });
}

void CopyToRingVector(int size, float* ring, int position, int count, int offset, const float* linear)
{
    GroupWalk(size, position, count, offset, [&](int r, int l) {
        for (int q = 0; q < 4; ++q)
            ring[r + q] = linear[l + q];
    });
}

void AddToRing(int size, float* ring, int position, int count, int offset, const float* linear)
{
    ScalarWalk(size, position, count, offset, [&](int r, int l) { ring[r] += linear[l]; });
}

void AddToRingVector(int size, float* ring, int position, int count, int offset, const float* linear)
{
    GroupWalk(size, position, count, offset, [&](int r, int l) {
        for (int q = 0; q < 4; ++q)
            ring[r + q] += linear[l + q];
    });
}

void MultiplyAddToRing(int size, float* ring, int position, int count, int offset, const float* linear,
                       float factor)
{
    ScalarWalk(size, position, count, offset, [&](int r, int l) { ring[r] += factor * linear[l]; });
}

}  // namespace PitchDsp
