/*
 * Keeps, per key, the moments of its latest failures, oldest first and at most `limit_` of them,
 * so the front entry alone tells when a full key may try again. Asking, recording and sweeping
 * prune expired moments before they judge a key. The public calls hold the one mutex throughout,
 * and `prune` and `sweep` rely on that.
 */
#include "accounts/failure_limit.hpp"

#include <algorithm>

namespace movra::accounts {

// A limit of 0 becomes 1, because `blockedFor` would otherwise read the front of an empty queue.
FailureLimiter::FailureLimiter(unsigned limit, std::chrono::milliseconds window)
    : limit_(std::max(1u, limit)), window_(window.count()) {}

void FailureLimiter::prune(std::deque<Millis>& times, Millis now) const {
    while (!times.empty() && times.front() + window_ <= now) times.pop_front();
}

FailureLimiter::Millis FailureLimiter::blockedFor(const std::string& key, Millis now) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = failures_.find(key);
    if (found == failures_.end()) return 0;
    prune(found->second, now);
    if (found->second.size() < limit_) return 0;
    // Above 0 here, since pruning removed every moment whose window is over. With limit 3, window
    // 1000 and failures at 100, 200 and 300, a call at 400 gives 100 + 1000 - 400 = 700.
    return found->second.front() + window_ - now;
}

void FailureLimiter::recordFailure(const std::string& key, Millis now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& times = failures_[key];
    prune(times, now);
    times.push_back(now);
    while (times.size() > limit_) times.pop_front();  // older ones no longer decide
    if (failures_.size() >= sweepAt_) sweep(now);
}

void FailureLimiter::clear(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.erase(key);
}

std::size_t FailureLimiter::keys() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_.size();
}

// Drops keys whose failures have all left the window; memory follows the
// number of keys that failed within one window.
void FailureLimiter::sweep(Millis now) {
    for (auto it = failures_.begin(); it != failures_.end();) {
        prune(it->second, now);
        it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
    // Doubling keeps sweeps rare as the map grows: 3000 keys left put the next sweep at 6000.
    sweepAt_ = std::max<std::size_t>(1024, failures_.size() * 2);
}

}  // namespace movra::accounts
