#pragma once

// The language-file reader's fuzz entry, shared by the libFuzzer target
// (langfile_fuzz.cpp) and the CTest driver in langfile_test.cpp. Whatever
// the bytes, every entry read has a text without line ends, and writing the
// entries out as "id=text" lines reads back to the same entries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/langfile.h"

namespace LangFileFuzz {

inline int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entries = LangFile::ParseLanguageText(bytes);
    std::string written;
    for (const LangFile::tLangEntry& e : entries) {
        if (e.Text.find_first_of("\r\n") != std::string::npos)
            std::abort();
        written += std::to_string(e.Id) + "=" + e.Text + "\n";
    }
    if (LangFile::ParseLanguageText(written) != entries)
        std::abort();
    return 0;
}

}  // namespace LangFileFuzz
