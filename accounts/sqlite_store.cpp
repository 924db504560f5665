/*
 * Keeps accounts and their devices in one SQLite file through a single connection, which the
 * public methods share under one mutex. Opening configures the connection, brings the schema up to
 * date and only then prepares the statements, which are reused until closing. Using resets a
 * statement after each use, and changes that span several statements go through inTransaction,
 * which commits on return and rolls back on an exception. SQLite failures become StoreError,
 * except that run() returns constraint failures to its caller.
 */
#include "accounts/sqlite_store.hpp"

#include <sqlite3.h>

#include <functional>
#include <string_view>
#include <vector>

namespace movra::accounts {

namespace {

// ---- Schema -----------------------------------------------------------------------------------

// Step N brings a file from user_version N to N + 1; each runs in one transaction.
const std::vector<const char*>& schemaSteps() {
    // The unique phone lets addAccount detect a taken number without looking first. The cascade
    // works only while the connection has foreign_keys on.
    static const std::vector<const char*> steps = {
        "CREATE TABLE accounts ("
        "  id INTEGER PRIMARY KEY,"
        "  phone TEXT NOT NULL UNIQUE,"
        "  name TEXT NOT NULL,"
        "  password_hash TEXT NOT NULL,"
        "  registered_at INTEGER NOT NULL);"
        "CREATE TABLE devices ("
        "  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
        "  device_id TEXT NOT NULL,"
        "  first_seen INTEGER NOT NULL,"
        "  last_seen INTEGER NOT NULL,"
        "  PRIMARY KEY (account_id, device_id)) WITHOUT ROWID;",
    };
    return steps;
}

static_assert(kSchemaVersion == 1, "a new schema version needs its step in schemaSteps");

// ---- Statements -------------------------------------------------------------------------------

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the parameters in order, from 1.
    Statement& bind(int index, std::string_view text) {
        check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    // True while a row is at hand.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(sqlite3_errmsg(db_));
    }
    // SQLITE_DONE, or SQLITE_CONSTRAINT for a broken uniqueness; other errors throw.
    int run() {
        const int rc = sqlite3_step(stmt_);
        // Extended codes carry the kind of constraint in the upper bits: a broken UNIQUE is 2067,
        // and 2067 & 0xff is 19, SQLITE_CONSTRAINT. A caller that needs the row written must
        // compare the result, as nothing is thrown.
        if (rc == SQLITE_DONE || (rc & 0xff) == SQLITE_CONSTRAINT) return rc & 0xff;
        throw StoreError(sqlite3_errmsg(db_));
    }
    std::string text(int column) const {
        // The text is fetched before its length because fetching may convert the value. It is
        // copied because SQLite's pointer ends with the next step or reset.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : "";
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the use of it ends, however it ends.
struct Using {
    explicit Using(Statement& s) : statement(s) {}
    // A SELECT left on a row would hold its read transaction open, so the reset must also happen
    // on early returns and exceptions.
    ~Using() { statement.reset(); }
    Statement* operator->() { return &statement; }
    Statement& statement;
};

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StoreError(reason);
    }
}

int userVersion(sqlite3* db) {
    Statement query(db, "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

}  // namespace

struct SqliteStore::Statements {
    // Preparing compiles against the tables, so the schema steps must have run by now.
    explicit Statements(sqlite3* db)
        : begin(db, "BEGIN IMMEDIATE"),
          commit(db, "COMMIT"),
          rollback(db, "ROLLBACK"),
          findAccount(db, "SELECT id, name, phone, password_hash, registered_at FROM accounts WHERE phone = ?1"),
          addAccount(db, "INSERT INTO accounts (phone, name, password_hash, registered_at) VALUES (?1, ?2, ?3, ?4)"),
          touchDevice(db, "UPDATE devices SET last_seen = ?3 WHERE account_id = ?1 AND device_id = ?2"),
          countDevices(db, "SELECT count(*) FROM devices WHERE account_id = ?1"),
          addDevice(db, "INSERT INTO devices (account_id, device_id, first_seen, last_seen) VALUES (?1, ?2, ?3, ?3)"),
          replaceHash(db, "UPDATE accounts SET password_hash = ?2 WHERE id = ?1") {}

    Statement begin, commit, rollback;
    Statement findAccount, addAccount, touchDevice, countDevices, addDevice, replaceHash;
};

namespace {

// Runs `work` in one write transaction, rolled back when it throws.
template <class Work>
auto inTransaction(SqliteStore::Statements& s, sqlite3* db, Work work) {
    {
        // IMMEDIATE takes the write lock at once, so no other connection can write between the
        // work's reads and its own writes. A failed BEGIN leaves nothing to roll back, hence its
        // place outside the try.
        Using begin(s.begin);
        begin->run();
    }
    try {
        // A normal return commits whatever its value, even false; only an exception undoes the
        // work.
        auto result = work();
        Using commit(s.commit);
        commit->run();
        return result;
    } catch (...) {
        // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is
        // then on again and a second ROLLBACK would fail. A failure in here is swallowed so that
        // the first error is rethrown.
        if (!sqlite3_get_autocommit(db)) {
            Using rollback(s.rollback);
            try {
                rollback->run();
            } catch (const StoreError&) {
            }
        }
        throw;
    }
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, so each method must hold mutex_
    // while using it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path + ": " + reason);
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 5000);
        exec(db_, "PRAGMA journal_mode = WAL");
        exec(db_, "PRAGMA synchronous = FULL");
        exec(db_, "PRAGMA foreign_keys = ON");
        const int version = userVersion(db_);
        if (version > kSchemaVersion)
            throw StoreError(path + " was written by a later version (schema " + std::to_string(version) + ")");
        // A new file reports version 0, so step 0 runs and stores 1; a file already at 1 skips the
        // loop. The number is written in the step's own transaction, so a crash can't leave tables
        // and version disagreeing.
        for (int step = version; step < kSchemaVersion; ++step) {
            exec(db_, "BEGIN IMMEDIATE");
            try {
                exec(db_, schemaSteps()[static_cast<std::size_t>(step)]);
                exec(db_, ("PRAGMA user_version = " + std::to_string(step + 1)).c_str());
                exec(db_, "COMMIT");
            } catch (...) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
        statements_ = std::make_unique<Statements>(db_);
    } catch (const StoreError& e) {
        // The destructor doesn't run when the constructor throws. Statements go first, since
        // sqlite3_close refuses a connection that still has some.
        statements_.reset();
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot use " + path + ": " + e.what());
    }
}

SqliteStore::~SqliteStore() {
    statements_.reset();
    sqlite3_close(db_);  // the last connection folds the WAL back into the file
}

std::optional<Account> SqliteStore::findAccount(const std::string& phone) {
    // Declared before the guard and so destroyed after it: the statement is reset while the lock
    // is still held.
    std::lock_guard<std::mutex> lock(mutex_);
    Using find(statements_->findAccount);
    find->bind(1, phone);
    if (!find->step()) return std::nullopt;
    Account account;
    account.id = find->integer(0);
    account.name = find->text(1);
    account.phone = find->text(2);
    account.passwordHash = find->text(3);
    account.registeredAt = find->integer(4);
    return account;
}

bool SqliteStore::addAccount(const Account& account, const std::string& deviceId) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statements& s = *statements_;
    return inTransaction(s, db_, [&] {
        Using add(s.addAccount);
        add->bind(1, account.phone).bind(2, account.name).bind(3, account.passwordHash).bind(4, account.registeredAt);
        if (add->run() == SQLITE_CONSTRAINT) return false;
        Using device(s.addDevice);
        device->bind(1, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_)))
            .bind(2, deviceId)
            .bind(3, account.registeredAt);
        // run() only returns a constraint failure, so it is thrown here to take back the new
        // account as well.
        if (device->run() != SQLITE_DONE) throw StoreError("cannot record the device");
        return true;
    });
}

DeviceOutcome SqliteStore::recordDevice(std::int64_t accountId, const std::string& deviceId, std::int64_t now,
                                        unsigned maxDevices) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statements& s = *statements_;
    return inTransaction(s, db_, [&] {
        {
            Using touch(s.touchDevice);
            touch->bind(1, accountId).bind(2, deviceId).bind(3, now).run();
        }
        // Tells whether the UPDATE matched a row, so it must be read before another write. Known
        // devices pass even at the limit: with maxDevices 2 and two stored, both stay Known, while
        // a third meets 2 >= 2 and gets LimitReached.
        if (sqlite3_changes(db_) > 0) return DeviceOutcome::Known;
        if (maxDevices > 0) {
            Using count(s.countDevices);
            count->bind(1, accountId);
            if (count->step() && count->integer(0) >= static_cast<std::int64_t>(maxDevices))
                return DeviceOutcome::LimitReached;
        }
        Using add(s.addDevice);
        add->bind(1, accountId).bind(2, deviceId).bind(3, now);
        if (add->run() != SQLITE_DONE) throw StoreError("cannot record the device");
        return DeviceOutcome::Added;
    });
}

void SqliteStore::replaceHash(std::int64_t accountId, const std::string& passwordHash) {
    std::lock_guard<std::mutex> lock(mutex_);
    Using replace(statements_->replaceHash);
    // A single UPDATE is its own transaction. An unknown id matches no row and raises no error.
    replace->bind(1, accountId).bind(2, passwordHash).run();
}

int SqliteStore::deviceCount(std::int64_t accountId) {
    std::lock_guard<std::mutex> lock(mutex_);
    Using count(statements_->countDevices);
    count->bind(1, accountId);
    // count(*) gives a row even when nothing matches, so an unknown account yields 0.
    return count->step() ? static_cast<int>(count->integer(0)) : 0;
}

}  // namespace movra::accounts
