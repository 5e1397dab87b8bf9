#pragma once

// The course text's clipboard: the application's QClipboard as plain text.
// Main thread (the thread of the application object).

#include <string>

#include "courses/coursetextio.h"

class tQtCourseClipboard final : public ICourseClipboard {
public:
    std::string GetText() override;
    void SetText(const std::string& text) override;
};
