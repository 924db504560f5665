// Failed logins counted per key (a phone, a client address) in a sliding
// window: once a key has `limit` failures within the window, it is refused
// until the oldest of them leaves the window. The time is given by the caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace movra::accounts {

class FailureLimiter {
public:
    using Millis = std::int64_t;  // a moment, in milliseconds

    FailureLimiter(unsigned limit, std::chrono::milliseconds window);

    // Milliseconds until `key` may try again; 0 when it may now.
    Millis blockedFor(const std::string& key, Millis now);
    void recordFailure(const std::string& key, Millis now);
    void clear(const std::string& key);
    // Keys with failures still in the window (the rest are dropped as they age).
    std::size_t keys();

private:
    void prune(std::deque<Millis>& times, Millis now) const;
    void sweep(Millis now);

    const unsigned limit_;
    const Millis window_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Millis>> failures_;
    std::size_t sweepAt_ = 1024;  // the key count that triggers the next sweep
};

}  // namespace movra::accounts
