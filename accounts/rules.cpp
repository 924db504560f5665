/*
 * Turns one JSON request body into one answer. `answer` checks the request's shape, fills a
 * `Request` and passes it to `login` or `registerAccount`, which work with the normalised phone,
 * the store, the hasher and the failure counts. Decisions, refusals included, get status 200;
 * malformed requests get 400, and trouble with storage or memory 503. The object changes no member
 * of its own during a call, so concurrent calls meet only in what was handed in.
 */
#include "accounts/rules.hpp"

#include <cstdio>
#include <ctime>
#include <vector>

#include <nlohmann/json.hpp>

namespace movra::accounts {

namespace {

using Json = nlohmann::ordered_json;

// ---- Texts --------------------------------------------------------------------------------------

const char* const kNotJson = "The request is not a JSON object.";
const char* const kTooDeep = "The request's JSON is nested too deeply.";
const char* const kUnknownAction = "Unknown action: use \"login\" or \"register\".";
const char* const kBadName = "Enter a name of 1 to 80 characters.";
const char* const kBadPhone = "Enter a Bangladeshi mobile number: 11 digits, starting with 013 to 019.";
const char* const kShortPassword = "The password needs at least 6 characters.";
const char* const kLongPassword = "The password may have at most 128 characters.";
const char* const kPhoneTaken = "This mobile number is already registered. Login instead.";
const char* const kWrongLogin = "Wrong mobile number or password.";
const char* const kStoreFailed = "The account service cannot use its database just now. Try again later.";
const char* const kBusy = "The account service is short of memory just now. Try again later.";

// ---- Answers ------------------------------------------------------------------------------------

std::string text(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// `action`, `outcome` and `phone` are for the log and stay out of the body. `phone` keeps its "-"
// until a valid number is known.
ApiAnswer refusal(int status, const std::string& message, const char* action, const char* outcome,
                  std::string phone = "-") {
    return {status, text(Json{{"ok", false}, {"message", message}}), action, outcome, std::move(phone)};
}

// ---- Text measures ------------------------------------------------------------------------------

// Code points of valid UTF-8 (the JSON reader has checked it).
std::size_t charCount(std::string_view utf8) {
    std::size_t count = 0;
    // Continuation bytes look like 10xxxxxx, so counting all the others counts characters: "é" is
    // C3 A9 and counts once.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string_view trimBlanks(std::string_view text) {
    // Spelled out rather than left to `isspace`, which depends on the locale and is undefined for
    // negative chars.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string minutesOrSeconds(std::int64_t millis) {
    // Both steps round up, so the client is never told to return too early: 1 ms reads "1 second",
    // 59001 ms "1 minute" and 60001 ms "2 minutes".
    const std::int64_t seconds = (millis + 999) / 1000;
    if (seconds < 60) return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    const std::int64_t minutes = (seconds + 59) / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// ---- Reading the request ------------------------------------------------------------------------

struct TooDeep {};

// The members' texts, or why there are none.
struct Members {
    // In the order the names were asked for; incomplete once `error` is set.
    std::vector<std::string> values;
    std::string error;
};

// Stops at the first member that is missing or not a string, so the error names just one. Further
// members of the request are ignored.
Members textMembers(const Json& request, std::initializer_list<const char*> names) {
    Members members;
    for (const char* name : names) {
        const auto found = request.find(name);
        if (found == request.end()) {
            members.error = std::string("The request has no \"") + name + "\".";
            return members;
        }
        if (!found->is_string()) {
            members.error = std::string("\"") + name + "\" must be a text.";
            return members;
        }
        members.values.push_back(found->get<std::string>());
    }
    return members;
}

}  // namespace

// The members as the client sent them: `phone` is not normalised yet, and `name` stays empty for a
// login.
struct Rules::Request {
    std::string action;
    std::string name;
    std::string phone;
    std::string password;
    std::string deviceId;
};

Rules::Rules(Store& store, const PasswordHasher& hasher, FailureLimiter& failures, unsigned maxDevices, Clock clock)
    : store_(store), hasher_(hasher), failures_(failures), maxDevices_(maxDevices), clock_(std::move(clock)) {}

// Malformed input and store errors become answers here. Other exceptions, such as running out of
// memory, pass to the caller.
ApiAnswer Rules::answer(std::string_view body, const std::string& client) {
    Json parsed;
    try {
        parsed = Json::parse(body.begin(), body.end(), [](int depth, Json::parse_event_t, Json&) {
            // The parser calls this as it goes, so throwing stops a deeply nested text at the
            // limit instead of after building it whole. `TooDeep` is not a library exception,
            // which is why it has its own catch.
            if (depth > kMaxJsonDepth) throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        return refusal(400, kTooDeep, "-", "bad-request");
    } catch (const Json::exception&) {
        return refusal(400, kNotJson, "-", "bad-request");
    }
    // Valid JSON such as `[1]` or `5` parses but has no members to look up.
    if (!parsed.is_object()) return refusal(400, kNotJson, "-", "bad-request");

    const auto action = parsed.find("action");
    if (action == parsed.end() || !action->is_string())
        return refusal(400, "The request needs an \"action\" text.", "-", "bad-request");
    Request request;
    request.action = action->get<std::string>();
    const bool isLogin = request.action == "login";
    if (!isLogin && request.action != "register") return refusal(400, kUnknownAction, "-", "bad-request");
    // The log gets one of these two words rather than text chosen by the client.
    const char* actionName = isLogin ? "login" : "register";

    const Members members = isLogin ? textMembers(parsed, {"phone", "password", "device_id"})
                                    : textMembers(parsed, {"phone", "password", "device_id", "name"});
    if (!members.error.empty()) return refusal(400, members.error, actionName, "bad-request");
    // These positions follow the name lists above; a change to one needs the same change to the
    // other.
    request.phone = members.values[0];
    request.password = members.values[1];
    request.deviceId = members.values[2];
    if (!isLogin) request.name = members.values[3];
    // Measured in bytes, unlike name and password: 64 ASCII letters fit, but only 32 letters of
    // two bytes each.
    if (request.deviceId.empty() || request.deviceId.size() > kMaxDeviceIdBytes)
        return refusal(400, "\"device_id\" must hold 1 to 64 bytes.", actionName, "bad-request");

    try {
        return isLogin ? login(request, client) : registerAccount(request);
    } catch (const StoreError&) {
        return refusal(503, kStoreFailed, actionName, "store-error");
    }
}

// The cheap checks come first and the hash, which is slow and takes much memory, comes after them.
// Only the name is trimmed; blanks in a password count and are hashed.
ApiAnswer Rules::registerAccount(const Request& request) {
    const std::string_view name = trimBlanks(request.name);
    if (name.empty() || charCount(name) > kMaxNameChars) return refusal(200, kBadName, "register", "invalid-name");
    const auto phone = normalisePhone(request.phone);
    if (!phone) return refusal(200, kBadPhone, "register", "invalid-phone");
    const std::string masked = maskPhone(*phone);
    const std::size_t passwordChars = charCount(request.password);
    if (passwordChars < kMinPasswordChars) return refusal(200, kShortPassword, "register", "short-password", masked);
    if (passwordChars > kMaxPasswordChars) return refusal(200, kLongPassword, "register", "long-password", masked);
    // Spares the cost of a hash for a known number. It does not settle the matter, since another
    // request may add the number before `addAccount` runs.
    if (store_.findAccount(*phone)) return refusal(200, kPhoneTaken, "register", "phone-taken", masked);

    const auto hash = hasher_.hash(request.password);
    if (!hash) return refusal(503, kBusy, "register", "out-of-memory", masked);
    Account account;
    account.name = std::string(name);
    account.phone = *phone;
    account.passwordHash = *hash;
    account.registeredAt = clock_();
    // A registration of the same phone that won the race meanwhile is refused here.
    if (!store_.addAccount(account, request.deviceId))
        return refusal(200, kPhoneTaken, "register", "phone-taken", masked);
    // The phone goes back in its normalised form, so "+88 01712 345678" is answered as
    // "01712345678".
    Json answer{{"ok", true},
                {"message", "Registration complete."},
                {"user", {{"name", account.name}, {"phone", account.phone}, {"registered", isoTime(account.registeredAt)}}}};
    return {200, text(answer), "register", "ok", masked};
}

ApiAnswer Rules::login(const Request& request, const std::string& client) {
    const auto phone = normalisePhone(request.phone);
    const std::string masked = phone ? maskPhone(*phone) : "-";
    // The prefixes keep phones and clients apart inside the one limiter. Without a valid phone the
    // key stays empty and is not used.
    const std::string phoneKey = phone ? "phone:" + *phone : "";
    const std::string clientKey = "client:" + client;
    // The same moment serves the check and the recording, so a failure counts from the start of
    // the attempt, not from the end of the slow verification.
    const std::int64_t now = clock_();

    std::int64_t wait = failures_.blockedFor(clientKey, now);
    // The longer wait wins: 30 s for the client and 90 s for the phone give "2 minutes" and a
    // `retryAfter` of 90.
    if (phone) wait = std::max(wait, failures_.blockedFor(phoneKey, now));
    // Returns before anything is recorded or hashed. Trying again while blocked therefore does not
    // lengthen the wait, and even the right password is refused until it ends.
    if (wait > 0) {
        Json answer{{"ok", false},
                    {"message", "Too many failed logins. Try again in " + minutesOrSeconds(wait) + "."},
                    {"retryAfter", (wait + 999) / 1000}};
        return {200, text(answer), "login", "rate-limited", masked};
    }

    // The causes share one message, so the client cannot learn whether a number is registered;
    // only the log's outcome tells them apart.
    const auto failed = [&](const char* outcome) {
        failures_.recordFailure(clientKey, now);
        if (phone) failures_.recordFailure(phoneKey, now);
        return refusal(200, kWrongLogin, "login", outcome, masked);
    };
    if (!phone) return failed("invalid-phone");  // no such account can exist
    const auto account = store_.findAccount(*phone);
    if (!account) {
        hasher_.verifyDummy(request.password);  // as long as a wrong password takes
        return failed("unknown-phone");
    }
    if (!hasher_.verify(account->passwordHash, request.password)) return failed("wrong-password");
    // Only the phone's count is cleared. The client's count stays, so logging in to one account
    // does not wipe what the same client failed on others.
    failures_.clear(phoneKey);

    // Comes after the password check, so that wrong guesses cannot use up an account's devices.
    // The clock is read again because verifying takes time.
    const DeviceOutcome device = store_.recordDevice(account->id, request.deviceId, clock_(), maxDevices_);
    if (device == DeviceOutcome::LimitReached) {
        return refusal(200,
                       "This account is already used on " + std::to_string(maxDevices_) +
                           (maxDevices_ == 1 ? " device" : " devices") +
                           ", the most allowed. Login on one of them, or ask the service's operator to free a device.",
                       "login", "device-limit", masked);
    }
    // A new hash needs the plain password, which is at hand and proven only here. If memory is
    // short the old hash stays and the login still succeeds.
    if (hasher_.needsRehash(account->passwordHash)) {
        if (const auto hash = hasher_.hash(request.password)) store_.replaceHash(account->id, *hash);
    }
    Json answer{{"ok", true},
                {"user", {{"name", account->name}, {"phone", account->phone}, {"registered", isoTime(account->registeredAt)}}}};
    return {200, text(answer), "login", "ok", masked};
}

// Cleans the text in one pass, then checks the form. Characters other than the listed blanks and
// Bengali digits are kept, so a number with hyphens is refused rather than repaired.
std::optional<std::string> normalisePhone(std::string_view typed) {
    std::string digits;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // Needed for the comparisons below: as a signed char, 0xC2 would be negative and never
        // match.
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') continue;
        // U+00A0 (no-break space) is C2 A0; Bengali digits U+09E6..U+09EF are E0 A7 A6..AF.
        if (c == 0xC2 && i + 1 < typed.size() && static_cast<unsigned char>(typed[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        if (c == 0xE0 && i + 2 < typed.size() && static_cast<unsigned char>(typed[i + 1]) == 0xA7) {
            const unsigned char last = static_cast<unsigned char>(typed[i + 2]);
            if (last >= 0xA6 && last <= 0xAF) {
                // The digits follow one another in the encoding: E0 A7 AD gives AD - A6 = 7, so
                // '7' is added.
                digits += static_cast<char>('0' + (last - 0xA6));
                i += 2;
                continue;
            }
        }
        digits += static_cast<char>(c);
        // The longest usable text is 14 bytes, "+88" and 11 digits, so there is no point in
        // collecting more.
        if (digits.size() > 32) return std::nullopt;
    }
    // Only the form with the plus is cut; "8801712345678" keeps its 13 digits and is refused.
    if (digits.rfind("+88", 0) == 0) digits.erase(0, 3);
    if (digits.size() != 11 || digits[0] != '0' || digits[1] != '1' || digits[2] < '3' || digits[2] > '9')
        return std::nullopt;
    // The test above looked only at the length and the first three characters.
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return digits;
}

std::string maskPhone(const std::string& phone) {
    // A short text is hidden whole, as its ends would give it away; below 6 characters `size() -
    // 6` would also wrap round.
    if (phone.size() <= 6) return std::string(phone.size(), '*');
    return phone.substr(0, 3) + std::string(phone.size() - 6, '*') + phone.substr(phone.size() - 3);
}

std::string isoTime(std::int64_t millis) {
    // Expects a moment from 1970 on, since `%` gives negative milliseconds for earlier ones.
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    // Writes to the caller's own struct, so several workers can format times at once; plain
    // `gmtime` shares one buffer.
    gmtime_r(&seconds, &utc);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis % 1000));
    return out;
}

}  // namespace movra::accounts
