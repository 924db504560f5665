// What the rules ask of storage: accounts by phone, and the devices each
// account has logged in from. Times are milliseconds since 1970 (UTC).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace movra::accounts {

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string phone;  // normalised: 11 digits
    std::string passwordHash;
    std::int64_t registeredAt = 0;
};

enum class DeviceOutcome {
    Known,         // seen before: its last-seen time moved on
    Added,         // a new device of the account
    LimitReached,  // a new device, refused: the account has its most devices
};

// Storage that cannot do what is asked (disk full, file unreadable).
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every member may be called from several threads at once.
class Store {
public:
    virtual ~Store() = default;
    virtual std::optional<Account> findAccount(const std::string& phone) = 0;
    // Adds the account with its first device; false when the phone is taken.
    virtual bool addAccount(const Account& account, const std::string& deviceId) = 0;
    // Records a login from `deviceId` at `now`; `maxDevices` 0 means no limit.
    virtual DeviceOutcome recordDevice(std::int64_t accountId, const std::string& deviceId, std::int64_t now,
                                       unsigned maxDevices) = 0;
    virtual void replaceHash(std::int64_t accountId, const std::string& passwordHash) = 0;
};

}  // namespace movra::accounts
