/*
 * Checks the text side of the cloud protocol without any network: the request builders, the
 * mapping of transport failures to results, the reply parser and the strict value decoders under
 * it. Requests are compared byte for byte with literals, using one fixed set of credentials full
 * of characters that need escaping. Replies are fed in as bytes, and the tests look at both the
 * result and the filled record, which each parse must clear first. The value tests pin down the
 * limits that the parser's refusals rest on, and the final test runs the fuzz entry over damaged
 * replies.
 */
#include "users/webprotocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "users/tests/webreply_fuzz.h"

#include "core/base64.h"
#include "platform/langtexts.h"

using namespace Webconnect;

namespace {

// A view without a copy: the string must outlive every use of the span, so callers pass a named
// string and not a temporary.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// True when xmllint finds the document well-formed (skipped when the tool is missing).
bool WellFormed(const std::string& document)
{
    // Looked up once per process, as starting a shell for each document would be slow.
    static const bool haveXmllint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    if (!haveXmllint)
        return true;
    // The process id keeps test processes that run side by side from overwriting each other's
    // file.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("cx_webprotocol_" + std::to_string(::getpid()) + ".xml");
    {
        // The inner block closes the stream, and so flushes it, before xmllint opens the file.
        std::ofstream out(path, std::ios::binary);
        out << document;
    }
    int rc = std::system(("xmllint --noout --nonet '" + path.string() + "' 2>/dev/null").c_str());
    std::filesystem::remove(path);
    return rc == 0;
}

// Looks up the method's number by its position in WebMethodNames, which also ties the numbering to
// the names. The name must be in the table: an unknown one would yield the index just past its
// end. The credentials match the escaped ones in kHead.
std::string Envelope(std::string_view method, std::string_view body)
{
    return BuildRequestXml(static_cast<int>(std::find(WebMethodNames.begin(), WebMethodNames.end(), method) -
                                            WebMethodNames.begin()),
                           "Acc&1", "Ann<B", "p\"w'd>", body);
}

// The start of each request up to the password, left open because an empty body closes the tag
// with " />" and any other body with ">". Attribute values escape all five special characters,
// quotes included.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<request method=\"%M\" account=\"Acc&amp;1\" "
    "username=\"Ann&lt;B\" password=\"p&quot;w&apos;d&gt;\"";

std::string Head(std::string_view method)
{
    std::string out = kHead;
    // The marker is two characters long and occurs once, so a single replacement is enough.
    out.replace(out.find("%M"), 2, method);
    return out;
}

std::string WithBody(std::string_view method, std::string_view body)
{
    return Head(method) + ">\r\n" + std::string(body) + "\r\n</request>";
}

}   // namespace

// Every request the program sends, byte for byte, and each is well-formed XML.
TEST(WebProtocolRequests, GoldenBytesOfAllSentMethods)
{
    tXMLresultlist posted;
    // The name is a trap: the expected postresults body has no username element, so a builder that
    // wrote it would fail the comparison.
    posted.UserName = "not sent";
    // The time is a day count scaled by 2 to the power of 32: 45000.5 * 4294967296 =
    // 193275675803648, the value in the expected body. The bytes 1, 2, 3 become "AQID", and the
    // single 0xFF below becomes "/w==" with padding.
    posted.Results.push_back({EncodeLocalTime(45000.5), true, false, {1, 2, 3}});
    posted.Results.push_back({7, false, false, {0xFF}});

    // The title and author need escaping, and the id is too large for 32 bits, so a narrowing
    // conversion would show.
    tXMLtutorData tutor{"Scales & <modes>", "scales.cxc", "O'Neil", 1234567890123, {'a', 'b', 'c'}};

    struct Case {
        const char* name;
        std::string sent;
        std::string expected;
    };
    // Rules to keep when changing a builder: empty listusers arguments leave out their element,
    // and with none left the request has no body, while "0" is a value and is sent. A negative
    // server time in getresults is sent as 0, yet the -42 of deleteresults stays as it is. The
    // listusers cursor escapes only & and <, whereas the tutor fields also escape > and the
    // apostrophe. Line breaks and indentation count too, as the comparison is exact.
    const std::vector<Case> cases = {
        {"checkaccount", Envelope("checkaccount", ""), Head("checkaccount") + " />"},
        {"listtutors", Envelope("listtutors", ""), Head("listtutors") + " />"},
        {"listclasses", Envelope("listclasses", ""), Head("listclasses") + " />"},
        {"getuser", Envelope("getuser", GetUserBody("Ann&Big<Name")),
         WithBody("getuser", "<user>\r\n  <username>ann&amp;big&lt;name</username>\r\n</user>")},
        {"listusers none", Envelope("listusers", ListUsersBody("", "", "")), Head("listusers") + " />"},
        {"listusers one", Envelope("listusers", ListUsersBody("", "0", "")),
         WithBody("listusers", "  <timestamp>0</timestamp>\r\n")},
        {"listusers two", Envelope("listusers", ListUsersBody("12", "", "abc")),
         WithBody("listusers", "  <class>12</class>\r\n  <cursor>abc</cursor>\r\n")},
        {"listusers three", Envelope("listusers", ListUsersBody("7", "99", "a&b<c>\"'")),
         WithBody("listusers",
                  "  <class>7</class>\r\n  <timestamp>99</timestamp>\r\n  <cursor>a&amp;b&lt;c>\"'</cursor>\r\n")},
        {"edituser", Envelope("edituser", "<user><name>x</name></user>"),
         WithBody("edituser", "<user><name>x</name></user>")},
        {"editassignments", Envelope("editassignments", "<user/>"), WithBody("editassignments", "<user/>")},
        {"postresults", Envelope("postresults", PostResultsBody(posted)),
         WithBody("postresults", "<results>\r\n"
                                 "  <result>\r\n  <localtime>193275675803648</localtime>\r\n"
                                 "  <assignedcourseresult>true</assignedcourseresult>\r\n"
                                 "  <data>AQID</data>\r\n  </result>\r\n"
                                 "  <result>\r\n  <localtime>7</localtime>\r\n"
                                 "  <assignedcourseresult>false</assignedcourseresult>\r\n"
                                 "  <data>/w==</data>\r\n  </result>\r\n"
                                 "</results>")},
        {"getresults", Envelope("getresults", GetResultsBody({{"Ann", 5}, {"B&o", -3}, {"Cy", 0}})),
         WithBody("getresults", "<results>\r\n  <username>Ann</username>\r\n  <servertime>5</servertime>\r\n"
                                "</results><results>\r\n  <username>B&amp;o</username>\r\n"
                                "  <servertime>0</servertime>\r\n</results><results>\r\n"
                                "  <username>Cy</username>\r\n  <servertime>0</servertime>\r\n</results>")},
        {"deleteresults", Envelope("deleteresults", DeleteResultsBody("Ann", false, -42)),
         WithBody("deleteresults", "<results>\r\n  <username>Ann</username>\r\n"
                                   "  <localtimeto>-42</localtimeto>\r\n"
                                   "  <includeassignedcourseresults>false</includeassignedcourseresults>\r\n"
                                   "</results>")},
        {"posttutor", Envelope("posttutor", PostTutorBody(tutor, true)),
         WithBody("posttutor", "<tutor allowoverwrite=\"true\">\r\n"
                               "  <title>Scales &amp; &lt;modes&gt;</title>\r\n"
                               "  <filename>scales.cxc</filename>\r\n  <author>O&apos;Neil</author>\r\n"
                               "  <id>1234567890123</id>\r\n  <classes></classes>\r\n"
                               "  <data>YWJj</data>\r\n</tutor>")},
        {"gettutor", Envelope("gettutor", TutorFileBody("a&b.cxc")),
         WithBody("gettutor", "<tutor>\r\n  <filename>a&amp;b.cxc</filename>\r\n</tutor>\r\n")},
        {"deletetutor", Envelope("deletetutor", TutorFileBody("x.cxc")),
         WithBody("deletetutor", "<tutor>\r\n  <filename>x.cxc</filename>\r\n</tutor>\r\n")},
        {"createclass", Envelope("createclass", CreateClassBody("5<6")),
         WithBody("createclass", "<class><title>5&lt;6</title></class>")},
        {"editclass", Envelope("editclass", EditClassBody({"Choir", 17, "q.cxc"})),
         WithBody("editclass", "<class>\r\n    <id>17</id>\r\n    <title>Choir</title>\r\n"
                               "    <courseTeacherQueue>q.cxc</courseTeacherQueue>\r\n</class>")},
        {"deleteclass", Envelope("deleteclass", DeleteClassBody(-1)),
         WithBody("deleteclass", "<class><id>-1</id></class>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sent, c.expected);
        EXPECT_TRUE(WellFormed(c.sent));
    }
}

TEST(WebProtocolRequests, CaseAndLongDataAndLocalTime)
{
    // The getuser body lower-cases; the envelope and the results bodies keep the case.
    EXPECT_NE(GetUserBody("ÄnnE").find("<username>änne</username>"), std::string::npos);
    std::string envelope = BuildRequestXml(wmGetUser, "A", "ÄnnE", "P", GetUserBody("ÄnnE"));
    EXPECT_NE(envelope.find("username=\"ÄnnE\""), std::string::npos);
    EXPECT_NE(DeleteResultsBody("AnnE", true, 1).find("<username>AnnE</username>"), std::string::npos);

    // A long entry wraps after 76 characters; the document stays well-formed.
    tXMLresultlist list;
    // 400 bytes encode to 536 characters, which gives seven full lines of 76 and a rest of 4.
    list.Results.push_back({1, false, false, std::vector<std::uint8_t>(400, 0x5A)});
    std::string body = PostResultsBody(list);
    // The 6 is the length of "<data>", so data points at the first encoded character.
    std::size_t data = body.find("<data>") + 6;
    EXPECT_EQ(body.substr(data + 76, 2), "\r\n");
    EXPECT_TRUE(WellFormed(BuildRequestXml(wmPostResults, "a", "b", "c", body)));

    EXPECT_EQ(EncodeLocalTime(0.0), 0);
    // One and a half days: the whole day is 2^32 and the half is 2^31, together 6442450944.
    EXPECT_EQ(EncodeLocalTime(1.5), (std::int64_t{1} << 32) + (std::int64_t{1} << 31));
    // The sign applies to the fraction as well, so half a day before zero is -2147483648.
    EXPECT_EQ(EncodeLocalTime(-0.5), -(std::int64_t{1} << 31));   // toward zero
}

TEST(WebProtocolResults, NamesAndTransportRules)
{
    EXPECT_EQ(WebConnectResultName(weNoError), "weNoError");
    EXPECT_EQ(WebConnectResultName(weInvalidData), "weInvalidData");
    // The count itself is the first number that is out of range, and it yields an empty name
    // instead of a read past the table.
    EXPECT_EQ(WebConnectResultName(kWebConnectResultCount), "");
    // Guards the pairing of the wm constants with the order of the names, which Envelope also
    // relies on.
    EXPECT_EQ(WebMethodNames[wmDeleteClass], "deleteclass");

    // Each failure is said in words, never as the internal number.
    const LangTexts::ScopedLangTexts texts;
    SetLangText(9260, "refused");
    SetLangText(9261, "not found");
    SetLangText(9262, "timed out");
    SetLangText(9263, "cut short");
    SetLangText(9264, "old TLS");
    SetLangText(9265, "no TLS");
    SetLangText(9266, "failed");
    SetLangText(9267, "server error %s");
    SetLangText(9268, "status %s");
    struct Case {
        bool aborted;
        int status;
        int socketError;
        const char* detail;
        tWebConnectResult result;
        const char* text;
    };
    // The order of the checks matters. An abort wins over everything and leaves no text; a socket
    // error wins over the status, so a 200 that was cut off is still weNoConnection; only then
    // does the status count. For socket error 35 the detail decides the wording: a mention of the
    // protocol version gives "old TLS", anything else "no TLS". Status 0 without a socket error
    // still gets a text.
    const Case cases[] = {
        {true, 200, 0, "", weUserCancel, ""},
        {false, 200, 0, "", weNoError, ""},
        {false, 200, 18, "", weNoConnection, "cut short"},   // cut off after the status line
        {false, 0, 52, "", weNoConnection, "cut short"},
        {false, 0, 56, "", weNoConnection, "cut short"},
        {false, 0, 7, "", weNoConnection, "refused"},
        {false, 0, 6, "", weNoConnection, "not found"},
        {false, 0, 28, "", weNoConnection, "timed out"},
        {false, 0, 35, "error:0A000102:SSL routines::unsupported protocol", weNoConnection, "old TLS"},
        {false, 0, 35, "tlsv1 alert protocol version", weNoConnection, "old TLS"},
        {false, 0, 35, "handshake failure", weNoConnection, "no TLS"},
        {false, 0, 60, "", weNoConnection, "failed"},
        {false, 404, 0, "", weUnknownError, "status 404"},
        {false, 503, 0, "", weInternalServerError, "server error 503"},
        {false, 500, 0, "", weInternalServerError, "server error 500"},
        {false, 0, 0, "", weUnknownError, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.socketError) + " " + c.detail);
        // Preset so that a case which forgets to write the text fails, including the two that must
        // clear it.
        std::string text = "stale";
        EXPECT_EQ(CheckTransportError(c.aborted, c.status, c.socketError, text, {}, c.detail), c.result);
        EXPECT_EQ(text, c.text);
        // Each text produced here must be recognised again, even with a status filled in, because
        // the error boxes use that to decide whether to show the code line. An empty text is not a
        // failure text.
        EXPECT_EQ(IsTransportFailureText(text), !text.empty());
    }
    EXPECT_FALSE(IsTransportFailureText("Error: 103 bad"));   // the service's own report
}

TEST(WebProtocolReplies, ReplyTable)
{
    struct Case {
        const char* name;
        std::string body;
        tWebConnectResult result;
    };
    // Leaves the reply element open so that each case can add children and close it. The datetime
    // is a valid one, so a refusal comes from the children.
    const std::string ok = "<reply status=\"ok\" datetime=\"77\">";
    // Only a body of length zero is weUnknownError; anything unreadable is weParserError. The
    // status is compared with its case, so "OK" is refused. Class ids must fit 32 bits: 4294967296
    // is 2^32 and fails. A result needs a time other than zero and a data element, but a results
    // element may have no result at all, and unknown elements are skipped.
    const std::vector<Case> cases = {
        {"empty", "", weUnknownError},
        {"plain ok", ok + "</reply>", weNoError},
        {"no datetime", "<reply status=\"ok\"/>", weParserError},
        {"empty datetime", "<reply status=\"ok\" datetime=\"\"/>", weParserError},
        {"datetime with sign and blank", "<reply status=\"ok\" datetime=\"+5\"/>", weParserError},
        {"datetime overflow", "<reply status=\"ok\" datetime=\"9223372036854775808\"/>", weParserError},
        {"html with 200", "<html><body><p>Hi<br></body></html>", weParserError},
        {"not xml", "Service unavailable", weParserError},
        {"no status", "<reply datetime=\"1\"/>", weParserError},
        {"other status", "<reply status=\"OK\" datetime=\"1\"/>", weParserError},
        {"class without id", ok + "<class><title>a</title></class></reply>", weParserError},
        {"class bad id", ok + "<class><id>x1</id></class></reply>", weParserError},
        {"class id beyond 32 bits", ok + "<class><id>4294967296</id></class></reply>", weParserError},
        {"results without result", ok + "<results><username>a</username></results></reply>", weNoError},
        {"result with zero time", ok + "<results><result><localtime>0</localtime><data>AQID</data></result>"
                                       "</results></reply>", weParserError},
        {"result without data", ok + "<results><result><localtime>4</localtime></result></results></reply>",
         weParserError},
        {"bad base64 char", ok + "<results><result><localtime>4</localtime><data>AQ*D</data></result>"
                                 "</results></reply>", weParserError},
        {"base64 length", ok + "<results><result><localtime>4</localtime><data>AQI</data></result>"
                               "</results></reply>", weParserError},
        {"base64 early padding", ok + "<results><result><localtime>4</localtime><data>AQ==AQID</data>"
                                      "</result></results></reply>", weParserError},
        {"user without name", ok + "<user><username></username></user></reply>", weParserError},
        {"tutor without file name", ok + "<tutor><id>1</id><filename/></tutor></reply>", weParserError},
        {"tutor wrong id type", ok + "<tutor><filename>f</filename><id>1.5</id></tutor></reply>", weParserError},
        {"unknown children ignored", ok + "<note>x</note><class><id>3</id><zz/></class></reply>", weNoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tResponseData response;
        // Even a parse that fails early has to clear the old text, or a message from the previous
        // reply would be shown with this one.
        response.ErrorText = "stale";
        EXPECT_EQ(ParseResponseXml(Bytes(c.body), response), c.result);
        EXPECT_EQ(response.ErrorText, "");
    }
}

TEST(WebProtocolReplies, ErrorCodes)
{
    // Codes are matched as text and not as numbers, which is why "0100" is unknown although "100"
    // is not. An unlisted or empty code falls back to weUnknownError.
    const std::pair<const char*, tWebConnectResult> codes[] = {
        {"100", weAppServerError}, {"101", weUnknownAccount}, {"102", weUnknownUser},
        {"103", weInvalidPassword}, {"110", weAccountInactive}, {"120", weNotAuthorized},
        {"150", weBadRequest}, {"160", weConcurrentModification}, {"190", weMaintenance},
        {"199", weInternalServerError}, {"200", weClassNotFound}, {"201", weClassExists},
        {"210", weNotEnrolled}, {"300", weUserNotExists}, {"301", weUserExists},
        {"305", weUserStale}, {"400", weTutorNotFound}, {"401", weTutorAlreadyExists},
        {"500", weAPIDeprecated}, {"501", weRequestDeprecated}, {"999", weUnknownError},
        {"0100", weUnknownError}, {"", weUnknownError},
    };
    for (const auto& [code, result] : codes) {
        SCOPED_TRACE(code);
        std::string body = std::string("<reply status=\"error\" code=\"") + code + "\" message=\"Nope &amp; no\"/>";
        tResponseData response;
        EXPECT_EQ(ParseResponseXml(Bytes(body), response), result);
        // The message is unescaped and the code is shown as received, even when it is unknown.
        // With an empty code both blanks remain, giving "Error:  Nope & no".
        EXPECT_EQ(response.ErrorText, std::string("Error: ") + code + " Nope & no");
    }
}

TEST(WebProtocolReplies, RecordsAreFilled)
{
    // 422 bytes, which encode to 564 characters. That is long enough for the encoder to break
    // lines, as the assertion below confirms.
    std::vector<std::uint8_t> entry(366 + 56, 0);
    entry[206] = 2;   // assigned-course flag
    entry[360] = 1;
    std::string encoded = OSCommon::EncodeBase64Bytes(entry);
    // Without a line break in here the second result would no longer test wrapped data.
    ASSERT_NE(encoded.find("\r\n"), std::string::npos);
    // A leading line break and 64-character lines must decode as well.
    std::string clean;
    for (char c : encoded)
        if (c != '\r' && c != '\n')
            clean += c;
    // Rebuilds the same data with a different wrapping: 564 characters give eight lines of 64 and
    // one of 52. Both forms must decode to the same entry.
    std::string lines64 = "\n";
    for (std::size_t i = 0; i < clean.size(); i += 64)
        lines64 += clean.substr(i, 64) + "\r\n";

    // Sits at the edges of the allowed ranges: the smallest 64-bit datetime, the largest tutor id,
    // a negative class id and a negative local time, which is fine since only zero is refused.
    std::string body = "<?xml version=\"1.0\"?>\n<reply status=\"ok\" datetime=\"-9223372036854775808\">\n"
                       "  <user><username>Ann</username></user>\n"
                       "  <results><username>Ann</username>\n"
                       "    <result><localtime>193273528320000</localtime><data>" + lines64 +
                       "</data><state>inactive</state></result>\n"
                       "    <result><localtime>-5</localtime><data>" + encoded + "</data></result>\n"
                       "  </results>\n"
                       "  <tutor><title>T &amp; U</title><filename>t.cxc</filename><author>Me</author>"
                       "<id>9223372036854775807</id><data>YWJj</data></tutor>\n"
                       "  <class><title>Choir</title><id>-1</id><courseTeacherQueue>q.cxc</courseTeacherQueue></class>\n"
                       "</reply>";
    tResponseData response;
    ASSERT_EQ(ParseResponseXml(Bytes(body), response), weNoError);
    EXPECT_EQ(response.ServerTime, INT64_MIN);
    EXPECT_EQ(response.UserName, "Ann");
    // Both result elements belong to one user, so they end up in one list with two entries.
    ASSERT_EQ(response.Results.size(), 1u);
    ASSERT_EQ(response.Results[0].Results.size(), 2u);
    const tXMLresultData& first = response.Results[0].Results[0];
    EXPECT_EQ(first.LocalTime, 193273528320000);
    EXPECT_EQ(first.Data, entry);
    EXPECT_TRUE(first.Inactive);
    // The reply has no element for this flag, so it has to come from the decoded entry, where byte
    // 206 was set above.
    EXPECT_TRUE(first.AssignedCourseResult);
    EXPECT_EQ(response.Results[0].Results[1].Data, entry);
    // No state element means the result is active.
    EXPECT_FALSE(response.Results[0].Results[1].Inactive);
    ASSERT_EQ(response.Tutors.size(), 1u);
    EXPECT_EQ(response.Tutors[0].Title, "T & U");
    EXPECT_EQ(response.Tutors[0].Id, INT64_MAX);
    EXPECT_EQ(response.Tutors[0].Data, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    ASSERT_EQ(response.Classes.size(), 1u);
    EXPECT_EQ(response.Classes[0].Id, -1);
    EXPECT_EQ(response.Classes[0].CourseTeacherQueue, "q.cxc");

    // The record is cleared by the next parse, and a failed reply applies nothing.
    std::string bad = "<reply status=\"ok\" datetime=\"1\"><class><id>1</id></class><class/></reply>";
    EXPECT_EQ(ParseResponseXml(Bytes(bad), response), weParserError);
    EXPECT_TRUE(response.Classes.empty());
    EXPECT_TRUE(response.Tutors.empty());
}

TEST(WebProtocolReplies, HostileBodies)
{
    // Beyond the cap (a small one here, the real one is 1 GiB).
    std::string ok = "<reply status=\"ok\" datetime=\"1\"/>";
    tResponseData response;
    // The cap is inclusive: a body of exactly that many bytes passes, and a cap one byte lower
    // refuses it.
    EXPECT_EQ(ParseResponseXml(Bytes(ok), response, static_cast<std::int64_t>(ok.size())), weNoError);
    EXPECT_EQ(ParseResponseXml(Bytes(ok), response, static_cast<std::int64_t>(ok.size()) - 1), weParserError);

    // Deep nesting inside an element the parser walks, and at the top.
    std::string deep = "<reply status=\"ok\" datetime=\"1\"><class><id>2</id>";
    // A parser that recursed once per level could run out of stack here. The unknown elements have
    // to be skipped at any depth, and the class around them is still read.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += "</class></reply>";
    EXPECT_EQ(ParseResponseXml(Bytes(deep), response), weNoError);
    EXPECT_EQ(response.Classes.size(), 1u);
    // Nothing but opening brackets: this must end in an ordinary parser error.
    std::string unclosed(300000, '<');
    EXPECT_EQ(ParseResponseXml(Bytes(unclosed), response), weParserError);

    // A declared entity is never expanded: the reference stays as text.
    std::string entity = "<!DOCTYPE r [<!ENTITY e \"xxxxxxxx\">]><reply status=\"ok\" datetime=\"1\">"
                         "<user><username>&e;</username></user></reply>";
    EXPECT_EQ(ParseResponseXml(Bytes(entity), response), weNoError);
    // Leaving the reference as text means that nested entity declarations cannot blow up a small
    // reply into a huge one.
    EXPECT_EQ(response.UserName, "&e;");
}

// The decoders take the whole text or refuse it. Nothing is trimmed, and no valid beginning is
// accepted from a bad text.
TEST(WebProtocolValues, StrictIntegersAndBase64)
{
    std::int64_t v = 0;
    EXPECT_TRUE(ParseInt64("-0", v));
    EXPECT_TRUE(ParseInt64("9223372036854775807", v));
    EXPECT_EQ(v, INT64_MAX);
    // The two long numbers are each one beyond the 64-bit limits, so overflow must be noticed and
    // not wrapped. The last entry is a full-width digit, several bytes in UTF-8, which must not
    // count as a digit.
    for (const char* bad : {"", "-", " 1", "1 ", "+1", "1e3", "0x10", "9223372036854775808",
                            "-9223372036854775809", "１"})
        EXPECT_FALSE(ParseInt64(bad, v)) << bad;

    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(DecodeBase64Strict("", bytes));
    EXPECT_TRUE(bytes.empty());
    // Line breaks are skipped wherever they stand, even inside a group of four, because senders
    // wrap at different widths. A blank gets no such treatment, as "YW J" below shows.
    EXPECT_TRUE(DecodeBase64Strict("\r\nYW\nJj\r\n", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(DecodeBase64Strict("YQ==", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a'}));
    // Padding is accepted only at the very end and only where it completes a group: "YQ=" is too
    // short, "Y===" has too little data, and "YQ==YWJj" continues after the padding. The minus
    // sign belongs to the URL form of the alphabet, which is not accepted.
    for (const char* bad : {"YQ=", "Y===", "=YQ=", "YQ==YWJj", "YW J", "YWJ-"})
        EXPECT_FALSE(DecodeBase64Strict(bad, bytes)) << bad;
}

// The reply parser's fuzz entry (webreply_fuzz.h) over its seeds, their cuts
// and flipped bytes; tools/fuzz.sh searches wider.
TEST(WebProtocolReplies, FuzzEntryRunsOverItsSeedsCutsAndFlips)
{
    for (const std::vector<std::uint8_t>& seed : WebReplyFuzz::Seeds()) {
        // Goes up to and including the full size, so the empty input and the undamaged seed are
        // both run. The cut is passed as a length, with no terminator after it.
        for (std::size_t cut = 0; cut <= seed.size(); ++cut)
            EXPECT_EQ(WebReplyFuzz::FuzzOne(seed.data(), cut), 0);
        for (std::size_t at = 0; at < seed.size(); ++at) {
            std::vector<std::uint8_t> bytes = seed;
            // Flipping this bit changes the case of an ASCII letter, so names stop matching while
            // the XML stays readable. It also turns "<" (0x3C) into the control character 0x1C and
            // a blank into a zero byte, which breaks the markup itself. Each pass starts from a
            // fresh copy, so there is one damaged byte at a time.
            bytes[at] ^= 0x20;
            EXPECT_EQ(WebReplyFuzz::FuzzOne(bytes.data(), bytes.size()), 0);
        }
    }
}
