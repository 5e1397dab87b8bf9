/*
 * Drives a tWebConnector against the fixture's fake cloud service and checks which handlers run,
 * in which order, and what stays pending afterwards. The usual path is to choose the service's
 * reply, call a connector method, wait until OnDone has logged a "done" entry, and compare the
 * shared events log with an expected list. The reply must be set before the call, and loops clear
 * the log before each new exchange. Cancelling tests hold replies back so that requests are surely
 * in flight. The last two tests cover the blocking user download and the error boxes, which are
 * judged without the log's order.
 */
#include "users/webconnector.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "users/tests/cloudfixture.h"

namespace {

// All handlers write to one log, so a test can compare the order between different events and not
// just their number. A derived test may replace any handler, OnDone included, after the
// constructor has run.
class WebConnectorTest : public CloudServiceTest {
protected:
    // The credentials are plain known values because the blocking download test later checks that
    // exactly these three come back.
    WebConnectorTest()
    {
        connector->SetAccount("school");
        connector->SetUserName("ann");
        connector->SetPassword("pw");
        // The entry starts with "done " and the result's name, a form WaitForDone depends on. The
        // error text is copied out because the reply is only a reference during the call.
        connector->OnDone = [this](tWebConnectResult result, tAsyncHTTPSend&, const tResponseData& reply) {
            events.push_back("done " + std::string(Webconnect::WebConnectResultName(result)));
            lastErrorText = reply.ErrorText;
        };
    }

    // Counts all "done " entries since the log was last cleared, not just new ones, so a second
    // wait on an uncleared log returns at once. A handler that logs "done" without the blank is
    // not counted.
    bool WaitForDone(std::size_t count = 1)
    {
        return WaitUntil([&] {
            std::size_t done = 0;
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            for (const std::string& event : events)
                done += event.rfind("done ", 0) == 0;
            return done >= count;
        });
    }

    // Held by pointer so that a test can destroy the connector in the middle of a completion and
    // watch for null.
    std::unique_ptr<tWebConnector> connector = std::make_unique<tWebConnector>();
    std::vector<std::string> events;
    std::string lastErrorText;
};

}   // namespace

TEST_F(WebConnectorTest, CredentialsAreSentWithoutSurroundingBlanks)
{
    // Blanks and tabs go at both ends only: "  pass word " is sent as "pass word", with its inner
    // blank kept.
    connector->SetAccount(" a ");
    connector->SetUserName("\tbob ");
    connector->SetPassword("  pass word ");
    connector->CheckAccount();
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(service.LastBody(), Webconnect::BuildRequestXml(Webconnect::wmCheckAccount, "a", "bob", "pass word", ""));
    // The trimming is visible in the stored value too, not just in the request text.
    EXPECT_EQ(connector->Account(), "a");
    EXPECT_TRUE(connector->PendingRequests().empty());
}

// Each method's event gets what its reply carries, before OnDone, and only on success.
TEST_F(WebConnectorTest, MethodEventsRunBeforeDoneWithTheirReplyParts)
{
    // The document arrives as a stream, so the handler sizes a string from it first and reads
    // exactly that many bytes. The logged 1 says that the user element was found in the document.
    connector->OnGetUser = [this](const std::string& name, tStream& document) {
        std::string text(static_cast<std::size_t>(document.Size()), '\0');
        document.Read(text.data(), text.size());
        events.push_back("getuser " + name + " " + std::to_string(text.find("<user>") != std::string::npos));
    };
    // The time is the one the reply carries: the case below answers with 91 and expects "listusers
    // 91".
    connector->OnListUsers = [this](tStream&, std::int64_t time) { events.push_back("listusers " + std::to_string(time)); };
    connector->OnGetResults = [this](const tXMLresultResponse& lists, std::int64_t time) {
        events.push_back("getresults " + std::to_string(lists.size()) + " " + std::to_string(time));
    };
    // Using at(0) means an empty list throws instead of reading out of bounds, and a throwing
    // handler shows up as weInvalidData in the log.
    connector->OnListClasses = [this](const tXMLclassList& classes) {
        events.push_back("listclasses " + classes.at(0).Title);
    };
    connector->OnEditClass = [this](const tXMLclassList& classes) {
        events.push_back("editclass " + std::to_string(classes.size()));
    };
    connector->OnGetTutor = [this](const tXMLtutorList& tutors) { events.push_back("gettutor " + tutors.at(0).FileName); };
    connector->OnEditUser = [this](tAsyncHTTPSend&, std::int64_t time) { events.push_back("edituser " + std::to_string(time)); };

    struct Case {
        const char* name;
        std::function<void()> send;
        std::string reply;
        std::vector<std::string> expected;
    };
    // Declared before the cases because the edituser case refers to it from its lambda. The 7 is
    // the length of "<user/>" without a terminating zero.
    tMemoryStream profile;
    profile.Write("<user/>", 7);
    // A successful editclass reply without a class skips OnEditClass and goes straight to OnDone.
    // An empty body with status 200 is not a success: it ends as weUnknownError, and OnListClasses
    // is not called.
    const Case cases[] = {
        {"getuser", [&] { connector->GetUser("Ann"); }, OkReply("<user><username>ann</username></user>"),
         {"getuser ann 1", "done weNoError"}},
        {"listusers", [&] { connector->ListUsers("", "5", ""); }, OkReply("<userCount>0</userCount>", "91"),
         {"listusers 91", "done weNoError"}},
        {"getresults", [&] { connector->GetResults({{"ann", 3}}); },
         OkReply("<results><username>ann</username></results>", "12"), {"getresults 1 12", "done weNoError"}},
        {"listclasses", [&] { connector->ListClasses(); },
         OkReply("<class><id>4</id><title>Choir</title></class>"), {"listclasses Choir", "done weNoError"}},
        {"editclass with a class", [&] { connector->EditClass({"Choir", 4, ""}); },
         OkReply("<class><id>4</id><title>Choir</title></class>"), {"editclass 1", "done weNoError"}},
        {"editclass without one", [&] { connector->EditClass({"Choir", 4, ""}); }, OkReply(), {"done weNoError"}},
        {"gettutor", [&] { connector->GetTutor("a.tut"); },
         OkReply("<tutor><filename>a.tut</filename><id>1</id><data>QUJD</data></tutor>"),
         {"gettutor a.tut", "done weNoError"}},
        {"edituser", [&] { connector->EditUser(profile); }, OkReply({}, "55"), {"edituser 55", "done weNoError"}},
        {"an error reply calls no method event", [&] { connector->ListClasses(); }, ErrorReply("120"),
         {"done weNotAuthorized"}},
        {"an empty body", [&] { connector->ListClasses(); }, "", {"done weUnknownError"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The reply has to be in place before c.send(), since the request may be answered as soon
        // as it is sent.
        service.Set({200, c.reply});
        c.send();
        ASSERT_TRUE(WaitForDone());
        EXPECT_EQ(events, c.expected);
        EXPECT_TRUE(connector->PendingRequests().empty());
    }
}

TEST_F(WebConnectorTest, TransportFailureCarriesItsTextToDone)
{
    // The status alone decides here and the body "gone" is not reported: 404 becomes
    // weUnknownError, and the text is language text 9268 with the status filled in.
    service.Set({404, "gone"});
    connector->CheckAccount();
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(events, std::vector<std::string>{"done weUnknownError"});
    EXPECT_EQ(lastErrorText, "T9268 404");
}

// Whatever a handler throws, the owner sees weInvalidData and the request is gone.
TEST_F(WebConnectorTest, ThrowingHandlerGivesInvalidData)
{
    // The second case throws an int, which a handler for std::exception would miss, so the
    // connector has to catch everything.
    const std::function<void()> throws[] = {
        [] { throw std::runtime_error("broken"); },
        [] { throw 42; },
    };
    // The reply itself is valid, so weInvalidData can only come from the handler and not from the
    // parser.
    service.Set({200, OkReply("<class><id>1</id><title>A</title></class>")});
    for (const auto& thrower : throws) {
        events.clear();
        connector->OnListClasses = [&thrower](const tXMLclassList&) { thrower(); };
        connector->ListClasses();
        ASSERT_TRUE(WaitForDone());
        EXPECT_EQ(events, std::vector<std::string>{"done weInvalidData"});
        EXPECT_TRUE(connector->PendingRequests().empty());
    }
}

TEST_F(WebConnectorTest, StaleProfileCallsUserStaleNotEditUser)
{
    connector->OnEditUser = [this](tAsyncHTTPSend&, std::int64_t) { events.push_back("edituser"); };
    connector->OnUserStale = [this](tAsyncHTTPSend& request) {
        events.push_back("stale " + std::to_string(request.Tag));
    };
    // Code 305 is the one the parser turns into weUserStale. OnUserStale then takes the place of
    // OnEditUser, and OnDone still follows with the code and message as its error text.
    service.Set({200, ErrorReply("305")});
    tMemoryStream profile;
    profile.Write("<user/>", 7);
    connector->EditUser(profile);
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(events, (std::vector<std::string>{"stale 2", "done weUserStale"}));
    EXPECT_EQ(lastErrorText, "Error: 305 m");
}

TEST_F(WebConnectorTest, CancelAllStopsEveryEventAndFreesEachRequest)
{
    connector->OnListClasses = [this](const tXMLclassList&) { events.push_back("listclasses"); };
    connector->OnProgress = [this](tAsyncHTTPSend&, std::int64_t, std::int64_t, std::int64_t) {
        events.push_back("progress");
    };
    // The last value makes the service hold each reply until ReleaseHeld, so none of the three can
    // complete before CancelAll.
    service.Set({200, OkReply(), 0, false, 0, true});
    for (int i = 0; i < 3; ++i)
        connector->ListClasses();
    ASSERT_EQ(connector->PendingRequests().size(), 3u);
    // Being listed as pending does not prove that a request has reached the service, so the test
    // waits for all three to be held there.
    ASSERT_TRUE(WaitUntil([&] { return service.Held() == 3; }));
    // Progress may have been reported while the requests went out. Clearing here leaves only what
    // happens after the cancel to be judged.
    events.clear();
    connector->CancelAll();
    // The list is empty at once, while the request objects may live on for a while; the LiveCount
    // wait below covers their release.
    EXPECT_TRUE(connector->PendingRequests().empty());
    service.ReleaseHeld();
    EXPECT_TRUE(WaitUntil([] { return AsyncHTTP::LiveCount() == 0; }));
    EXPECT_TRUE(events.empty());
}

TEST_F(WebConnectorTest, CancelRequestIgnoresWhatIsNotListed)
{
    service.Set({200, OkReply(), 0, false, 0, true});
    tAsyncHTTPSend* first = connector->CheckAccount();
    tAsyncHTTPSend* second = connector->CheckAccount();
    ASSERT_TRUE(WaitUntil([&] { return service.Held() == 2; }));
    connector->CancelRequest(first);
    // The second call passes a pointer that is no longer listed. It must be matched against the
    // list without being dereferenced, and it must leave the other request alone.
    connector->CancelRequest(first);
    ASSERT_EQ(connector->PendingRequests().size(), 1u);
    EXPECT_EQ(connector->PendingRequests()[0], second);
    service.ReleaseHeld();
    ASSERT_TRUE(WaitForDone());
    // One entry for two requests: the cancelled one never reaches OnDone.
    EXPECT_EQ(events, std::vector<std::string>{"done weNoError"});
}

// A handler may cancel everything (the request completing included) or drop
// the connector altogether; the completion then ends without a second release.
TEST_F(WebConnectorTest, HandlersMayCancelOrDestroyTheConnector)
{
    service.Set({200, OkReply()});
    // This replaces the fixture's handler and logs "done" without a blank, so the test waits on
    // the log's size instead of WaitForDone.
    connector->OnDone = [this](tWebConnectResult, tAsyncHTTPSend&, const tResponseData&) {
        events.push_back("done");
        connector->CancelAll();
    };
    connector->CheckAccount();
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(connector->PendingRequests().empty());

    // The check stays in flight while the class list's handler drops the connector.
    service.SetHandler([](const std::string&, const std::string& body) {
        FakeCloud::tBehaviour behaviour{200, OkReply()};
        // Picking by body gives the two requests different fates: the check is held at the service
        // while the class list is answered immediately.
        behaviour.hold = body.find("checkaccount") != std::string::npos;
        return behaviour;
    });
    // The connector holds this lambda, so the reset is its last action and nothing captured is
    // read afterwards.
    connector->OnListClasses = [this](const tXMLclassList&) { connector.reset(); };
    connector->CheckAccount();
    connector->ListClasses();
    ASSERT_TRUE(WaitUntil([&] { return connector == nullptr; }));
    service.ReleaseHeld();
    EXPECT_TRUE(WaitUntil([] { return AsyncHTTP::LiveCount() == 0; }));
    // The single entry is from the first half. Neither the class list, whose handler destroyed the
    // connector, nor the held check may call OnDone after that.
    EXPECT_EQ(events.size(), 1u);
}

// The blocking call takes its own account, name and password, and the connector's stored ones must
// be back whether it succeeds, is refused or is aborted.
TEST_F(WebConnectorTest, BlockingGetUserRestoresCredentialsOnEveryPath)
{
    struct Case {
        const char* name;
        FakeCloud::tBehaviour behaviour;
        bool abort;
        tWebConnectResult result;
        bool hasDocument;
    };
    const Case cases[] = {
        {"answered", {200, OkReply("<user><username>zoe</username></user>")}, false, weNoError, true},
        {"refused", {200, ErrorReply("103")}, false, weInvalidPassword, false},
        {"cancelled while waiting", {200, OkReply(), 0, false, 0, true}, true, weUserCancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every reply waits until the pump has seen the request in flight: a
        // fast one could otherwise end before the pump's first round.
        FakeCloud::tBehaviour held = c.behaviour;
        held.hold = true;
        service.Set(held);
        tAsyncHTTPSend* request = nullptr;
        bool sawRequest = false;
        // Runs on each pump round while GetUserBlocking waits, and is the only place where the
        // test can act during the call. It does nothing until the request pointer is set and the
        // service holds exactly one reply.
        pump.onRound = [&] {
            if (request == nullptr || service.Held() != 1)
                return;
            sawRequest = true;
            if (c.abort)
                request->Abort();
            else
                service.ReleaseHeld();
        };
        tMemoryStream target;
        EXPECT_EQ(connector->GetUserBlocking(" other ", "Zoe", "secret", request, target), c.result);
        // The lambda refers to locals of this iteration, so it must be gone before they are.
        pump.onRound = nullptr;
        // In the aborted case the service is still holding its reply; letting it go here keeps it
        // out of the next round's Held count.
        service.ReleaseHeld();
        EXPECT_TRUE(sawRequest);
        // The caller's pointer is valid only while the call waits; it is null again on return, so
        // nobody can abort a finished request.
        EXPECT_EQ(request, nullptr);
        EXPECT_EQ(target.Size() > 0, c.hasDocument);
        EXPECT_EQ(connector->Account(), "school");
        EXPECT_EQ(connector->UserName(), "ann");
        EXPECT_EQ(connector->Password(), "pw");
        EXPECT_TRUE(connector->PendingRequests().empty());
        if (!c.abort) {
            // The account is trimmed to "other" and the envelope keeps the name as "Zoe", while
            // GetUserBody puts it into the body in lower case.
            EXPECT_EQ(service.LastBody(),
                      Webconnect::BuildRequestXml(Webconnect::wmGetUser, "other", "Zoe", "secret",
                                                  Webconnect::GetUserBody("Zoe")));
        }
    }
    // The fixture's OnDone is still installed, so an empty log shows that the blocking call
    // reports through its return value alone.
    EXPECT_TRUE(events.empty());
}

// The three boxes: title as the bold heading, the message as its text.
TEST_F(WebConnectorTest, ErrorBoxesTakeTheirTextsByNumber)
{
    int updatePages = 0;
    // The hook counts instead of opening a page. It refers to a local, so it must not stay
    // installed once that local is gone.
    Webconnect::SetOpenUpdatePageHook([&] { ++updatePages; });
    struct Case {
        const char* name;
        std::function<void()> show;
        std::string title, message;
        int updatePages;
    };
    // The text is built from a lead, the code line and the error text, each set apart by a blank
    // line. With deletetutor the lead is empty, so the text starts with the line breaks; an empty
    // error text adds nothing at the end. For deleteresults the lead T7062 stays even when a
    // transport failure drops the code line, and weNoConnection replaces its usual title T7061
    // with T7048.
    const Case cases[] = {
        {"deletetutor", [] { Webconnect::ShowCloudError(Webconnect::wmDeleteTutor, weUnknownError, ""); }, "T7006",
         "\r\n\r\ncode deletetutor - weUnknownError", 0},
        {"no connection", [] { Webconnect::ShowCloudError(Webconnect::wmGetUser, weNoConnection, "Socket error: 7"); },
         "T7048", "T7007\r\n\r\ncode getuser - weNoConnection\r\n\r\nSocket error: 7", 0},
        // A transport failure in words stands alone: no code, no "the service reported an error".
        {"refused", [] { Webconnect::ShowCloudError(Webconnect::wmPostResults, weNoConnection, "T9260"); }, "T7048",
         "T9260", 0},
        {"server error", [] { Webconnect::ShowCloudError(Webconnect::wmGetResults, weInternalServerError, "T9267 500"); },
         "T7006", "T9267 500", 0},
        {"deleteresults timed out",
         [] { Webconnect::ShowCloudError(Webconnect::wmDeleteResults, weNoConnection, "T9262"); }, "T7048",
         "T7062\r\n\r\nT9262", 0},
        {"deleteresults", [] { Webconnect::ShowCloudError(Webconnect::wmDeleteResults, weBadRequest, ""); }, "T7061",
         "T7062\r\n\r\ncode deleteresults - weBadRequest", 0},
        {"other method", [] { Webconnect::ShowCloudError(Webconnect::wmListClasses, weMaintenance, "Error: 190 m"); },
         "T7006", "T7007\r\n\r\ncode listclasses - weMaintenance\r\n\r\nError: 190 m", 0},
        {"api deprecated", [] { Webconnect::ShowCloudError(Webconnect::wmGetUser, weAPIDeprecated, ""); }, "T7055", "",
         1},
        {"request deprecated", [] { Webconnect::ShowCloudError(Webconnect::wmEditUser, weRequestDeprecated, ""); },
         "T7055", "", 1},
        {"download brief", [] { Webconnect::ShowCloudErrorBrief(true, Webconnect::wmGetTutor, weTutorNotFound); },
         "T7011", "code gettutor - weTutorNotFound", 0},
        {"upload brief", [] { Webconnect::ShowCloudErrorBrief(false, Webconnect::wmPostTutor, weUnknownError); },
         "T7012", "code posttutor - weUnknownError", 0},
        {"login refused", [] { Webconnect::ShowLoginProblem(false); }, "T7015", "T7016", 0},
        {"account inactive", [] { Webconnect::ShowLoginProblem(true); }, "T7017", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.boxes.clear();
        updatePages = 0;
        c.show();
        ASSERT_EQ(host.boxes.size(), 1u);
        // The names differ between the two sides: the box's message is the case's title, and its
        // details are the case's message.
        EXPECT_EQ(host.boxes[0].message, c.title);
        EXPECT_EQ(host.boxes[0].details, c.message);
        EXPECT_EQ(host.boxes[0].flags, 0);
        EXPECT_EQ(updatePages, c.updatePages);
    }
    Webconnect::SetOpenUpdatePageHook(nullptr);
}
