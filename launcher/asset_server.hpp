// The asset server: plain HTTP/1.x over TCP, answering from the carried tree.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "common/carried_tree.hpp"

namespace movra {

class LocalStore;

struct AssetServerCounters {
    std::uint64_t accepted = 0;      // connections accepted
    std::uint64_t open = 0;          // connections open now
    std::uint64_t answered = 0;      // answers written in full
    std::uint64_t headTimeouts = 0;  // connections closed because a head came too late
};

class AssetServer {
public:
    // `headDeadline` is the time a request head may take: for the first request
    // from the connection's acceptance, for later ones from their first byte.
    // With a `store` (which must outlive the server), it answers /local/ targets.
    AssetServer(const CarriedTree& tree, std::chrono::milliseconds headDeadline, LocalStore* store = nullptr);
    ~AssetServer();  // closes
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;

    // Opens, binds and listens on the IPv4 or IPv6 address and port; false on
    // any failure, including another socket already bound there. Once only.
    bool listen(const std::string& address, std::uint16_t port);
    // The bound port (useful after listening on port 0); 0 before listening.
    std::uint16_t port() const;

    // Serves the listener on a thread of its own, every connection concurrently.
    void serveInBackground();

    // Closes the listener and every open connection at once (with a reset, so
    // no TIME_WAIT stays on the port), without waiting for answers in progress,
    // then stops and joins the serving thread. May be called from another
    // thread while serving; later calls do nothing; the destructor calls it.
    void close();

    // Blocks until the server has had no open connection for `idle`; true then,
    // false when the server is closed first.
    bool waitUntilIdle(std::chrono::milliseconds idle);

    AssetServerCounters counters() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace movra
