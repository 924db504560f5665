// The store in one SQLite file: WAL journal, every statement prepared once
// with bound parameters, the schema made and upgraded through user_version.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "accounts/store.hpp"

struct sqlite3;

namespace movra::accounts {

// The schema version this program writes; a file of a later version is refused.
inline constexpr int kSchemaVersion = 1;

class SqliteStore final : public Store {
public:
    // Opens or makes the file and brings its schema up to date; throws
    // StoreError with the reason when it cannot.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<Account> findAccount(const std::string& phone) override;
    bool addAccount(const Account& account, const std::string& deviceId) override;
    DeviceOutcome recordDevice(std::int64_t accountId, const std::string& deviceId, std::int64_t now,
                               unsigned maxDevices) override;
    void replaceHash(std::int64_t accountId, const std::string& passwordHash) override;

    // The devices of an account (for the tests and the operator).
    int deviceCount(std::int64_t accountId);

    struct Statements;  // the prepared statements, in sqlite_store.cpp

private:
    std::mutex mutex_;  // one connection, one caller at a time
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
};

}  // namespace movra::accounts
