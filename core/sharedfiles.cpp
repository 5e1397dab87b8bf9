/*
 * Opens files that another running copy may be holding. Both opens run TryCycle, which makes one
 * round of attempts, and UserCancels then decides whether another round follows. A refusal, as
 * Files::IsRefusal judges it, skips the question and ends with a report. The error number comes
 * out of TryCycle by reference, which is how the callers tell a refusal from a busy file.
 * ReplaceContents builds on OpenExclusive and keeps the returned stream alive during the rewrite,
 * because the exclusion ends with the stream.
 */
#include "core/sharedfiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/langtexts.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"

namespace {

// Creates a missing file empty with 0666. Never empties a file that another
// copy made meanwhile.
void CreateIfMissing(const std::string& path)
{
    const Files::OpenResult made = Files::Open(path, Files::Access::ReadWrite, Files::Deny::None,
                                               Files::Create::IfMissing);
    if (made.fd >= 0)
        ::close(made.fd);
}

void WaitBeforeNextAttempt()
{
    // Sleep first, then let the windows catch up. Event handlers can run inside ProcessEvents, so
    // program state may have changed by the time an open returns.
    Sleeper().SleepMs(tSharedFiles::kAttemptDelayMs);
    DialogHelpers::Host().ProcessEvents();
}

// One cycle of attempts; lastError keeps the reason of the last refusal.
std::unique_ptr<tFileStream> TryCycle(const std::string& path, Files::Access access, Files::Deny deny,
                                      Files::Create create, int& lastError)
{
    for (int attempt = 0; attempt < tSharedFiles::kAttemptsPerCycle; ++attempt) {
        // A missing file is waited for like a busy one, and lastError then keeps its earlier
        // value. The wait also follows the last attempt, so a full round lasts at least 10 * 200 =
        // 2000 ms.
        if (Files::Exists(path)) {
            const Files::OpenResult opened = Files::Open(path, access, deny, create);
            if (opened.fd >= 0)
                return std::make_unique<tFileStream>(opened.fd);
            lastError = opened.error;
            if (Files::IsRefusal(lastError))
                return nullptr;   // waiting would not change a planted link
        }
        WaitBeforeNextAttempt();
    }
    return nullptr;
}

bool UserCancels(const std::string& path)
{
    const int answer = DialogHelpers::ShowAppMessageBox("Error", LangText(tSharedFiles::kTxtFileInUse), path,
                                                        DialogHelpers::mbRetryCancel | DialogHelpers::mbIconWarning);
    return answer == DialogHelpers::idCancel;
}

}  // namespace

std::unique_ptr<tFileStream> tSharedFiles::OpenShared(const std::string& path, bool createIfMissing)
{
    for (;;) {
        // Checked again in every round: a file that vanished while the question was shown is
        // created anew or ends the call without a box.
        if (!Files::Exists(path)) {
            if (!createIfMissing)
                return nullptr;
            CreateIfMissing(path);
        }
        int lastError = ENOENT;
        if (auto stream = TryCycle(path, Files::Access::Read, Files::Deny::Write, Files::Create::No, lastError))
            return stream;
        if (Files::IsRefusal(lastError)) {
            OSCommon::ReportRefusedFile(path);
            return nullptr;
        }
        if (UserCancels(path))
            return nullptr;
    }
}

std::unique_ptr<tFileStream> tSharedFiles::OpenExclusive(const std::string& path, std::string_view errorPrefix,
                                                         bool createNew)
{
    if (!Files::Exists(path))
        CreateIfMissing(path);
    // Emptied only once the exclusion is held, never while another copy reads it.
    const Files::Create create = createNew ? Files::Create::Truncate : Files::Create::No;
    // The reason when no attempt found the file at all.
    int lastError = ENOENT;
    for (;;) {
        // lastError outlives the round, so the final message can still name an earlier error when
        // later rounds find no file.
        if (auto stream = TryCycle(path, Files::Access::ReadWrite, Files::Deny::All, create, lastError))
            return stream;
        if (Files::IsRefusal(lastError)) {
            OSCommon::ReportRefusedFile(path);
            return nullptr;
        }
        if (UserCancels(path))
            break;
    }
    std::string heading;
    if (!errorPrefix.empty())
        heading = std::string(errorPrefix) + "\n";
    DialogHelpers::ShowInfoMessage(heading, std::string(std::strerror(lastError)) + "\n" + path);
    return nullptr;
}

bool tSharedFiles::ReplaceContents(const std::string& path, std::span<const std::uint8_t> bytes,
                                   std::string_view errorPrefix)
{
    // Must be asked before OpenExclusive, which creates a missing file and would make the answer
    // always true.
    const bool existed = Files::Exists(path);
    const auto held = OpenExclusive(path, errorPrefix, false);
    if (!held)
        return false;
    const int error = Files::ReplaceContents(path, bytes);
    if (error == 0)
        return true;
    if (Files::IsRefusal(error))
        OSCommon::ReportRefusedFile(path);
    if (!existed)
        (void)Files::RemoveFile(path);   // still ours: all other openers are denied
    return false;
}
