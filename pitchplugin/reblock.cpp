/*
 * Gathers host samples into 128-sample frames and returns each finished frame through a delay line
 * that bridges block borders. Begin saves the inputs and writes out what is waiting, Push takes
 * one sample at a time, and each true from it calls for PassFrame before the next Push. Partly
 * filled frames and waiting output carry over between blocks, so a rebuild drops them.
 */
#include "pitchplugin/reblock.h"

#include <algorithm>

// Checks channel counts only; Begin compares the block length itself.
bool Reblocker::HasBuffers() const
{
    return inputCount > 0 && outputCount > 0 && static_cast<int>(inputCopy.size()) == inputCount &&
           static_cast<int>(frameIn.size()) == inputCount && static_cast<int>(frameOut.size()) == outputCount &&
           static_cast<int>(delayOut.size()) == outputCount;
}

void Reblocker::ResizeBuffers()
{
    frameFill = 0;
    delayRead = 0;
    // The zeros queued here cover the output until the first frame is full. With 32-sample blocks,
    // 96 zeros fill three blocks; the fourth completes the frame, takes 32 samples of it and
    // leaves 96 waiting.
    if (hostBlockSize % kFrame == 0)
        delayCount = 0;
    else if (hostBlockSize == 64)
        delayCount = 64;
    else if (hostBlockSize == 32)
        delayCount = 96;
    else
        delayCount = kFrame;
    const int inputs = std::max(inputCount, 0);
    const int outputs = std::max(outputCount, 0);
    inputCopy.assign(inputs, std::vector<float>(std::max(hostBlockSize, 0), 0.0f));
    frameIn.assign(inputs, std::vector<float>(kFrameBuffer, 0.0f));
    frameOut.assign(outputs, std::vector<float>(kFrameBuffer, 0.0f));
    delayOut.assign(outputs, std::vector<float>(kFrameBuffer, 0.0f));
    // The assigns above can move the channel storage, so the pointers are collected anew.
    frameInPtrs.clear();
    for (auto& channel : frameIn)
        frameInPtrs.push_back(channel.data());
    frameOutPtrs.clear();
    for (auto& channel : frameOut)
        frameOutPtrs.push_back(channel.data());
}

bool Reblocker::Begin(float** inputs, float** outputs, int n, int numInputs, int numOutputs, int& outIndex)
{
    outIndex = 0;
    if (inputs == nullptr || outputs == nullptr || n <= 0 || numInputs <= 0 || numOutputs <= 0)
        return false;
    for (int c = 0; c < numInputs; ++c)
        if (inputs[c] == nullptr)
            return false;
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] == nullptr)
            return false;
    if (n != hostBlockSize || inputCount != numInputs || outputCount != numOutputs || !HasBuffers()) {
        hostBlockSize = n;
        inputCount = numInputs;
        outputCount = numOutputs;
        ResizeBuffers();
    }
    // Copying before the first output write keeps the samples intact if the host passes one buffer
    // as both input and output.
    for (int c = 0; c < inputCount; ++c)
        std::copy(inputs[c], inputs[c] + n, inputCopy[c].begin());
    int written = 0;
    for (int c = 0; c < outputCount; ++c) {
        int o = 0;
        for (int r = delayRead; o < n && r < delayCount; ++r, ++o)
            outputs[c][o] = delayOut[c][r];
        written = o;
    }
    delayRead += written;
    outIndex = written;
    return true;
}

bool Reblocker::Push(int s)
{
    const float sample = inputCopy[0][s];
    for (int c = 0; c < inputCount; ++c)
        frameIn[c][frameFill] = inputCopy[c][s];
    for (int c = 0; c < outputCount; ++c)
        frameOut[c][frameFill] = c < inputCount ? inputCopy[c][s] : sample;
    // frameFill stays at 127 here; without PassFrame the next sample would overwrite the last one.
    if (frameFill + 1 >= kFrame)
        return true;
    ++frameFill;
    return false;
}

void Reblocker::PassFrame(float** outputs, int n, int& outIndex)
{
    // With blocks of 100, the second starts with 28 leftover zeros, so the frame completed there
    // gives 72 samples now and 56 later.
    const int fits = std::min(kFrame, n - outIndex);
    for (int c = 0; c < outputCount; ++c) {
        float* frame = frameOut[c].data();
        std::copy(frame, frame + fits, outputs[c] + outIndex);
        std::fill(frame, frame + fits, 0.0f);
        std::copy(frame + fits, frame + kFrame, delayOut[c].begin());
    }
    delayCount = kFrame - fits;
    delayRead = 0;
    outIndex += fits;
    frameFill = 0;
}

void Reblocker::PassThrough(float** outputs, int n) const
{
    std::copy(inputCopy[0].begin(), inputCopy[0].begin() + n, outputs[0]);
}
