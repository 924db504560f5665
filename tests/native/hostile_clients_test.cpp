// The asset server against hostile clients over loopback: stalled heads, many
// kept-alive connections, oversized heads, and clients that leave mid-answer.
// Counts and waits are bounded; no test runs longer than a few seconds.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/asset_server.hpp"
#include "launcher/request_head.hpp"

namespace movra {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---- Fixture tree -------------------------------------------------------------

CarriedFile carried(const char* path, std::string_view text) {
    return {path, reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

const std::string& page() {
    static const std::string bytes = "<!doctype html>" + std::string(4096, 'p');
    return bytes;
}

const std::string& bigFile() {
    // Far larger than the socket buffers: the answer stays in progress
    // while the client reads slowly.
    static const std::string bytes(32 * 1024 * 1024, 'b');
    return bytes;
}

const CarriedTree& tree() {
    static const CarriedFile files[] = {
        carried("app.js", "abcdefghijklmnopqrstuvwxyz"),
        carried("big.bin", bigFile()),
        carried("index.html", page()),
    };
    static const CarriedTree carriedTree{files, sizeof files / sizeof files[0]};
    return carriedTree;
}

// ---- Loopback client ------------------------------------------------------------

struct Reply {
    int status = 0;
    std::string head;
    std::string body;
};

class Connection {
public:
    // `receiveBuffer` > 0 shrinks the receive buffer before connecting.
    explicit Connection(std::uint16_t port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        timeval timeout{10, 0};  // reached only when something is wrong
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return connected_; }

    // False when the server stopped taking bytes (closed or reset).
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // One answer with a Content-Length body; nothing when the connection ends first.
    std::optional<Reply> read() {
        std::size_t end;
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return std::nullopt;
        Reply reply;
        reply.head = pending_.substr(0, end + 4);
        pending_.erase(0, end + 4);
        reply.status = std::stoi(reply.head.substr(9, 3));
        const std::size_t field = reply.head.find("Content-Length: ");
        const std::size_t length =
            field == std::string::npos ? 0 : std::stoul(reply.head.substr(field + 16));
        while (pending_.size() < length)
            if (!fill()) return std::nullopt;
        reply.body = pending_.substr(0, length);
        pending_.erase(0, length);
        return reply;
    }

    // Reads up to `count` bytes of whatever arrives.
    std::size_t readSome(std::size_t count) {
        std::size_t got = 0;
        while (got < count) {
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got), 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    // Reads until the server ends the connection; true when it did (orderly
    // or by reset), false when the wait ran out. Bytes read go to `received`.
    bool waitForEnd(std::string* received = nullptr) {
        while (true) {
            char buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
            if (received) received->append(buffer, static_cast<std::size_t>(n));
        }
    }

    void shutdownSending() { ::shutdown(fd_, SHUT_WR); }

    // Closes with a reset instead of an orderly close.
    void reset() {
        const linger abortive{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        close();
    }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    bool fill() {
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string pending_;
};

std::string get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

struct Serving {
    explicit Serving(std::chrono::milliseconds deadline) : server(tree(), deadline) {
        listening = server.listen("127.0.0.1", 0);
        server.serveInBackground();
    }
    std::uint16_t port() const { return server.port(); }

    AssetServer server;
    bool listening = false;
};

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 10s) {
    const auto until = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Both ends of every connection live in this process.
bool allowDescriptors(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    if (limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// A normal request on a fresh connection is answered in full.
void expectServed(std::uint16_t port) {
    Connection client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(get("/app.js")));
    const auto reply = client.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "abcdefghijklmnopqrstuvwxyz");
}

// ---- Stalled heads -------------------------------------------------------------------

TEST(HostileClients, StalledHeadsAreCutAtTheDeadlineWhileOthersAreServed) {
    constexpr int kStalled = 200;
    const auto deadline = 5s;  // the Launcher's
    ASSERT_TRUE(allowDescriptors(4 * kStalled + 64));
    Serving serving(std::chrono::duration_cast<std::chrono::milliseconds>(deadline));
    ASSERT_TRUE(serving.listening);

    std::vector<std::unique_ptr<Connection>> stalled;
    const auto opened = Clock::now();
    for (int i = 0; i < kStalled; ++i) {
        stalled.push_back(std::make_unique<Connection>(serving.port()));
        ASSERT_TRUE(stalled.back()->connected());
        ASSERT_TRUE(stalled.back()->send("GET /index.html HTTP/1.1\r\nHost: 127."));
    }
    ASSERT_TRUE(eventually([&] { return serving.server.counters().open == kStalled; }));

    // While every stalled head is held, a normal client is served, on fresh
    // connections and on one kept alive.
    Connection kept(serving.port());
    for (int round = 0; round < 5; ++round) {
        expectServed(serving.port());
        ASSERT_TRUE(kept.send(get("/")));
        const auto reply = kept.read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, page());
    }
    const AssetServerCounters during = serving.server.counters();
    EXPECT_EQ(during.headTimeouts, 0u);  // all served before any stalled head ran out
    EXPECT_GE(during.open, static_cast<std::uint64_t>(kStalled + 1));

    // Each stalled connection ends, unanswered, once its time is up; the
    // first was accepted after `opened`, so it cannot end before this.
    std::optional<Clock::time_point> firstEnded;
    for (auto& connection : stalled) {
        std::string received;
        EXPECT_TRUE(connection->waitForEnd(&received));
        EXPECT_EQ(received, "");
        if (!firstEnded) firstEnded = Clock::now();
    }
    EXPECT_GE(*firstEnded - opened, deadline);
    EXPECT_TRUE(eventually([&] { return serving.server.counters().headTimeouts == kStalled; }));

    // The kept-alive client was idle, not in a head: still open and served.
    ASSERT_TRUE(kept.send(get("/app.js")));
    const auto after = kept.read();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    expectServed(serving.port());
}

TEST(HostileClients, AStallAfterEarlierRequestsGetsItsOwnFullTime) {
    // The timer armed at acceptance wakes while the later head is still
    // within its own time: that head is cut a full deadline after its first byte.
    const auto deadline = 400ms;
    Serving serving(deadline);
    Connection client(serving.port());
    ASSERT_TRUE(client.send(get("/app.js")));
    ASSERT_TRUE(client.read());
    std::this_thread::sleep_for(deadline * 5 / 8);
    const auto firstByte = Clock::now();
    ASSERT_TRUE(client.send("GET /app.js HTTP/1.1\r\nHost: 127."));
    std::string received;
    EXPECT_TRUE(client.waitForEnd(&received));
    EXPECT_GE(Clock::now() - firstByte, deadline);
    EXPECT_EQ(received, "");
    EXPECT_EQ(serving.server.counters().headTimeouts, 1u);
}

TEST(HostileClients, AClientHoldingOnAfterItsLastAnswerIsResetAfterTheGrace) {
    // The head deadline is far off; the grace after a last answer is shorter
    // and still ends the connection.
    Serving serving(60000ms);
    Connection client(serving.port());
    const auto asked = Clock::now();
    ASSERT_TRUE(client.send("GET /app.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const auto reply = client.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(client.waitForEnd());  // the client never closes; the server does
    const auto held = Clock::now() - asked;
    EXPECT_GE(held, 2s);
    EXPECT_LT(held, 60s);
    EXPECT_TRUE(eventually([&] { return serving.server.counters().open == 0; }));
}

// ---- Many connections -------------------------------------------------------------------

TEST(HostileClients, AThousandKeptAliveConnectionsAreAllServed) {
    constexpr int kClients = 1000;
    ASSERT_TRUE(allowDescriptors(2 * kClients + 64))
        << "needs " << 2 * kClients + 64 << " open files (ulimit -n)";
    Serving serving(5000ms);
    ASSERT_TRUE(serving.listening);

    std::vector<std::unique_ptr<Connection>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Connection>(serving.port()));
        ASSERT_TRUE(clients.back()->connected()) << "client " << i;
    }
    // Two rounds: every request sent first, then every answer read; the
    // second round proves each connection was kept.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (auto& client : clients) ASSERT_TRUE(client->send(get("/")));
        int served = 0;
        for (auto& client : clients) {
            const auto reply = client->read();
            if (reply && reply->status == 200 && reply->body == page()) ++served;
        }
        EXPECT_EQ(served, kClients);
    }
    // An answer counts once its write has completed on the server's side.
    EXPECT_TRUE(eventually([&] { return serving.server.counters().answered == 2 * kClients; }));
    const AssetServerCounters counters = serving.server.counters();
    EXPECT_EQ(counters.accepted, static_cast<std::uint64_t>(kClients));
    EXPECT_EQ(counters.open, static_cast<std::uint64_t>(kClients));

    clients.clear();
    EXPECT_TRUE(eventually([&] { return serving.server.counters().open == 0; }));
    expectServed(serving.port());
}

// ---- Oversized heads ----------------------------------------------------------------------

TEST(HostileClients, OversizedHeadsAreRefusedAndTheServerGoesOn) {
    std::string manyLines = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; manyLines.size() < 1024 * 1024; ++i)
        manyLines += "X-Fill-" + std::to_string(i) + ": " + std::string(64, 'f') + "\r\n";
    manyLines += "\r\n";

    struct Row {
        const char* name;
        std::string head;
    };
    const Row rows[] = {
        {"1 MB head of many lines", manyLines},
        {"1 MB head without a line end", "GET /" + std::string(1024 * 1024, 'a')},
        {"64 KB header line", "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(64 * 1024, 'l') + "\r\n\r\n"},
        {"64 KB request line", "GET /" + std::string(64 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"64 KB field name", "GET / HTTP/1.1\r\nHost: x\r\n" + std::string(64 * 1024, 'n') + ": v\r\n\r\n"},
        // Neither the request line nor the fields reach the limit alone.
        {"40 KB request line and 30 KB of fields", "GET /" + std::string(40 * 1024, 'a') +
                                                      " HTTP/1.1\r\nHost: x\r\nX-Pad: " +
                                                      std::string(30 * 1024, 'p') + "\r\n\r\n"},
    };
    Serving serving(5000ms);
    ASSERT_TRUE(serving.listening);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Connection client(serving.port());
        ASSERT_TRUE(client.connected());
        // The server answers once it has read its limit, while the rest is
        // still on its way: send from another thread, read here.
        std::thread sender([&] {
            client.send(row.head);
            client.shutdownSending();
        });
        const auto reply = client.read();
        sender.join();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 431);
        EXPECT_NE(reply->head.find("Connection: close\r\n"), std::string::npos);
        EXPECT_TRUE(client.waitForEnd());
        expectServed(serving.port());
    }

    // Just under the limit is still a request like any other.
    const std::string prefix = "GET /app.js HTTP/1.1\r\nHost: x\r\nX-Fill: ";
    const std::string fits = prefix + std::string(kHeadLimit - prefix.size() - 4, 'f') + "\r\n\r\n";
    ASSERT_EQ(fits.size(), kHeadLimit);
    Connection client(serving.port());
    ASSERT_TRUE(client.send(fits));
    const auto reply = client.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "abcdefghijklmnopqrstuvwxyz");
}

// ---- Leaving mid-answer ------------------------------------------------------------------------

TEST(HostileClients, ClientsLeavingMidAnswerEndTheirSessionsOnly) {
    Serving serving(5000ms);
    ASSERT_TRUE(serving.listening);

    // Some close in an orderly way with bytes unread, some reset, all in
    // the middle of a 32 MB answer.
    constexpr int kLeaving = 20;
    std::vector<std::unique_ptr<Connection>> leaving;
    for (int i = 0; i < kLeaving; ++i) {
        leaving.push_back(std::make_unique<Connection>(serving.port(), 16 * 1024));
        ASSERT_TRUE(leaving.back()->send(get("/big.bin")));
    }
    for (auto& client : leaving) ASSERT_GT(client->readSome(100 * 1024), 0u);
    ASSERT_EQ(serving.server.counters().answered, 0u);

    Connection kept(serving.port());  // a kept-alive client that stays
    ASSERT_TRUE(kept.send(get("/app.js")));
    ASSERT_TRUE(kept.read());

    for (int i = 0; i < kLeaving; ++i) {
        if (i % 2 == 0) leaving[i]->close();
        else leaving[i]->reset();
    }
    EXPECT_TRUE(eventually([&] { return serving.server.counters().open == 1; }));
    const AssetServerCounters counters = serving.server.counters();
    EXPECT_EQ(counters.answered, 1u);  // none of the cut answers counts as written
    EXPECT_EQ(counters.accepted, static_cast<std::uint64_t>(kLeaving + 1));

    ASSERT_TRUE(kept.send(get("/")));
    const auto reply = kept.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, page());
    expectServed(serving.port());
}

}  // namespace
}  // namespace movra
