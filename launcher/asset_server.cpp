// The asset server's sockets: a listener, and a session per connection that
// reads a request head within its deadline, drops any body, writes the answer
// straight from the carried bytes, and keeps the connection or closes it.
// Requests for /local/ go to the local store instead: their bodies are kept
// up to the route's limit, and the store answers on a worker thread of its
// own, one request at a time, so its disk writes never hold up other
// connections.
#include "launcher/asset_server.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#endif

#include "common/file_tree.hpp"
#include "launcher/asset_answer.hpp"
#include "launcher/local_store.hpp"
#include "launcher/request_head.hpp"

namespace movra {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

// ---- Limits ------------------------------------------------------------------

// After a last answer (Connection: close, or a refused request) the server
// waits this long for the client to close first, so the closed connection's
// TIME_WAIT stays on the client's side; then it closes abortively.
constexpr auto kCloseGrace = std::chrono::seconds(2);
// A kept-alive connection holds at most this much read buffer between
// requests; one large head does not leave its buffer behind for the
// connection's lifetime.
constexpr std::size_t kIdleBuffer = 8 * 1024;

// ---- Socket options ----------------------------------------------------------

#ifdef _WIN32
// No other socket may bind the address while the listener holds it, not even
// one that sets SO_REUSEADDR, and no wildcard bind of the same port.
struct ExclusiveAddressUse {
    int value = 1;
    template <class Protocol> int level(const Protocol&) const { return SOL_SOCKET; }
    template <class Protocol> int name(const Protocol&) const { return SO_EXCLUSIVEADDRUSE; }
    template <class Protocol> const void* data(const Protocol&) const { return &value; }
    template <class Protocol> std::size_t size(const Protocol&) const { return sizeof value; }
};
#endif

// Started programs (the browser) must not inherit the server's sockets: a
// child holding the listener would keep the port taken after the Launcher ends.
template <class Socket>
void keepFromChildren(Socket& socket) {
#ifdef _WIN32
    const SOCKET handle = socket.native_handle();
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
#else
    // FD_CLOEXEC is the only descriptor flag: set it without reading the others.
    fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
#endif
}

// ---- Date field ----------------------------------------------------------------

// IMF-fixdate (RFC 9110 5.6.7), e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::chrono::system_clock::time_point when) {
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* weekday = kDays[((days % 7) + 7) % 7];
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02lld %s %04lld %02lld:%02lld:%02lld GMT", weekday, day,
                  kMonths[month - 1], year, rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

// The Date field's value, made again only when the second changes.
class DateField {
public:
    const std::string& now() {
        const auto now = std::chrono::system_clock::now();
        const auto second = std::chrono::time_point_cast<std::chrono::seconds>(now);
        if (second != second_ || text_.empty()) {
            second_ = second;
            text_ = httpDate(now);
        }
        return text_;
    }

private:
    std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds> second_{};
    std::string text_;
};

class Session;

// ---- Server state ----------------------------------------------------------------

struct Server {
    Server(const CarriedTree& carried, std::chrono::milliseconds deadline, LocalStore* localStore)
        : tree(carried), headDeadline(deadline), store(localStore) {}

    bool listen(const std::string& address, std::uint16_t port);
    void serveInBackground();
    void close();
    bool waitUntilIdle(std::chrono::milliseconds idle);

    void accept();
    void onAccept(error_code ec, tcp::socket socket);
    void shutdownNow();  // on the serving thread, or after it has ended

    // Called by sessions on the serving thread.
    void sessionEnded(Session* session);
    void countAnswer();
    void countHeadTimeout();

    FileTree tree;
    const std::chrono::milliseconds headDeadline;
    LocalStore* const store;  // none: /local/ targets are assets like any other
    DateField date;  // serving thread only

    asio::io_context ioc{1};
    asio::thread_pool storeWorker{1};  // after ioc: ends first, finishing the store's work
    tcp::acceptor acceptor{ioc};
    asio::steady_timer acceptRetry{ioc};
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;  // serving thread only
    std::thread thread;
    std::atomic<bool> loopEnded{false};
    bool listened = false;
    std::atomic<std::uint16_t> boundPort{0};
    std::mutex closeMutex;

    mutable std::mutex stateMutex;
    std::condition_variable stateChanged;
    AssetServerCounters counts;
    Clock::time_point lastActive = Clock::now();
    bool closed = false;
};

// ---- Session ------------------------------------------------------------------------

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Server& server)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), server_(server) {}

    // The first head's time runs from acceptance, which is now.
    void start() {
        // Synchronous writes below return at once instead of blocking.
        error_code ignored;
        socket_.non_blocking(true, ignored);
        startHeadDeadline();
        readHead();
    }

    // Closes at once with a reset, whatever is in progress.
    void abort() { end(Close::Abortive); }

private:
    enum class Phase { Head, Busy, Closing };
    enum class Close { Graceful, Abortive };

    // -- head

    void startHeadDeadline() {
        phase_ = Phase::Head;
        setDeadline(Clock::now() + server_.headDeadline);
    }

    void readHead() {
        parser_.emplace();
        limitParser(*parser_);
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](error_code ec, std::size_t bytes) {
                                    self->onHead(ec, bytes);
                                });
    }

    void onHead(error_code ec, std::size_t headBytes) {
        if (ended_) return;
        phase_ = Phase::Busy;  // the deadline no longer applies; the timer may stay armed
        const auto bytes = buffer_.data();
        const HeadVerdict verdict =
            judgeHead(*parser_, ec, {static_cast<const char*>(bytes.data()), bytes.size()}, headBytes);
        if (verdict.kind == HeadVerdict::Answer || verdict.kind == HeadVerdict::ReadBody ||
            verdict.kind == HeadVerdict::SendContinue) {
            parser_->body_limit(bodyLimitOf(parser_->get()));
            const LocalRequest asked = localRequestOf(parser_->get());
            local_ = server_.store != nullptr && isLocalTarget(asked.target);
            if (local_) {
                // Refused as soon as the head says so: no body is read for it.
                std::optional<AssetAnswer> refused = server_.store->refusalBeforeBody(asked);
                const bool bodyFollows = verdict.kind != HeadVerdict::Answer;
                if (refused) return send(std::move(*refused), !bodyFollows && parser_->keep_alive());
                body_.assign(static_cast<std::size_t>(parser_->content_length().value_or(0)), '\0');
                bodyFilled_ = 0;
            }
        }
        switch (verdict.kind) {
            case HeadVerdict::Answer: return answer();
            case HeadVerdict::ReadBody: return readBody();
            case HeadVerdict::SendContinue: return sendContinue();
            case HeadVerdict::Refuse: return refuse(verdict.status);
            case HeadVerdict::Close: return end(Close::Graceful);
            case HeadVerdict::Reset: return end(Close::Abortive);
        }
    }

    // -- body, read and dropped, or kept for the local store

    void sendContinue() {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(socket_, asio::buffer(kContinue, sizeof kContinue - 1),
                          [self = shared_from_this()](error_code ec, std::size_t) {
                              if (self->ended_) return;
                              if (ec) return self->end(Close::Abortive);
                              self->readBody();
                          });
    }

    void readBody() {
        auto& body = parser_->get().body();
        if (local_) {
            if (bodyFilled_ == body_.size() && !growBody()) return refuse(413);
            body.data = body_.data() + bodyFilled_;
            body.size = body_.size() - bodyFilled_;
        } else {
            body.data = scratch_.data();
            body.size = scratch_.size();
        }
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) {
                             self->onBody(ec);
                         });
    }

    // Room for a chunked body, doubling up to the route's limit.
    bool growBody() {
        const std::uint64_t limit = bodyLimitOf(parser_->get());
        if (body_.size() >= limit) return false;
        const std::uint64_t wanted = std::max<std::uint64_t>(64 * 1024, 2 * body_.size());
        body_.resize(static_cast<std::size_t>(std::min(wanted, limit)));
        return true;
    }

    void onBody(error_code ec) {
        if (ended_) return;
        if (local_) {
            const auto* end = static_cast<const char*>(parser_->get().body().data);
            bodyFilled_ = static_cast<std::size_t>(end - body_.data());
        }
        if (ec == http::error::need_buffer) ec = {};
        if (ec == http::error::body_limit) return refuse(413);
        if (ec == http::error::partial_message) return end(Close::Abortive);
        if (ec && ec.category() == http::make_error_code(http::error::bad_chunk).category())
            return refuse(400);
        if (ec) return end(Close::Abortive);
        if (!parser_->is_done()) return readBody();
        answer();
    }

    // -- answer

    void answer() {
        if (local_) return answerLocal();
        std::string range;
        const AssetRequest asked = assetRequestOf(parser_->get(), range);
        send(answerAsset(server_.tree, asked), parser_->keep_alive());
    }

    // The store answers on its worker; the answer comes back to the serving thread.
    void answerLocal() {
        struct Job {
            std::string method, target, host, origin, marker, body;
        };
        const LocalRequest asked = localRequestOf(parser_->get());
        auto job = std::make_shared<Job>(Job{std::string(asked.method), std::string(asked.target),
                                             std::string(asked.host), std::string(asked.origin),
                                             std::string(asked.marker), std::move(body_)});
        job->body.resize(bodyFilled_);
        body_ = {};
        bodyFilled_ = 0;
        const bool keepAlive = parser_->keep_alive();
        asio::post(server_.storeWorker, [self = shared_from_this(), job, keepAlive] {
            const LocalRequest request{job->method, job->target, job->host, job->origin, job->marker, job->body};
            AssetAnswer answer = self->server_.store->answer(request);
            job->body = {};
            asio::post(self->server_.ioc, [self, keepAlive, answer = std::move(answer)]() mutable {
                if (self->ended_) return;
                self->send(std::move(answer), keepAlive);
            });
        });
    }

    // Answers a request the server will not read further, then closes.
    void refuse(int status) {
        const bool headOnly =
            parser_ && parser_->is_header_done() && parser_->get().method() == http::verb::head;
        send(errorAnswer(status, headOnly), false);
    }

    void send(AssetAnswer answer, bool keepAlive) {
        answer_ = std::move(answer);
        const bool http10 = parser_ && parser_->is_header_done() && parser_->get().version() == 10;
        head_.clear();
        head_ += "HTTP/1.1 ";
        head_ += std::to_string(answer_.status);
        head_ += ' ';
        head_ += reasonPhrase(answer_.status);
        head_ += "\r\n";
        for (const HttpHeader& header : answer_.headers) {
            head_ += header.name;
            head_ += ": ";
            head_ += header.value;
            head_ += "\r\n";
        }
        head_ += "Date: ";
        head_ += server_.date.now();
        head_ += "\r\n";
        if (!keepAlive) head_ += "Connection: close\r\n";
        else if (http10) head_ += "Connection: keep-alive\r\n";
        head_ += "\r\n";

        // The body goes out from where it lies: carried bytes or the made text.
        // Most answers fit the socket's send buffer and are written at once,
        // without a round through the event loop; the rest goes out
        // asynchronously.
        const std::string_view body = answer_.body();
        std::array<asio::const_buffer, 2> buffers{asio::buffer(head_), asio::buffer(body.data(), body.size())};
        error_code ec;
        std::size_t written = socket_.write_some(buffers, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            ec = {};
            written = 0;
        }
        if (ec) return end(Close::Abortive);
        if (written == head_.size() + body.size()) return onSent({}, keepAlive);
        const std::size_t ofHead = std::min(written, head_.size());
        buffers[0] = asio::buffer(head_) + ofHead;
        buffers[1] = asio::buffer(body.data(), body.size()) + (written - ofHead);
        asio::async_write(socket_, buffers,
                          [self = shared_from_this(), keepAlive](error_code ec, std::size_t) {
                              self->onSent(ec, keepAlive);
                          });
    }

    void onSent(error_code ec, bool keepAlive) {
        if (ended_) return;
        if (ec) return end(Close::Abortive);
        server_.countAnswer();
        answer_ = {};
        parser_.reset();  // the head's fields are done with
        if (buffer_.capacity() > kIdleBuffer) buffer_.shrink_to_fit();  // keeps pipelined bytes
        if (keepAlive) return awaitRequest();
        closeAfterAnswer();
    }

    // -- between requests: no limit until the next request's first byte

    void awaitRequest() {
        if (buffer_.size() > 0) {  // pipelined: its bytes are here already
            startHeadDeadline();
            return readHead();
        }
        // A read rather than a wait for readiness: the reactor then needs no
        // re-registration of the socket for each request.
        socket_.async_read_some(buffer_.prepare(beast::read_size(buffer_, kHeadLimit)),
                                [self = shared_from_this()](error_code ec, std::size_t bytes) {
                                    if (self->ended_) return;
                                    if (ec == asio::error::eof) return self->end(Close::Graceful);
                                    if (ec) return self->end(Close::Abortive);
                                    self->buffer_.commit(bytes);
                                    self->startHeadDeadline();
                                    self->readHead();
                                });
    }

    // -- closing after a last answer: the client closes first, or is reset

    void closeAfterAnswer() {
        phase_ = Phase::Closing;
        setDeadline(Clock::now() + kCloseGrace);
        drain();
    }

    void drain() {
        socket_.async_read_some(asio::buffer(scratch_),
                                [self = shared_from_this()](error_code ec, std::size_t) {
                                    if (self->ended_) return;
                                    if (ec == asio::error::eof) return self->end(Close::Graceful);
                                    if (ec) return self->end(Close::Abortive);
                                    self->drain();
                                });
    }

    // -- timer: head deadline, or the grace before closing
    //
    // One wait at a time. A deadline that moves later leaves the pending wait
    // alone: it wakes early and waits again for what is left. So a busy
    // kept-alive connection arms its timer about once per deadline, not once
    // per request.

    void setDeadline(Clock::time_point at) {
        deadline_ = at;
        if (timerWaiting_ && timer_.expiry() <= at) return;
        armTimer();
    }

    void armTimer() {
        timerWaiting_ = true;
        timer_.expires_at(deadline_);  // a pending wait ends as stale
        const unsigned wait = ++timerWait_;
        timer_.async_wait([self = shared_from_this(), wait](error_code ec) { self->onTimer(ec, wait); });
    }

    void onTimer(error_code ec, unsigned wait) {
        if (ended_ || wait != timerWait_) return;
        timerWaiting_ = false;
        if (ec) return;
        if (phase_ != Phase::Head && phase_ != Phase::Closing) return;  // nothing is timed now
        if (Clock::now() < deadline_) return armTimer();
        if (phase_ == Phase::Head) server_.countHeadTimeout();  // no answer for a late head
        end(Close::Abortive);
    }

    // A graceful close follows the client's own close; every close the server
    // starts is a reset, so no TIME_WAIT remains on the server's port.
    void end(Close how) {
        if (ended_) return;
        ended_ = true;
        timer_.cancel();
        error_code ignored;
        if (how == Close::Abortive) socket_.set_option(asio::socket_base::linger(true, 0), ignored);
        socket_.close(ignored);
        server_.sessionEnded(this);
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    Server& server_;
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::array<char, 8192> scratch_;  // request bodies and bytes after a last answer land here
    bool local_ = false;              // the request is the local store's
    std::string body_;                // a local request's body, as far as read
    std::size_t bodyFilled_ = 0;
    std::string head_;
    AssetAnswer answer_;
    Phase phase_ = Phase::Head;
    Clock::time_point deadline_;  // of the head, or of the grace before closing
    bool timerWaiting_ = false;
    unsigned timerWait_ = 0;  // tells the current wait from stale ones
    bool ended_ = false;
};

// ---- Listening and serving ----------------------------------------------------------------

bool Server::listen(const std::string& address, std::uint16_t port) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (closed) return false;
    }
    if (listened) return false;
    error_code ec;
    const asio::ip::address ip = asio::ip::make_address(address, ec);
    if (ec) return false;
    const tcp::endpoint endpoint(ip, port);

    // Opened, bound and listened step by step: the acceptor's all-in-one
    // constructor would set SO_REUSEADDR, which on Windows lets another socket
    // bind the same address.
    acceptor.open(endpoint.protocol(), ec);
    if (ec) return false;
    keepFromChildren(acceptor);
#ifdef _WIN32
    // Refused where unsupported; binding without it still refuses a second
    // listener that does not ask to share.
    acceptor.set_option(ExclusiveAddressUse{}, ec);
#else
    // Linux still refuses a second listener on the port with this option; it
    // only lets a restart bind while earlier connections sit in TIME_WAIT.
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    listened = true;
    boundPort = acceptor.local_endpoint(ec).port();
    return true;
}

void Server::serveInBackground() {
    if (!acceptor.is_open() || thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        lastActive = Clock::now();
    }
    accept();
    thread = std::thread([this] {
        ioc.run();
        loopEnded = true;
    });
}

void Server::accept() {
    acceptor.async_accept([this](error_code ec, tcp::socket socket) { onAccept(ec, std::move(socket)); });
}

void Server::onAccept(error_code ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (ec) {
        // A client that gave up before acceptance, or no descriptors left:
        // try again shortly rather than spin.
        acceptRetry.expires_after(std::chrono::milliseconds(50));
        acceptRetry.async_wait([this](error_code waitEc) {
            if (!waitEc && acceptor.is_open()) accept();
        });
        return;
    }
    keepFromChildren(socket);
    auto session = std::make_shared<Session>(std::move(socket), *this);
    sessions.emplace(session.get(), session);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        ++counts.accepted;
        ++counts.open;
        lastActive = Clock::now();
    }
    session->start();
    accept();
}

void Server::sessionEnded(Session* session) {
    sessions.erase(session);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (counts.open > 0) --counts.open;
        lastActive = Clock::now();
    }
    stateChanged.notify_all();
}

void Server::countAnswer() {
    std::lock_guard<std::mutex> lock(stateMutex);
    ++counts.answered;
    lastActive = Clock::now();
}

void Server::countHeadTimeout() {
    std::lock_guard<std::mutex> lock(stateMutex);
    ++counts.headTimeouts;
}

// ---- Closing --------------------------------------------------------------------------------

void Server::shutdownNow() {
    error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
    auto open = std::move(sessions);
    sessions.clear();
    for (auto& entry : open)
        if (auto session = entry.second.lock()) session->abort();
}

void Server::close() {
    std::lock_guard<std::mutex> once(closeMutex);
    if (thread.joinable()) {
        // Everything is closed on the serving thread, which owns the sockets;
        // answers in progress are cut, not awaited.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> closedOnLoop = done->get_future();
        asio::post(ioc, [this, done] {
            shutdownNow();
            done->set_value();
        });
        while (closedOnLoop.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               !loopEnded) {
        }
        ioc.stop();
        thread.join();
    }
    storeWorker.join();  // a store write in progress ends whole
    shutdownNow();  // anything left when the loop never ran or had ended
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        closed = true;
        counts.open = 0;
    }
    stateChanged.notify_all();
}

bool Server::waitUntilIdle(std::chrono::milliseconds idle) {
    std::unique_lock<std::mutex> lock(stateMutex);
    while (true) {
        if (closed) return false;
        if (counts.open == 0) {
            const auto quiet = Clock::now() - lastActive;
            if (quiet >= idle) return true;
            stateChanged.wait_for(lock, idle - quiet);
        } else {
            stateChanged.wait(lock);
        }
    }
}

}  // namespace

// ---- Public surface -------------------------------------------------------------------------

struct AssetServer::Impl : Server {
    using Server::Server;
};

AssetServer::AssetServer(const CarriedTree& tree, std::chrono::milliseconds headDeadline, LocalStore* store)
    : impl_(std::make_unique<Impl>(tree, headDeadline, store)) {}

AssetServer::~AssetServer() { close(); }

bool AssetServer::listen(const std::string& address, std::uint16_t port) {
    return impl_->listen(address, port);
}

std::uint16_t AssetServer::port() const { return impl_->boundPort; }

void AssetServer::serveInBackground() { impl_->serveInBackground(); }

void AssetServer::close() { impl_->close(); }

bool AssetServer::waitUntilIdle(std::chrono::milliseconds idle) { return impl_->waitUntilIdle(idle); }

AssetServerCounters AssetServer::counters() const {
    std::lock_guard<std::mutex> lock(impl_->stateMutex);
    return impl_->counts;
}

}  // namespace movra
