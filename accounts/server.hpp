// The account service's sockets: a listener on one event-loop thread, a
// session per connection that reads a request within its deadline and
// writes the answer, and a pool of worker threads where the rules (password
// hashing, the database) run, so that slow hashes never hold up the loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "accounts/http_answer.hpp"
#include "accounts/rules.hpp"

namespace movra::accounts {

struct ServerOptions {
    // Time a request may take from its first byte (from acceptance for a
    // connection's first request) to its last, and an answer to be taken.
    std::chrono::milliseconds deadline{5000};
    // A kept-alive connection waits this long for its next request.
    std::chrono::milliseconds idleLimit{60000};
    unsigned workers = 1;
    // Requests waiting for a worker; beyond this, 503 at once.
    std::size_t maxQueued = 1024;
    // The client address of a request from loopback is its X-Real-IP field.
    bool trustProxy = false;
};

// One line's worth of what happened to a request.
struct RequestRecord {
    std::string client;  // address
    int status = 0;
    std::string action;
    std::string outcome;
    std::string phone;  // masked
    std::chrono::microseconds took{0};
};

using RequestLog = std::function<void(const RequestRecord&)>;

class AccountServer {
public:
    AccountServer(Rules& rules, CorsPolicy cors, ServerOptions options, RequestLog log);
    ~AccountServer();  // stops and waits
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    // Binds and listens on the IPv4 or IPv6 address; false with `error` set.
    bool listen(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t port() const;

    // Stops when the process gets SIGTERM or SIGINT.
    void stopOnSignals();
    // Serves on the calling thread until stopped and every answer in progress
    // is written.
    void run();
    // Stops accepting, ends idle connections, lets answers in progress finish
    // (for at most a few seconds). Any thread.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace movra::accounts
