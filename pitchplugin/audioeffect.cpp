/*
 * Connects a VST host's C-style effect record to C++ effect objects. The host calls the function
 * pointers in AEffect; each thunk finds the object through the record's object field and forwards
 * to a virtual method. Opcodes reach AudioEffectX::dispatcher first, which answers identity and
 * version questions and passes the rest to AudioEffect::dispatcher. Text answers go through local
 * buffers of kVstTextSize bytes and are then cut to the host's limits. Calls in the other
 * direction, to the host, go through callHost.
 */
#include "pitchplugin/audioeffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Writes up to maxLen + 1 bytes, so dst needs room for the terminator: "abcd" with maxLen 3 stores
// "abc" and a zero. A null src gives an empty text.
void CopyText(char* dst, const char* src, int maxLen)
{
    if (dst == nullptr || maxLen < 0)
        return;
    int i = 0;
    if (src != nullptr)
        for (; i < maxLen && src[i] != 0; ++i)
            dst[i] = src[i];
    dst[i] = 0;
}

namespace {

// The constructor stores an AudioEffect pointer in object, so the cast must name exactly that
// type. For a null result the thunks do nothing or answer 0.
AudioEffect* EffectOf(AEffect* e)
{
    return e != nullptr ? static_cast<AudioEffect*>(e->object) : nullptr;
}

intptr_t DispatcherThunk(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AudioEffect* effect = EffectOf(e);
    // A Close opcode deletes the effect inside this call, so nothing may use it afterwards.
    return effect != nullptr ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

// The deprecated accumulating entry: nothing in this plug-in defines it.
void ProcessThunk(AEffect*, float**, float**, int32_t) {}

void ProcessReplacingThunk(AEffect* e, float** inputs, float** outputs, int32_t sampleFrames)
{
    // Blocks without frames stop here, so processReplacing can count on at least one frame.
    if (AudioEffect* effect = EffectOf(e); effect != nullptr && sampleFrames > 0)
        effect->processReplacing(inputs, outputs, sampleFrames);
}

void SetParameterThunk(AEffect* e, int32_t index, float value)
{
    if (AudioEffect* effect = EffectOf(e))
        effect->setParameter(index, value);
}

float GetParameterThunk(AEffect* e, int32_t index)
{
    AudioEffect* effect = EffectOf(e);
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

// Runs a text answer on a full-size buffer that starts with the host's
// current text, so "leave the text untouched" holds, then copies back
// within the host's limit.
template <typename Fn>
void AnswerText(void* ptr, int limit, Fn&& fill)
{
    if (ptr == nullptr)
        return;
    char* host = static_cast<char*>(ptr);
    char text[kVstTextSize] = {};
    // The bounded search also copes with a host buffer that has no terminator within the limit.
    const std::size_t keep = strnlen(host, static_cast<std::size_t>(limit - 1));
    std::memcpy(text, host, keep);
    fill(text);
    // Guarantees an end for CopyText even when fill used every byte.
    text[kVstTextSize - 1] = 0;
    CopyText(host, text, limit - 1);
}

}  // namespace

AEffEditor::AEffEditor(AudioEffect* effect) : m_effect(effect) {}

// Hands out a pointer to the member, not a copy, so it is valid only as long as the editor lives
// and the caller must not free it.
bool AEffEditor::getRect(VstRect** rect)
{
    if (rect == nullptr)
        return false;
    *rect = &m_rect;
    return true;
}

// The stored handle is also what isOpen checks, so opening with a null window returns true but
// still reads as closed.
bool AEffEditor::open(void* systemWindow)
{
    m_systemWindow = systemWindow;
    return true;
}

void AEffEditor::close()
{
    m_systemWindow = nullptr;
}

// The record starts zeroed, so no capability flag is set until a derived effect calls
// canProcessReplacing or canDoubleReplacing. The channel counts and the ID are defaults that the
// setters can replace. Because object holds this address, a copied effect would carry a record
// pointing at the source, which is why copying is deleted.
AudioEffect::AudioEffect(VstHostCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : m_audioMaster(audioMaster), m_numPrograms(numPrograms), m_numParams(numParams)
{
    m_effect.magic = kVstEffectMagic;
    m_effect.dispatcher = DispatcherThunk;
    m_effect.process = ProcessThunk;
    m_effect.setParameter = SetParameterThunk;
    m_effect.getParameter = GetParameterThunk;
    m_effect.numPrograms = numPrograms;
    m_effect.numParams = numParams;
    m_effect.numInputs = 1;
    m_effect.numOutputs = 2;
    m_effect.ioRatio = 1.0f;
    m_effect.object = this;
    m_effect.uniqueID = VstFourCC('N', 'o', 'E', 'f');
    m_effect.version = 1;
    m_effect.processReplacing = ProcessReplacingThunk;
}

AudioEffect::~AudioEffect()
{
    // The record may outlive a careless host's last call; make it inert.
    m_effect.object = nullptr;
}

void AudioEffect::setEditor(std::unique_ptr<AEffEditor> editor)
{
    // Frees any editor attached before.
    m_editor = std::move(editor);
}

void AudioEffect::setProgram(int32_t program)
{
    // A number out of range is ignored and the current program stays.
    if (program >= 0 && program < m_numPrograms)
        m_curProgram = program;
}

// Changes one bit and leaves the other flags as they are.
void AudioEffect::canProcessReplacing(bool state)
{
    if (state)
        m_effect.flags |= VstEffectFlags::CanReplacing;
    else
        m_effect.flags &= ~VstEffectFlags::CanReplacing;
}

void AudioEffect::canDoubleReplacing(bool state)
{
    if (state)
        m_effect.flags |= VstEffectFlags::CanDoubleReplacing;
    else
        m_effect.flags &= ~VstEffectFlags::CanDoubleReplacing;
}

// Without a host callback the answer is 0, which getMasterVersion turns into 1 and getTimeInfo
// into null.
intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_audioMaster != nullptr ? m_audioMaster(&m_effect, opcode, index, value, ptr, opt) : 0;
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case VstEffectOpcode::Open:
        open();
        return 0;
    case VstEffectOpcode::Close:
        // The host gives the effect up: free everything; the record goes with it.
        close();
        // Requires an effect created with new. After this line no member may be touched, so the
        // return value is a constant.
        delete this;
        return 1;
    case VstEffectOpcode::SetProgram:
        setProgram(static_cast<int32_t>(value));
        return 0;
    case VstEffectOpcode::GetProgram:
        return getProgram();
    case VstEffectOpcode::SetProgramName:
        if (ptr != nullptr) {
            // The host's name is copied into a buffer of the full size that setProgramName is
            // promised, and cut to the host's limit on the way.
            char name[kVstTextSize];
            CopyText(name, static_cast<const char*>(ptr), kVstMaxProgNameLen - 1);
            setProgramName(name);
        }
        return 0;
    case VstEffectOpcode::GetProgramName:
        AnswerText(ptr, kVstMaxProgNameLen, [&](char* t) { getProgramName(t); });
        return 0;
    case VstEffectOpcode::GetParamLabel:
        AnswerText(ptr, kVstMaxParamStrLen, [&](char* t) { getParameterLabel(index, t); });
        return 0;
    case VstEffectOpcode::GetParamDisplay:
        AnswerText(ptr, kVstMaxParamStrLen, [&](char* t) { getParameterDisplay(index, t); });
        return 0;
    case VstEffectOpcode::GetParamName:
        AnswerText(ptr, kVstMaxParamStrLen, [&](char* t) { getParameterName(index, t); });
        return 0;
    case VstEffectOpcode::SetSampleRate:
        // The sample rate arrives in the float argument, while the block size below arrives in
        // value.
        setSampleRate(opt);
        return 0;
    case VstEffectOpcode::SetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case VstEffectOpcode::MainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case VstEffectOpcode::EditGetRect:
        return m_editor != nullptr ? (m_editor->getRect(static_cast<VstRect**>(ptr)) ? 1 : 0) : 0;
    case VstEffectOpcode::EditOpen:
        return m_editor != nullptr ? (m_editor->open(ptr) ? 1 : 0) : 0;
    case VstEffectOpcode::EditClose:
        if (m_editor != nullptr)
            m_editor->close();
        return 0;
    case VstEffectOpcode::EditIdle:
        if (m_editor != nullptr)
            m_editor->idle();
        return 0;
    case VstEffectOpcode::CanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    default:
        return 0;
    }
}

// Tries ever fewer decimals until the text fits, so precision depends on the size of the number.
// With maxLen 7, 0.5 becomes "0.50000" and 12345.678 becomes "12345.7". The target needs maxLen +
// 1 bytes.
void AudioEffect::float2string(float value, char* text, int32_t maxLen)
{
    if (text == nullptr || maxLen <= 0)
        return;
    char buffer[kVstTextSize];
    // NaN and infinity are written by hand because the spelling snprintf gives them differs
    // between C libraries.
    if (std::isnan(value)) {
        CopyText(text, "nan", maxLen);
        return;
    }
    if (std::isinf(value)) {
        CopyText(text, value > 0 ? "inf" : "-inf", maxLen);
        return;
    }
    for (int decimals = maxLen; decimals >= 0; --decimals) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
        // snprintf returns the length of the complete text without the terminator, so this
        // compares real characters with maxLen.
        if (n > 0 && n <= maxLen) {
            CopyText(text, buffer, maxLen);
            return;
        }
    }
    // Reached when even the whole number is too long, as 12345678 is for maxLen 7. The word itself
    // is cut to maxLen as well.
    CopyText(text, "Huge!", maxLen);
}

AudioEffectX::AudioEffectX(VstHostCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

int32_t AudioEffectX::getMasterVersion()
{
    const intptr_t version = callHost(VstHostOpcode::Version);
    // Zero means no host or no answer and is reported as version 1.
    return version != 0 ? static_cast<int32_t>(version) : 1;
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The filter travels in the value argument, and the returned integer is really a pointer to a
    // structure of the host, which the effect must not free.
    return reinterpret_cast<VstTimeInfo*>(callHost(VstHostOpcode::GetTime, 0, filter));
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case VstEffectOpcode::GetPlugCategory:
        return getPlugCategory();
    case VstEffectOpcode::GetEffectName:
        if (ptr == nullptr)
            return 0;
        {
            // Unlike AnswerText, this starts from an empty text, so a getter that returns false
            // without writing clears the host's buffer. The braces end the lifetime of text before
            // the next case label, since a jump past its initialisation would not compile.
            char text[kVstTextSize] = {};
            const bool ok = getEffectName(text);
            CopyText(static_cast<char*>(ptr), text, kVstMaxEffectNameLen - 1);
            return ok ? 1 : 0;
        }
    case VstEffectOpcode::GetVendorString:
    case VstEffectOpcode::GetProductString:
        if (ptr == nullptr)
            return 0;
        {
            char text[kVstTextSize] = {};
            // Vendor and product texts share this branch and the same length limit; only the
            // getter differs.
            const bool ok = opcode == VstEffectOpcode::GetVendorString ? getVendorString(text)
                                                                      : getProductString(text);
            CopyText(static_cast<char*>(ptr), text, kVstMaxVendorStrLen - 1);
            return ok ? 1 : 0;
        }
    case VstEffectOpcode::GetVendorVersion:
        return getVendorVersion();
    case VstEffectOpcode::CanDo:
        return ptr != nullptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case VstEffectOpcode::GetVstVersion:
        return getVstVersion();
    default:
        // Passes on all remaining opcodes, including Close, so the effect may be gone when this
        // returns.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
