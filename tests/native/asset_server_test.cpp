// The asset server's sessions over loopback sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "common/sha256.hpp"
#include "launcher/asset_server.hpp"
#include "launcher/local_store.hpp"

namespace movra {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---- Fixture tree ---------------------------------------------------------------

CarriedFile carried(const char* path, std::string_view text) {
    // Passes on just the view's address and length, so the text behind it has to outlive the tree.
    // The callers in tree() meet that with string literals and the static string from bigFile().
    return {path, reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

const std::string& bigFile() {
    // Larger than any socket buffer, so an unread answer stays in progress.
    static const std::string bytes(32 * 1024 * 1024, 'b');
    return bytes;
}

// The fixed content that the tests compare answers with. The tree and its file array are function
// statics, so the returned reference stays valid for every server built on it. Building the array
// calls bigFile() once, which allocates the 32 MiB string on first use.
const CarriedTree& tree() {
    static const CarriedFile files[] = {
        carried("app.js", "abcdefghijklmnopqrstuvwxyz"),
        carried("big.bin", bigFile()),
        carried("index.html", "<!doctype html>\n"),
        carried("sw.js", "self.x=1;"),
    };
    static const CarriedTree carriedTree{files, sizeof files / sizeof files[0]};
    return carriedTree;
}

// ---- A blocking test client --------------------------------------------------------

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    // A missing field and an empty one both give "", which lets the tests check for absence by
    // comparing with "".
    std::string header(const std::string& name) const {
        auto found = headers.find(name);
        return found == headers.end() ? "" : found->second;
    }
};

// One connection driven in lockstep by a test. read() takes bytes through pending_, while
// waitForClose() and quiet() look at the socket itself, so anything read() has left in pending_ is
// invisible to those two. Sockets block, with a receive timeout as the way out of a hang.
class Client {
public:
    // `receiveBuffer` > 0 shrinks the socket's receive buffer before connecting.
    explicit Client(std::uint16_t port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // This has to come before connect(), because the receive window offered to the server is
        // settled from the buffer size during the handshake. A small window makes the server's
        // writes stall early when the test does not read.
        if (receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        timeval timeout{10, 0};  // no test waits this long unless something is wrong
        // After the timeout recv() fails with EAGAIN, which turns into false from fill() and
        // waitForClose() and an empty optional from read(), so a silent server fails a test rather
        // than hanging it.
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The result is kept rather than asserted, since one test expects the connection to be
        // refused.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { closeNow(); }

    bool connected() const { return connected_; }

    void send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
            // to a closed connection into an error return; without it SIGPIPE would end the whole
            // test process.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            // An error ends the sending silently. A server may answer and close before it has
            // taken a whole oversized request, and the test then judges by the answer it reads.
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    // One answer; a HEAD answer has no body whatever its Content-Length.
    std::optional<Reply> read(bool head = false) {
        std::size_t end;
        // Collects bytes until the blank line that ends a head. Several answers may already be
        // waiting in pending_, in which case no receive happens at all.
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return std::nullopt;
        Reply reply;
        // Keeps the CRLF of the last field but not the blank line, so every line in headText ends
        // in CRLF and the field loop finds a lineEnd each time and stops exactly at the end of the
        // text.
        const std::string headText = pending_.substr(0, end + 2);
        pending_.erase(0, end + 4);
        // "HTTP/1.1 " takes nine characters, so the three status digits stand at positions 9 to
        // 11.
        reply.status = std::stoi(headText.substr(9, 3));
        std::size_t line = headText.find("\r\n") + 2;
        while (line < headText.size()) {
            const std::size_t lineEnd = headText.find("\r\n", line);
            const std::string field = headText.substr(line, lineEnd - line);
            const std::size_t colon = field.find(':');
            std::string name = field.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // For "Content-Length: 26" the colon is at 14 and the first non-space after it at 16,
            // which leaves "26". A repeated field name overwrites the earlier value.
            reply.headers[name] = field.substr(field.find_first_not_of(' ', colon + 1));
            line = lineEnd + 2;
        }
        // An interim 100 answer has neither a body nor a Content-Length, and std::stoul would
        // throw on the empty string. The final answer is left for the next call to read().
        if (reply.status == 100) return reply;
        // Every other answer read without `head` must carry a Content-Length, as std::stoul throws
        // when it is missing. For HEAD the announced length is ignored; waiting for that many
        // bytes would run into the timeout.
        const std::size_t length = head ? 0 : std::stoul(reply.header("content-length"));
        while (pending_.size() < length)
            if (!fill()) return std::nullopt;
        reply.body = pending_.substr(0, length);
        // Removes just this body. Bytes beyond it belong to the next pipelined answer and stay for
        // the next read().
        pending_.erase(0, length);
        return reply;
    }

    // Reads until the server closes; true when it closed (orderly or reset),
    // false when the wait ran out. Bytes read on the way are in `received`.
    bool waitForClose(std::string* received = nullptr) {
        while (true) {
            char buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            // A reset counts as closed because a server that closes with unread input may cause
            // one instead of an orderly end. A timeout sets EAGAIN and so gives false.
            if (n < 0) return errno == ECONNRESET;
            if (received) received->append(buffer, static_cast<std::size_t>(n));
        }
    }

    // True when nothing has arrived and the connection is still open.
    bool quiet() {
        char byte;
        // MSG_DONTWAIT overrides the receive timeout and returns at once; MSG_PEEK leaves an
        // arrived byte in place for a later read. An orderly close returns 0 here and therefore
        // does not count as quiet.
        const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    // Closes one direction only: the server sees the end of the input, while the client can still
    // receive the rest of an answer and notice the server's own close.
    void shutdownSending() { ::shutdown(fd_, SHUT_WR); }

    void closeNow() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the descriptor as gone, so the destructor does not close it a second time after an
        // explicit call, when the number might already belong to another socket.
        fd_ = -1;
    }

private:
    // Appends whatever one receive brings. Closing, errors and the timeout all give false, so
    // read() cannot tell them apart.
    bool fill() {
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    // Bytes received but not yet handed out. They carry over between calls to read(), which is
    // what makes pipelined answers work.
    std::string pending_;
};

// `extra` holds whole field lines, each with its own CRLF, such as "Connection: close\r\n". The
// last CRLF added here is the blank line that ends the head.
std::string get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// A server on an ephemeral loopback port.
struct Serving {
    explicit Serving(std::chrono::milliseconds deadline = 10s) : server(tree(), deadline) {
        // Port 0 lets the system choose a free port, so tests do not collide; port() then tells
        // which one. The outcome is stored because a constructor cannot use ASSERT_TRUE, which
        // returns from the function.
        listening = server.listen("127.0.0.1", 0);
        server.serveInBackground();
    }
    std::uint16_t port() const { return server.port(); }

    AssetServer server;
    bool listening = false;
};

// Binds a plain socket to the address and port; true when the bind succeeds.
bool plainBind(const char* address, std::uint16_t port, bool reuseAddress, bool reusePort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    if (reuseAddress) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (reusePort) setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, address, &where.sin_addr);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    ::close(fd);
    return bound;
}

// Waits up to five seconds for a condition the server reaches on its own thread.
template <class Condition>
bool eventually(Condition condition) {
    // The steady clock keeps the limit unaffected by changes to the system time. The condition is
    // tried before the limit is looked at, so one that already holds returns without sleeping.
    const auto limit = Clock::now() + 5s;
    while (!condition()) {
        if (Clock::now() > limit) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

long long millisSince(Clock::time_point start) {
    // The cast drops fractions: 299.9 ms counts as 299. A check for at least 300 therefore passes
    // only when 300 full milliseconds have gone by.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// ---- Keep-alive and HEAD -------------------------------------------------------------------

TEST(AssetServer, KeepAliveServesSeveralRequestsOnOneConnection) {
    Serving serving;
    ASSERT_TRUE(serving.listening);
    Client client(serving.port());
    ASSERT_TRUE(client.connected());

    client.send(get("/"));
    auto first = client.read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, "<!doctype html>\n");
    EXPECT_EQ(first->header("content-type"), "text/html; charset=utf-8");
    EXPECT_FALSE(first->header("date").empty());
    // HTTP/1.1 connections persist by default, so the answer needs no Connection field to say so.
    EXPECT_EQ(first->header("connection"), "");

    // Two pipelined requests in one write: answered in order.
    client.send(get("/app.js") + get("/sw.js"));
    // Both answers may arrive in one receive; the second read() then works entirely from what the
    // first left in pending_.
    auto second = client.read();
    auto third = client.read();
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->body, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(third->body, "self.x=1;");

    // Connection: close is honoured: the last answer says so, then the
    // connection ends once the client has closed its side.
    client.send(get("/app.js", "Connection: close\r\n"));
    auto last = client.read();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 200);
    EXPECT_EQ(last->header("connection"), "close");
    client.shutdownSending();
    EXPECT_TRUE(client.waitForClose());

    // The client can have the last answer in hand before the server's thread has counted it, hence
    // the wait. The four are "/", "/app.js", "/sw.js" and "/app.js" again.
    EXPECT_TRUE(eventually([&] { return serving.server.counters().answered == 4; }));
    EXPECT_EQ(serving.server.counters().accepted, 1u);
}

TEST(AssetServer, HeadSendsTheHeadWithoutABody) {
    Serving serving;
    Client client(serving.port());
    client.send("HEAD /app.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    auto head = client.read(/*head=*/true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // The length is that of the 26 letters a GET would return, although none of them are sent.
    EXPECT_EQ(head->header("content-length"), "26");
    EXPECT_EQ(head->header("accept-ranges"), "bytes");
    // Had any body bytes followed, they would garble the next answer.
    client.send(get("/sw.js"));
    auto next = client.read();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(next->body, "self.x=1;");
}

// ---- What the session reads ---------------------------------------------------------------

TEST(AssetServer, AnswersRequestsByTheirFraming) {
    struct Row {
        const char* name;
        std::string request;
        int status;
        bool keepsConnection;
        const char* connectionHeader;
    };
    // The limits are exceeded clearly: 70000 bytes against 65536 for a head, and 2000000 against
    // 1048576 for a body. The row with the large body sends nothing after its head, so the 413 has
    // to come from the declared length alone.
    const Row rows[] = {
        {"HTTP/1.0 closes by default", "GET /app.js HTTP/1.0\r\n\r\n", 200, false, "close"},
        {"HTTP/1.0 keep-alive", "GET /app.js HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, true,
         "keep-alive"},
        {"body is read and dropped", "POST /app.js HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
         200, true, ""},
        {"chunked body is read and dropped",
         "PUT /app.js HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200,
         true, ""},
        {"absolute-form target", "GET http://127.0.0.1/app.js HTTP/1.1\r\nHost: x\r\n\r\n", 200, true, ""},
        {"no request line", "HELLO\r\n\r\n", 400, false, "close"},
        {"bad field", "GET / HTTP/1.1\r\nHost: x\r\nBad Field\r\n\r\n", 400, false, "close"},
        {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", 400, false, "close"},
        {"two Host fields", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400, false, "close"},
        {"other major version", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505, false, "close"},
        {"malformed version", "GET / HTTQ/1.1\r\nHost: x\r\n\r\n", 400, false, "close"},
        {"head over 64 KiB", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n",
         431, false, "close"},
        {"body over 1 MiB", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n", 413, false,
         "close"},
    };
    Serving serving;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Client client(serving.port());
        client.send(row.request);
        auto reply = client.read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, row.status);
        EXPECT_EQ(reply->header("connection"), row.connectionHeader);
        // All the rows with status 200 ask for app.js, including the POST and PUT ones, which get
        // the file just as a GET does.
        if (row.status == 200) {
            EXPECT_EQ(reply->body, "abcdefghijklmnopqrstuvwxyz");
        }
        if (row.keepsConnection) {
            // A second request shows that the body was consumed to its exact end. Had "hello" been
            // left over, it would run into the next request line and spoil it.
            client.send(get("/sw.js"));
            auto next = client.read();
            ASSERT_TRUE(next);
            EXPECT_EQ(next->body, "self.x=1;");
        } else {
            client.shutdownSending();
            EXPECT_TRUE(client.waitForClose());
        }
    }
}

TEST(AssetServer, ContinueIsSentBeforeAnExpectedBody) {
    Serving serving;
    Client client(serving.port());
    client.send("POST /sw.js HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    // The body is held back until the interim answer is here. A server that waited for the body
    // first would leave both sides waiting until the client's receive timeout fails this read.
    auto interim = client.read();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    client.send("data");
    auto reply = client.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "self.x=1;");
}

// ---- Concurrency ------------------------------------------------------------------------

TEST(AssetServer, StalledClientsDoNotDelayOthers) {
    Serving serving;  // a long head deadline: the stalled head stays open
    Client stalledHead(serving.port());
    stalledHead.send("GET / HTTP/1.1\r\nHost: 127.");
    // With a 4096-byte receive request and nobody reading, 32 MiB cannot fit into the socket
    // buffers, so the server is left holding most of the answer.
    Client stalledReader(serving.port(), 4096);
    stalledReader.send(get("/big.bin"));

    Client other(serving.port());
    other.send(get("/app.js"));
    auto reply = other.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "abcdefghijklmnopqrstuvwxyz");

    EXPECT_TRUE(stalledHead.quiet());  // still open, still unanswered
    EXPECT_TRUE(eventually([&] { return serving.server.counters().answered == 1; }));
    // Takes one snapshot, so the three checks below refer to the same moment. The open connections
    // are the unfinished head, the unread answer and the client just served.
    const AssetServerCounters counters = serving.server.counters();
    EXPECT_EQ(counters.accepted, 3u);
    EXPECT_EQ(counters.open, 3u);
    EXPECT_EQ(counters.answered, 1u);  // the big answer is still in progress
}

// ---- Head deadline ------------------------------------------------------------------------

TEST(AssetServer, HeadDeadlineRunsFromAcceptance) {
    const auto deadline = 300ms;
    Serving serving(deadline);

    // Taken before either client connects, so the measured time cannot come out shorter than the
    // time since the server accepted them.
    const auto start = Clock::now();
    Client silent(serving.port());
    Client trickling(serving.port());
    // Bytes arriving now and then do not extend the time.
    for (const char* piece : {"GET / HTTP/1.1\r\n", "Host: 127.0.0.1\r\n", "X-Slow: 1\r\n"}) {
        // The pieces go out at about 0, 100 and 200 ms. Together they form valid fields but lack
        // the blank line, so the head is still incomplete when the 300 ms end.
        trickling.send(piece);
        std::this_thread::sleep_for(100ms);
    }

    std::string silentBytes, tricklingBytes;
    EXPECT_TRUE(silent.waitForClose(&silentBytes));
    EXPECT_TRUE(trickling.waitForClose(&tricklingBytes));
    EXPECT_GE(millisSince(start), deadline.count());
    EXPECT_EQ(silentBytes, "");  // closed without an answer
    EXPECT_EQ(tricklingBytes, "");
    EXPECT_EQ(serving.server.counters().headTimeouts, 2u);
}

TEST(AssetServer, LaterHeadDeadlineRunsFromItsFirstByte) {
    const auto deadline = 300ms;
    Serving serving(deadline);
    Client client(serving.port());
    client.send(get("/app.js"));
    ASSERT_TRUE(client.read());

    // An idle kept-alive connection has no limit.
    std::this_thread::sleep_for(deadline * 2);
    // Sent after 600 ms of idling, twice the deadline. If the time were still counted from
    // acceptance, this request would find the connection closed.
    client.send(get("/sw.js"));
    auto second = client.read();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);

    // A body has no limit either.
    client.send("POST /sw.js HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n");
    std::this_thread::sleep_for(deadline * 2);
    client.send("data");
    auto third = client.read();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->status, 200);

    // A head begun after a long idle time gets its own full time, then the
    // connection closes without an answer.
    std::this_thread::sleep_for(deadline * 2);
    // Taken before the send, so the server cannot have seen the first byte earlier than this and
    // the lower bound below holds.
    const auto firstByte = Clock::now();
    client.send("GET /app.js HTTP/1.1\r\n");
    std::string bytes;
    EXPECT_TRUE(client.waitForClose(&bytes));
    EXPECT_GE(millisSince(firstByte), deadline.count());
    EXPECT_EQ(bytes, "");
    // Just the unfinished last head counts. The idle pauses and the slow body before it, 600 ms
    // each, add nothing.
    EXPECT_EQ(serving.server.counters().headTimeouts, 1u);
}

// ---- Closing ---------------------------------------------------------------------------------

TEST(AssetServer, CloseEndsTheListenerAndEveryConnectionAtOnce) {
    Serving serving;
    const std::uint16_t port = serving.port();
    Client idle(port);
    idle.send(get("/app.js"));
    ASSERT_TRUE(idle.read());
    Client midHead(port);
    midHead.send("GET / HTTP/1.1\r\n");
    Client midAnswer(port, 4096);
    midAnswer.send(get("/big.bin"));
    // connect() can succeed while a connection still waits in the listen queue. Waiting for three
    // open ones makes sure that close() meets all three states: idle, in the middle of a head and
    // in the middle of an answer.
    ASSERT_TRUE(eventually([&] { return serving.server.counters().open == 3; }));

    // From another thread, as the Launcher's entry does.
    std::thread closer([&] { serving.server.close(); });
    closer.join();

    EXPECT_TRUE(idle.waitForClose());
    EXPECT_TRUE(midHead.waitForClose());
    std::string partial;
    // First drains what was already in the socket buffers, then reaches the end of the connection,
    // so `partial` holds everything that got through before the cut.
    EXPECT_TRUE(midAnswer.waitForClose(&partial));
    EXPECT_LT(partial.size(), bigFile().size());  // the answer was cut, not awaited
    EXPECT_FALSE(Client(port).connected());       // nothing listens any more
    EXPECT_EQ(serving.server.counters().open, 0u);
    serving.server.close();  // a second close does nothing
}

TEST(AssetServer, WaitUntilIdleCountsOpenConnections) {
    Serving serving;
    const auto idle = 200ms;
    std::atomic<bool> clientClosed{false};
    Clock::time_point closedAt;
    std::thread client([&] {
        Client c(serving.port());
        c.send(get("/app.js"));
        c.read();
        std::this_thread::sleep_for(300ms);  // open but quiet: not idle yet
        // Noted just before `c` goes out of scope and closes its socket. The real idle time begins
        // slightly later, so the measured gap cannot be too short.
        closedAt = Clock::now();
        clientClosed = true;
    });
    // Without this wait, waitUntilIdle() could start before the client has connected and count 200
    // quiet ms with no connection at all.
    EXPECT_TRUE(eventually([&] { return serving.server.counters().accepted == 1; }));
    EXPECT_TRUE(serving.server.waitUntilIdle(idle));
    const auto returnedAt = Clock::now();
    EXPECT_TRUE(clientClosed);
    // The join comes before closedAt is read, because it is a plain variable written by the other
    // thread.
    client.join();
    EXPECT_GE(returnedAt - closedAt, idle);

    // Closing the server ends a wait that would otherwise last an hour.
    bool result = true;
    // `result` starts as true, so the false expected below has to come from waitUntilIdle()
    // itself.
    std::thread waiter([&] { result = serving.server.waitUntilIdle(std::chrono::hours(1)); });
    // Gives the other thread time to enter the wait, so that close() interrupts a wait in
    // progress.
    std::this_thread::sleep_for(50ms);
    serving.server.close();
    waiter.join();
    EXPECT_FALSE(result);
}

// ---- Listening ---------------------------------------------------------------------------------

TEST(AssetServer, NoOtherSocketSharesTheListeningPort) {
    Serving first;
    ASSERT_TRUE(first.listening);
    const std::uint16_t port = first.port();

    AssetServer second(tree(), 5s);
    EXPECT_FALSE(second.listen("127.0.0.1", port));
    struct Other {
        const char* name;
        const char* address;
        bool reuseAddress;
        bool reusePort;
    };
    for (const Other& other : {Other{"same address", "127.0.0.1", false, false},
                               Other{"same address, SO_REUSEADDR", "127.0.0.1", true, false},
                               Other{"same address, SO_REUSEPORT", "127.0.0.1", true, true},
                               Other{"wildcard address", "0.0.0.0", false, false},
                               Other{"wildcard address, SO_REUSEADDR", "0.0.0.0", true, false}}) {
        SCOPED_TRACE(other.name);
        // The server's listening socket is still open in each case. On Linux SO_REUSEADDR does not
        // allow a bind beside a listening socket, and SO_REUSEPORT works only if both sockets have
        // set it, so the last flag also checks that the server did not.
        EXPECT_FALSE(plainBind(other.address, port, other.reuseAddress, other.reusePort));
    }
}

TEST(AssetServer, RestartsAtOnceOnThePortItServedAndClosed) {
    // The lambda ends the lifetime of the first server and its clients before the port is tried
    // again, after leaving behind connections that ended in different ways.
    const std::uint16_t port = [] {
        // A short head deadline, because the silent client below waits for the server to give up
        // on it.
        Serving serving(200ms);
        const std::uint16_t p = serving.port();
        {  // the client closes a kept-alive connection
            Client c(p);
            c.send(get("/app.js"));
            c.read();
        }
        {  // the client asks to close
            Client c(p);
            c.send(get("/app.js", "Connection: close\r\n"));
            c.read();
        }
        {  // a refused request
            Client c(p);
            c.send("NONSENSE\r\n\r\n");
            c.read();
        }
        {  // the server closes a late head
            Client c(p);
            c.waitForClose();
        }
        // Open at close: an idle connection and an answer in progress.
        Client idle(p);
        idle.send(get("/sw.js"));
        idle.read();
        Client midAnswer(p, 4096);
        midAnswer.send(get("/big.bin"));
        // Waits until the four earlier connections are gone and just the two below the blocks
        // remain, so close() acts on exactly those.
        eventually([&] { return serving.server.counters().open == 2; });
        serving.server.close();
        return p;
    }();

    // No connection of the server lingers in TIME_WAIT on the port: even a
    // socket without SO_REUSEADDR binds it (Linux refuses that otherwise).
    EXPECT_TRUE(plainBind("127.0.0.1", port, false, false));

    AssetServer again(tree(), 5s);
    ASSERT_TRUE(again.listen("127.0.0.1", port));
    again.serveInBackground();
    Client client(port);
    client.send(get("/app.js"));
    auto reply = client.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

// ---- The local store through the session ------------------------------------------------------

// A server with the local store over a temporary documents folder.
struct StoreServing {
    StoreServing() {
        char pattern[] = "/tmp/movra-session.XXXXXX";
        // mkdtemp() replaces the X characters in the array itself, which is why the pattern is a
        // writable local. Each fixture gets a folder of its own.
        root = ::mkdtemp(pattern);
        ::setenv("XDG_DOCUMENTS_DIR", root.c_str(), 1);
        listening = server.listen("127.0.0.1", 0);
        server.serveInBackground();
    }
    ~StoreServing() {
        // The server is stopped before its folder is removed, so no session is still writing into
        // the tree being deleted.
        server.close();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    std::uint16_t port() const { return server.port(); }

    std::string root;
    LocalStore store{systemPlatform()};
    // Declared after `store`, whose address it receives: members are built in this order and
    // destroyed in reverse, so the store outlives the server.
    AssetServer server{tree(), 10s, &store};
    bool listening = false;
};

// Host and Origin name a fixed port although the server listens on another one chosen by the
// system. The store's checks go by the text of these fields, and the refusal test below changes or
// omits them to get a 403.
std::string localPut(const std::string& target, const std::string& body, const std::string& extra = "") {
    return "PUT " + target + " HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nOrigin: http://127.0.0.1:19744\r\n" +
           "X-Movra-Local: 1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

std::string localGet(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:19744\r\n\r\n";
}

TEST(LocalStoreSession, StoresAPictureOfSomeMegabytesAndServesItBack) {
    StoreServing serving;
    ASSERT_TRUE(serving.listening);
    std::string photo(6 * 1024 * 1024, '\0');
    // The values run from 0 to 250 and repeat every 251 bytes: 0, 138, 25 and so on. Zero bytes
    // and bytes above 127 both occur, so handling the body as a C string or as text would show up
    // in the comparison.
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>(i * 7919 % 251);
    // The picture is stored under the SHA-256 of its own bytes. Those bytes are no real JPEG, so
    // the content type checked below follows from the ending of the name.
    const std::string target = "/local/pictures/" + sha256Hex(photo) + ".jpg";

    Client client(serving.port());
    client.send(localPut(target, photo));
    auto stored = client.read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 201);
    EXPECT_EQ(stored->header("connection"), "");

    client.send(localGet(target));  // on the same kept-alive connection
    auto read = client.read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
    EXPECT_EQ(read->header("content-type"), "image/jpeg");
    EXPECT_EQ(read->header("cache-control"), "public, max-age=31536000, immutable");
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(read->body == photo);

    // The asset answers go on as before on the same connection.
    client.send(get("/app.js"));
    auto asset = client.read();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->body, "abcdefghijklmnopqrstuvwxyz");
}

TEST(LocalStoreSession, ReadsAChunkedBackupToItsEnd) {
    StoreServing serving;
    std::string database = "{\"projects\":[";
    while (database.size() < 3 * 1024 * 1024) database += "{\"name\":\"\xe0\xa6\x95\xe0\xa6\xbe\xe0\xa6\x9c\"},";
    // The loop leaves a comma after its last element; the empty object follows it to keep the JSON
    // valid.
    database += "{}]}";
    std::string chunked;
    for (std::size_t at = 0; at < database.size(); at += 100000) {
        const std::string piece = database.substr(at, 100000);
        char size[16];
        // Chunk sizes are written in hexadecimal: a full piece of 100000 bytes is announced as
        // 186a0. The last piece is usually shorter and gets its own size.
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        chunked += size + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";

    Client client(serving.port());
    client.send("PUT /local/backups/auto HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nOrigin: http://127.0.0.1:19744\r\n"
                "X-Movra-Local: 1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked);
    auto stored = client.read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 201);
    const std::string name = "auto-" + systemPlatform().localDate() + ".json";
    // The reported size is that of the decoded body, without the chunk sizes and line ends that
    // travelled with it.
    EXPECT_EQ(stored->body, "{\"name\":\"" + name + "\",\"size\":" + std::to_string(database.size()) + "}");
    client.send(localGet("/local/backups/" + name));
    auto read = client.read();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->body == database);
}

TEST(LocalStoreSession, RefusesByTheHeadWithoutReadingTheBody) {
    StoreServing serving;
    const std::string name = "/local/pictures/" + std::string(64, 'a') + ".png";
    // Each length is one byte over its limit where a limit is tested: 26214401 is 25 MiB plus one,
    // 67108865 is 64 MiB plus one and 1048577 is 1 MiB plus one. No row sends a body, so a server
    // that waited for one would not answer in time.
    const struct {
        const char* name;
        std::string head;
        int status;
    } kCases[] = {
        {"picture over 25 MiB",
         "PUT " + name + " HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nOrigin: http://127.0.0.1:19744\r\n"
         "X-Movra-Local: 1\r\nContent-Length: 26214401\r\n\r\n", 413},
        {"backup over 64 MiB",
         "PUT /local/backups/auto HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nOrigin: http://127.0.0.1:19744\r\n"
         "X-Movra-Local: 1\r\nContent-Length: 67108865\r\n\r\n", 413},
        {"a status with a body over 1 MiB",
         "GET /local/status HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nContent-Length: 1048577\r\n\r\n", 413},
        {"no Origin, expecting to continue",
         "PUT " + name + " HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nX-Movra-Local: 1\r\n"
         "Expect: 100-continue\r\nContent-Length: 20000000\r\n\r\n", 403},
        {"wrong Host", "PUT /local/backups/auto HTTP/1.1\r\nHost: localhost:19744\r\nContent-Length: 5000000\r\n\r\n",
         403},
        {"svg", "PUT /local/pictures/" + std::string(64, 'a') + ".svg HTTP/1.1\r\nHost: 127.0.0.1:19744\r\n"
         "Origin: http://127.0.0.1:19744\r\nX-Movra-Local: 1\r\nContent-Length: 5000000\r\n\r\n", 400},
        {"preflight", "OPTIONS " + name + " HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nOrigin: http://evil.example\r\n"
         "Access-Control-Request-Method: PUT\r\n\r\n", 405},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Client client(serving.port());
        client.send(c.head);
        auto reply = client.read();
        ASSERT_TRUE(reply);
        // For the row that expects to continue, this first answer must already be the 403. A 100
        // would have invited twenty million bytes that are going to be refused.
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->header("access-control-allow-origin"), "");
        // The preflight announces no body, so nothing unread stands in the way of the next request
        // and the connection need not close. The other rows announce bytes that the server will
        // not read, which would otherwise be taken for the next request.
        if (c.status != 405) {
            EXPECT_EQ(reply->header("connection"), "close");
            client.shutdownSending();
            EXPECT_TRUE(client.waitForClose());
        }
    }
    // The refused uploads have left no file behind, not even a partial one.
    EXPECT_TRUE(systemPlatform().listFolder(serving.root + "/Movra Contractor/Pictures").empty());
}

TEST(LocalStoreSession, OtherAddressesKeepTheirOneMebibyteLimit) {
    StoreServing serving;
    // Near misses of the store's prefix: one lacks the slash after "local", one spells the "l" as
    // %6c, and one has the folder name without the prefix. Their 2000000 bytes would be within the
    // store's picture limit, so the 413 shows that the smaller limit applied.
    for (const char* target : {"/app.js", "/local", "/%6cocal/status", "/pictures/x.png"}) {
        SCOPED_TRACE(target);
        Client client(serving.port());
        client.send(std::string("PUT ") + target + " HTTP/1.1\r\nHost: 127.0.0.1:19744\r\nContent-Length: 2000000\r\n\r\n");
        auto reply = client.read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 413);
        EXPECT_EQ(reply->body, "413 Content Too Large\n");
    }
    // Without a store, /local/ targets are assets like any other.
    Serving plain;
    Client client(plain.port());
    client.send(localGet("/local/status"));
    auto reply = client.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->body, "404 page not found\n");
}

}  // namespace
}  // namespace movra
