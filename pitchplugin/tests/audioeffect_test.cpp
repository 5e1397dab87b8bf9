/*
 * Checks the effect record and its dispatcher from the host's side: byte offsets, text lengths and
 * answers to opcodes. The dispatcher tests call a small effect through the record that getAeffect
 * returns, then look at the text buffer, the return value or the effect's getters. A flag kept
 * outside the effect tells when it has been destroyed.
 */
#include "pitchplugin/audioeffect.h"

#include <cstddef>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

// The host reads these fields by offset, so a changed member size or order fails here. dispatcher
// sits at 8 and not 4 because an eight-byte pointer has to be aligned.
TEST(VstRecord, LayoutIsThatOfA64BitHost)
{
    EXPECT_EQ(sizeof(AEffect), kAEffectSize);
    EXPECT_EQ(sizeof(VstTimeInfo), kVstTimeInfoSize);
    struct Field {
        const char* name;
        std::size_t offset, expected;
    };
    const Field fields[] = {
        {"magic", offsetof(AEffect, magic), 0},
        {"dispatcher", offsetof(AEffect, dispatcher), 8},
        {"process", offsetof(AEffect, process), 16},
        {"setParameter", offsetof(AEffect, setParameter), 24},
        {"getParameter", offsetof(AEffect, getParameter), 32},
        {"numPrograms", offsetof(AEffect, numPrograms), 40},
        {"numParams", offsetof(AEffect, numParams), 44},
        {"numInputs", offsetof(AEffect, numInputs), 48},
        {"numOutputs", offsetof(AEffect, numOutputs), 52},
        {"flags", offsetof(AEffect, flags), 56},
        {"resvd1", offsetof(AEffect, resvd1), 64},
        {"resvd2", offsetof(AEffect, resvd2), 72},
        {"initialDelay", offsetof(AEffect, initialDelay), 80},
        {"object", offsetof(AEffect, object), 96},
        {"user", offsetof(AEffect, user), 104},
        {"uniqueID", offsetof(AEffect, uniqueID), 112},
        {"version", offsetof(AEffect, version), 116},
        {"processReplacing", offsetof(AEffect, processReplacing), 120},
        {"processDoubleReplacing", offsetof(AEffect, processDoubleReplacing), 128},
        {"future", offsetof(AEffect, future), 136},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.offset, f.expected) << f.name;
    EXPECT_EQ(kVstEffectMagic, 0x56737450);
    // The first character goes into the highest byte: 'V' is 0x56, and the last, 'A', is 0x41.
    EXPECT_EQ(VstFourCC('V', 'P', 'i', 'A'), 0x56506941);
}

TEST(Float2String, FitsTheCharacterLimit)
{
    struct Case {
        float value;
        int limit;
        const char* text;
    };
    // The limit counts the sign and the point. 1694.4 cut to five characters would end in a bare
    // point, so "1694" is expected; 123456 has too many whole digits for five, so a word replaces
    // it.
    const Case cases[] = {
        {500.0f, 6, "500.00"}, {88.2f, 6, "88.200"}, {63.54f, 5, "63.54"}, {1694.4f, 5, "1694"},
        {0.99f, 4, "0.99"},    {0.0f, 5, "0.000"},   {123456.0f, 5, "Huge!"}, {-3.5f, 4, "-3.5"},
    };
    for (const auto& c : cases) {
        char text[kVstTextSize] = {};
        AudioEffect::float2string(c.value, text, c.limit);
        EXPECT_STREQ(text, c.text) << c.value;
        EXPECT_LE(static_cast<int>(std::strlen(text)), c.limit);
    }
}

namespace {

// The flag is not owned and must outlive the effect, as the destructor writes to it.
class ProbeEffect : public AudioEffectX {
public:
    ProbeEffect(bool* destroyed) : AudioEffectX(nullptr, 0, 0), m_destroyed(destroyed) {}
    ~ProbeEffect() override { *m_destroyed = true; }
    void getParameterDisplay(int32_t index, char* text) override
    {
        if (index == 1)
            CopyText(text, "Not Inverted", kVstTextSize - 1);
    }
    bool getEffectName(char* name) override
    {
        CopyText(name, "A name well over thirty-two characters long", kVstTextSize - 1);
        return true;
    }

private:
    bool* m_destroyed;
};

}  // namespace

TEST(AudioEffectDispatcher, TextAnswersKeepTheHostLimits)
{
    bool destroyed = false;
    // Allocated with new and not deleted here, because Close destroys the effect.
    auto* effect = new ProbeEffect(&destroyed);
    AEffect* e = effect->getAeffect();
    char text[64];
    // The filling makes a missing terminator show up as stray x characters.
    std::memset(text, 'x', sizeof text);
    std::strcpy(text, "keep");
    e->dispatcher(e, VstEffectOpcode::GetParamDisplay, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "keep");   // an unanswered index leaves the text
    e->dispatcher(e, VstEffectOpcode::GetParamDisplay, 1, 0, text, 0.0f);
    EXPECT_STREQ(text, "Not Inv");
    EXPECT_EQ(e->dispatcher(e, VstEffectOpcode::GetEffectName, 0, 0, text, 0.0f), 1);
    EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(kVstMaxEffectNameLen - 1));
    EXPECT_EQ(e->dispatcher(e, VstEffectOpcode::GetVstVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(e->dispatcher(e, 9999, 0, 0, nullptr, 0.0f), 0);
    EXPECT_FALSE(destroyed);
    // Has to come last: afterwards the effect is gone and only the flag can still be read.
    EXPECT_EQ(e->dispatcher(e, VstEffectOpcode::Close, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(destroyed);
}

TEST(AudioEffectDispatcher, SampleRateAndBlockSizeReachTheEffect)
{
    bool destroyed = false;
    // This one lives on the stack, so Close must not be sent to it.
    ProbeEffect effect(&destroyed);
    AEffect* e = effect.getAeffect();
    // The rate travels in the float argument, the block size in the integer value argument.
    e->dispatcher(e, VstEffectOpcode::SetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, VstEffectOpcode::SetBlockSize, 0, 256, nullptr, 0.0f);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 256);
    // No editor attached: editor opcodes answer 0.
    EXPECT_EQ(e->dispatcher(e, VstEffectOpcode::EditOpen, 0, 0, nullptr, 0.0f), 0);
}
