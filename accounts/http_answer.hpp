// The HTTP side of the account service, without sockets: which requests reach
// the rules, the answers to everything else (preflights, wrong paths, methods
// and content types), and the cross-origin fields every answer carries.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace movra::accounts {

// A request body may hold this much; a longer one gets 413 and the connection closes.
inline constexpr std::size_t kBodyLimit = 16 * 1024;
// Request line and fields together; a longer head gets 431.
inline constexpr std::size_t kHeadLimit = 16 * 1024;

// The origins whose pages may read the answers ("https://host[:port]").
class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}
    bool allows(std::string_view origin) const;
    const std::vector<std::string>& origins() const { return origins_; }

private:
    std::vector<std::string> origins_;
};

// What the session read of a request.
struct HttpRequest {
    std::string_view method{};
    std::string_view target{};
    bool hasOrigin = false;
    std::string_view origin{};
    std::string_view contentType{};
    std::string_view requestMethod{};   // Access-Control-Request-Method
    std::string_view requestHeaders{};  // Access-Control-Request-Headers
};

struct HttpAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string action = "-";  // for the log
    std::string outcome;       // for the log
    std::string phone = "-";   // for the log, masked
};

// Either the request goes to the rules (`toRules`), or `answer` is the answer.
struct Routing {
    bool toRules = false;
    HttpAnswer answer;
};

Routing route(const HttpRequest& request, const CorsPolicy& cors);

// An answer with a JSON body `{"ok":false,"message":...}` and the fields for `request`.
HttpAnswer jsonRefusal(int status, const std::string& message, const HttpRequest& request, const CorsPolicy& cors);

// The answer that carries the rules' JSON body.
HttpAnswer jsonAnswer(int status, std::string body, const HttpRequest& request, const CorsPolicy& cors);

}  // namespace movra::accounts
