#pragma once

// Re-blocking of host blocks of any size into 128-sample frames, with the
// output delayed by what the frame still holds. Shared by the stand-alone
// detector and the aggregate; buffers change only when the host block size
// or the channel counts do, never per block.

#include <cstdint>
#include <vector>

struct Reblocker {
    static constexpr int kFrame = 128;
    static constexpr int kFrameBuffer = 528;   // values per channel of the frame buffers

    // Steps before the sample loop: rebuild on a new block size, copy the
    // inputs, write out what the delay line holds. Returns false when the
    // channel arrays are unusable. outIndex receives the next output index.
    bool Begin(float** inputs, float** outputs, int n, int numInputs, int numOutputs, int& outIndex);
    // Stores input sample s at frameFill; true when the frame is full.
    bool Push(int s);
    // After a full frame: frame to the outputs as far as the block reaches,
    // the rest into the delay line; frameFill := 0.
    void PassFrame(float** outputs, int n, int& outIndex);
    // The first input channel, undelayed, from the saved copy.
    void PassThrough(float** outputs, int n) const;
    bool HasBuffers() const;
    void ResizeBuffers();

    float** FrameIn() { return frameInPtrs.data(); }
    float** FrameOut() { return frameOutPtrs.data(); }

    std::vector<std::vector<float>> inputCopy;
    int hostBlockSize = 1024;
    int inputCount = 0;
    int outputCount = 0;
    std::vector<std::vector<float>> frameIn;
    int frameFill = 0;
    std::vector<std::vector<float>> frameOut;
    std::vector<std::vector<float>> delayOut;
    int delayRead = 0;
    int delayCount = 0;

private:
    std::vector<float*> frameInPtrs;
    std::vector<float*> frameOutPtrs;
};
