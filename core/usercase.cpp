/*
 * Maps case by converting UTF-8 to ICU's UTF-16 string, applying the default locale's rules and
 * converting back, so a result may differ in byte length from its input.
 */
#include "core/usercase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace UserCase {

namespace {

icu::UnicodeString FromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string Upper(std::string_view text)
{
    std::string out;
    FromUtf8(text).toUpper(icu::Locale::getDefault()).toUTF8String(out);
    return out;
}

std::string Lower(std::string_view text)
{
    std::string out;
    FromUtf8(text).toLower(icu::Locale::getDefault()).toUTF8String(out);
    return out;
}

}  // namespace UserCase
