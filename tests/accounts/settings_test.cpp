// Settings from flags over environment variables over the defaults.
#include <gtest/gtest.h>

#include <map>

#include "accounts/settings.hpp"

namespace movra::accounts {
namespace {

SettingsResult read(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return readSettings(args, [env](const std::string& name) -> std::optional<std::string> {
        const auto found = env.find(name);
        if (found == env.end()) return std::nullopt;
        return found->second;
    });
}

TEST(SettingsTest, DefaultsFlagsAndVariables) {
    const Settings defaults = *read({}).settings;
    EXPECT_EQ(defaults.listenAddress, "127.0.0.1");
    EXPECT_EQ(defaults.listenPort, 8081);
    EXPECT_EQ(defaults.origins, (std::vector<std::string>{"http://127.0.0.1:19744", "https://movra.example"}));
    EXPECT_EQ(defaults.maxDevices, 0u);
    EXPECT_EQ(defaults.loginFailures, 10u);
    EXPECT_EQ(defaults.failureWindow, std::chrono::seconds(900));
    EXPECT_EQ(defaults.hashOps, 2u);
    EXPECT_EQ(defaults.hashMemKiB, 65536u);

    const Settings fromEnv = *read({}, {{"MOVRA_ACCOUNTS_LISTEN", "[::1]:9000"},
                                        {"MOVRA_ACCOUNTS_DB", "/var/lib/x/a.db"},
                                        {"MOVRA_ACCOUNTS_ORIGINS", "https://Shop.Example:443/, http://127.0.0.1:19744"},
                                        {"MOVRA_ACCOUNTS_MAX_DEVICES", "3"},
                                        {"MOVRA_ACCOUNTS_TRUST_PROXY", "yes"}})
                                  .settings;
    EXPECT_EQ(fromEnv.listenAddress, "::1");
    EXPECT_EQ(fromEnv.listenPort, 9000);
    EXPECT_EQ(fromEnv.dbPath, "/var/lib/x/a.db");
    EXPECT_EQ(fromEnv.origins, (std::vector<std::string>{"https://shop.example", "http://127.0.0.1:19744"}));
    EXPECT_EQ(fromEnv.maxDevices, 3u);
    EXPECT_TRUE(fromEnv.trustProxy);

    // A flag wins over its variable; repeated --allow-origin flags replace the list.
    const Settings both = *read({"--max-devices", "1", "--allow-origin", "https://a.example",
                                 "--allow-origin=http://localhost:8080", "--hash-mem=8", "--hash-ops", "1",
                                 "--failure-window", "2", "--login-failures", "4", "--listen", "0.0.0.0:0"},
                                {{"MOVRA_ACCOUNTS_MAX_DEVICES", "3"}, {"MOVRA_ACCOUNTS_ORIGINS", "https://b.example"}})
                               .settings;
    EXPECT_EQ(both.maxDevices, 1u);
    EXPECT_EQ(both.origins, (std::vector<std::string>{"https://a.example", "http://localhost:8080"}));
    EXPECT_EQ(both.hashMemKiB, 8u);
    EXPECT_EQ(both.hashOps, 1u);
    EXPECT_EQ(both.failureWindow, std::chrono::seconds(2));
    EXPECT_EQ(both.loginFailures, 4u);
    EXPECT_EQ(both.listenPort, 0);
}

TEST(SettingsTest, RefusalsNameTheSetting) {
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* error;
    } cases[] = {
        {{"--port", "1"}, {}, "unknown flag --port (--help lists them)"},
        {{"--db"}, {}, "--db needs a value (PATH)"},
        {{"--listen", "8081"}, {}, "not a valid value for --listen (ADDRESS:PORT)"},
        {{"--listen", "127.0.0.1:70000"}, {}, "not a valid value for --listen (ADDRESS:PORT)"},
        {{"--max-devices", "-1"}, {}, "not a valid value for --max-devices (N)"},
        {{"--hash-mem", "4"}, {}, "not a valid value for --hash-mem (KIB)"},
        {{"--hash-ops", "0"}, {}, "not a valid value for --hash-ops (N)"},
        {{"--login-failures", "0"}, {}, "not a valid value for --login-failures (N)"},
        {{"--allow-origin", "movra.example"}, {}, "not a valid value for --allow-origin (ORIGIN, such as https://example.com)"},
        {{}, {{"MOVRA_ACCOUNTS_ORIGINS", "ftp://x"}}, "not a valid value for MOVRA_ACCOUNTS_ORIGINS (ORIGIN)"},
        {{}, {{"MOVRA_ACCOUNTS_WORKERS", "many"}}, "not a valid value for MOVRA_ACCOUNTS_WORKERS (N)"},
    };
    for (const auto& c : cases) {
        const SettingsResult result = read(c.args, c.env);
        EXPECT_FALSE(result.settings);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(SettingsTest, HelpListsEveryFlagWithItsVariable) {
    EXPECT_TRUE(read({"--db", "x", "--help"}).help);
    const std::string help = helpText();
    for (const char* name : {"--listen", "MOVRA_ACCOUNTS_LISTEN", "--db", "MOVRA_ACCOUNTS_DB", "--allow-origin",
                             "MOVRA_ACCOUNTS_ORIGINS", "--max-devices", "MOVRA_ACCOUNTS_MAX_DEVICES", "--login-failures",
                             "--failure-window", "--deadline", "--hash-ops", "--hash-mem", "--workers", "--trust-proxy"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(SettingsTest, OriginOfAnAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://movra.example/", "https://movra.example"},
        {"HTTPS://Movra.Example:443/api.php", "https://movra.example"},
        {"http://127.0.0.1:19744", "http://127.0.0.1:19744"},
        {"http://example.com:80", "http://example.com"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"https://user@evil.example", ""},
        {"null", ""},
        {"*", ""},
        {"https://", ""},
    };
    for (const auto& [address, origin] : cases) EXPECT_EQ(originOf(address), origin) << address;
}

}  // namespace
}  // namespace movra::accounts
