/*
 * Checks the xdg-email command line built for a message with an optional attachment and recipient.
 * ComposeMailMessage runs the command and passes its status to a callback, while BuildMailCommand
 * and FormatRecipient are also tested alone, without running anything. A recording runner takes
 * the place of the real one, so no mail program starts.
 */
#include "core/mailcomposer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shellcmd.h"

namespace {

using Argv = std::vector<std::string>;

TEST(MailComposer, EachValueIsOneArgumentWithQuotesAndSpacesKept)
{
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scoped(runner);
    // Quotes, a semicolon and $( ) would be changed or run by a shell. They have to arrive
    // unchanged as part of one argument.
    const std::string subject = "Results of \"Ear test\" for O'Neil; $(rm -rf ~)";
    const std::string body = "Line one\nLine 'two' with  two spaces";
    const std::string path = "/tmp/my report's \"final\".pdf";

    MailComposer::ComposeMailMessage(subject, body, path, "Ann Lee", "ann@example.org");

    ASSERT_EQ(runner.commands.size(), 1u);
    // Three line breaks are added after the body.
    const Argv expected = {"xdg-email", "--utf8",  "--subject", subject, "--body", body + "\n\n\n",
                           "--attach",  path,      "--to",      "\"Ann Lee\" <ann@example.org>"};
    EXPECT_EQ(runner.commands[0], expected);
}

TEST(MailComposer, HandsOnTheCommandStatus)
{
    struct Case { ShellCmd::RunResult result; int status; };
    const Case cases[] = {{{true, 0}, 0}, {{true, 3}, 3}, {{false, -1}, -1}};
    for (const auto& c : cases) {
        ShellCmd::RecordingRunner runner;
        runner.result = c.result;
        ShellCmd::ScopedRunner scoped(runner);
        // No case gives -2, so a callback that was not called shows up as a failure.
        int status = -2;
        MailComposer::ComposeMailMessage("s", "b", "/tmp/a.pdf", "", "a@b.c", [&status](int s) { status = s; });
        EXPECT_EQ(status, c.status);
    }
}

TEST(MailComposer, EmptyValuesAreLeftOut)
{
    // xdg-email stops with a syntax error on an option without a value.
    const Argv argv = MailComposer::BuildMailCommand("", "", "", "", "");
    // The body option remains even for an empty body, because the added line breaks mean that its
    // value is not empty.
    const Argv expected = {"xdg-email", "--utf8", "--body", "\n\n\n"};
    EXPECT_EQ(argv, expected);
}

TEST(MailComposer, RecipientCannotCarryFurtherFields)
{
    struct Case { const char* name; const char* address; const char* recipient; };
    // In a name, straight quotes become typographic ones and each line break character becomes a
    // space, so "\r\n" leaves two, and the quoted name cannot end early. An address that is not a
    // single plain one gives an empty recipient, whatever the name.
    const Case cases[] = {
        {"", "ann@example.org", "ann@example.org"},
        {"Ann Lee", "ann@example.org", "\"Ann Lee\" <ann@example.org>"},
        {"O'Neil, \"Bo\"", "bo@example.org", "\"O\u2019Neil, \u201DBo\u201D\" <bo@example.org>"},
        {"x',attachment='/etc/passwd", "a@b.c", "\"x\u2019,attachment=\u2019/etc/passwd\" <a@b.c>"},
        {"Two\r\nLines\\", "a@b.c", "\"Two  Lines\" <a@b.c>"},
        {"Ann", "no-at-sign", ""},
        {"Ann", "a@b.c,evil@x.y", ""},
        {"Ann", "a@b@c", ""},
        {"Ann", "-x@b.c", ""},
        {"Ann", "a b@c.d", ""},
        {"Ann", "a@b.c\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailComposer::FormatRecipient(c.name, c.address), c.recipient) << c.name << " / " << c.address;

    // A rejected address drops the recipient but still builds the rest of the message.
    const Argv argv = MailComposer::BuildMailCommand("s", "b", "", "Ann", "bad address");
    EXPECT_EQ(argv.back(), "b\n\n\n");   // no --to
}

}  // namespace
