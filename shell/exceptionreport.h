#pragma once

// The report of an exception that reached the event loop: "Custom Exception"
// with its message. While that box is open, further exceptions (a throwing
// timer would raise one per tick) go to stderr instead of opening box after
// box. Main thread.

#include <string_view>

namespace ExceptionReport {

inline constexpr std::string_view kHeadline = "Custom Exception";

void Report(std::string_view message);
// True while a report box is open.
bool Reporting();

}  // namespace ExceptionReport
