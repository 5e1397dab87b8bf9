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

bool SendFeedbackMail()
{
    const std::string address = FeedbackAddress();
    int status = -1;
    try {
        status = MailComposer::ComposeMailMessage("Cantorix suggestions", "", "", "Cantorix development", address);
    } catch (...) {
        status = -1;   // shown below like any other failure
    }
    if (status == 0)
        return true;
    DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtWriteByHand), {address}), "");
    return false;
}

}  // namespace Feedback
