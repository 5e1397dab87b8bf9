/*
 * Checks how link markup is reduced to display text and how a click on a link finds its target.
 * SetMarkupText cuts each target[caption] pair down to its caption and records both parts at the
 * same index in Captions and Targets. ResolveLink looks a clicked text up in those lists and sorts
 * the result into mail or web, and LinkClick starts the matching program, here caught by a
 * recording runner.
 */
#include "core/linklabel.h"

#include <gtest/gtest.h>

#include "platform/shellcmd.h"

TEST(LinkLabelMarkup, ReducesLinksToCaptionsInTextOrder)
{
    tLinkLabelHandler h;
    const std::string shown =
        h.SetMarkupText("Read <link>http://a.example[X]</link> and <link>b.example/page[Y]tail</link>.");
    // The link tags stay in the shown text. The target, the brackets and whatever follows the
    // closing bracket go, so "tail" disappears.
    EXPECT_EQ(shown, "Read <link>X</link> and <link>Y</link>.");
    ASSERT_EQ(h.Captions().size(), 2u);
    EXPECT_EQ(h.Captions()[0], "X");
    EXPECT_EQ(h.Targets()[0], "http://a.example");
    EXPECT_EQ(h.Captions()[1], "Y");
    EXPECT_EQ(h.Targets()[1], "b.example/page");
}

// Text that does not form a proper link comes back unchanged and records nothing. In the mixed
// case the first link is reduced, but after the stray closing tag even a well-formed link is left
// as it was, so one entry is recorded.
TEST(LinkLabelMarkup, LeavesUnpairedMarkupAlone)
{
    struct Case { const char* in; const char* out; std::size_t recorded; };
    const Case cases[] = {
        {"<link>site[open only</link>", "<link>site[open only</link>", 0},   // no ']'
        {"<link>site]x[y</link>", "<link>site]x[y</link>", 0},               // ']' before '['
        {"a </link> b <link>c", "a </link> b <link>c", 0},
        {"<link>no end", "<link>no end", 0},
        {"<link>t[c]</link> then </link> <link>u[d]</link>", "<link>c</link> then </link> <link>u[d]</link>", 1},
        {"plain", "plain", 0},
    };
    for (const Case& c : cases) {
        tLinkLabelHandler h;
        EXPECT_EQ(h.SetMarkupText(c.in), c.out) << c.in;
        EXPECT_EQ(h.Captions().size(), c.recorded) << c.in;
    }
}

TEST(LinkLabelMarkup, EachTextStartsAfresh)
{
    tLinkLabelHandler h;
    (void)h.SetMarkupText("<link>a[A]</link>");
    (void)h.SetMarkupText("none");
    // The second text has no links, so entries left from the first would let an old caption open a
    // page that is no longer shown.
    EXPECT_TRUE(h.Captions().empty());
    EXPECT_TRUE(h.Targets().empty());
}

TEST(LinkLabelClick, ResolvesMailAndWebTargets)
{
    tLinkLabelHandler h;
    (void)h.SetMarkupText("<link>first.example[Same]</link><link>second.example[Same]</link>"
                          "<link>HTTPS://Caps.example[Caps]</link><link>mail@example.org[Write]</link>");
    struct Case { const char* click; tLinkLabelHandler::tLinkKind kind; const char* target; };
    const Case cases[] = {
        {"Same", tLinkLabelHandler::tLinkKind::lkWeb, "http://first.example"},   // first caption wins
        {"Caps", tLinkLabelHandler::tLinkKind::lkWeb, "HTTPS://Caps.example"},
        {"Write", tLinkLabelHandler::tLinkKind::lkMail, "mail@example.org"},
        {"someone@example.org", tLinkLabelHandler::tLinkKind::lkMail, "someone@example.org"},
        {"same", tLinkLabelHandler::tLinkKind::lkWeb, "http://same"},             // captions match by case
        {"  http://x.example", tLinkLabelHandler::tLinkKind::lkWeb, "  http://x.example"},
    };
    for (const Case& c : cases) {
        const auto link = h.ResolveLink(c.click);
        EXPECT_EQ(link.Kind, c.kind) << c.click;
        EXPECT_EQ(link.Target, c.target) << c.click;
    }
}

TEST(LinkLabelClick, OpensThroughTheDesktopAndTheMailProgram)
{
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scope(runner);
    tLinkLabelHandler h;
    (void)h.SetMarkupText("<link>example.org/a b;$x[Web]</link> <link>info@example.org</link>");
    h.LinkClick(0, "Web");
    h.LinkClick(1, "info@example.org");
    ASSERT_EQ(runner.commands.size(), 2u);
    // The address stays a single argument with its space, semicolon and dollar sign unchanged, so
    // nothing in it is split or expanded.
    EXPECT_EQ(runner.commands[0], (std::vector<std::string>{"xdg-open", "http://example.org/a b;$x"}));
    // Guards the two lines below, which read the first and last argument.
    ASSERT_FALSE(runner.commands[1].empty());
    EXPECT_EQ(runner.commands[1][0], "xdg-email");
    EXPECT_EQ(runner.commands[1].back(), "info@example.org");
}
