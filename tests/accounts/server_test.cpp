// The account service's sessions over loopback sockets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "accounts/server.hpp"
#include "accounts/sqlite_store.hpp"

namespace movra::accounts {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Runs the account server on a thread of its own and talks to it from the test thread with
// blocking calls. Served builds store, rules and server on top of one another, listens, starts the
// thread, and takes all of it down in reverse. Tests that need the server ended before their own
// end stop and join it themselves, then leave an empty thread for the destructor to join. Between
// them the tests cover connection reuse, the body limit, the deadline and stopping.
struct Served {
    explicit Served(std::chrono::milliseconds deadline = 5000ms) {
        // The name holds only the process id, so two Served objects alive at once in one process
        // would share a database.
        path = (std::filesystem::temp_directory_path() / ("accounts-server-" + std::to_string(::getpid()) + ".db")).string();
        store = std::make_unique<SqliteStore>(path);
        // A fixed clock, so the registration time in the answers is known in advance.
        rules = std::make_unique<Rules>(*store, hasher, limiter, 0, [] { return 1781258400000; });
        ServerOptions options;
        options.deadline = deadline;
        options.workers = 2;
        server = std::make_unique<AccountServer>(*rules, CorsPolicy({"http://127.0.0.1:19744"}), options,
                                                 [this](const RequestRecord& r) { records.push_back(r); });
        std::string error;
        // Port 0 lets the system choose a free one, which connect asks for through port().
        // Listening before the thread starts means a client can connect at once.
        EXPECT_TRUE(server->listen("127.0.0.1", 0, error)) << error;
        thread = std::thread([this] { server->run(); });
    }
    ~Served() {
        // Harmless after a test has already called it. The join must follow before anything is
        // released, because run uses the server and the rules until it returns.
        server->stop();
        thread.join();
        server.reset();
        rules.reset();
        store.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
    tcp::socket connect() {
        tcp::socket socket(ioc);
        socket.connect({asio::ip::make_address("127.0.0.1"), server->port()});
        return socket;
    }

    std::string path;
    PasswordHasher hasher{{1, 8 * 1024}};
    FailureLimiter limiter{10, std::chrono::seconds(60)};
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<Rules> rules;
    std::unique_ptr<AccountServer> server;
    std::vector<RequestRecord> records;  // written on the serving thread, read after it ended
    std::thread thread;
    // Only gives the blocking client sockets something to belong to; nothing runs it. Sockets must
    // be gone before Served is, which holds when a test declares them after it.
    asio::io_context ioc;
};

http::response<http::string_body> post(tcp::socket& socket, const std::string& body, bool keepAlive = true) {
    http::request<http::string_body> request{http::verb::post, "/api.php", 11};
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::origin, "http://127.0.0.1:19744");
    request.set(http::field::content_type, "application/json");
    request.keep_alive(keepAlive);
    request.body() = body;
    // Sets Content-Length from the body, so it has to come after the body is assigned.
    request.prepare_payload();
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response;
}

// True when the server has closed the connection (read ends at once with EOF or a reset).
bool closedByServer(tcp::socket& socket) {
    char byte;
    boost::system::error_code ec;
    socket.read_some(asio::buffer(&byte, 1), ec);
    // Both ends count: a system may send a reset instead of a normal close when the closing side
    // still has unread bytes.
    return ec == asio::error::eof || ec == asio::error::connection_reset;
}

TEST(AccountServerTest, RegisterThenLoginOnOneKeptAliveConnection) {
    Served served;
    auto socket = served.connect();
    auto answer = post(socket, R"({"action":"register","name":"Rahim","phone":"01712345678","password":"secret1","device_id":"DEV-A"})");
    EXPECT_EQ(answer.result_int(), 200);
    EXPECT_EQ(answer[http::field::access_control_allow_origin], "http://127.0.0.1:19744");
    answer = post(socket, R"({"action":"login","phone":"01712345678","password":"secret1","device_id":"DEV-A"})", false);
    // Compared as text, so the order of the members matters here too.
    EXPECT_EQ(answer.body(), R"({"ok":true,"user":{"name":"Rahim","phone":"01712345678","registered":"2026-06-12T10:00:00.000Z"}})");
    EXPECT_TRUE(closedByServer(socket));
    socket.close();
    served.server->stop();
    // The records are filled on the serving thread without a lock; only after the join may they be
    // read.
    served.thread.join();
    // Joining a thread twice throws, so the destructor is given a fresh one that ends at once.
    served.thread = std::thread([] {});
    ASSERT_EQ(served.records.size(), 2u);
    EXPECT_EQ(served.records[1].action, "login");
    EXPECT_EQ(served.records[1].outcome, "ok");
    EXPECT_EQ(served.records[1].phone, "017*****678");
    EXPECT_EQ(served.records[1].client, "127.0.0.1");
}

TEST(AccountServerTest, ABodyOver16KiBIsRefusedAndTheConnectionCloses) {
    Served served;
    auto socket = served.connect();
    // The 17 KiB of digits alone exceed the limit, whatever the JSON around them adds.
    const std::string huge = R"({"action":"login","phone":")" + std::string(17 * 1024, '1') + R"("})";
    const auto answer = post(socket, huge);
    EXPECT_EQ(answer.result_int(), 413);
    EXPECT_EQ(answer.body(), R"({"ok":false,"message":"The request body may hold at most 16 KiB."})");
    // The request asked to keep the connection alive, so the close is the server's own decision.
    EXPECT_TRUE(closedByServer(socket));
}

TEST(AccountServerTest, AStalledClientIsCutAtTheDeadline) {
    Served served(300ms);
    auto socket = served.connect();
    // Announces 50 bytes of body but sends 5, so the server is left waiting for the other 45.
    const std::string partial = "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 50\r\n\r\n{\"act";
    asio::write(socket, asio::buffer(partial));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(closedByServer(socket));  // no answer: the connection ends
    // The bound lies well above the 300 ms set here, for slow machines, but below the default of 5
    // seconds, so it also shows that the option takes effect.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(AccountServerTest, StopEndsServingWithIdleConnectionsOpen) {
    Served served;
    std::vector<tcp::socket> idle;
    for (int i = 0; i < 5; ++i) idle.push_back(served.connect());
    auto socket = served.connect();
    // A full exchange proves that the server is serving while the five silent connections stay
    // open.
    EXPECT_EQ(post(socket, R"({"action":"nothing"})").result_int(), 400);
    served.server->stop();
    served.thread.join();  // returns: idle connections do not hold the stop up
    served.thread = std::thread([] {});
    for (auto& s : idle) EXPECT_TRUE(closedByServer(s));
}

}  // namespace
}  // namespace movra::accounts
