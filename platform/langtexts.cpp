#include "platform/langtexts.h"

#include <utility>

#ifndef CX_SUPPORT_PAGE
#define CX_SUPPORT_PAGE "https://www.cantorix.invalid/support/"
#endif

namespace LangTexts {
namespace {

struct Default {
    int number;
    const char* text;
};

// Texts a user may see before a language file is read, or when the file
// lacks them. Note and syllable names are numbered as the file numbers them.
constexpr Default kDefaults[] = {
    {kTxtError, "Error"},
    {kTxtFileDoesNotExist, "File does not exist:"},
    {kTxtFileInUse, "The file is in use by another program."},
    {kTxtEllipsis, "..."},
    {kTxtFaqSupport, "FAQ && Support: %s"},
    {kTxtSupportAddress, CX_SUPPORT_PAGE},   // a build setting
    {kTxtSpecifyDataLocation, "Please specify the location of the data files"},
    {kTxtCreateDataFilesHere, "The data files do not exist in this location. Should the files be created here?"},
    {kTxtExerciseMixed, "Mixed"},
    // note letters
    {3400, "C"}, {3401, "D"}, {3402, "E"}, {3403, "F"}, {3404, "G"}, {3405, "A"}, {3416, "B"}, {3406, "B"},
    // syllables of the natural steps, then the sharp and the flat ones
    {3500, "do"}, {3501, "re"}, {3502, "mi"}, {3503, "fa"}, {3504, "so"}, {3505, "la"}, {3506, "ti"},
    {3520, "di"}, {3521, "ri"}, {3523, "fi"}, {3524, "si"}, {3525, "li"},
    {3511, "ra"}, {3512, "me"}, {3514, "se"}, {3515, "le"}, {3516, "te"},
    // fixed-do syllables
    {3530, "do"}, {3531, "re"}, {3532, "mi"}, {3533, "fa"}, {3534, "sol"}, {3535, "la"}, {3536, "si"},
    // step sizes
    {3581, "1/2"}, {3582, "1"}, {3583, "1 1/2"}, {3584, "2"},
    // note values
    {4458, "32nd"}, {4457, "16th"}, {4456, "8th"}, {4455, "Quarter"}, {4454, "Half"}, {4453, "Whole"},
};

const std::string kEmpty;

LangTextRegistry g_process;
LangTextRegistry* g_current = &g_process;

}  // namespace

LangTextRegistry::LangTextRegistry() { Reset(); }

const std::string& LangTextRegistry::Get(int number) const
{
    const auto it = m_texts.find(number);
    return it == m_texts.end() ? kEmpty : it->second;
}

void LangTextRegistry::Set(int number, std::string text)
{
    // Assign in place: a reference handed out by Get stays valid.
    m_texts[number] = std::move(text);
}

void LangTextRegistry::Reset()
{
    for (auto& [number, text] : m_texts)
        text.clear();
    for (const auto& d : kDefaults)
        m_texts[d.number] = d.text;
}

LangTextRegistry& Registry() { return *g_current; }

ScopedLangTexts::ScopedLangTexts()
    : m_registry(std::make_unique<LangTextRegistry>()), m_previous(g_current)
{
    g_current = m_registry.get();
}

ScopedLangTexts::~ScopedLangTexts() { g_current = m_previous; }

}  // namespace LangTexts

const std::string& LangText(int number) { return LangTexts::Registry().Get(number); }

void SetLangText(int number, std::string text) { LangTexts::Registry().Set(number, std::move(text)); }
