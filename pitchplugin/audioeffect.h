#pragma once

// Base classes of the plug-in's effects: the effect record and its entries,
// parameters, sample rate and block size, identity strings, the editor slot
// and the dispatcher for the opcodes a host sends. AudioEffect carries the
// core of the interface, AudioEffectX the later additions (identity strings,
// category, time information). All calls come from the host's thread.

#include <cstdint>
#include <memory>

#include "platform/vstplugin.h"

// Size of every text buffer the effects and the editor write into
// (parameter texts, names); the dispatcher cuts answers to the host's limits.
constexpr int kVstTextSize = 64;

// Copies at most maxLen characters of src and a terminating zero into dst.
void CopyText(char* dst, const char* src, int maxLen);

class AudioEffect;

// An effect's editor. The effect owns it and frees it when it is destroyed.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor() = default;

    virtual bool getRect(VstRect** rect);
    virtual bool open(void* systemWindow);
    virtual void close();
    virtual void idle() {}
    virtual bool isOpen() const { return m_systemWindow != nullptr; }

    AudioEffect* getEffect() const { return m_effect; }

protected:
    AudioEffect* m_effect;            // observer; the effect owns this editor
    void* m_systemWindow = nullptr;
    VstRect m_rect{0, 0, 0, 0};
};

class AudioEffect {
public:
    AudioEffect(VstHostCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The record handed to the host; its object field points back here.
    AEffect* getAeffect() { return &m_effect; }

    // Attaches the editor without announcing it in the flags; the effect owns it.
    void setEditor(std::unique_ptr<AEffEditor> editor);
    AEffEditor* getEditor() const { return m_editor.get(); }

    virtual void open() {}
    virtual void close() {}
    virtual void setSampleRate(float sampleRate) { m_sampleRate = sampleRate; }
    virtual void setBlockSize(int32_t blockSize) { m_blockSize = blockSize; }
    virtual void suspend() {}
    virtual void resume() {}

    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {}
    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0.0f; }

    virtual void setProgram(int32_t program);
    virtual int32_t getProgram() { return m_curProgram; }
    // Text arguments point to buffers of kVstTextSize bytes.
    virtual void setProgramName(const char* name) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(int32_t index, char* label) {}
    virtual void getParameterDisplay(int32_t index, char* text) {}
    virtual void getParameterName(int32_t index, char* text) {}
    virtual bool canParameterBeAutomated(int32_t index) { return false; }

    // Answers one host opcode; Close destroys the effect.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    float getSampleRate() const { return m_sampleRate; }
    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getNumInputs() const { return m_effect.numInputs; }
    int32_t getNumOutputs() const { return m_effect.numOutputs; }

    void setUniqueID(int32_t id) { m_effect.uniqueID = id; }
    void setNumInputs(int32_t count) { m_effect.numInputs = count; }
    void setNumOutputs(int32_t count) { m_effect.numOutputs = count; }
    void canProcessReplacing(bool state);
    void canDoubleReplacing(bool state);

    // Number to text of at most maxLen characters, as many decimals as fit.
    static void float2string(float value, char* text, int32_t maxLen);

protected:
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    VstHostCallback m_audioMaster;
    AEffect m_effect{};
    std::unique_ptr<AEffEditor> m_editor;
    float m_sampleRate = 44100.0f;
    int32_t m_blockSize = 1024;
    int32_t m_numPrograms;
    int32_t m_numParams;
    int32_t m_curProgram = 0;
};

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(VstHostCallback audioMaster, int32_t numPrograms, int32_t numParams);

    // Identity answers; text buffers of kVstTextSize bytes.
    virtual bool getEffectName(char* name) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t getPlugCategory() { return 0; }
    virtual int32_t canDo(const char* text) { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion; }

    // The host's VST version (its answer to the version opcode).
    int32_t getMasterVersion();
    // The host's time information, or null when it gives none.
    VstTimeInfo* getTimeInfo(int32_t filter);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
};
