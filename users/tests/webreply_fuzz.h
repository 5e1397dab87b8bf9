#pragma once

// Fuzz entry over the parser of the online service's replies, shared by the
// libFuzzer target (webreply_fuzz.cpp, built with CX_FUZZ) and its CTest
// replay in webprotocol_test.cpp. A reply that parses holds only what the
// protocol allows: a failed parse applies nothing.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/tests/fuzz_seeds.h"
#include "users/webprotocol.h"

namespace WebReplyFuzz {

inline int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    tResponseData response;
    const tWebConnectResult result = Webconnect::ParseResponseXml(std::span<const std::uint8_t>(data, size), response);
    if (result == weParserError && (!response.Classes.empty() || !response.Tutors.empty()))
        std::abort();
    return 0;
}

inline FuzzSeeds::tSeeds Seeds()
{
    return {
        FuzzSeeds::Bytes("<?xml version=\"1.0\"?>\n<reply status=\"ok\" datetime=\"4611686018427387904\">\n"
                         "  <user><username>Ann</username></user>\n"
                         "  <results><username>Ann</username>\n"
                         "    <result><localtime>193273528320000</localtime><data>AQQAAAAAAAA=</data>"
                         "<state>inactive</state></result>\n  </results>\n"
                         "  <tutor><title>T &amp; U</title><filename>t.cxc</filename><author>Me</author>"
                         "<id>42</id><data>YWJj</data></tutor>\n"
                         "  <class><title>Choir</title><id>7</id><courseTeacherQueue>q.cxc</courseTeacherQueue>"
                         "</class>\n</reply>"),
        FuzzSeeds::Bytes("<reply status=\"error\" code=\"2\" message=\"Nope &amp; no\"/>"),
        FuzzSeeds::Bytes("<reply status=\"ok\" datetime=\"1\"><class><id>1</id></class><class/></reply>"),
    };
}

}  // namespace WebReplyFuzz
