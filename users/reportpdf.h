#pragma once

// Measures of the PDF result report: millimetres to points and the label
// text cut to its width. Plain C++; any thread.

#include <functional>
#include <string>
#include <string_view>

namespace Report {

// round(mm * 72 / 25.4), halves to even.
int MmToPoints(double mm);
// The text, or its first characters + "..." (+ a closing quote when quoted),
// cut at characters until its width in points at the label's size, plus 133,
// fits MmToPoints(widthMm); at least "..." remains.
std::string FitTextToWidth(std::string_view text, const std::function<int(std::string_view)>& widthPoints,
                           int widthMm, bool quoted);

}  // namespace Report
