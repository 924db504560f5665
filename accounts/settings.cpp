/*
 * Turns environment variables and command-line arguments into one Settings value, an error or a
 * request for help. A single table ties each option's flag and variable to the function that
 * checks and stores its value. readSettings applies the environment first and the arguments after
 * it, so later writes win, and helpText prints from the same table. Origins form a list, so they
 * are gathered, normalised by originOf and stored together. The first bad value ends the reading,
 * and half-filled settings are dropped.
 */
#include "accounts/settings.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include <sodium.h>

namespace movra::accounts {

namespace {

std::string lower(std::string text) {
    // Each byte is taken as unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<unsigned long long> number(const std::string& text, unsigned long long least,
                                         unsigned long long most) {
    // Digits only, so a sign, a blank or a trailing unit is refused where std::stoull would accept
    // or ignore it. The limit of 19 digits keeps std::stoull from throwing: 9999999999999999999
    // still fits in 64 bits.
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const unsigned long long value = std::stoull(text);
    if (value < least || value > most) return std::nullopt;
    return value;
}

// "ADDRESS:PORT", with an IPv6 address in brackets.
bool readListen(const std::string& text, Settings& settings) {
    // The last colon is the divider, as an IPv6 address has colons of its own: "[::1]:8081" gives
    // "[::1]" and "8081", and the brackets are then taken off. Refusing a leading colon also keeps
    // front() from reading an empty string.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string address = text.substr(0, colon);
    if (address.front() == '[') {
        if (address.size() < 3 || address.back() != ']') return false;
        address = address.substr(1, address.size() - 2);
    }
    const auto port = number(text.substr(colon + 1), 0, 65535);
    if (!port) return false;
    settings.listenAddress = address;
    settings.listenPort = static_cast<std::uint16_t>(*port);
    return true;
}

// One setting: its flag, its variable, whether the flag takes a value, and how
// a value is applied (false: not valid).
struct Option {
    const char* flag;
    const char* variable;
    const char* value;  // nullptr for a switch
    const char* help;
    // Empty for the origins option alone, which tells readSettings to go through applyOrigins. It
    // may write to the settings before returning false, because readSettings then hands none back.
    std::function<bool(const std::string&, Settings&)> apply;
};

bool applyOrigins(const std::vector<std::string>& listed, Settings& settings) {
    settings.origins.clear();
    for (const std::string& entry : listed) {
        const std::string origin = originOf(trimmed(entry));
        if (origin.empty()) return false;
        if (std::find(settings.origins.begin(), settings.origins.end(), origin) == settings.origins.end())
            settings.origins.push_back(origin);
    }
    return !settings.origins.empty();
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // With no comma left, comma is npos and the count is still huge, which substr cuts at the
        // end of the text. Blank parts are dropped: "a, ,b," gives "a" and "b".
        const std::string part = trimmed(text.substr(start, comma - start));
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

bool switchValue(const std::string& text) {
    const std::string value = lower(trimmed(text));
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {"--listen", "MOVRA_ACCOUNTS_LISTEN", "ADDRESS:PORT",
         "address and port to serve on (default 127.0.0.1:8081; IPv6 as [::1]:8081; port 0 picks a free one)",
         readListen},
        {"--db", "MOVRA_ACCOUNTS_DB", "PATH", "the SQLite database file (default accounts.db), made when missing",
         [](const std::string& v, Settings& s) {
             s.dbPath = v;
             // Refused because SQLite takes an empty name as a temporary database, deleted on
             // closing, and the accounts would go with it.
             return !v.empty();
         }},
        {"--allow-origin", "MOVRA_ACCOUNTS_ORIGINS", "ORIGIN",
         "an origin whose pages may call the service; repeat the flag, or separate by commas in the variable "
         "(default http://127.0.0.1:19744 and https://movra.example)",
         nullptr},
        {"--max-devices", "MOVRA_ACCOUNTS_MAX_DEVICES", "N", "devices one account may log in from; 0 for no limit (default 0)",
         [](const std::string& v, Settings& s) {
             const auto n = number(v, 0, 1000000);
             if (n) s.maxDevices = static_cast<unsigned>(*n);
             return n.has_value();
         }},
        {"--login-failures", "MOVRA_ACCOUNTS_LOGIN_FAILURES", "N",
         "failed logins allowed per phone and per client address within the window (default 10)",
         [](const std::string& v, Settings& s) {
             const auto n = number(v, 1, 1000000);
             if (n) s.loginFailures = static_cast<unsigned>(*n);
             return n.has_value();
         }},
        {"--failure-window", "MOVRA_ACCOUNTS_FAILURE_WINDOW", "SECONDS", "the window of failed logins (default 900)",
         [](const std::string& v, Settings& s) {
             const auto n = number(v, 1, 366ull * 86400);
             if (n) s.failureWindow = std::chrono::seconds(*n);
             return n.has_value();
         }},
        {"--deadline", "MOVRA_ACCOUNTS_DEADLINE", "SECONDS",
         "time a request may take to arrive, from its first byte, and an answer to be taken (default 5)",
         [](const std::string& v, Settings& s) {
             const auto n = number(v, 1, 3600);
             if (n) s.deadline = std::chrono::seconds(*n);
             return n.has_value();
         }},
        {"--hash-ops", "MOVRA_ACCOUNTS_HASH_OPS", "N", "argon2id passes over memory (default 2)",
         [](const std::string& v, Settings& s) {
             // The lower bound is libsodium's own, below which it refuses to hash, so an unusable
             // setting fails here and not at the first password.
             const auto n = number(v, crypto_pwhash_OPSLIMIT_MIN, 1000);
             if (n) s.hashOps = *n;
             return n.has_value();
         }},
        {"--hash-mem", "MOVRA_ACCOUNTS_HASH_MEM", "KIB", "argon2id memory per hash in KiB (default 65536, that is 64 MiB)",
         [](const std::string& v, Settings& s) {
             const auto n = number(v, crypto_pwhash_MEMLIMIT_MIN / 1024, 4ull * 1024 * 1024);
             if (n) s.hashMemKiB = static_cast<std::size_t>(*n);
             return n.has_value();
         }},
        {"--workers", "MOVRA_ACCOUNTS_WORKERS", "N", "threads that hash passwords and use the database (default: one per core)",
         [](const std::string& v, Settings& s) {
             // Zero can't be given: it is the default's mark for one thread per core, which
             // leaving the option out selects.
             const auto n = number(v, 1, 256);
             if (n) s.workers = static_cast<unsigned>(*n);
             return n.has_value();
         }},
        {"--trust-proxy", "MOVRA_ACCOUNTS_TRUST_PROXY", nullptr,
         "behind a reverse proxy on this machine: the client address is the X-Real-IP field of requests from loopback",
         [](const std::string& v, Settings& s) {
             s.trustProxy = switchValue(v);
             return true;
         }},
    };
    return table;
}

}  // namespace

std::string originOf(const std::string& address) {
    const std::string text = lower(address);
    std::string scheme;
    if (text.rfind("http://", 0) == 0) scheme = "http";
    else if (text.rfind("https://", 0) == 0) scheme = "https";
    else return "";
    std::string authority = text.substr(scheme.size() + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string::npos) return "";
    const std::string defaultPort = scheme == "http" ? ":80" : ":443";
    if (authority.size() > defaultPort.size() &&
        authority.compare(authority.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0)
        authority.resize(authority.size() - defaultPort.size());
    for (unsigned char c : authority)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return "";
    return scheme + "://" + authority;
}

SettingsResult readSettings(const std::vector<std::string>& args, const EnvLookup& env) {
    SettingsResult result;
    Settings settings;
    // Puts the option's value name in the message, so it works only for options that have one; a
    // switch, where that pointer is null, must never return false from apply.
    const auto invalid = [&](const Option& option, const std::string& from) {
        result.error = "not a valid value for " + from + " (" + option.value + ")";
        return result;
    };

    for (const Option& option : options()) {
        // An unset variable leaves the default. One that is set but empty is still applied, and
        // only the switch accepts that.
        const auto value = env(option.variable);
        if (!value) continue;
        const bool ok = option.apply ? option.apply(*value, settings) : applyOrigins(splitCommas(*value), settings);
        if (!ok) return invalid(option, option.variable);
    }

    std::vector<std::string> flagOrigins;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (const auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = flag.substr(equals + 1);
            flag.resize(equals);
        }
        if (flag == "--help" || flag == "-h") {
            result.help = true;
            return result;
        }
        const auto found = std::find_if(options().begin(), options().end(),
                                         [&](const Option& o) { return flag == o.flag; });
        if (found == options().end()) {
            result.error = "unknown flag " + flag + " (--help lists them)";
            return result;
        }
        std::string value = "1";
        if (found->value) {
            if (inlineValue) value = *inlineValue;
            else if (i + 1 < args.size()) value = args[++i];
            else {
                result.error = flag + " needs a value (" + found->value + ")";
                return result;
            }
        } else if (inlineValue) {
            value = *inlineValue;
        }
        if (!found->apply) {
            // Collected first, since calling applyOrigins for each flag would keep only the last.
            // Unlike the variable's text, a flag's value isn't split at commas.
            flagOrigins.push_back(value);
            continue;
        }
        if (!found->apply(value, settings)) return invalid(*found, flag);
    }
    if (!flagOrigins.empty() && !applyOrigins(flagOrigins, settings)) {
        result.error = "not a valid value for --allow-origin (ORIGIN, such as https://example.com)";
        return result;
    }
    // Filled in only after everything was accepted, so its presence tells a caller that reading
    // succeeded.
    result.settings = settings;
    return result;
}

std::string helpText() {
    std::string text =
        "movra-accounts: the account service of Movra Contractor Management.\n"
        "Answers the sign-in page's login and registration requests (POST, JSON) on / and /api.php.\n\n"
        "Usage: movra-accounts [FLAG VALUE]...\n\n";
    for (const Option& option : options()) {
        text += "  ";
        text += option.flag;
        if (option.value) {
            text += ' ';
            text += option.value;
        }
        text += "\n      ";
        text += option.help;
        text += "\n      environment: ";
        text += option.variable;
        text += option.value ? "" : " (1 to switch on)";
        text += "\n";
    }
    text += "  --help\n      this text\n\nFlags win over the environment. Ends cleanly on SIGTERM or SIGINT.\n";
    return text;
}

}  // namespace movra::accounts
