#pragma once

// The program's language texts by number (the numbers of the language file).
// Until a language file is loaded, a number holds its built-in default: a
// few texts needed before any file can be read ("Error", "File does not
// exist:", ...) and the note and syllable names; every other number is empty.
// The language loader overwrites texts one by one; a number missing from the
// file keeps its previous text.
//
// Main thread: the loader writes while windows read. A reference returned by
// LangText stays valid for the registry's lifetime; its contents change when
// the number is set again.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace LangTexts {

class LangTextRegistry {
public:
    LangTextRegistry();   // seeded with the built-in defaults

    // The text of number; an empty text for a number never set.
    const std::string& Get(int number) const;
    void Set(int number, std::string text);
    // Back to the built-in defaults; other numbers become empty.
    void Reset();

private:
    std::unordered_map<int, std::string> m_texts;
};

// The process-wide registry.
LangTextRegistry& Registry();

// Installs a fresh registry (built-in defaults) for the object's lifetime;
// the previous one returns at scope exit. For tests.
class ScopedLangTexts {
public:
    ScopedLangTexts();
    ~ScopedLangTexts();
    ScopedLangTexts(const ScopedLangTexts&) = delete;
    ScopedLangTexts& operator=(const ScopedLangTexts&) = delete;
    LangTextRegistry& Texts() { return *m_registry; }

private:
    std::unique_ptr<LangTextRegistry> m_registry;
    LangTextRegistry* m_previous;
};

// Numbers of the built-in defaults that other code names.
constexpr int kTxtError = 5005;                 // "Error"
constexpr int kTxtFileDoesNotExist = 5010;      // "File does not exist:"
constexpr int kTxtFileInUse = 5032;             // heading of the busy-file Retry/Cancel box
constexpr int kTxtEllipsis = 94;                // "..."
constexpr int kTxtFaqSupport = 5098;            // "FAQ && Support: %s"
constexpr int kTxtSupportAddress = 5099;        // the support web page
constexpr int kTxtSpecifyDataLocation = 5453;
constexpr int kTxtCreateDataFilesHere = 5462;
constexpr int kTxtExerciseMixed = 6010;         // "Mixed"

}  // namespace LangTexts

// Shorthands on the process-wide registry.
const std::string& LangText(int number);
void SetLangText(int number, std::string text);
