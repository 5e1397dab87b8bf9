/*
 * Asks the maker's site once for the latest build number and offers the update page when that
 * number beats both the running build and the last one this user was told about. The constructor
 * sends the request, and its completion calls UpdateCheckDone, which reads the reply, compares,
 * asks and stores the answer in the current user. A check belongs either to its creator or,
 * through StartSelfFreeing, to a list that drops it once the reply is handled. The free functions
 * build the two addresses, and both start from the same replaceable site address.
 */
#include "users/updatecheck.h"

#include <algorithm>
#include <list>
#include <memory>

#include "platform/format.h"
#include "platform/langtexts.h"
#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/sysinfo.h"
#include "core/userstore.h"
#include "users/asynchttp.h"
#include "users/webprotocol.h"

#ifndef CX_UPDATE_SITE
#define CX_UPDATE_SITE "https://www.cantorix.invalid"
#endif

namespace {

// Empty means that the site of the build setting is used.
std::string g_siteOverride;
// Owns the checks that nobody else holds; UpdateCheckDone takes each one out again.
std::list<std::unique_ptr<tUpdateCheck>> g_selfFreeing;

constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

// Major and minor are dropped: the comparison and the build code work on the build number alone.
std::int32_t RunningBuild()
{
    std::int32_t major = 0, minor = 0, build = 0;
    OSCommon::GetProgramVersion(major, minor, build);
    return build;
}

// Letters, digits and "-._~" stay; every other byte becomes %XX.
std::string PercentEncoded(std::string_view text)
{
    // The loop below takes bytes as unsigned, since a negative char would index outside this
    // table; the byte 0xE4 becomes "%E4".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Changes ASCII letters only, so the bytes of UTF-8 sequences pass through intact.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The body's text up to a NUL, without blanks and control characters around it.
bool ReadBuildNumber(const std::vector<std::uint8_t>& body, std::int32_t& build)
{
    // Works on a copy: a body of " 712\r\n" is trimmed to "712" and gives 712. On failure the
    // caller's build keeps its value.
    std::string text(body.begin(), std::find(body.begin(), body.end(), std::uint8_t{0}));
    const auto blank = [](unsigned char c) { return c <= ' ' || c == 127; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(static_cast<unsigned char>(text[first])))
        ++first;
    std::int64_t value = 0;
    if (!Webconnect::ParseInt64(std::string_view(text).substr(first), value) || value < INT32_MIN ||
        value > INT32_MAX)
        return false;
    build = static_cast<std::int32_t>(value);
    return true;
}

}   // namespace

namespace CheckForUpdate {

std::string UpdateSiteAddress() { return g_siteOverride.empty() ? std::string(CX_UPDATE_SITE) : g_siteOverride; }

void SetUpdateSiteAddress(std::string address) { g_siteOverride = std::move(address); }

std::string LatestBuildFileUrl()
{
    return UpdateSiteAddress() + "/download/" + SafeFormat("%s-%s.txt", {kEditionCode, kVersionCode});
}

std::int32_t EncodeBuildCode(std::int32_t build, std::int32_t kind)
{
    // A build outside the range counts as 0 and leaves just the kind. Build 700 with kind 1 gives
    // 100 * 4 + 1 = 401; the largest result is 1023 * 4 + 3 = 4095, which still fits two base-64
    // digits.
    const std::int32_t n = build >= 600 && build <= 1623 ? build - 600 : 0;
    const std::int32_t k = kind >= 0 && kind <= 3 ? kind : 3;
    return n * 4 + k;
}

std::string EncodeBase64Digits(std::int64_t value)
{
    std::string text;
    while (value > 0) {
        // Remainders come lowest digit first, so each is put in front: 401 gives 17 ('h'), then 6
        // ('6'), thus "6h".
        text.insert(text.begin(), kDigits[static_cast<std::size_t>(value % 64)]);
        value /= 64;
    }
    return text;
}

std::string BuildUpdateUrl()
{
    std::string code = EncodeBase64Digits(EncodeBuildCode(RunningBuild(), 1));
    // The code is always two digits wide: build 600 with kind 1 encodes to "1" and is sent as
    // "01".
    while (code.size() < 2)
        code.insert(code.begin(), '0');
    std::string text = code + "&os=" + kUpdateOsValue;
    const std::string language = Lower(DataAxs::GetLanguageName(ProgramSettingsRec));
    if (language != "english_us")
        text += "&lan=" + PercentEncoded(language);
    return UpdateSiteAddress() + "/download/update_v6.php?build=" + text;
}

void OpenUpdatePage()
{
    // The callback takes its own copy of the address, so it does not depend on this function still
    // running.
    const std::string address = BuildUpdateUrl();
    // Qt shows message texts as they are: no "&&" for accelerators here.
    OSCommon::OpenDocument(address, [address](bool shown) {
        if (!shown)
            DialogHelpers::ShowInfoMessage(address, "");
    });
}

}   // namespace CheckForUpdate

tUpdateCheck::tUpdateCheck(bool freeWhenDone) : FreeWhenDone(freeWhenDone)
{
    const std::string address = CheckForUpdate::LatestBuildFileUrl();
    auto http = std::make_unique<tHTTPClient>();
    OSCommon::PrepareProxyForUrl(address);
    http->ProxyHost = OSCommon::ProxyHost;
    http->ProxyPort = std::to_string(OSCommon::ProxyPort);
    http->TimeoutMs = CheckForUpdate::kTimeoutMs;
    http->MaxBodyBytes = CheckForUpdate::kMaxReplyBytes;
    Request = tAsyncHTTPSend::Create(std::move(http), "GET", address);
    // The callback holds a bare pointer to this check, which is why the destructor aborts a
    // request that is still there.
    Request->OnDone = [this](tAsyncHTTPSend&) { UpdateCheckDone(); };
    Request->Start();
}

tUpdateCheck::~tUpdateCheck()
{
    if (Request) {
        Request->Abort();
        Request->Release();
    }
}

void tUpdateCheck::StartSelfFreeing() { g_selfFreeing.push_back(std::make_unique<tUpdateCheck>(true)); }

void tUpdateCheck::UpdateCheckDone()
{
    // Release and the self-freeing happen whatever the steps below do.
    struct tFinish {
        tUpdateCheck* self;
        ~tFinish()
        {
            // Clearing Request keeps the destructor, which may run a few lines below, from
            // aborting and releasing it a second time.
            if (self->Request) {
                self->Request->Release();
                self->Request = nullptr;
            }
            if (self->FreeWhenDone)
                g_selfFreeing.remove_if([this](const auto& check) { return check.get() == self; });
        }
    } finish{this};

    // Stays valid to the end of the function, because finish releases the request last.
    const tHTTPClient& http = Request->HTTP();
    std::int32_t latest = 0;
    if (http.ResultCode != 200 || http.BodyTooLarge || http.LastError != 0 || http.Document.Size() <= 0 ||
        !ReadBuildNumber(http.Document.Bytes(), latest))
        return;
    tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
    if (!user)
        return;
    const std::int32_t running = RunningBuild();
    // Lifting the mark to the running build first lets one comparison cover both cases. Running
    // 700, mark 650, latest 700: the mark becomes 700 and nothing is asked; with latest 710 the
    // question comes.
    if (user->lastNotifiedUpdateBuild < running) {
        user->lastNotifiedUpdateBuild = running;
        (void)user->Save();   // a failed save only means the user may be asked again
    }
    if (user->lastNotifiedUpdateBuild >= latest)
        return;
    const std::string text = LangText(CheckForUpdate::kTxtUpdateText) + "\n\n" +
                             LangText(CheckForUpdate::kTxtUpdateQuestion);
    if (DialogHelpers::ShowAppMessageBox(LangText(CheckForUpdate::kTxtUpdateTitle), text,
                                         DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion) ==
        DialogHelpers::idYes)
        OSCommon::OpenDocument(CheckForUpdate::BuildUpdateUrl());
    // Stored after a yes and after a no alike, so this build is not offered to the user again.
    user->lastNotifiedUpdateBuild = latest;
    (void)user->Save();
}
