/*
 * Checks which service address the client uses: the built-in primary one, the alternative once it
 * is selected, or the one from the environment, which overrides both.
 */
#include "users/cloudapi.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "core/sysinfo.h"

TEST(CloudApiTest, HostsComeFromTheBuildOrTheTestOverride)
{
    ::unsetenv("CANTORIX_CLOUD_URL");
    EXPECT_EQ(CloudApi::PrimaryUrl().rfind("https://", 0), 0u);
    EXPECT_TRUE(CloudApi::PrimaryUrl().ends_with("/api/1.0"));
    EXPECT_NE(CloudApi::PrimaryUrl(), CloudApi::AlternativeUrl());

    CloudApi::SelectAlternative(true);
    EXPECT_EQ(CloudApi::CloudApiUrl(), CloudApi::AlternativeUrl());
    EXPECT_EQ(OSCommon::CloudProxyUrl, CloudApi::AlternativeUrl());
    CloudApi::SelectAlternative(false);
    EXPECT_EQ(CloudApi::CloudApiUrl(), CloudApi::PrimaryUrl());

    ::setenv("CANTORIX_CLOUD_URL", "https://127.0.0.1:4443/api/1.0", 1);
    CloudApi::SelectAlternative(true);
    EXPECT_EQ(CloudApi::CloudApiUrl(), "https://127.0.0.1:4443/api/1.0");
    CloudApi::SelectAlternative(false);
    EXPECT_EQ(CloudApi::CloudApiUrl(), "https://127.0.0.1:4443/api/1.0");
    ::unsetenv("CANTORIX_CLOUD_URL");
    // Leaves the primary address selected, so that later tests in the same process do not start
    // from this one's choice.
    CloudApi::SelectAlternative(false);
}
