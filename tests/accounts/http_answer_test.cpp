// Routing and cross-origin answers, as a table of requests.
#include <gtest/gtest.h>

#include <map>

#include "accounts/http_answer.hpp"

namespace movra::accounts {
namespace {

// Passes hand-built requests to route and checks which go on to the rules and which are answered
// at once, with what status, outcome and headers. The second test gives a finished body to
// jsonAnswer instead and checks the headers put around it. Both work on one policy with two
// permitted origins and look headers up through the same map helper, so neither needs a socket or
// a database.
const CorsPolicy kCors({"http://127.0.0.1:19744", "https://movra.example"});

// Header names are map keys here, so they compare by exact case, and a name sent twice keeps only
// its last value.
std::map<std::string, std::string> fields(const HttpAnswer& answer) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : answer.headers) out[name] = value;
    return out;
}

TEST(HttpAnswerTest, RoutingAndCors) {
    const char* page = "http://127.0.0.1:19744";
    const char* json = "application/json";
    const struct {
        const char* name;
        // Filled by position: method, target, whether an Origin was sent, the Origin, the content
        // type, then for preflights the method and the fields asked for. Members left out at the
        // end take their defaults.
        HttpRequest request;
        bool toRules;
        int status;
        const char* allowOrigin;  // "" for none
        const char* outcome;
    } cases[] = {
        {"page's POST", {"POST", "/api.php", true, page, json}, true, 0, "", ""},
        {"POST on the root", {"POST", "/", true, "https://movra.example", json}, true, 0, "", ""},
        {"POST with a query", {"POST", "/api.php?v=1", true, page, json}, true, 0, "", ""},
        {"charset parameter", {"POST", "/api.php", true, page, "Application/JSON; charset=UTF-8"}, true, 0, "", ""},
        {"no Origin (a program)", {"POST", "/api.php", false, "", json}, true, 0, "", ""},
        {"preflight", {"OPTIONS", "/api.php", true, page, "", "POST", "content-type"}, false, 204, page, "ok"},
        {"preflight, field named otherwise", {"OPTIONS", "/", true, "https://MOVRA.example", "", "POST", " Content-Type "},
         false, 204, "https://MOVRA.example", "ok"},
        {"preflight without fields", {"OPTIONS", "/api.php", true, page, "", "POST", ""}, false, 204, page, "ok"},
        {"preflight of another site", {"OPTIONS", "/api.php", true, "https://evil.example", "", "POST", "content-type"},
         false, 403, "", "preflight-refused"},
        {"preflight of a file page", {"OPTIONS", "/api.php", true, "null", "", "POST", "content-type"}, false, 403, "",
         "preflight-refused"},
        {"preflight for PUT", {"OPTIONS", "/api.php", true, page, "", "PUT", "content-type"}, false, 403, "",
         "preflight-refused"},
        {"preflight with credentials field", {"OPTIONS", "/api.php", true, page, "", "POST", "content-type, authorization"},
         false, 403, "", "preflight-refused"},
        {"port differs", {"POST", "/api.php", true, "http://127.0.0.1:19745", json}, false, 403, "", "origin-refused"},
        {"scheme differs", {"POST", "/api.php", true, "http://movra.example", json}, false, 403, "", "origin-refused"},
        {"form post", {"POST", "/api.php", true, page, "application/x-www-form-urlencoded"}, false, 415, page, "wrong-type"},
        {"text post", {"POST", "/api.php", true, page, "text/plain"}, false, 415, page, "wrong-type"},
        {"no type", {"POST", "/api.php", false, "", ""}, false, 415, "", "wrong-type"},
        {"json look-alike", {"POST", "/api.php", true, page, "application/jsonp"}, false, 415, page, "wrong-type"},
        {"GET", {"GET", "/api.php", true, page}, false, 405, page, "wrong-method"},
        {"other path", {"POST", "/login", true, page, json}, false, 404, page, "not-found"},
        {"path look-alike", {"POST", "/api.php/x", true, page, json}, false, 404, page, "not-found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Routing routing = route(c.request, kCors);
        EXPECT_EQ(routing.toRules, c.toRules);
        // A request meant for the rules has no answer to compare yet, which is why those rows hold
        // 0 and empty texts.
        if (c.toRules) continue;
        const HttpAnswer& answer = routing.answer;
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.outcome, c.outcome);
        // Not const, because [] adds an empty value for a missing name. That lets "" in the table
        // stand for an absent header, while headers that must not exist are looked up with count.
        auto f = fields(answer);
        EXPECT_EQ(f["Access-Control-Allow-Origin"], c.allowOrigin);
        // Expected on refusals too, since the answer depends on the Origin and a cache must not
        // hand it to another one.
        EXPECT_EQ(f["Vary"], "Origin");
        EXPECT_EQ(f.count("Access-Control-Allow-Credentials"), 0u);
        EXPECT_EQ(f.count("Set-Cookie"), 0u);
        if (c.status == 204 && c.request.hasOrigin) {
            EXPECT_EQ(f["Access-Control-Allow-Methods"], "POST");
            EXPECT_EQ(f["Access-Control-Allow-Headers"], "Content-Type");
            EXPECT_EQ(answer.body, "");
        }
        if (c.status >= 400 && c.status != 403 && std::string(c.outcome) != "preflight-refused") {
            EXPECT_EQ(f["Content-Type"], "application/json; charset=utf-8");
            // rfind with position 0 matches only at the start, so this checks the prefix and
            // leaves the message's wording open.
            EXPECT_EQ(answer.body.rfind("{\"ok\":false,\"message\":\"", 0), 0u) << answer.body;
        }
    }
}

TEST(HttpAnswerTest, RulesAnswerCarriesTheOriginsPermission) {
    HttpRequest request{"POST", "/api.php", true, "https://movra.example", "application/json"};
    auto f = fields(jsonAnswer(200, "{\"ok\":true}", request, kCors));
    EXPECT_EQ(f["Access-Control-Allow-Origin"], "https://movra.example");
    EXPECT_EQ(f["Cache-Control"], "no-store");
    // The origin text stays in the request; dropping the flag alone must be enough to withhold the
    // permission.
    request.hasOrigin = false;
    EXPECT_EQ(fields(jsonAnswer(200, "{}", request, kCors)).count("Access-Control-Allow-Origin"), 0u);
}

}  // namespace
}  // namespace movra::accounts
