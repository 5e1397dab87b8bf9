/*
 * Turns calls of the online service into XML text and its replies back into records. The functions
 * ending in Body build the inner elements of a request and escape the free text in them;
 * BuildRequestXml then wraps that text unchanged in a root element that carries the method and the
 * credentials. In the other direction CheckTransportError judges the HTTP exchange and
 * ParseResponseXml the reply document, both answering with a tWebConnectResult. The parser hands
 * each top-level element to a helper for its kind, and one refused element fails the whole reply.
 * The functions share constant tables and language texts but keep no state between calls.
 */
#include "users/webprotocol.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <pugixml.hpp>

#include "platform/format.h"
#include "platform/langtexts.h"
#include "core/base64.h"
#include "core/usercase.h"

namespace Webconnect {

// Indexed by the method number in BuildRequestXml, so the order is part of the protocol: a name
// inserted in the middle would change what is sent for each method after it. A name too few would
// compile and leave the last entry empty.
const std::array<std::string_view, kWebMethodCount> WebMethodNames = {
    "checkaccount", "createuser",     "edituser",        "deleteuser",  "getuser",
    "listusers",    "getassignments", "editassignments", "postresults", "getresults",
    "deleteresults", "posttutor",     "gettutor",        "listtutors",  "deletetutor",
    "listclasses",  "createclass",    "editclass",       "deleteclass",
};

namespace {

// Indexed by the numeric value of the result, so the order must follow tWebConnectResult.
constexpr std::array<std::string_view, kWebConnectResultCount> kResultNames = {
    "weNoError",           "weNoConnection",       "weUserCancel",       "weAppServerError",
    "weUnknownError",      "weBadRequest",         "weInternalServerError", "weUnknownAccount",
    "weUnknownUser",       "weInvalidPassword",    "weUserExists",       "weParserError",
    "weAccountInactive",   "weNotAuthorized",      "weTutorNotFound",    "weTutorAlreadyExists",
    "weNotEnrolled",       "weAPIDeprecated",      "weRequestDeprecated", "weConcurrentModification",
    "weMaintenance",       "weClassNotFound",      "weClassExists",      "weUserStale",
    "weUserNotExists",     "weInvalidData",
};

// The code stays text because the reply's attribute is compared character by character; "0102"
// would not match "102".
struct tErrorCode {
    std::string_view code;
    tWebConnectResult result;
};

// A code without an entry here becomes weUnknownError in ParseResponseXml, which still passes the
// service's message on.
constexpr tErrorCode kErrorCodes[] = {
    {"100", weAppServerError},   {"101", weUnknownAccount},        {"102", weUnknownUser},
    {"103", weInvalidPassword},  {"110", weAccountInactive},       {"120", weNotAuthorized},
    {"150", weBadRequest},       {"160", weConcurrentModification}, {"190", weMaintenance},
    {"199", weInternalServerError}, {"200", weClassNotFound},      {"201", weClassExists},
    {"210", weNotEnrolled},      {"300", weUserNotExists},         {"301", weUserExists},
    {"305", weUserStale},        {"400", weTutorNotFound},         {"401", weTutorAlreadyExists},
    {"500", weAPIDeprecated},    {"501", weRequestDeprecated},
};

constexpr std::string_view kCrLf = "\r\n";

// Writes the value unchanged, so the caller escapes it first. A raw double quote would end the
// attribute early.
void Attribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

// "  <name>value</name>" CR LF; value as given.
void Line(std::string& out, std::string_view indent, std::string_view name, std::string_view value)
{
    out += indent;
    out += '<';
    out += name;
    out += '>';
    out += value;
    out += "</";
    out += name;
    out += '>';
    out += kCrLf;
}

std::string_view Bool(bool value) { return value ? "true" : "false"; }

// A negative time goes out as 0: -5 gives "0", 17 gives "17".
std::string ServerTimeText(std::int64_t time) { return std::to_string(time < 0 ? 0 : time); }

// Only "&" and "<": enough for well-formed element text, and a value without
// them stays byte for byte what the caller gave.
std::string EscapeElementMarkup(std::string_view text)
{
    // The source is read once and the result written apart from it, so the "&" of an inserted
    // entity is not escaped again.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// The value of the element's first child; empty when it has none.
std::string_view Text(const pugi::xml_node& element, const char* child)
{
    // pugixml answers a missing node with an empty one, so a missing child and an empty child both
    // give "" without a check. The view points into the document and ends with it, which is why
    // the parsers copy what they keep. A value split over several nodes yields its first part
    // only.
    return element.child(child).first_child().value();
}

// A user element without a name fails the reply. With several user elements the last name stays,
// as each overwrites the one before.
bool ParseUser(const pugi::xml_node& node, tResponseData& response)
{
    std::string_view name = Text(node, "username");
    if (name.empty())
        return false;
    response.UserName = std::string(name);
    return true;
}

// Collects into a local list that is appended only after the last result passed. An element
// without results is valid and adds an empty list; a missing user name is accepted too.
bool ParseResults(const pugi::xml_node& node, tResponseData& response)
{
    tXMLresultlist list;
    list.UserName = std::string(Text(node, "username"));
    for (pugi::xml_node result = node.child("result"); result; result = result.next_sibling("result")) {
        tXMLresultData data;
        // A time of 0 is refused just like an unreadable one, so a stored result has a nonzero
        // LocalTime.
        if (!ParseInt64(Text(result, "localtime"), data.LocalTime) || data.LocalTime == 0)
            return false;
        // The decoder accepts empty text, hence the separate test: a result must bring data.
        if (!DecodeBase64Strict(Text(result, "data"), data.Data) || data.Data.empty())
            return false;
        data.Inactive = Text(result, "state") == "inactive";
        // Bytes 206 and 207 are read as one little-endian number, and the size test keeps both
        // inside the data. Mask 2 picks a bit of the low byte: 02 00 gives 2 and true, 00 02 gives
        // 512 and false. Shorter data leaves the field at its initial value.
        if (data.Data.size() >= 208)
            data.AssignedCourseResult = ((data.Data[206] | data.Data[207] << 8) & 2) != 0;
        list.Results.push_back(std::move(data));
    }
    response.Results.push_back(std::move(list));
    return true;
}

// The id must be a number and the file name must be present. Title, author and data may be empty,
// so a tutor that is listed without its content passes, unlike a result without data.
bool ParseTutor(const pugi::xml_node& node, tResponseData& response)
{
    tXMLtutorData tutor;
    tutor.Title = std::string(Text(node, "title"));
    tutor.FileName = std::string(Text(node, "filename"));
    tutor.Author = std::string(Text(node, "author"));
    if (!ParseInt64(Text(node, "id"), tutor.Id))
        return false;
    if (!DecodeBase64Strict(Text(node, "data"), tutor.Data))
        return false;
    if (tutor.FileName.empty())
        return false;
    response.Tutors.push_back(std::move(tutor));
    return true;
}

bool ParseClass(const pugi::xml_node& node, tResponseData& response)
{
    tXMLclassData data;
    data.Title = std::string(Text(node, "title"));
    data.CourseTeacherQueue = std::string(Text(node, "courseTeacherQueue"));
    std::int64_t id = 0;
    // The range is tested on the 64-bit value before it is narrowed: 2147483648 is refused instead
    // of turning into a negative id.
    if (!ParseInt64(Text(node, "id"), id) || id < std::numeric_limits<std::int32_t>::min() ||
        id > std::numeric_limits<std::int32_t>::max())
        return false;
    data.Id = static_cast<std::int32_t>(id);
    response.Classes.push_back(std::move(data));
    return true;
}

}   // namespace

std::string_view WebConnectResultName(int result)
{
    // Takes a plain int, so a number outside the enumeration gets an empty name instead of a read
    // past the table.
    if (result < 0 || result >= kWebConnectResultCount)
        return {};
    return kResultNames[static_cast<std::size_t>(result)];
}

// Escapes both kinds of quotes besides the markup characters, so the result fits attribute values
// as well as element text. Text that is already escaped would be escaped twice: "&lt;" becomes
// "&amp;lt;".
std::string EscapeXmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Fixed point with 32 fraction bits: 1.5 gives 6442450944, that is 1 in the upper half and
// 2147483648 in the lower. Fractions beyond that are cut towards zero. The product must fit 64
// bits, so dateTime has to stay below 2147483648 in magnitude; the conversion is undefined outside
// that range and for NaN.
std::int64_t EncodeLocalTime(double dateTime)
{
    return static_cast<std::int64_t>(std::trunc(dateTime * 4294967296.0));
}

// Credentials are escaped here, but the body is taken as finished XML. A method number outside the
// table gives an empty method attribute rather than a failure.
std::string BuildRequestXml(int method, std::string_view account, std::string_view userName,
                            std::string_view password, std::string_view body)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<request";
    std::string_view name = method >= 0 && method < kWebMethodCount
                                ? WebMethodNames[static_cast<std::size_t>(method)]
                                : std::string_view{};
    Attribute(out, "method", EscapeXmlText(name));
    Attribute(out, "account", EscapeXmlText(account));
    Attribute(out, "username", EscapeXmlText(userName));
    Attribute(out, "password", EscapeXmlText(password));
    // A request without content closes its root element at once, which is what ListUsersBody
    // without filters and GetResultsBody without users lead to.
    if (body.empty()) {
        out += " />";
    } else {
        out += '>';
        out += kCrLf;
        out += body;
        out += kCrLf;
        out += "</request>";
    }
    return out;
}

std::string GetUserBody(std::string_view userName)
{
    std::string out = "<user>\r\n";
    // Lowering after escaping does no harm, because the entities consist of lower-case letters:
    // "A&B" becomes "a&amp;b".
    Line(out, "  ", "username", UserCase::Lower(EscapeXmlText(userName)));
    out += "</user>";
    return out;
}

// An empty argument leaves its element out altogether instead of sending it empty. With all three
// empty the body itself is empty.
std::string ListUsersBody(std::string_view classId, std::string_view timestamp, std::string_view cursor)
{
    std::string out;
    if (!classId.empty())
        Line(out, "  ", "class", EscapeElementMarkup(classId));
    if (!timestamp.empty())
        Line(out, "  ", "timestamp", EscapeElementMarkup(timestamp));
    if (!cursor.empty())
        Line(out, "  ", "cursor", EscapeElementMarkup(cursor));
    return out;
}

// The list's UserName is not written; the user named in the request's root element is the one
// BuildRequestXml gets. Each LocalTime goes out as the same signed decimal that ParseResults
// reads.
std::string PostResultsBody(const tXMLresultlist& results)
{
    std::string out = "<results>\r\n";
    for (const tXMLresultData& result : results.Results) {
        out += "  <result>\r\n";
        Line(out, "  ", "localtime", std::to_string(result.LocalTime));
        Line(out, "  ", "assignedcourseresult", Bool(result.AssignedCourseResult));
        Line(out, "  ", "data", OSCommon::EncodeBase64Bytes(result.Data));
        out += "  </result>\r\n";
    }
    out += "</results>";
    return out;
}

// Writes one results element per user, directly after each other without a line break, so the body
// has several top-level elements inside the request.
std::string GetResultsBody(const tXMLresultRequestList& users)
{
    std::string out;
    for (const tXMLresultRequest& user : users) {
        out += "<results>\r\n";
        Line(out, "  ", "username", EscapeXmlText(user.UserName));
        Line(out, "  ", "servertime", ServerTimeText(user.ServerTime));
        out += "</results>";
    }
    return out;
}

std::string DeleteResultsBody(std::string_view userName, bool includeAssigned, std::int64_t localTimeTo)
{
    std::string out = "<results>\r\n";
    Line(out, "  ", "username", EscapeXmlText(userName));
    // Written as given, without the lower limit of 0 that ServerTimeText applies to server times.
    Line(out, "  ", "localtimeto", std::to_string(localTimeTo));
    Line(out, "  ", "includeassignedcourseresults", Bool(includeAssigned));
    out += "</results>";
    return out;
}

std::string PostTutorBody(const tXMLtutorData& tutor, bool allowOverwrite)
{
    std::string out = "<tutor";
    Attribute(out, "allowoverwrite", Bool(allowOverwrite));
    out += ">\r\n";
    Line(out, "  ", "title", EscapeXmlText(tutor.Title));
    Line(out, "  ", "filename", EscapeXmlText(tutor.FileName));
    Line(out, "  ", "author", EscapeXmlText(tutor.Author));
    Line(out, "  ", "id", std::to_string(tutor.Id));
    // Sent empty for each tutor, as tXMLtutorData supplies nothing for it here.
    Line(out, "  ", "classes", "");
    Line(out, "  ", "data", OSCommon::EncodeBase64Bytes(tutor.Data));
    out += "</tutor>";
    return out;
}

std::string TutorFileBody(std::string_view fileName)
{
    std::string out = "<tutor>\r\n";
    Line(out, "  ", "filename", EscapeXmlText(fileName));
    // Ends with its own line break, so BuildRequestXml adds a second one and an empty line
    // precedes the closing tag. It is whitespace between elements and carries no data.
    out += "</tutor>\r\n";
    return out;
}

std::string CreateClassBody(std::string_view title)
{
    return "<class><title>" + EscapeXmlText(title) + "</title></class>";
}

std::string EditClassBody(const tXMLclassData& classData)
{
    std::string out = "<class>\r\n";
    Line(out, "    ", "id", std::to_string(classData.Id));
    Line(out, "    ", "title", EscapeXmlText(classData.Title));
    // XML names are case-sensitive, so this spelling has to stay the same as the one ParseClass
    // looks up.
    Line(out, "    ", "courseTeacherQueue", EscapeXmlText(classData.CourseTeacherQueue));
    out += "</class>";
    return out;
}

std::string DeleteClassBody(std::int32_t classId)
{
    return "<class><id>" + std::to_string(classId) + "</id></class>";
}

namespace {
// Kept out of kTransportTexts because IsTransportFailureText asks IsCertificateRefusedText about
// it separately. A new sentence for another transport failure belongs in that list, or it will not
// be recognised.
constexpr int kTxtCertificateRefused = 9200;
constexpr int kTxtRefused = 9260;
constexpr int kTxtHostNotFound = 9261;
constexpr int kTxtTimedOut = 9262;
constexpr int kTxtCutShort = 9263;
constexpr int kTxtOldTls = 9264;
constexpr int kTxtNoSecureConnection = 9265;
constexpr int kTxtConnectionFailed = 9266;
constexpr int kTxtServerError = 9267;
constexpr int kTxtUnexpectedStatus = 9268;
// Every sentence a transport failure can give, for IsTransportFailureText.
constexpr int kTransportTexts[] = {kTxtRefused,   kTxtHostNotFound,       kTxtTimedOut,
                                   kTxtCutShort,  kTxtOldTls,             kTxtNoSecureConnection,
                                   kTxtConnectionFailed, kTxtServerError, kTxtUnexpectedStatus};

// libcurl's codes (CURLcode) as far as they tell the user something.
enum : int {
    kCurlCouldNotResolveProxy = 5,
    kCurlCouldNotResolveHost = 6,
    kCurlCouldNotConnect = 7,
    kCurlPartialFile = 18,
    kCurlTimedOut = 28,
    kCurlSslConnect = 35,
    kCurlGotNothing = 52,
    kCurlSendError = 55,
    kCurlReceiveError = 56,
};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The lead of a language text up to its first argument.
std::string Lead(int id)
{
    const std::string text = LangText(id);
    // Without a "%" find returns npos and the whole text is the lead; "Status %s received" would
    // give "Status ".
    return text.substr(0, text.find('%'));
}
}  // namespace

// The detail matters for a failed TLS handshake only; the other codes choose their sentence alone.
std::string TransportFailureText(int socketError, std::string_view detail)
{
    switch (socketError) {
    case kCurlCouldNotConnect:
        return LangText(kTxtRefused);
    case kCurlCouldNotResolveHost:
    case kCurlCouldNotResolveProxy:
        return LangText(kTxtHostNotFound);
    case kCurlTimedOut:
        return LangText(kTxtTimedOut);
    case kCurlPartialFile:
    case kCurlGotNothing:
    case kCurlSendError:
    case kCurlReceiveError:
        return LangText(kTxtCutShort);
    case kCurlSslConnect:
        // OpenSSL names a refused protocol version in its account of the handshake.
        if (Contains(detail, "protocol version") || Contains(detail, "unsupported protocol")
            || Contains(detail, "wrong version number") || Contains(detail, "no protocols available"))
            return LangText(kTxtOldTls);
        // Also the answer when the detail is empty or names none of the phrases above.
        return LangText(kTxtNoSecureConnection);
    default:
        return LangText(kTxtConnectionFailed);
    }
}

// Recognises a message by its beginning, since the arguments vary. It compares with what LangText
// returns now, so a message kept from before a language change may not match.
bool IsTransportFailureText(std::string_view text)
{
    if (text.empty())
        return false;
    if (IsCertificateRefusedText(text))
        return true;
    for (int id : kTransportTexts) {
        const std::string lead = Lead(id);
        // An empty lead is skipped because it would match every text. A text shorter than the lead
        // cannot match, as substr stops at its end.
        if (!lead.empty() && text.substr(0, lead.size()) == lead)
            return true;
    }
    return false;
}

std::string CertificateRefusedText(std::string_view problem)
{
    return SafeFormat(LangText(kTxtCertificateRefused), {std::string(problem)});
}

bool IsCertificateRefusedText(std::string_view text)
{
    // The sentence up to its argument is the same for every problem.
    const std::string head = LangText(kTxtCertificateRefused);
    const std::string lead = head.substr(0, head.find('%'));
    return !lead.empty() && text.substr(0, lead.size()) == lead;
}

// The first cause that applies decides, so the order of the tests is the rule. An abort comes
// first and leaves errorText empty, since the user's own cancel needs no explanation.
tWebConnectResult CheckTransportError(bool aborted, int httpStatus, int socketError, std::string& errorText,
                                      std::string_view certificateProblem, std::string_view transportDetail)
{
    errorText.clear();
    if (aborted)
        return weUserCancel;
    // Tested before the socket error, so that when both are set the user reads the certificate's
    // problem and not a general connection sentence.
    if (!certificateProblem.empty()) {
        errorText = CertificateRefusedText(certificateProblem);
        return weNoConnection;
    }
    if (socketError != 0) {
        errorText = TransportFailureText(socketError, transportDetail);
        return weNoConnection;
    }
    // No other status counts as success; 204 or a redirect such as 302 ends as weUnknownError
    // below.
    if (httpStatus == 200)
        return weNoError;
    // No status arrived although no error was reported, so there is no number to put into a
    // sentence.
    if (httpStatus == 0) {
        errorText = LangText(kTxtConnectionFailed);
        return weUnknownError;
    }
    // 503 gives weInternalServerError with the server sentence, 404 gives weUnknownError with the
    // unexpected-status one.
    const bool serverError = httpStatus >= 500;
    errorText = SafeFormat(LangText(serverError ? kTxtServerError : kTxtUnexpectedStatus), {std::to_string(httpStatus)});
    return serverError ? weInternalServerError : weUnknownError;
}

// Clears the response first, so nothing of an earlier reply survives a failure. An error reply
// fills ErrorText; an accepted one fills ServerTime and the records.
tWebConnectResult ParseResponseXml(std::span<const std::uint8_t> body, tResponseData& response,
                                   std::int64_t maxBytes)
{
    response.Clear();
    if (body.empty())
        return weUnknownError;
    // The limit is inclusive and is tested before pugixml builds its tree, so an oversized body
    // costs no parsing.
    if (static_cast<std::int64_t>(body.size()) > maxBytes)
        return weParserError;

    // No DOCTYPE handling: pugixml then expands only the five predefined
    // entities and character references.
    pugi::xml_document document;
    // parse_cdata keeps CDATA sections as nodes, so Text can also read a value sent that way.
    constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
    if (!document.load_buffer(body.data(), body.size(), kParseOptions, pugi::encoding_utf8))
        return weParserError;
    pugi::xml_node root = document.document_element();
    if (!root)
        return weParserError;

    // A missing attribute reads as "", which is neither "error" nor "ok" and ends as
    // weParserError.
    std::string_view status = root.attribute("status").value();
    if (status == "error") {
        std::string_view code = root.attribute("code").value();
        tWebConnectResult result = weUnknownError;
        for (const tErrorCode& entry : kErrorCodes)
            if (entry.code == code)
                result = entry.result;
        // Set for known and unknown codes alike: code 102 with the message "No user" gives "Error:
        // 102 No user" and weUnknownUser.
        response.ErrorText = "Error: " + std::string(code) + " " + root.attribute("message").value();
        return result;
    }
    if (status != "ok")
        return weParserError;
    // An accepted reply must carry a readable time, even when it has no elements.
    if (!ParseInt64(root.attribute("datetime").value(), response.ServerTime))
        return weParserError;

    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        // An element with another name is passed over and stays valid, so additions to the reply
        // do not break the parser.
        std::string_view name = node.name();
        bool valid = true;
        if (name == "user")
            valid = ParseUser(node, response);
        else if (name == "results")
            valid = ParseResults(node, response);
        else if (name == "tutor")
            valid = ParseTutor(node, response);
        else if (name == "class")
            valid = ParseClass(node, response);
        if (!valid) {
            // Drops the records of the elements before the bad one, so a caller does not see half
            // a reply. The time is saved across Clear because it was already read correctly.
            std::int64_t serverTime = response.ServerTime;
            response.Clear();
            response.ServerTime = serverTime;
            return weParserError;
        }
    }
    return weNoError;
}

// Accepts an optional minus and decimal digits only: "-12" and "007" pass, "+5", " 5" and "5a" do
// not. The value is written on success alone, so the caller's earlier number survives a failure.
bool ParseInt64(std::string_view text, std::int64_t& value)
{
    std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    // Catches both the empty text and a lone "-", where no digit follows.
    if (digits == text.size())
        return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    std::int64_t parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Digits alone do not guarantee a fit: 9223372036854775808 is one too many for 64 bits and is
    // reported here through error.
    if (error != std::errc{} || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// Checks the whole text before decoding and leaves bytes untouched on failure. Empty text is valid
// and has length 0, so callers that need content test for it themselves.
bool DecodeBase64Strict(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    std::string clean;
    clean.reserve(text.size());
    // Only line breaks are dropped; a space or tab stays in and is refused below.
    for (char c : text)
        if (c != '\r' && c != '\n')
            clean += c;
    // Counted after the line breaks are gone, so wrapped lines of any length pass while a
    // truncated text is usually caught.
    if (clean.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        char c = clean[i];
        bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/';
        // "QQ==" passes. "Q===" fails at its first "=", where 1 + 2 is less than 4, and "QQ=A"
        // fails because a letter follows the padding.
        if (c == '=') {
            // Only as the last one or two characters.
            if (i + 2 < clean.size())
                return false;
            ++padding;
        } else if (!alphabet || padding > 0) {
            return false;
        }
    }
    bytes = OSCommon::DecodeBase64Text(clean);
    return true;
}

}   // namespace Webconnect
