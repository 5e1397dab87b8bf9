#pragma once

// Radix-2 transforms of 256 to 2048 points on separate real and imaginary
// float arrays, with every twiddle taken from tables built once per object.
// Direction +1 is the forward transform (unscaled), -1 the inverse (scaled
// by 1/N); any other direction only reorders (complex) or does nothing (real).
// Not thread-safe per object; the tables never change after construction.

#include <vector>

class PitchFFT {
public:
    PitchFFT();

    // Builds the step and stage tables of every size.
    void Init();

    // Complex transforms, one butterfly at a time.
    void ScalarTransform512(float* re, float* im, int direction) const;
    void ScalarTransform1024(float* re, float* im, int direction) const;
    void ScalarTransform2048(float* re, float* im, int direction) const;

    // Complex transforms, four butterflies at a time from the third stage on;
    // the arrays must be 16-byte aligned.
    void ComplexTransform256(float* re, float* im, int direction) const;
    void ComplexTransform512(float* re, float* im, int direction) const;
    void ComplexTransform1024(float* re, float* im, int direction) const;
    void ComplexTransform2048(float* re, float* im, int direction) const;

    // Dispatch by n (512, 1024 or 2048); any other n does nothing.
    void ScalarTransform(float* re, float* im, int direction, int n) const;
    void Transform(float* re, float* im, int direction, int n) const;

    // Real transforms. Forward: re holds N samples; afterwards re[k], im[k]
    // (k = 1..N/2-1) hold X[k], re[0] holds X[0] and im[0] holds X[N/2].
    // Inverse: reads that packed layout and writes N samples into re.
    void Transform512(float* re, float* im, int direction) const;
    void Transform1024(float* re, float* im, int direction) const;
    void Transform2048(float* re, float* im, int direction) const;
    void RealTransform(float* re, float* im, int direction, int n) const;

    // In place on n floats holding n/2 (real, imaginary) pairs, twiddles by
    // recurrence, e^(+j * sign * 2 pi k / m) per stage, unscaled. n a power of two.
    static void InterleavedTransform(int n, float* data, int sign);

private:
    struct Tables {
        std::vector<float> stepCos, stepSin;     // N/2 entries: cos, -sin of 2 pi k / N
        std::vector<float> stageCos, stageSin;   // entry e + c: cos, -sin of pi c / e
    };

    const Tables& TablesFor(int n) const;
    void ScalarCore(float* re, float* im, int direction, int n) const;
    void VectorCore(float* re, float* im, int direction, int n) const;
    void VectorStages(float* re, float* im, int direction, int n) const;   // after the bit reversal
    void RealCore(float* re, float* im, int direction, int n) const;

    Tables m_tables[4];   // N = 2048, 1024, 512, 256
};
