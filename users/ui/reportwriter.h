#pragma once

// Writes a report layout (users/reportpdf.h) as a PDF through QPdfWriter: one
// unit a point (72 dpi), the layout's page size in millimetres, DejaVu Sans
// embedded, the paper logo for image items. Main thread.

#include <string>
#include <string_view>

#include "users/reportpdf.h"

namespace Report {

// The width in points of text in the report's font at a size.
int ReportTextWidth(std::string_view text, int fontSize);
bool WriteReportPdf(const tReportLayout& layout, const std::string& path);

}  // namespace Report
