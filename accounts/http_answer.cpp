/*
 * Decides from a request's head whether it goes on to the rules, and builds the answer when it
 * does not. `route` tests path, method, origin and content type in that order, and the first test
 * that fails settles the answer. Refusals and the rules' own results both pass through
 * `jsonAnswer`, so they get the same common fields, while preflights are put together separately.
 * Nothing is remembered between calls.
 */
#include "accounts/http_answer.hpp"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace movra::accounts {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes an unsigned char because `std::tolower` is undefined for negative values,
    // which bytes above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The media type of a Content-Type value, without its parameters, in lower case.
std::string mediaType(std::string_view contentType) {
    // Without a ';' `find` gives npos and the whole value is taken. "Application/JSON;
    // charset=utf-8" becomes "application/json".
    return lower(trim(contentType.substr(0, contentType.find(';'))));
}

// A preflight may ask for the Content-Type field and nothing else.
bool onlyContentType(std::string_view listed) {
    // Takes one comma-separated name per round. Empty items are skipped and an empty list passes;
    // "content-type, x-a" fails on its second name.
    while (!listed.empty()) {
        const auto comma = listed.find(',');
        const std::string_view name = trim(listed.substr(0, comma));
        if (!name.empty() && lower(name) != "content-type") return false;
        if (comma == std::string_view::npos) break;
        listed.remove_prefix(comma + 1);
    }
    return true;
}

bool readable(const HttpRequest& request, const CorsPolicy& cors) {
    return request.hasOrigin && cors.allows(request.origin);
}

// Fields of every answer: the origin's permission to read it when allowed,
// and no caching anywhere.
void commonFields(HttpAnswer& answer, const HttpRequest& request, const CorsPolicy& cors) {
    // The origin goes back exactly as it was sent, since browsers compare this field with their
    // own spelling.
    if (readable(request, cors)) answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(request.origin));
    // Set even when no permission is given, because the answer differs by origin and a cache must
    // not give one site's copy to another.
    answer.headers.emplace_back("Vary", "Origin");
    answer.headers.emplace_back("Cache-Control", "no-store");
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

HttpAnswer emptyAnswer(int status, const char* outcome) {
    HttpAnswer answer;
    answer.status = status;
    answer.outcome = outcome;
    return answer;
}

HttpAnswer preflight(const HttpRequest& request, const CorsPolicy& cors) {
    // OPTIONS without an Origin is no browser preflight, so it only learns the allowed methods.
    if (!request.hasOrigin) {
        HttpAnswer answer = emptyAnswer(204, "options");
        answer.headers.emplace_back("Allow", "POST, OPTIONS");
        return answer;
    }
    if (!cors.allows(request.origin) || request.requestMethod != "POST" || !onlyContentType(request.requestHeaders)) {
        // This refusal carries no permission fields, which is what makes the browser hold back the
        // real request.
        HttpAnswer answer = emptyAnswer(403, "preflight-refused");
        answer.action = "preflight";
        answer.headers.emplace_back("Vary", "Origin");
        return answer;
    }
    HttpAnswer answer = emptyAnswer(204, "ok");
    answer.action = "preflight";
    commonFields(answer, request, cors);
    answer.headers.emplace_back("Access-Control-Allow-Methods", "POST");
    answer.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    // In seconds: the browser may reuse this permission for ten minutes before it asks again.
    answer.headers.emplace_back("Access-Control-Max-Age", "600");
    return answer;
}

}  // namespace

bool CorsPolicy::allows(std::string_view origin) const {
    // Only the asked origin is lowered, so the entries of `origins_` must already be in lower case
    // to match.
    const std::string asked = lower(origin);
    return std::find(origins_.begin(), origins_.end(), asked) != origins_.end();
}

HttpAnswer jsonAnswer(int status, std::string body, const HttpRequest& request, const CorsPolicy& cors) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    commonFields(answer, request, cors);
    return answer;
}

HttpAnswer jsonRefusal(int status, const std::string& message, const HttpRequest& request, const CorsPolicy& cors) {
    // The ordered type keeps "ok" ahead of "message". `dump` throws on invalid UTF-8, so `message`
    // must be valid.
    const nlohmann::ordered_json body{{"ok", false}, {"message", message}};
    return jsonAnswer(status, body.dump(), request, cors);
}

Routing route(const HttpRequest& request, const CorsPolicy& cors) {
    Routing routing;
    // The query is cut off before comparing, so "/api.php?x=1" counts as "/api.php".
    const std::string_view path = request.target.substr(0, request.target.find('?'));
    HttpAnswer& answer = routing.answer;
    if (path != "/" && path != "/api.php") {
        answer = jsonRefusal(404, "Not found: the service answers on /api.php.", request, cors);
        answer.outcome = "not-found";
    } else if (request.method == "OPTIONS") {
        // Comes before the origin test below because `preflight` judges the origin itself and
        // refuses in its own form.
        answer = preflight(request, cors);
    } else if (request.method != "POST") {
        answer = jsonRefusal(405, "Use POST with a JSON body.", request, cors);
        answer.headers.emplace_back("Allow", "POST, OPTIONS");
        answer.outcome = "wrong-method";
    } else if (request.hasOrigin && !cors.allows(request.origin)) {
        // A page of another site: no answer it could read, and nothing done.
        answer = jsonRefusal(403, "This origin may not use the account service.", request, cors);
        answer.outcome = "origin-refused";
    } else if (mediaType(request.contentType) != "application/json") {
        answer = jsonRefusal(415, "The request body must be JSON (Content-Type: application/json).", request, cors);
        answer.outcome = "wrong-type";
    } else {
        // `answer` keeps its defaults here, status 200 included, so callers must look at `toRules`
        // first.
        routing.toRules = true;
    }
    return routing;
}

}  // namespace movra::accounts
