#pragma once

// Wire format of the online service: method names, results, the request
// documents (written as byte literals, not through a DOM writer, so the bytes
// stay exactly as the service expects them) and the reply parser. Plain C++,
// no state of its own; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum tWebConnectResult : int {
    weNoError,
    weNoConnection,
    weUserCancel,
    weAppServerError,
    weUnknownError,
    weBadRequest,
    weInternalServerError,
    weUnknownAccount,
    weUnknownUser,
    weInvalidPassword,
    weUserExists,
    weParserError,
    weAccountInactive,
    weNotAuthorized,
    weTutorNotFound,
    weTutorAlreadyExists,
    weNotEnrolled,
    weAPIDeprecated,
    weRequestDeprecated,
    weConcurrentModification,
    weMaintenance,
    weClassNotFound,
    weClassExists,
    weUserStale,
    weUserNotExists,
    weInvalidData,
};

constexpr int kWebConnectResultCount = 26;

// One stored result as it travels: Data is one result entry in the results-file
// layout (header plus answer items).
struct tXMLresultData {
    std::int64_t LocalTime = 0;
    bool AssignedCourseResult = false;
    bool Inactive = false;
    std::vector<std::uint8_t> Data;
};

struct tXMLresultlist {
    std::string UserName;
    std::vector<tXMLresultData> Results;
};
using tXMLresultResponse = std::vector<tXMLresultlist>;

struct tXMLresultRequest {
    std::string UserName;
    std::int64_t ServerTime = 0;
};
using tXMLresultRequestList = std::vector<tXMLresultRequest>;

struct tXMLtutorData {
    std::string Title;
    std::string FileName;
    std::string Author;
    std::int64_t Id = 0;
    std::vector<std::uint8_t> Data;   // the complete course file
};
using tXMLtutorList = std::vector<tXMLtutorData>;

struct tXMLclassData {
    std::string Title;
    std::int32_t Id = -1;              // -1 when unknown
    std::string CourseTeacherQueue;    // file name of the queued course; empty for none
};
using tXMLclassList = std::vector<tXMLclassData>;

// The parsed reply; cleared before each parse.
struct tResponseData {
    std::int64_t ServerTime = 0;
    std::string UserName;
    tXMLresultResponse Results;
    tXMLtutorList Tutors;
    tXMLclassList Classes;
    std::string ErrorText;

    void Clear() { *this = tResponseData{}; }
};

namespace Webconnect {

enum tWebMethod : int {
    wmCheckAccount,
    wmCreateUser,
    wmEditUser,
    wmDeleteUser,
    wmGetUser,
    wmListUsers,
    wmGetAssignments,
    wmEditAssignments,
    wmPostResults,
    wmGetResults,
    wmDeleteResults,
    wmPostTutor,
    wmGetTutor,
    wmListTutors,
    wmDeleteTutor,
    wmListClasses,
    wmCreateClass,
    wmEditClass,
    wmDeleteClass,
};

constexpr int kWebMethodCount = 19;
extern const std::array<std::string_view, kWebMethodCount> WebMethodNames;

// The value's own name ("weNoConnection"), as shown in error boxes; empty when
// out of range.
std::string_view WebConnectResultName(int result);

// Largest reply body accepted. The largest reply the service sends is a first
// results download from time 0 of one request's 31 users: at about 350 bytes
// a result and 20,000 results a user (a hundred answers a day for half a year
// each) that is about 220 MB. Anything larger is no reply of the service, and
// the cap bounds what parsing one reply takes of memory (several times the body).
constexpr std::int64_t kMaxReplyBytes = std::int64_t{256} << 20;

// "&", "<", ">", "'" and the double quote as entities, "&" first.
std::string EscapeXmlText(std::string_view text);

// Local date-time (days since 30 December 1899, time of day as fraction) as the
// 64-bit code the service stores: value * 2^32, truncated toward zero.
std::int64_t EncodeLocalTime(double dateTime);

// The envelope around a body; an empty body gives the self-closing form.
std::string BuildRequestXml(int method, std::string_view account, std::string_view userName,
                            std::string_view password, std::string_view body);

// Bodies of the methods that have one. The edituser and editassignments bodies
// are the user document as the profile writer produces it.
std::string GetUserBody(std::string_view userName);
std::string ListUsersBody(std::string_view classId, std::string_view timestamp, std::string_view cursor);
std::string PostResultsBody(const tXMLresultlist& results);
std::string GetResultsBody(const tXMLresultRequestList& users);
std::string DeleteResultsBody(std::string_view userName, bool includeAssigned, std::int64_t localTimeTo);
std::string PostTutorBody(const tXMLtutorData& tutor, bool allowOverwrite);
std::string TutorFileBody(std::string_view fileName);   // gettutor and deletetutor
std::string CreateClassBody(std::string_view title);
std::string EditClassBody(const tXMLclassData& classData);
std::string DeleteClassBody(std::int32_t classId);

// What the transport outcome alone decides. weNoError means "parse the body".
// A socket error is checked before the status, so a transfer cut off after a
// 200 status line is never parsed. errorText receives a sentence saying in
// words what happened (refused, not found, timed out, cut short, an outdated
// TLS version, a server error with its HTTP status), never an internal number;
// a refused server certificate (certificateProblem, libcurl's account of the
// check that failed) gives its own sentence. transportDetail is libcurl's
// account of a failed handshake, which tells an outdated TLS version apart.
tWebConnectResult CheckTransportError(bool aborted, int httpStatus, int socketError,
                                      std::string& errorText, std::string_view certificateProblem = {},
                                      std::string_view transportDetail = {});

// The sentence of a refused server certificate, and whether a text is one.
std::string CertificateRefusedText(std::string_view problem);
bool IsCertificateRefusedText(std::string_view text);
// The sentence of a transfer that failed with libcurl's code socketError.
std::string TransportFailureText(int socketError, std::string_view detail = {});
// Whether a text is one of the transport sentences above (certificate included).
bool IsTransportFailureText(std::string_view text);

// Parses a status-200 reply into response (cleared first). maxBytes is the
// body cap; a body beyond it is a parser error.
tWebConnectResult ParseResponseXml(std::span<const std::uint8_t> body, tResponseData& response,
                                   std::int64_t maxBytes = kMaxReplyBytes);

// Strict decimal: optional "-", digits, in range. False otherwise, empty included.
bool ParseInt64(std::string_view text, std::int64_t& value);
// Base64 after removing every CR and LF; false for a character outside the
// alphabet, a length not a multiple of 4, or "=" before the end.
bool DecodeBase64Strict(std::string_view text, std::vector<std::uint8_t>& bytes);

}   // namespace Webconnect
