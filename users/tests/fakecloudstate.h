/*
 * Keeps the service's data in memory and turns each request document into a reply document.
 * tService calls the function from Handler on its worker threads; it leads to Handle, which
 * parses, logs and hands over to Answer, and Answer picks the action by method name. One mutex
 * covers all of that, and Count, Logged and AddUser take it as well; a test that touches the
 * public members directly while requests may arrive has to lock it itself. Time is a counter, not
 * the wall clock, so the stamps are repeatable.
 */
#pragma once

// A stateful stand-in for the online service on top of tService: one account
// with users (timestamped profiles, results), classes and courses, answering
// every method the program sends as the wire format fixes it. Each request is
// logged; tests may force an error code per method or hold its replies.

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "users/tests/fakecloud.h"

namespace FakeCloud {

// The two times have different uses: deleteresults cuts by localTime, which the client sends,
// while getresults filters by serverTime, the clock value when the result arrived.
struct tStoredResult {
    std::int64_t localTime = 0;
    std::string data;        // Base64 as it arrived
    bool inactive = false;
    std::int64_t serverTime = 0;
};

// EditUser and AddUser set both stamps to the same tick. getuser reports timestamp and edituser
// checks against it; listusers goes by changed alone, so a test can make a user appear as changed
// without a newer profile. The fields go into replies unescaped.
struct tStoredUser {
    std::string fields;      // the profile's elements other than the name, as sent
    std::int64_t timestamp = 0;   // last accepted profile
    std::int64_t changed = 0;     // last change the listing reports
    bool inactive = false;
    std::vector<tStoredResult> results;
};

struct tStoredClass {
    int id = 0;
    std::string title;
    std::string queue;
};

// posttutor fills this by position, so the order of the members matters.
struct tStoredTutor {
    std::string title, author, data;
    std::int64_t id = 0;
};

struct tLoggedRequest {
    std::string method;
    std::string userName;
    std::string body;   // the whole request document
};

class tCloudState {
public:
    std::string account = "school";
    std::string password = "pw";
    std::map<std::string, tStoredUser> users;   // by lower-case name
    std::vector<tStoredClass> classes;
    std::map<std::string, tStoredTutor> tutors;   // by file name
    std::map<std::string, std::string> forcedErrors;   // method -> error code
    std::set<std::string> heldMethods;
    int pageSize = 100;
    std::int64_t clock = 1000;
    std::vector<tLoggedRequest> log;
    std::mutex lock;

    // The function keeps a plain pointer to this object, which must therefore outlive its use;
    // tService::DropHandler waits until no request is inside it.
    tService::tHandler Handler()
    {
        return [this](const std::string& head, const std::string& body) { return Handle(head, body); };
    }

    int Count(const std::string& method)
    {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const tLoggedRequest& r) { return r.method == method; }));
    }
    std::vector<tLoggedRequest> Logged(const std::string& method)
    {
        std::lock_guard guard(lock);
        std::vector<tLoggedRequest> found;
        for (const tLoggedRequest& r : log)
            if (r.method == method)
                found.push_back(r);
        return found;
    }

    // A user whose profile the service holds.
    void AddUser(const std::string& name, const std::string& fields = {})
    {
        std::lock_guard guard(lock);
        // The name is stored as given, while requests are looked up in lower case, so the caller
        // has to pass it in lower case.
        tStoredUser& user = users[name];
        user.fields = fields;
        user.timestamp = user.changed = ++clock;
    }

    tBehaviour Handle(const std::string& /*head*/, const std::string& body)
    {
        std::lock_guard guard(lock);
        pugi::xml_document doc;
        if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default & ~pugi::parse_doctype))
            return Error("150");
        const pugi::xml_node request = doc.child("request");
        const std::string method = request.attribute("method").value();
        const std::string userName = request.attribute("username").value();
        // Logged before it is answered, so refused requests count too; a body that does not parse
        // as XML leaves no entry.
        log.push_back({method, userName, body});
        tBehaviour behaviour;
        // The number conversions throw on empty or non-numeric text. What was changed before the
        // throw stays: results posted ahead of a bad one are kept.
        try {
            behaviour = Answer(method, request);
        } catch (const std::exception&) {   // a number that does not parse
            behaviour = Error("150");
        }
        // tService waits after this function has returned, so a held request has already been
        // logged and carried out, and it does not block others through the lock.
        behaviour.hold = heldMethods.count(method) > 0;
        return behaviour;
    }

private:
    // Refusals are HTTP 200 as well; the client learns of them from the status attribute of the
    // reply.
    static tBehaviour Error(const std::string& code)
    {
        return {200, "<reply status=\"error\" code=\"" + code + "\" message=\"refused\"/>"};
    }
    tBehaviour Ok(const std::string& children = {}) const
    {
        return {200, "<reply status=\"ok\" datetime=\"" + std::to_string(clock) + "\">" + children + "</reply>"};
    }
    static std::string Lower(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
    // Enough for text between tags; quotes are left alone, so it does not fit attribute values.
    static std::string Escaped(const std::string& text)
    {
        std::string out;
        for (char c : text)
            out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
        return out;
    }
    static std::string Element(const char* name, const std::string& text)
    {
        return std::string("<") + name + ">" + Escaped(text) + "</" + name + ">";
    }
    static std::string Text(const pugi::xml_node& node, const char* child) { return node.child(child).text().get(); }

    std::string TutorElement(const std::string& fileName, const tStoredTutor& tutor) const
    {
        return "<tutor>" + Element("title", tutor.title) + Element("filename", fileName) +
               Element("author", tutor.author) + Element("id", std::to_string(tutor.id)) + "<data>" + tutor.data +
               "</data></tutor>";
    }
    static std::string ClassElement(const tStoredClass& c)
    {
        return "<class>" + Element("id", std::to_string(c.id)) + Element("title", c.title) +
               Element("courseTeacherQueue", c.queue) + "</class>";
    }

    // Expects the lock to be held. A forced error comes first, even before wrong credentials are
    // noticed, and leaves the stored data untouched.
    tBehaviour Answer(const std::string& method, const pugi::xml_node& request)
    {
        if (const auto forced = forcedErrors.find(method); forced != forcedErrors.end())
            return Error(forced->second);
        if (request.attribute("account").value() != account || request.attribute("password").value() != password)
            return Error("103");
        const std::string self = Lower(request.attribute("username").value());
        if (method == "checkaccount" || method == "editassignments")
            return Ok();
        if (method == "edituser")
            return EditUser(request);
        if (method == "getuser")
            return GetUser(Lower(Text(request.child("user"), "username")));
        if (method == "listusers")
            return ListUsers(request);
        if (method == "postresults") {
            // A name not yet known gets an entry here with both stamps 0, which a listing since 0
            // leaves out.
            tStoredUser& user = users[self];
            // Each result takes a tick of its own: from clock 1000, two results get 1001 and 1002.
            // There is no check for duplicates, so a result sent twice is stored twice.
            for (pugi::xml_node r = request.child("results").child("result"); r; r = r.next_sibling("result"))
                user.results.push_back({std::stoll(Text(r, "localtime")), Text(r, "data"), false, ++clock});
            return Ok();
        }
        if (method == "getresults")
            return GetResults(request);
        if (method == "deleteresults") {
            const pugi::xml_node r = request.child("results");
            auto found = users.find(Lower(Text(r, "username")));
            if (found == users.end())
                return Error("300");
            // The limit is inclusive: of results at 10, 20 and 30, a limit of 20 leaves the one at
            // 30. They are erased, not marked inactive.
            const std::int64_t limit = std::stoll(Text(r, "localtimeto"));
            auto& results = found->second.results;
            results.erase(std::remove_if(results.begin(), results.end(),
                                         [&](const tStoredResult& x) { return x.localTime <= limit; }),
                          results.end());
            return Ok();
        }
        if (method == "posttutor") {
            const pugi::xml_node t = request.child("tutor");
            const std::string name = Text(t, "filename");
            if (tutors.count(name) && std::string_view(t.attribute("allowoverwrite").value()) != "true")
                return Error("401");
            tutors[name] = {Text(t, "title"), Text(t, "author"), Text(t, "data"), std::stoll(Text(t, "id"))};
            return Ok();
        }
        if (method == "gettutor" || method == "deletetutor") {
            const std::string name = Text(request.child("tutor"), "filename");
            auto found = tutors.find(name);
            if (found == tutors.end())
                return Error("400");
            if (method == "deletetutor") {
                tutors.erase(found);
                return Ok();
            }
            return Ok(TutorElement(name, found->second));
        }
        if (method == "listtutors") {
            std::string children;
            for (const auto& [name, tutor] : tutors)
                children += TutorElement(name, tutor);
            return Ok(children);
        }
        if (method == "listclasses") {
            std::string children;
            for (const tStoredClass& c : classes)
                children += ClassElement(c);
            return Ok(children);
        }
        if (method == "createclass") {
            // One above the highest id in use: classes 1 and 4 give 5, none gives 1. The reply
            // does not carry the id; listclasses does.
            int id = 1;
            for (const tStoredClass& c : classes)
                id = std::max(id, c.id + 1);
            classes.push_back({id, Text(request.child("class"), "title"), ""});
            return Ok();
        }
        if (method == "editclass" || method == "deleteclass") {
            const pugi::xml_node c = request.child("class");
            const int id = std::stoi(Text(c, "id"));
            auto found = std::find_if(classes.begin(), classes.end(), [&](const tStoredClass& x) { return x.id == id; });
            if (found == classes.end())
                return Error("200");
            if (method == "deleteclass") {
                classes.erase(found);
                return Ok();
            }
            found->title = Text(c, "title");
            found->queue = Text(c, "courseTeacherQueue");
            return Ok(ClassElement(*found));
        }
        return Error("150");
    }

    tBehaviour EditUser(const pugi::xml_node& request)
    {
        const pugi::xml_node profile = request.child("user");
        const std::string name = Lower(Text(profile, "username"));
        const pugi::xml_node stamp = request.child("timestamp");
        tStoredUser& user = users[name];
        std::int64_t sent = -1;
        if (stamp)
            sent = std::stoll(stamp.text().get());
        const bool overriding = std::string_view(stamp.attribute("allowoverride").value()) == "true";
        // With a stored stamp of 1005, a client that sends 1004 is refused, while 1005 passes.
        // Without a timestamp element, or with allowoverride set to true, the profile is accepted
        // whatever stamp is stored.
        if (stamp && user.timestamp > sent && !overriding)
            return Error("305");
        std::ostringstream fields;
        // The elements are copied as raw XML without added whitespace and replace the old ones as
        // a whole; the name is left out because the replies add it themselves.
        for (pugi::xml_node child = profile.first_child(); child; child = child.next_sibling())
            if (std::string_view(child.name()) != "username")
                child.print(fields, "", pugi::format_raw);
        user.fields = fields.str();
        // The new tick makes the stamp other clients hold too old, so their next edit without an
        // override is refused until they fetch the profile.
        user.timestamp = user.changed = ++clock;
        return Ok();
    }

    tBehaviour GetUser(const std::string& name)
    {
        auto found = users.find(name);
        if (found == users.end())
            return Error("300");
        return Ok("<user>" + Element("username", name) + "<state timestamp=\"" +
                  std::to_string(found->second.timestamp) + "\"/>" + found->second.fields + "</user>");
    }

    tBehaviour ListUsers(const pugi::xml_node& request)
    {
        const std::int64_t since = request.child("timestamp") ? std::stoll(Text(request, "timestamp")) : 0;
        // The cursor is an index into the filtered list, which is built anew for each request.
        // With 250 matches and a page size of 100 the replies carry cursor 100, then 200, then
        // none; a change between pages can shift the names.
        const std::size_t offset = request.child("cursor") ? std::stoul(Text(request, "cursor")) : 0;
        std::vector<std::string> names;
        for (const auto& [name, user] : users)
            if (user.changed > since && Lower(request.attribute("username").value()) != name)
                names.push_back(name);
        std::string children = Element("userCount", std::to_string(names.size()));
        const std::size_t end = std::min(names.size(), offset + static_cast<std::size_t>(pageSize));
        if (end < names.size())
            children += Element("cursor", std::to_string(end));
        for (std::size_t i = offset; i < end; ++i) {
            const tStoredUser& user = users[names[i]];
            // A changed user comes with her profile, as getuser gives it.
            children += "<user>" + Element("username", names[i]) + "<state timestamp=\"" +
                        std::to_string(user.changed) + "\">" + (user.inactive ? "inactive" : "") + "</state>" +
                        (user.inactive ? std::string() : user.fields) + "</user>";
        }
        return Ok(children);
    }

    // The request may hold several blocks, each with its own user and starting time. An unknown
    // user gets an empty block and not an error, unlike in getuser.
    tBehaviour GetResults(const pugi::xml_node& request)
    {
        std::string children;
        for (pugi::xml_node block = request.child("results"); block; block = block.next_sibling("results")) {
            const std::string name = Text(block, "username");
            const std::int64_t since = std::stoll(Text(block, "servertime"));
            children += "<results>" + Element("username", name);
            if (auto found = users.find(Lower(name)); found != users.end())
                for (const tStoredResult& r : found->second.results)
                    if (r.serverTime > since)
                        children += "<result>" + Element("localtime", std::to_string(r.localTime)) + "<data>" +
                                    r.data + "</data>" + (r.inactive ? "<state>inactive</state>" : "") +
                                    "</result>";
            children += "</results>";
        }
        // With this tick the datetime of the reply lies past the server time of the results posted
        // so far, so a client that sends it back as servertime gets just those that arrive later:
        // after a result at 1005 the reply says 1006, and the next result is 1007.
        ++clock;
        return Ok(children);
    }
};

}   // namespace FakeCloud
