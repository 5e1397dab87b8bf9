/*
 * Prepares a mail to the feedback address and, if that fails, shows the address in a box instead.
 * Failure can arrive as a non-zero status in the callback or as an exception from the call, and
 * both lead to the same handler.
 */
#include "shell/feedback.h"

#include "core/dialoghelpers.h"
#include "core/mailcomposer.h"
#include "core/regaccess.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace Feedback {

std::string FeedbackAddress()
{
    tOSregAccess* store = OSregAccess();
    tIniFile* ini = store ? store->IniFile() : nullptr;
    return ini ? ini->ReadString(kMainKeyPath, kAddressSetting, kDefaultAddress) : std::string(kDefaultAddress);
}

void SendFeedbackMail()
{
    const std::string address = FeedbackAddress();
    // Holds its own copy of the address, because the status callback may run after
    // SendFeedbackMail has returned and its locals are gone.
    const auto failed = [address] {
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtWriteByHand), {address}), "");
    };
    try {
        MailComposer::ComposeMailMessage("Cantorix suggestions", "", "", "Cantorix development", address,
                                         [failed](int status) {
                                             if (status != 0)
                                                 failed();
                                         });
    } catch (...) {
        failed();
    }
}

}  // namespace Feedback
