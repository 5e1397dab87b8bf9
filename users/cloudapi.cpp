/*
 * Holds the address that requests go to and switches it between two hosts. CANTORIX_CLOUD_URL,
 * when not empty, stands for both, so switching then changes nothing.
 */
#include "users/cloudapi.h"

#include <cstdlib>

#include "core/settingsaccess.h"
#include "core/sysinfo.h"

#ifndef CX_CLOUD_PRIMARY_HOST
#define CX_CLOUD_PRIMARY_HOST "cloud.cantorix.invalid"
#endif
#ifndef CX_CLOUD_ALTERNATIVE_HOST
#define CX_CLOUD_ALTERNATIVE_HOST "cloud-alt.cantorix.invalid"
#endif

namespace CloudApi {

namespace {

std::string Override()
{
    const char* url = std::getenv("CANTORIX_CLOUD_URL");
    return url && *url ? std::string(url) : std::string();
}

// Set from PrimaryUrl on first use and kept; a later change of the environment shows only after
// SelectAlternative.
std::string& Current()
{
    static std::string url = PrimaryUrl();
    return url;
}

}   // namespace

std::string PrimaryUrl()
{
    std::string url = Override();
    return url.empty() ? std::string("https://") + CX_CLOUD_PRIMARY_HOST + kApiPath : url;
}

std::string AlternativeUrl()
{
    std::string url = Override();
    return url.empty() ? std::string("https://") + CX_CLOUD_ALTERNATIVE_HOST + kApiPath : url;
}

const std::string& CloudApiUrl() { return Current(); }

void SelectAlternative(bool alternative)
{
    // The address changes first, because the proxy setting is copied from it.
    Current() = alternative ? AlternativeUrl() : PrimaryUrl();
    OSCommon::CloudProxyUrl = Current();
}

void InstallAlternativeHook()
{
    DataAxs::SetAlternativeCloudHook([] { SelectAlternative(true); });
}

}   // namespace CloudApi
