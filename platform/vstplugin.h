#pragma once

// The plug-in interface shared by the pitch plug-in and its host: the effect
// record in the binary layout of a VST 2.4 effect on a 64-bit build, the
// call-back types, the opcodes both sides use and the exported entry.
// Written for this project; both sides include only this header.

#include <cstddef>
#include <cstdint>

struct AEffect;

// Host call-back: (effect or null, opcode, index, value, pointer, option).
using VstHostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                     void* ptr, float opt);

using VstDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                       void* ptr, float opt);
using VstProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using VstProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                      int32_t sampleFrames);
using VstSetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using VstGetParameterProc = float (*)(AEffect* effect, int32_t index);

// The effect record the entry returns. Field order, types and padding follow
// the 2.4 layout so that any host of that form can use the library.
struct AEffect {
    int32_t magic;                     // kVstEffectMagic
    VstDispatcherProc dispatcher;
    VstProcessProc process;            // deprecated accumulating form
    VstSetParameterProc setParameter;
    VstGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;                 // parameters announced to the host
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;                     // VstEffectFlags
    intptr_t resvd1;                   // reserved for the host
    intptr_t resvd2;                   // reserved for the host
    int32_t initialDelay;
    int32_t realQualities;             // deprecated
    int32_t offQualities;              // deprecated
    float ioRatio;                     // deprecated
    void* object;                      // the plug-in's own object
    void* user;                        // free for the host
    int32_t uniqueID;
    int32_t version;
    VstProcessProc processReplacing;
    VstProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// sizeof(AEffect) on a 64-bit build; hosts of other builds rely on it.
constexpr std::size_t kAEffectSize = 192;

// Four characters packed big-endian into a 32-bit id ('VstP', 'VPiA').
constexpr int32_t VstFourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kVstEffectMagic = VstFourCC('V', 's', 't', 'P');   // 0x56737450

namespace VstEffectFlags {
constexpr int32_t HasEditor = 1 << 0;
constexpr int32_t CanReplacing = 1 << 4;
constexpr int32_t ProgramChunks = 1 << 5;
constexpr int32_t IsSynth = 1 << 8;
constexpr int32_t NoSoundInStop = 1 << 9;
constexpr int32_t CanDoubleReplacing = 1 << 12;
}

// Opcodes a host sends through the dispatcher.
namespace VstEffectOpcode {
constexpr int32_t Open = 0;
constexpr int32_t Close = 1;              // the plug-in frees itself; the record is gone afterwards
constexpr int32_t SetProgram = 2;
constexpr int32_t GetProgram = 3;
constexpr int32_t SetProgramName = 4;
constexpr int32_t GetProgramName = 5;
constexpr int32_t GetParamLabel = 6;
constexpr int32_t GetParamDisplay = 7;
constexpr int32_t GetParamName = 8;
constexpr int32_t SetSampleRate = 10;     // rate in opt
constexpr int32_t SetBlockSize = 11;      // size in value
constexpr int32_t MainsChanged = 12;      // value 0 suspend, 1 resume
constexpr int32_t EditGetRect = 13;       // ptr: VstRect** to fill
constexpr int32_t EditOpen = 14;          // ptr: the system window
constexpr int32_t EditClose = 15;
constexpr int32_t EditIdle = 19;
constexpr int32_t CanBeAutomated = 26;
constexpr int32_t GetPlugCategory = 35;
constexpr int32_t GetEffectName = 45;
constexpr int32_t GetVendorString = 47;
constexpr int32_t GetProductString = 48;
constexpr int32_t GetVendorVersion = 49;
constexpr int32_t CanDo = 51;
constexpr int32_t GetVstVersion = 58;
}

// Opcodes a plug-in sends through the host call-back.
namespace VstHostOpcode {
constexpr int32_t Automate = 0;
constexpr int32_t Version = 1;
constexpr int32_t CurrentId = 2;
constexpr int32_t Idle = 3;
constexpr int32_t GetTime = 7;            // answer: VstTimeInfo* or 0
constexpr int32_t GetSampleRate = 16;
constexpr int32_t GetBlockSize = 17;
constexpr int32_t GetVendorString = 32;
constexpr int32_t GetProductString = 33;
constexpr int32_t GetVendorVersion = 34;
}

// Text limits of the dispatcher's string answers, terminating zero included.
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

constexpr int32_t kVstVersion = 2400;

// Editor rectangle as the dispatcher hands it out.
struct VstRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The host's answer to VstHostOpcode::GetTime.
struct VstTimeInfo {
    double samplePos;                  // position of the current block's first sample
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

constexpr std::size_t kVstTimeInfoSize = 88;

// The one exported entry of a plug-in library, with C linkage.
using VstPluginEntry = AEffect* (*)(VstHostCallback hostCallback);
constexpr const char* kVstPluginEntryName = "VSTPluginMain";

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(VstHostCallback hostCallback);
