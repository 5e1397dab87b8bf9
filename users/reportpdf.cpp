#include "users/reportpdf.h"

#include <cfenv>
#include <cmath>
#include <vector>

namespace Report {

namespace {

// Byte offsets of each character start, and the end.
std::vector<std::size_t> CharacterStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

}  // namespace

int MmToPoints(double mm)
{
    // nearbyint follows the rounding mode, which is to-nearest-even by default.
    return static_cast<int>(std::nearbyint(mm * 72.0 / 25.4));
}

std::string FitTextToWidth(std::string_view text, const std::function<int(std::string_view)>& widthPoints,
                           int widthMm, bool quoted)
{
    const std::string quote = quoted ? "\"" : "";
    std::string s = std::string(text) + quote;
    const std::vector<std::size_t> starts = CharacterStarts(text);
    std::size_t n = starts.size() - 1;   // characters of the text
    const int limit = MmToPoints(widthMm);
    while (n > 0 && widthPoints(s) + 133 > limit) {
        --n;
        s = std::string(text.substr(0, starts[n])) + "..." + quote;
    }
    return s;
}

}  // namespace Report
