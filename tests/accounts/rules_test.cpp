// The account service's rules over a real SQLite store in a temporary file,
// with the cheapest argon2id cost and a clock the tests move.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "accounts/rules.hpp"
#include "accounts/sqlite_store.hpp"

namespace movra::accounts {
namespace {

using Json = nlohmann::json;

// Feeds register and login texts to Rules and checks the answer, the recorded outcome and what the
// database then holds. The fixture builds store, limiter and rules over one temporary file, and
// its clock is a plain number that tests change between requests. Later tests build their own
// Rules, once over a store that throws and once with a raised hash cost. The last ones leave Rules
// out and open SqliteStore directly, with SQLite's own C interface as a second view of the file.
const HashCost kCheapest{1, 8 * 1024};
// In milliseconds, so adding 1000 to the clock moves it by one second.
constexpr std::int64_t kStart = 1781258400000;  // 2026-06-12T10:00:00.000Z

// A fresh database file, removed with its WAL and shared-memory files.
struct TempDb {
    // Only picks a name; the file appears when a store opens it. The process id keeps parallel
    // test runs apart, the counter the databases within one run.
    TempDb() {
        path = (std::filesystem::temp_directory_path() /
                ("accounts-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".db"))
                   .string();
    }
    ~TempDb() {
        // The result of remove is ignored, because the -wal and -shm files may already be gone.
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string path;
};

// dump throws on text that is not valid UTF-8, so a body with broken bytes has to be written out
// as a literal.
std::string request(Json body) { return body.dump(); }

std::string reg(const std::string& name, const std::string& phone, const std::string& password,
                const std::string& device = "DEV-ONE") {
    return request({{"action", "register"}, {"name", name}, {"phone", phone}, {"password", password}, {"device_id", device}});
}

std::string login(const std::string& phone, const std::string& password, const std::string& device = "DEV-ONE") {
    return request({{"action", "login"}, {"phone", phone}, {"password", password}, {"device_id", device}});
}

class RulesTest : public ::testing::Test {
protected:
    // No device limit, and three failed logins allowed within 60 seconds. Tests that need other
    // limits call make again.
    void SetUp() override { make(0, 3, 60); }

    // Can be called again within a test: accounts survive because the new store opens the same
    // file, while counted failures are forgotten with the old limiter. The rules go first, as they
    // were built over the store and limiter being replaced.
    void make(unsigned maxDevices, unsigned failures, int windowSeconds) {
        rules.reset();
        store = std::make_unique<SqliteStore>(db.path);
        limiter = std::make_unique<FailureLimiter>(failures, std::chrono::seconds(windowSeconds));
        // The lambda reads the member at each call, so assigning to now moves the clock without
        // rebuilding anything.
        rules = std::make_unique<Rules>(*store, hasher, *limiter, maxDevices, [this] { return now; });
    }

    // Keeps the whole answer in last, so a test can check the outcome and masked phone, which are
    // not in the JSON. The default status is 200 because refusals such as a wrong password also
    // come with 200; only the body's ok tells them apart.
    Json ask(const std::string& body, const std::string& client = "192.0.2.1", int status = 200) {
        last = rules->answer(body, client);
        EXPECT_EQ(last.status, status) << body << " -> " << last.body;
        return Json::parse(last.body);
    }

    // Declared first and so destroyed last: the files are removed after the store has closed them.
    TempDb db;
    PasswordHasher hasher{kCheapest};
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<FailureLimiter> limiter;
    std::unique_ptr<Rules> rules;
    std::int64_t now = kStart;
    ApiAnswer last;
};

// ---- Requests that are no requests: 400 with a message ------------------------------------------

TEST_F(RulesTest, MalformedRequestsGet400WithAMessage) {
    // All rows come from one address and far outnumber the three failures allowed, yet each must
    // still get its own message. A malformed request therefore must not count as a failed login.
    const struct {
        const char* name;
        std::string body;
        const char* message;
    } cases[] = {
        {"empty body", "", "The request is not a JSON object."},
        {"not JSON", "action=login&phone=01712345678", "The request is not a JSON object."},
        {"truncated", R"({"action":"login","phone":"017)", "The request is not a JSON object."},
        {"invalid UTF-8", "{\"action\":\"login\",\"phone\":\"\xff\xfe\"}", "The request is not a JSON object."},
        {"a list", R"(["login"])", "The request is not a JSON object."},
        {"null", "null", "The request is not a JSON object."},
        {"deep nesting", std::string(40, '[') + std::string(40, ']'), "The request's JSON is nested too deeply."},
        {"deep member", R"({"action":"login","x":)" + std::string(30, '[') + std::string(30, ']') + "}",
         "The request's JSON is nested too deeply."},
        {"no action", R"({"phone":"01712345678"})", "The request needs an \"action\" text."},
        {"action a number", R"({"action":1})", "The request needs an \"action\" text."},
        {"unknown action", R"({"action":"delete"})", "Unknown action: use \"login\" or \"register\"."},
        {"action in other case", R"({"action":"LOGIN"})", "Unknown action: use \"login\" or \"register\"."},
        {"login without password", R"({"action":"login","phone":"01712345678","device_id":"D"})",
         "The request has no \"password\"."},
        {"login phone a number", R"({"action":"login","phone":1712345678,"password":"x","device_id":"D"})",
         "\"phone\" must be a text."},
        {"register name null", R"({"action":"register","name":null,"phone":"01712345678","password":"secret","device_id":"D"})",
         "\"name\" must be a text."},
        {"register without device", R"({"action":"register","name":"A","phone":"01712345678","password":"secret"})",
         "The request has no \"device_id\"."},
        {"password an object", R"({"action":"login","phone":"01712345678","password":{"$ne":""},"device_id":"D"})",
         "\"password\" must be a text."},
        {"empty device id", login("01712345678", "secret1", ""), "\"device_id\" must hold 1 to 64 bytes."},
        {"long device id", login("01712345678", "secret1", std::string(65, 'D')), "\"device_id\" must hold 1 to 64 bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = ask(c.body, "192.0.2.1", 400);
        EXPECT_EQ(answer["ok"], false);
        EXPECT_EQ(answer["message"], c.message);
        EXPECT_EQ(last.outcome, "bad-request");
    }
}

// ---- Registration: each refusal, each normalisation ---------------------------------------------

TEST_F(RulesTest, RegistrationRefusalsAndNormalisations) {
    // These strings must outlive the table, whose rows keep only pointers to their text.
    const std::string badPhone = "Enter a Bangladeshi mobile number: 11 digits, starting with 013 to 019.";
    const std::string badName = "Enter a name of 1 to 80 characters.";
    // Rows share one database, so their order matters: the last is refused only because the first
    // stored 01712345678, which is what +8801712345678 comes down to. The refused rows can reuse
    // 01712345670 since none of them stores it.
    const struct {
        const char* name;
        std::string body;
        bool ok;
        const char* messageOrPhone;  // the refusal's message, or the stored phone
    } cases[] = {
        {"plain", reg("Rahim", "01712345678", "secret1"), true, "01712345678"},
        {"blanks and +88", reg("Karim", " +88 018 1234 5678 ", "secret1"), true, "01812345678"},
        {"no-break space inside", reg("Jamal", "019\u00a012345678", "secret1"), true, "01912345678"},
        {"Bengali digits", reg("Salma", "০১৩১২৩৪৫৬৭৮", "secret1"), true, "01312345678"},
        {"six characters of Bengali", reg("Nadia", "01412345678", "পাসওয়া"), true, "01412345678"},
        {"name of 80 characters", reg(std::string(80, 'n'), "01512345678", "secret1"), true, "01512345678"},
        {"Bengali name of 80 letters", reg([] { std::string s; for (int i = 0; i < 80; ++i) s += "ক"; return s; }(),
                                           "01612345678", "secret1"), true, "01612345678"},
        {"ten digits", reg("A", "0171234567", "secret1"), false, badPhone.c_str()},
        {"twelve digits", reg("A", "017123456789", "secret1"), false, badPhone.c_str()},
        {"second digit not 1", reg("A", "02712345678", "secret1"), false, badPhone.c_str()},
        {"third digit 2", reg("A", "01212345678", "secret1"), false, badPhone.c_str()},
        {"88 without plus", reg("A", "8801712345678", "secret1"), false, badPhone.c_str()},
        {"dashes", reg("A", "017-1234-5678", "secret1"), false, badPhone.c_str()},
        {"empty phone", reg("A", "", "secret1"), false, badPhone.c_str()},
        {"letters", reg("A", "0171234567O", "secret1"), false, badPhone.c_str()},
        {"empty name", reg("", "01712345670", "secret1"), false, badName.c_str()},
        {"blank name", reg("   ", "01712345670", "secret1"), false, badName.c_str()},
        {"name of 81 characters", reg(std::string(81, 'n'), "01712345670", "secret1"), false, badName.c_str()},
        {"password of 4, as the page allows", reg("A", "01712345670", "1234"), false,
         "The password needs at least 6 characters."},
        {"password of 5", reg("A", "01712345670", "12345"), false, "The password needs at least 6 characters."},
        {"password of 129", reg("A", "01712345670", std::string(129, 'p')), false,
         "The password may have at most 128 characters."},
        {"phone taken, written otherwise", reg("Other", "+8801712345678", "secret2"), false,
         "This mobile number is already registered. Login instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = ask(c.body);
        EXPECT_EQ(answer["ok"], c.ok) << answer;
        if (c.ok) {
            EXPECT_EQ(answer["user"]["phone"], c.messageOrPhone);
            // The clock stands still through the table, so each account carries kStart.
            EXPECT_EQ(answer["user"]["registered"], "2026-06-12T10:00:00.000Z");
            EXPECT_FALSE(answer["user"].contains("password_hash"));
            // Looks the account up by the normalised number: " +88 018 1234 5678 " must be stored
            // as 01812345678, without blanks and prefix.
            EXPECT_TRUE(store->findAccount(c.messageOrPhone).has_value());
        } else {
            EXPECT_EQ(answer["message"], c.messageOrPhone);
        }
    }
}

TEST_F(RulesTest, NameIsTrimmedAndStoredAsGiven) {
    // The outer blanks go and the inner ones stay. The quote and the SQL text must reach the table
    // as plain data, and the markup must not be escaped on the way in.
    ask(reg("  Rahim <b>&amp; Sons'); DROP TABLE accounts;--  ", "01712345678", "secret1"));
    const auto account = store->findAccount("01712345678");
    // Stops the test here if there is no account, because the following lines dereference it.
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name, "Rahim <b>&amp; Sons'); DROP TABLE accounts;--");
    EXPECT_EQ(account->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(account->passwordHash.find("secret1"), std::string::npos);
}

// ---- Login ---------------------------------------------------------------------------------------

TEST_F(RulesTest, LoginAnswersTheUserOrOneRefusalForEveryWrongPair) {
    ask(reg("Rahim", "01712345678", "secret1"));
    // Moves past the registration time, so the login's "registered" value can only match if it
    // comes from the stored account.
    now += 5000;

    Json answer = ask(login(" +88 01712345678 ", "secret1"));
    // Compares the whole object, so an additional member such as the hash would fail the test.
    EXPECT_EQ(answer, Json::parse(R"({"ok":true,"user":{"name":"Rahim","phone":"01712345678",
                                   "registered":"2026-06-12T10:00:00.000Z"}})"));
    // The first three and last three digits stay and the five between are masked: 017 12345 678
    // becomes 017*****678.
    EXPECT_EQ(last.phone, "017*****678");

    const struct {
        const char* name;
        std::string body;
        const char* outcome;
    } refused[] = {
        {"wrong password", login("01712345678", "secret2"), "wrong-password"},
        {"password in other case", login("01712345678", "SECRET1"), "wrong-password"},
        {"password with a blank", login("01712345678", "secret1 "), "wrong-password"},
        {"unknown phone", login("01812345678", "secret1"), "unknown-phone"},
        {"not a phone", login("' OR 1=1 --", "secret1"), "invalid-phone"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The five refused rows share an address and would exceed the fixture's three failures,
        // turning later ones into rate-limited. The rules must be rebuilt straight after, as the
        // old ones were built over the limiter replaced here.
        limiter = std::make_unique<FailureLimiter>(100, std::chrono::seconds(60));
        rules = std::make_unique<Rules>(*store, hasher, *limiter, 0, [this] { return now; });
        answer = ask(c.body);
        // The same answer, so an unknown phone cannot be told from a wrong password.
        EXPECT_EQ(answer, Json::parse(R"({"ok":false,"message":"Wrong mobile number or password."})"));
        // The distinction that the client is not given is still kept in the outcome.
        EXPECT_EQ(last.outcome, c.outcome);
    }
}

// The limit counts different devices, not logins, and applies only after the password was right.
TEST_F(RulesTest, EachLoginRecordsItsDeviceAndTheLimitRefusesANewOne) {
    // Two devices at most; ten failures leave the login limiter out of this test.
    make(2, 10, 60);
    ask(reg("Rahim", "01712345678", "secret1", "DEV-A"));
    const auto id = store->findAccount("01712345678")->id;
    // Registering already records the device it came from, so DEV-A takes the first of the two
    // places.
    EXPECT_EQ(store->deviceCount(id), 1);

    EXPECT_EQ(ask(login("01712345678", "secret1", "DEV-A"))["ok"], true);
    EXPECT_EQ(store->deviceCount(id), 1);
    EXPECT_EQ(ask(login("01712345678", "secret1", "DEV-B"))["ok"], true);
    EXPECT_EQ(store->deviceCount(id), 2);

    const Json refused = ask(login("01712345678", "secret1", "DEV-C"));
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["message"],
              "This account is already used on 2 devices, the most allowed. Login on one of them, or ask the "
              "service's operator to free a device.");
    EXPECT_EQ(last.outcome, "device-limit");
    // The refused device must not have been recorded, or it would pass as a known one at its next
    // try.
    EXPECT_EQ(store->deviceCount(id), 2);
    EXPECT_EQ(ask(login("01712345678", "secret1", "DEV-B"))["ok"], true);  // known devices go on
}

TEST_F(RulesTest, WithoutADeviceLimitEveryDeviceIsRecorded) {
    ask(reg("Rahim", "01712345678", "secret1", "DEV-A"));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(ask(login("01712345678", "secret1", "DEV-" + std::to_string(i)))["ok"], true);
    // DEV-A from the registration plus DEV-0 to DEV-11 from the loop make 13. A maximum of 0, as
    // set by SetUp, means no limit.
    EXPECT_EQ(store->deviceCount(store->findAccount("01712345678")->id), 13);
}

// ---- Failed-login limits ---------------------------------------------------------------------------

TEST_F(RulesTest, FailedLoginsPerPhoneAreRefusedUntilTheWindowMoves) {
    // Same values as SetUp, repeated because the times worked out below depend on them.
    make(0, 3, 60);
    ask(reg("Rahim", "01712345678", "secret1"));
    // The failures fall at 1, 2 and 3 seconds after kStart, each from another address, so only the
    // phone's count reaches three.
    for (int i = 0; i < 3; ++i) {
        now += 1000;
        EXPECT_EQ(ask(login("01712345678", "wrong", "D"), "192.0.2." + std::to_string(i))["ok"], false);
        EXPECT_EQ(last.outcome, "wrong-password");
    }
    // The right password from yet another address is refused as well, with the time to wait.
    now += 1000;
    Json answer = ask(login("01712345678", "secret1"), "198.51.100.7");
    EXPECT_EQ(last.outcome, "rate-limited");
    // The clock is at 4 seconds and the first failure, made at 1 second, leaves the window at 61,
    // hence 57.
    EXPECT_EQ(answer["message"], "Too many failed logins. Try again in 57 seconds.");
    EXPECT_EQ(answer["retryAfter"], 57);

    // Exactly 60 seconds after the first failure, which pins the window's edge: a failure of that
    // age no longer counts. The two later ones still do, leaving the phone one below the limit.
    now = kStart + 1000 + 60000;  // the first failure has left the window
    answer = ask(login("01712345678", "secret1"), "198.51.100.7");
    EXPECT_EQ(answer["ok"], true);
    // A success clears the phone's count.
    for (int i = 0; i < 2; ++i) ask(login("01712345678", "wrong"), "198.51.100.8");
    // The clock has not moved, so without the clearing the two older failures and the two new ones
    // would make four and this login would be refused.
    EXPECT_EQ(ask(login("01712345678", "secret1"), "198.51.100.9")["ok"], true);
}

// Each guess names another phone, so no phone has more than one failure and only the address
// reaches three. The guessed numbers are not registered, which shows that unknown phones count as
// well.
TEST_F(RulesTest, FailedLoginsPerAddressCoverEveryPhone) {
    make(0, 3, 900);
    ask(reg("Rahim", "01712345678", "secret1"));
    for (const char* phone : {"01812345678", "01912345678", "01312345678"}) ask(login(phone, "guess"), "203.0.113.5");
    const Json answer = ask(login("01712345678", "secret1"), "203.0.113.5");
    EXPECT_EQ(last.outcome, "rate-limited");
    // No time has passed since the failures, so the wait is the whole window: 900 seconds, told as
    // 15 minutes.
    EXPECT_EQ(answer["message"], "Too many failed logins. Try again in 15 minutes.");
    EXPECT_EQ(ask(login("01712345678", "secret1"), "203.0.113.6")["ok"], true);  // another address
}

TEST_F(RulesTest, StoreFailureIsA503WithAMessage) {
    // Stands in for a database that fails at run time. Lookups and writes throw StoreError as they
    // would on a disk fault; replaceHash can stay empty because a login fails at its lookup,
    // before any hash could be replaced.
    struct BrokenStore final : Store {
        std::optional<Account> findAccount(const std::string&) override { throw StoreError("disk I/O error"); }
        bool addAccount(const Account&, const std::string&) override { throw StoreError("disk I/O error"); }
        DeviceOutcome recordDevice(std::int64_t, const std::string&, std::int64_t, unsigned) override {
            throw StoreError("disk I/O error");
        }
        void replaceHash(std::int64_t, const std::string&) override {}
    } broken;
    // Separate from the fixture's rules, so the requests below call answer directly; ask would go
    // to the working store.
    Rules brokenRules(broken, hasher, *limiter, 0, [this] { return now; });
    for (const std::string& body : {login("01712345678", "secret1"), reg("A", "01712345678", "secret1")}) {
        const ApiAnswer answer = brokenRules.answer(body, "192.0.2.1");
        // Unlike a refused login, which is a 200, a failing store shows in the HTTP status, and
        // the StoreError must not escape from answer.
        EXPECT_EQ(answer.status, 503);
        EXPECT_EQ(Json::parse(answer.body)["message"],
                  "The account service cannot use its database just now. Try again later.");
    }
}

// ---- Hash cost -------------------------------------------------------------------------------------

TEST(PasswordHasherTest, ACostChangeKeepsOldHashesAndUpgradesThemAtLogin) {
    // The sequence is that of a service restarted with a higher cost: register under the cheap
    // hasher, drop it, then log in under the dearer one over the same store.
    TempDb db;
    SqliteStore store(db.path);
    FailureLimiter limiter(10, std::chrono::seconds(60));
    std::int64_t now = kStart;
    {
        PasswordHasher cheap({1, 8 * 1024});
        Rules rules(store, cheap, limiter, 0, [&] { return now; });
        rules.answer(reg("Rahim", "01712345678", "secret1"), "c");
    }
    PasswordHasher dearer({2, 16 * 1024});
    // The stored hash text carries the cost it was made with, so the new hasher can see that it
    // differs from its own.
    EXPECT_TRUE(dearer.needsRehash(store.findAccount("01712345678")->passwordHash));
    Rules rules(store, dearer, limiter, 0, [&] { return now; });
    // The old hash must still verify, since its own parameters are used for that. Login is also
    // the moment when the plain password is at hand to make a new hash.
    EXPECT_EQ(Json::parse(rules.answer(login("01712345678", "secret1"), "c").body)["ok"], true);
    // Read from the store again, so the checks below see what was saved and not merely computed.
    const std::string upgraded = store.findAccount("01712345678")->passwordHash;
    EXPECT_FALSE(dearer.needsRehash(upgraded));
    EXPECT_TRUE(dearer.verify(upgraded, "secret1"));
}

// ---- Store ----------------------------------------------------------------------------------------

TEST(SqliteStoreTest, SchemaVersionWalAndReopening) {
    TempDb db;
    {
        SqliteStore store(db.path);
        // The store keeps the hash as text without verifying it, so a stub will do here.
        Account account{0, "Rahim", "01712345678", "$argon2id$x", kStart};
        EXPECT_TRUE(store.addAccount(account, "DEV-A"));
        EXPECT_FALSE(store.addAccount(account, "DEV-B"));  // the phone registers once
    }
    // A separate connection, opened after the store has closed, shows what is in the file itself
    // and not what the store reports.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.path.c_str(), &raw), SQLITE_OK);
    // Gives the first column of the first row as text, or an empty string when there is no row.
    // The value is copied before sqlite3_finalize, which ends the life of the text SQLite
    // returned.
    const auto single = [raw](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
        std::string value = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
        sqlite3_finalize(stmt);
        return value;
    };
    // WAL mode is recorded in the database file, so a new connection finds it without setting it.
    EXPECT_EQ(single("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(single("PRAGMA user_version"), std::to_string(kSchemaVersion));
    sqlite3_close(raw);
    SqliteStore reopened(db.path);
    const auto account = reopened.findAccount("01712345678");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name, "Rahim");
    // Still one: the second addAccount was refused and must not have left DEV-B behind.
    EXPECT_EQ(reopened.deviceCount(account->id), 1);
    EXPECT_FALSE(reopened.findAccount("01812345678"));
}

TEST(SqliteStoreTest, AFileOfALaterVersionOrNotSqliteIsRefused) {
    TempDb later;
    { SqliteStore store(later.path); }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(later.path.c_str(), &raw), SQLITE_OK);
    // The file was made by SqliteStore just before, so its version is all that is wrong with it.
    // The number counts as later only while kSchemaVersion is below 2 and has to rise with it.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_THROW(SqliteStore store(later.path), StoreError);

    TempDb garbage;
    {
        FILE* file = std::fopen(garbage.path.c_str(), "wb");
        ASSERT_TRUE(file);
        // SQLite recognises its files by a fixed header at the start, which this text lacks.
        std::fputs("this is no database, only some text that fills the first page of a file.................", file);
        std::fclose(file);
    }
    EXPECT_THROW(SqliteStore store(garbage.path), StoreError);
    // SQLite creates a missing file but not a missing folder, so the open itself fails.
    EXPECT_THROW(SqliteStore store("/nonexistent-folder/accounts.db"), StoreError);
}

}  // namespace
}  // namespace movra::accounts
