// The account service's rules: one request body in, one answer out. No
// sockets and no clock of its own; storage, hashing and the failure counts
// are handed in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/failure_limit.hpp"
#include "accounts/password_hash.hpp"
#include "accounts/store.hpp"

namespace movra::accounts {

// Limits on what a request may hold.
inline constexpr std::size_t kMaxNameChars = 80;
inline constexpr std::size_t kMinPasswordChars = 6;
inline constexpr std::size_t kMaxPasswordChars = 128;
inline constexpr std::size_t kMaxDeviceIdBytes = 64;
inline constexpr int kMaxJsonDepth = 16;

struct ApiAnswer {
    int status = 200;     // 200 for every decision, 400 for a request that is not one, 503 when storage fails
    std::string body;     // a JSON object
    std::string action;   // "login", "register", or "-" when the request names none
    std::string outcome;  // a word for the log: ok, wrong-password, phone-taken, ...
    std::string phone;    // the phone masked for the log, or "-"
};

class Rules {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds since 1970 (UTC)

    // `maxDevices` 0: no limit.
    Rules(Store& store, const PasswordHasher& hasher, FailureLimiter& failures, unsigned maxDevices, Clock clock);

    // `body` is the request body as received; `client` names the client for
    // the failure counts (its address).
    ApiAnswer answer(std::string_view body, const std::string& client);

private:
    struct Request;
    ApiAnswer login(const Request& request, const std::string& client);
    ApiAnswer registerAccount(const Request& request);

    Store& store_;
    const PasswordHasher& hasher_;
    FailureLimiter& failures_;
    unsigned maxDevices_;
    Clock clock_;
};

// Blanks removed (Bengali digits read as digits), then a leading "+88";
// nothing when the rest is not a Bangladeshi mobile number (01, then 3 to 9,
// then 8 digits).
std::optional<std::string> normalisePhone(std::string_view typed);

// "01712345678" -> "017*****678".
std::string maskPhone(const std::string& phone);

// Milliseconds since 1970 as "2026-07-01T09:05:07.123Z".
std::string isoTime(std::int64_t millis);

}  // namespace movra::accounts
