#pragma once

// The online service's address. Both hosts are build settings; nothing is
// read from the shared settings files, which every local user may write and
// which would otherwise let one user collect every other user's password.
// CANTORIX_CLOUD_URL replaces both (tests, tools). Main thread.

#include <string>

namespace CloudApi {

inline constexpr const char* kApiPath = "/api/1.0";

std::string PrimaryUrl();
std::string AlternativeUrl();

// The address requests go to: the primary one until SelectAlternative.
const std::string& CloudApiUrl();
// Switches to the alternative server (or back) and points the proxy cache at it.
void SelectAlternative(bool alternative);
// Lets the common option for the alternative server switch through the settings layer.
void InstallAlternativeHook();

}   // namespace CloudApi
