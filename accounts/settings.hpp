// The account service's settings: command-line flags, each with an
// environment variable of the same meaning (a flag wins over its variable).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace movra::accounts {

struct Settings {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t listenPort = 8081;
    std::string dbPath = "accounts.db";
    std::vector<std::string> origins = {"http://127.0.0.1:19744", "https://movra.example"};
    unsigned maxDevices = 0;             // 0: no limit
    unsigned loginFailures = 10;         // failed logins per phone and per address in the window
    std::chrono::seconds failureWindow{15 * 60};
    std::chrono::seconds deadline{5};    // a request's head and body, an answer's writing
    unsigned long long hashOps = 2;      // argon2id passes (libsodium's interactive level)
    std::size_t hashMemKiB = 64 * 1024;  // argon2id memory (libsodium's interactive level)
    unsigned workers = 0;                // threads that hash and store; 0: one per core
    bool trustProxy = false;             // take the client address from X-Real-IP of a loopback peer
};

// The outcome of reading the settings: the settings, or help to print, or an error.
struct SettingsResult {
    std::optional<Settings> settings;
    bool help = false;
    std::string error;  // set when neither settings nor help
};

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Reads `args` (without the program name) over the environment over the defaults.
SettingsResult readSettings(const std::vector<std::string>& args, const EnvLookup& env);

// The text that --help prints.
std::string helpText();

// "https://Host.Example:443/path" -> "https://host.example"; empty when it is
// not an http or https address.
std::string originOf(const std::string& address);

}  // namespace movra::accounts
