// Password hashing: argon2id through libsodium's password-hashing string API.
// The stored string carries its own salt and cost, so a change of cost leaves
// older hashes verifiable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace movra::accounts {

struct HashCost {
    unsigned long long ops = 2;        // passes over memory
    std::size_t memBytes = 64u << 20;  // memory per hash
};

class PasswordHasher {
public:
    // Throws std::runtime_error when libsodium cannot start or the cost is
    // outside what argon2id takes.
    explicit PasswordHasher(HashCost cost);

    // The storable hash, or nothing when memory ran out.
    std::optional<std::string> hash(std::string_view password) const;
    // True when `stored` is a hash of `password`.
    bool verify(const std::string& stored, std::string_view password) const;
    // Does the work of a verification against a hash of the current cost, so
    // that a login for an unknown phone takes as long as a wrong password.
    void verifyDummy(std::string_view password) const;
    // True when `stored` was made with another cost than the current one.
    bool needsRehash(const std::string& stored) const;

    HashCost cost() const { return cost_; }

private:
    HashCost cost_;
    std::string dummy_;
};

}  // namespace movra::accounts
