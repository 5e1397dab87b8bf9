#pragma once

// The background check for a newer build: the maker's site names the latest
// build of this edition and version; a build newer than the one the user was
// last told about is offered once per user. Main thread.

#include <cstdint>
#include <string>

class tAsyncHTTPSend;

namespace CheckForUpdate {

// The maker's site (scheme and host, a build setting) and the values its
// pages expect; the product owner sets them together.
std::string UpdateSiteAddress();
void SetUpdateSiteAddress(std::string address);   // tests; empty restores the build setting
inline constexpr const char* kUpdateOsValue = "osx";
inline constexpr const char* kEditionCode = "studio";
inline constexpr const char* kVersionCode = "61";

// A reply beyond this is not a build number.
inline constexpr std::int64_t kMaxReplyBytes = 4096;
inline constexpr int kTimeoutMs = 60000;

inline constexpr int kTxtUpdateTitle = 7051;
inline constexpr int kTxtUpdateText = 7052;
inline constexpr int kTxtUpdateQuestion = 7053;

// <site>/download/studio-61.txt
std::string LatestBuildFileUrl();
// (build - 600) * 4 + kind for builds 600..1623, else kind; a kind outside 0..3 is 3.
std::int32_t EncodeBuildCode(std::int32_t build, std::int32_t kind);
// The program's own base-64 digits, most significant first; 0 gives "".
std::string EncodeBase64Digits(std::int64_t value);
// The update page for this build and the interface language.
std::string BuildUpdateUrl();
// Opens the update page; when no browser starts, shows its address.
void OpenUpdatePage();

}   // namespace CheckForUpdate

class tUpdateCheck {
public:
    // Starts the request for the latest-build file.
    explicit tUpdateCheck(bool freeWhenDone = false);
    // A running request is aborted: nothing is asked afterwards.
    ~tUpdateCheck();
    tUpdateCheck(const tUpdateCheck&) = delete;
    tUpdateCheck& operator=(const tUpdateCheck&) = delete;

    // A check that frees itself when its reply has been handled.
    static void StartSelfFreeing();

    // The request's completion: compares, asks, stores. Main thread.
    void UpdateCheckDone();

    tAsyncHTTPSend* Request = nullptr;   // owned until released
    bool FreeWhenDone = false;
};
