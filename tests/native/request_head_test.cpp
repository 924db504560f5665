// Request heads parsed from bytes at hand, as the session parses what it reads.
#include <gtest/gtest.h>

#include <string>

#include "launcher/request_head.hpp"

namespace movra {
namespace {

struct HeadCase {
    const char* name;
    std::string bytes;
    bool decided;
    HeadVerdict::Kind kind;
    int status;             // for Refuse
    const char* target;     // for a head that is answered: the target read
    const char* range;      // ... and the Range field
    bool keepAlive;
};

const HeadCase kHeads[] = {
    {"half a head is undecided", "GET /app.js HTTP/1.1\r\nHost: 127.", false, HeadVerdict::Answer, 0, "",
     "", false},
    {"nothing yet is undecided", "", false, HeadVerdict::Answer, 0, "", "", false},
    {"plain GET", "GET /app.js?v=1 HTTP/1.1\r\nHost: x\r\n\r\n", true, HeadVerdict::Answer, 0,
     "/app.js?v=1", "", true},
    {"HTTP/1.0 closes by default", "GET / HTTP/1.0\r\n\r\n", true, HeadVerdict::Answer, 0, "/", "", false},
    {"Connection: close", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", true,
     HeadVerdict::Answer, 0, "/", "", false},
    {"Range fields are joined into one list",
     "GET /a HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1\r\nRange: bytes=4-5\r\n\r\n", true, HeadVerdict::Answer,
     0, "/a", "bytes=0-1, bytes=4-5", true},
    {"a body follows", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", true,
     HeadVerdict::ReadBody, 0, "/a", "", true},
    {"an expected body follows", "POST /a HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n",
     true, HeadVerdict::SendContinue, 0, "/a", "", true},
    {"head over the limit, ended", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(kHeadLimit, 'a') + "\r\n\r\n",
     true, HeadVerdict::Refuse, 431, "", "", false},
    {"head over the limit, not ended", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(kHeadLimit, 'a'),
     true, HeadVerdict::Refuse, 431, "", "", false},
    {"request line and fields over the limit together",
     "GET /" + std::string(kHeadLimit / 2, 'a') + " HTTP/1.1\r\nHost: x\r\nX-Pad: " +
         std::string(kHeadLimit / 2, 'p') + "\r\n\r\n",
     true, HeadVerdict::Refuse, 431, "", "", false},
    {"body over the limit by its length",
     "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(kBodyLimit + 1) + "\r\n\r\n", true,
     HeadVerdict::Refuse, 413, "", "", false},
    {"other major version", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", true, HeadVerdict::Refuse, 505, "", "", false},
    {"malformed version", "GET / HTTP/x.1\r\nHost: x\r\n\r\n", true, HeadVerdict::Refuse, 400, "", "", false},
    {"no Host in 1.1", "GET / HTTP/1.1\r\n\r\n", true, HeadVerdict::Refuse, 400, "", "", false},
    {"two Host fields", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", true, HeadVerdict::Refuse, 400, "", "",
     false},
    {"garbage", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", true, HeadVerdict::Refuse, 400, "", "",
     false},
};

TEST(RequestHead, ParsesHeadsAsTheSessionDoes) {
    for (const HeadCase& c : kHeads) {
        SCOPED_TRACE(c.name);
        const ParsedHead parsed = parseHead(c.bytes);
        EXPECT_EQ(parsed.decided, c.decided);
        if (!c.decided) continue;
        EXPECT_EQ(parsed.verdict.kind, c.kind);
        if (c.kind == HeadVerdict::Refuse) {
            EXPECT_EQ(parsed.verdict.status, c.status);
            continue;
        }
        EXPECT_EQ(parsed.target, c.target);
        EXPECT_EQ(parsed.range, c.range);
        EXPECT_EQ(parsed.keepAlive, c.keepAlive);
        const AssetRequest request = parsed.request();
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.method, c.bytes.substr(0, c.bytes.find(' ')));
    }
}

}  // namespace
}  // namespace movra
