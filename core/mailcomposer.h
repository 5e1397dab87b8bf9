#pragma once

// Opens a new message in the user's mail program (xdg-email), ready to send,
// with a subject, a body, one recipient and one attached file. The command
// gets every value as an argument of its own, never through a shell. Main
// thread; xdg-email may run as long as the mail program, so it is not waited for.

#include <functional>
#include <string>
#include <vector>

namespace MailComposer {

// Starts xdg-email and returns at once. finished (may be empty) hears later,
// on the main thread, its exit status (0 when the message was handed over),
// -1 when it could not be started. Callers decide whether to tell the user.
void ComposeMailMessage(const std::string& subject, const std::string& body, const std::string& attachmentPath,
                        const std::string& recipientName, const std::string& recipientAddress,
                        std::function<void(int status)> finished = {});

// The argument vector ComposeMailMessage runs: the body gets three line
// feeds appended; an empty subject, attachment or unusable recipient is left out.
std::vector<std::string> BuildMailCommand(const std::string& subject, const std::string& body,
                                          const std::string& attachmentPath, const std::string& recipientName,
                                          const std::string& recipientAddress);

// The attachment as the mail program wants it: xdg-email takes the file's
// own path, so it is returned unchanged.
std::string ToMailAttachmentPath(const std::string& path);

// One "@", no blanks, control characters or address punctuation
// (<>()[],;:"' and backslash), nothing that would start an option.
bool IsUsableAddress(const std::string& address);
// "\"Name\" <address>", or the bare address when the name is empty; empty
// when the address is not usable. Quotes and apostrophes in the name become
// typographic ones, backslashes are dropped and control characters become
// blanks, so that no mail program reads a second field out of the name.
std::string FormatRecipient(const std::string& name, const std::string& address);

}  // namespace MailComposer
