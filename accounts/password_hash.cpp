/*
 * Wraps libsodium's argon2id string functions with a cost fixed at construction. The constructor
 * also makes one real hash, which shows at start-up that the memory suffices and later serves
 * `verifyDummy`. The other methods only read the cost and that hash.
 */
#include "accounts/password_hash.hpp"

#include <stdexcept>

#include <sodium.h>

namespace movra::accounts {

PasswordHasher::PasswordHasher(HashCost cost) : cost_(cost) {
    // A second start returns 1, which is fine; only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    if (cost.ops < crypto_pwhash_OPSLIMIT_MIN || cost.ops > crypto_pwhash_OPSLIMIT_MAX ||
        cost.memBytes < crypto_pwhash_MEMLIMIT_MIN || cost.memBytes > crypto_pwhash_MEMLIMIT_MAX)
        throw std::runtime_error("argon2id cost out of range");
    // A hash of a random password nobody knows.
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    const auto made = hash({reinterpret_cast<const char*>(secret), sizeof secret});
    // Unlike a plain memset, this wipe is not optimised away.
    sodium_memzero(secret, sizeof secret);
    if (!made) throw std::runtime_error("not enough memory for one argon2id hash");
    dummy_ = *made;
}

std::optional<std::string> PasswordHasher::hash(std::string_view password) const {
    char out[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so equal passwords give different strings and hashes cannot be
    // compared directly.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost_.ops, cost_.memBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool PasswordHasher::verify(const std::string& stored, std::string_view password) const {
    // Also false when `stored` is malformed or memory runs out.
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verifyDummy(std::string_view password) const { verify(dummy_, password); }

bool PasswordHasher::needsRehash(const std::string& stored) const {
    return crypto_pwhash_str_needs_rehash(stored.c_str(), cost_.ops, cost_.memBytes) != 0;
}

}  // namespace movra::accounts
