#pragma once

// The suggest-improvements command: a prepared message in the user's mail
// program. Main thread.

#include <string>

namespace Feedback {

inline constexpr int kTxtWriteByHand = 5002;   // "%s" = the feedback address
inline constexpr const char* kAddressSetting = "FeedbackAddress";
inline constexpr const char* kDefaultAddress = "suggestions@cantorix.example";

// The address from the settings store, else the built-in one.
std::string FeedbackAddress();
// Opens the message; when the mail program is missing or fails (any status
// but 0: xdg-email's 1 is a usage error), a box gives the address so that
// the user can write by hand. Returns at once; the box may come later.
void SendFeedbackMail();

}  // namespace Feedback
