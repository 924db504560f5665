// movra-accounts: the account service. Reads its settings, opens the store,
// serves until SIGTERM or SIGINT, and logs one line per request to stderr.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "accounts/failure_limit.hpp"
#include "accounts/http_answer.hpp"
#include "accounts/password_hash.hpp"
#include "accounts/rules.hpp"
#include "accounts/server.hpp"
#include "accounts/settings.hpp"
#include "accounts/sqlite_store.hpp"

namespace movra::accounts {
namespace {

// Wall-clock time, because the rules store it as the registration time. They measure failure
// windows with it too, so setting the clock back lengthens a wait.
std::int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void say(const std::string& line) {
    // The newline joins the text first so that the line leaves in a single write and is not split
    // by other output.
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// time, client address, status, action, outcome, masked phone, duration
void logRequest(const RequestRecord& r) {
    char took[32];
    // The duration is counted in microseconds: 12345 prints as "12.3ms".
    std::snprintf(took, sizeof took, "%.1fms", static_cast<double>(r.took.count()) / 1000.0);
    say(isoTime(nowMillis()) + " " + r.client + " " + std::to_string(r.status) + " " + r.action + " " + r.outcome +
        " " + r.phone + " " + took);
}

int serve(const Settings& settings) {
    // The order of these objects matters. `rules` keeps references to the store, the hasher and
    // the failure counts, and `server` keeps one to `rules`. Destruction runs backwards, so the
    // server joins its workers before anything they use goes away.
    SqliteStore store(settings.dbPath);
    const PasswordHasher hasher({settings.hashOps, settings.hashMemKiB * 1024});
    FailureLimiter failures(settings.loginFailures, settings.failureWindow);
    Rules rules(store, hasher, failures, settings.maxDevices, nowMillis);

    ServerOptions options;
    options.deadline = settings.deadline;
    // A setting of 0 means one worker per hardware thread. `hardware_concurrency` may itself
    // return 0 when it cannot tell, hence the floor of 1.
    options.workers = settings.workers ? settings.workers : std::max(1u, std::thread::hardware_concurrency());
    options.trustProxy = settings.trustProxy;
    AccountServer server(rules, CorsPolicy(settings.origins), options, logRequest);
    std::string error;
    if (!server.listen(settings.listenAddress, settings.listenPort, error)) {
        say("movra-accounts: cannot listen on " + settings.listenAddress + ":" +
            std::to_string(settings.listenPort) + ": " + error);
        return 1;
    }
    // Set up before the line below is printed, so whoever waits for that line can already stop the
    // service in order.
    server.stopOnSignals();
    std::string origins;
    for (const auto& origin : settings.origins) origins += (origins.empty() ? "" : ",") + origin;
    // An IPv6 address has colons of its own, so brackets set it apart from the port: "::1" prints
    // as "[::1]:8080".
    const bool v6 = settings.listenAddress.find(':') != std::string::npos;
    say("movra-accounts: listening on " + (v6 ? "[" + settings.listenAddress + "]" : settings.listenAddress) + ":" +
        std::to_string(server.port()) + "; database " + settings.dbPath + "; argon2id " +
        std::to_string(settings.hashOps) + " passes, " + std::to_string(settings.hashMemKiB) + " KiB; " +
        std::to_string(options.workers) + " workers; origins " + origins);
    // Blocks until a signal has stopped the server and its sessions have ended.
    server.run();
    say("movra-accounts: stopped");
    return 0;
}

}  // namespace
}  // namespace movra::accounts

int main(int argc, char** argv) {
    using namespace movra::accounts;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const SettingsResult read = readSettings(args, [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // An unset variable stays distinct from one set to nothing, which arrives as an empty
        // string.
        if (!value) return std::nullopt;
        return std::string(value);
    });
    if (read.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (!read.settings) {
        std::fprintf(stderr, "movra-accounts: %s\n", read.error.c_str());
        // Unusable settings end with status 2, failures after that point with 1, so a supervisor
        // can tell them apart.
        return 2;
    }
    try {
        // Start-up failures such as an argon2id cost out of range are thrown from in here and end
        // as one line on stderr.
        return serve(*read.settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "movra-accounts: %s\n", e.what());
        return 1;
    }
}
