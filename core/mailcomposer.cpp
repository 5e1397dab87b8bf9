/*
 * Puts a mail message into an argument list for xdg-email and starts the program through the
 * ShellCmd runner. BuildMailCommand gathers the options and leaves the recipient to
 * FormatRecipient, which checks the address with IsUsableAddress and rewrites the name with
 * DisplayName. Nothing is kept between calls; the outcome arrives only through the callback.
 */
#include "core/mailcomposer.h"

#include <string_view>

#include "platform/shellcmd.h"

namespace MailComposer {
namespace {

constexpr std::string_view kAddressPunctuation = "<>()[],;:\"'\\";

bool IsControl(unsigned char c)
{
    // Bytes from 0x80 up are not control characters here, so UTF-8 sequences pass.
    return c < 0x20 || c == 0x7F;
}

// Working byte by byte does not damage UTF-8, as the replaced characters are ASCII and multi-byte
// sequences hold only bytes from 0x80 up. A straight quote left in the name would end the quoted
// part that FormatRecipient puts around it.
std::string DisplayName(const std::string& name)
{
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"')
            out += "\u201D";
        else if (ch == '\'')
            out += "\u2019";
        else if (ch == '\\')
            continue;
        else if (IsControl(c))
            out += ' ';
        else
            out += ch;
    }
    return out;
}

}  // namespace

bool IsUsableAddress(const std::string& address)
{
    const auto at = address.find('@');
    // "a@b" passes; "@b", "a@" and "a@b@c" fail.
    if (at == std::string::npos || at == 0 || at + 1 == address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    if (address[0] == '-')
        return false;
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsControl(c) || ch == ' ' || kAddressPunctuation.find(ch) != std::string_view::npos)
            return false;
    }
    return true;
}

std::string FormatRecipient(const std::string& name, const std::string& address)
{
    // BuildMailCommand takes the empty result as the sign to leave out "--to".
    if (!IsUsableAddress(address))
        return {};
    const std::string display = DisplayName(name);
    // Also true for a name of control characters alone, since DisplayName has already made them
    // blanks.
    if (display.find_first_not_of(' ') == std::string::npos)
        return address;
    return "\"" + display + "\" <" + address + ">";
}

std::string ToMailAttachmentPath(const std::string& path)
{
    return path;
}

std::vector<std::string> BuildMailCommand(const std::string& subject, const std::string& body,
                                          const std::string& attachmentPath, const std::string& recipientName,
                                          const std::string& recipientAddress)
{
    // --utf8: our texts are UTF-8 already; without it xdg-email recodes them
    // from the process locale and loses every non-ASCII character under "C".
    std::vector<std::string> argv = {"xdg-email", "--utf8"};
    // xdg-email refuses an empty value after an option, so empty ones are left out.
    if (!subject.empty()) {
        argv.push_back("--subject");
        argv.push_back(subject);
    }
    // Passed even for an empty body, because the appended line feeds keep the value from being
    // empty.
    argv.push_back("--body");
    argv.push_back(body + "\n\n\n");
    const std::string attachment = ToMailAttachmentPath(attachmentPath);
    if (!attachment.empty()) {
        argv.push_back("--attach");
        argv.push_back(attachment);
    }
    // An unusable address leaves the recipient for the user to fill in.
    const std::string recipient = FormatRecipient(recipientName, recipientAddress);
    if (!recipient.empty()) {
        argv.push_back("--to");
        argv.push_back(recipient);
    }
    return argv;
}

void ComposeMailMessage(const std::string& subject, const std::string& body, const std::string& attachmentPath,
                        const std::string& recipientName, const std::string& recipientAddress,
                        std::function<void(int status)> finished)
{
    // The callback moves into the lambda because the parameter is gone by the time the program
    // ends.
    ShellCmd::Runner().Start(BuildMailCommand(subject, body, attachmentPath, recipientName, recipientAddress),
                             [finished = std::move(finished)](const ShellCmd::RunResult& result) {
                                 // Calling an empty std::function would throw, hence the test.
                                 if (finished)
                                     finished(result.started ? result.exitStatus : -1);
                             });
}

}  // namespace MailComposer
