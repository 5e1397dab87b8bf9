/*
 * Shows an exception's message in a box and diverts messages that arrive meanwhile to stderr, with
 * one flag to tell the two cases apart.
 */
#include "shell/exceptionreport.h"

#include <cstdio>
#include <string>

#include "core/dialoghelpers.h"

namespace ExceptionReport {

namespace {
bool g_reporting = false;
}

void Report(std::string_view message)
{
    if (g_reporting) {
        // The precision argument bounds the output, since a string_view need not end in a null
        // character.
        std::fprintf(stderr, "%s: %.*s\n", std::string(kHeadline).c_str(), static_cast<int>(message.size()),
                     message.data());
        return;
    }
    g_reporting = true;
    try {
        DialogHelpers::ShowInfoMessage(kHeadline, message);
    } catch (...) {
        // The box itself failed; nothing more can be shown.
    }
    g_reporting = false;
}

bool Reporting()
{
    return g_reporting;
}

}  // namespace ExceptionReport
