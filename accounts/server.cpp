/*
 * Serves HTTP on one loop thread and runs the rules on a pool of workers. Each accepted connection
 * becomes a `Session` that reads a request, lets `route` answer it or posts its body to the pool,
 * and writes the answer once the decision is posted back to the loop. Then it waits for the next
 * request or closes. Sessions and their map belong to the loop thread. A stop ends waiting
 * sessions at once and gives answers in progress some time. `listen` has to succeed before `run`
 * can serve.
 */
#include "accounts/server.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <exception>
#include <optional>
#include <thread>
#include <unordered_map>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace movra::accounts {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

// After a last answer the client has this long to close first; then the
// server closes.
constexpr auto kCloseGrace = std::chrono::seconds(2);
// On stop, answers in progress have this long to finish.
constexpr auto kStopGrace = std::chrono::seconds(5);

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

// The key failed logins are counted under: the address, or for IPv6 its /64
// network, which one client usually holds whole.
std::string clientKey(const asio::ip::address& address) {
    if (address.is_v6()) {
        const auto v6 = address.to_v6();
        // IPv4 clients of an IPv6 socket appear as mapped addresses. These share their first 64
        // bits, so the /64 rule would count all of them under one key.
        if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
        auto bytes = v6.to_bytes();
        std::fill(bytes.begin() + 8, bytes.end(), 0);
        return asio::ip::address_v6(bytes).to_string() + "/64";
    }
    return address.to_string();
}

class Session;

struct Server {
    Server(Rules& r, CorsPolicy c, ServerOptions o, RequestLog l)
        : rules(r), cors(std::move(c)), options(o), log(std::move(l)), pool(std::max(1u, o.workers)) {}

    void accept();
    void beginStop();  // on the loop thread

    Rules& rules;
    const CorsPolicy cors;
    const ServerOptions options;
    // Called on the loop thread, so a slow log holds up every connection.
    const RequestLog log;

    // The 1 says that one thread runs the loop; workers may still post to it.
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    asio::signal_set signals{ioc};
    asio::steady_timer stopTimer{ioc};
    asio::steady_timer acceptRetry{ioc};
    // Declared after `ioc` and so destroyed before it, while the loop its jobs post to still
    // exists.
    asio::thread_pool pool;
    // Raised by the loop and lowered by the workers, hence atomic.
    std::atomic<std::size_t> queued{0};
    // Weak pointers, so the map keeps no session alive. A session lives as long as some pending
    // handler holds it, and `end` removes its entry.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;  // loop thread only
    bool stopping = false;                                          // loop thread only
    std::atomic<std::uint16_t> boundPort{0};
};

// ---- Session --------------------------------------------------------------------------------------

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Server& server)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), server_(server) {
        error_code ec;
        // Asked once and kept, because a closed socket no longer tells it. If the client is
        // already gone, `peer_` stays unspecified.
        const auto peer = socket_.remote_endpoint(ec);
        if (!ec) peer_ = peer.address();
    }

    // The first request's time runs from acceptance.
    void start() {
        timeWith(server_.options.deadline);
        readHead();
    }

    // On stop: a connection waiting for or reading a request ends now; one
    // whose answer is in progress ends after it.
    void stop() {
        // A session at work or writing is left alone; `send` and `onSent` see `stopping` and close
        // it after the answer. A closing one is already limited by `kCloseGrace`.
        if (phase_ == Phase::Reading || phase_ == Phase::Idle) end();
    }

    void abort() { end(); }

private:
    // Decides what a stop and the timer may cut. Reading and writing run under the deadline,
    // idling under `idleLimit` and closing under `kCloseGrace`; working has no limit.
    enum class Phase { Reading, Working, Writing, Idle, Closing };

    // -- reading

    void readHead() {
        phase_ = Phase::Reading;
        // A parser takes a single message, so each request gets a new one. `buffer_` is kept, as
        // it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kHeadLimit));
        parser_->body_limit(kBodyLimit);
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(error_code ec) {
        // Handlers still run after `end` has closed the socket, so each one checks this before it
        // touches the session.
        if (ended_) return;
        // The logged time starts when the head is in, which leaves out the wait for the client.
        started_ = Clock::now();
        if (ec) return readFailed(ec);
        const auto& head = parser_->get();
        if (parser_->is_done()) return onRequest();
        // Such a client holds its body back until told to go on, so reading on without this reply
        // would leave both sides waiting.
        if (head.version() == 11 && beast::iequals(head[http::field::expect], "100-continue")) {
            // Static because the bytes must outlast this call; the write finishes later. The size
            // leaves out the closing zero.
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(socket_, asio::buffer(kContinue, sizeof kContinue - 1),
                              [self = shared_from_this()](error_code ec, std::size_t) {
                                  if (self->ended_) return;
                                  if (ec) return self->end();
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) {
                             if (self->ended_) return;
                             if (ec) return self->readFailed(ec);
                             self->onRequest();
                         });
    }

    void readFailed(error_code ec) {
        // The client closed between requests, which is a normal end and needs no answer.
        if (ec == http::error::end_of_stream) return end();
        if (ec == http::error::header_limit) return refuse(431, "The request head is too large.");
        if (ec == http::error::body_limit) return refuse(413, "The request body may hold at most 16 KiB.");
        // Comparing categories separates faults in the HTTP text, which get an answer, from socket
        // errors, which cannot. A message cut short is left out because its sender has stopped
        // sending.
        if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::partial_message)
            return refuse(400, "The request is not valid HTTP.");
        end();  // broke off, or the deadline cut it
    }

    // -- answering

    HttpRequest requestView() const {
        // The views point into the parser's head and hold only until `parser_` is reset. With an
        // incomplete head the request stays empty, so the refusal carries no origin permission.
        HttpRequest request;
        if (!parser_ || !parser_->is_header_done()) return request;
        const auto& head = parser_->get();
        request.method = view(head.method_string());
        request.target = view(head.target());
        const auto origin = head.find(http::field::origin);
        request.hasOrigin = origin != head.end();
        if (request.hasOrigin) request.origin = view(origin->value());
        request.contentType = view(head[http::field::content_type]);
        request.requestMethod = view(head[http::field::access_control_request_method]);
        request.requestHeaders = view(head[http::field::access_control_request_headers]);
        return request;
    }

    // The client's address: the peer's, or the proxy's word for it.
    asio::ip::address client() const {
        // The field counts only if the setting is on and the peer is on this machine; otherwise
        // clients could choose the address their failures are counted under. A value that is no
        // address falls back to the peer. The head must be complete before this is called.
        if (server_.options.trustProxy && peer_.is_loopback()) {
            const auto forwarded = parser_->get().find("X-Real-IP");
            if (forwarded != parser_->get().end()) {
                error_code ec;
                const auto address = asio::ip::make_address(std::string(view(forwarded->value())), ec);
                if (!ec) return address;
            }
        }
        return peer_;
    }

    void onRequest() {
        phase_ = Phase::Working;
        // The deadline is for the client, not for the time the rules need.
        timer_.cancel();
        keepAlive_ = parser_->keep_alive();
        Routing routing = route(requestView(), server_.cors);
        if (!routing.toRules) return send(std::move(routing.answer));
        // Only the loop raises the count, so nothing can slip in between this test and the
        // increment; workers can only lower it meanwhile.
        if (server_.queued >= server_.options.maxQueued) {
            HttpAnswer busy =
                jsonRefusal(503, "The account service is busy. Try again shortly.", requestView(), server_.cors);
            busy.outcome = "busy";
            return send(std::move(busy));
        }
        ++server_.queued;
        // The loop keeps running while the rules work, even with nothing else to do.
        asio::post(server_.pool, [self = shared_from_this(), body = std::move(parser_->get().body()),
                                  key = clientKey(client()), busy = asio::make_work_guard(server_.ioc)]() mutable {
            // From here on a worker thread runs. It touches the rules, the counter and the loop,
            // and leaves the session's other members to the loop thread.
            ApiAnswer decided;
            try {
                decided = self->server_.rules.answer(body, key);
            } catch (const std::exception&) {  // out of memory, or a fault: this request fails, not the service
                decided = {500, R"({"ok":false,"message":"The account service failed on this request."})", "-",
                           "failed", "-"};
            }
            // Lowered before the answer is written, so the count covers requests waiting for or
            // held by a worker, not slow readers.
            --self->server_.queued;
            asio::post(self->server_.ioc,
                       [self, decided = std::move(decided)]() mutable { self->onDecided(std::move(decided)); });
            // Released only after the result is posted; earlier, the loop could run out of work
            // and return before the answer is sent.
            busy.reset();
        });
    }

    void onDecided(ApiAnswer decided) {
        // A stop may have ended the session while the rules worked. The answer is then dropped,
        // but what was decided, such as a new account, stands.
        if (ended_) return;
        HttpAnswer answer = jsonAnswer(decided.status, std::move(decided.body), requestView(), server_.cors);
        answer.action = std::move(decided.action);
        answer.outcome = std::move(decided.outcome);
        answer.phone = std::move(decided.phone);
        send(std::move(answer));
    }

    // Answers a request the session reads no further, then closes.
    void refuse(int status, const char* message) {
        // Part of the request may still be unread in the stream, so the next one could not be
        // found there.
        keepAlive_ = false;
        HttpAnswer answer = jsonRefusal(status, message, requestView(), server_.cors);
        answer.outcome = "bad-http";
        send(std::move(answer));
    }

    void send(HttpAnswer answer) {
        if (server_.stopping) keepAlive_ = false;
        phase_ = Phase::Writing;
        timeWith(server_.options.deadline);
        // Filled before the body is moved and while the parser still holds the head that
        // `clientText` reads. `onSent` adds the duration.
        record_ = {clientText(), answer.status, answer.action, answer.outcome, answer.phone, {}};
        // A member rather than a local, since the write uses it until `onSent`.
        response_ = {};
        response_.result(static_cast<unsigned>(answer.status));
        response_.version(11);
        // `set` replaces a field of the same name, so of two equal names in the list the last one
        // is sent.
        for (auto& field : answer.headers) response_.set(field.first, field.second);
        response_.body() = std::move(answer.body);
        // After the version, because that decides how keep-alive is expressed; HTTP/1.1 only
        // states a close. The payload's length comes last, once the body is in place.
        response_.keep_alive(keepAlive_);
        response_.prepare_payload();
        http::async_write(socket_, response_,
                          [self = shared_from_this()](error_code ec, std::size_t) { self->onSent(ec); });
    }

    std::string clientText() const {
        if (!parser_ || !parser_->is_header_done()) return peer_.to_string();
        return client().to_string();
    }

    void onSent(error_code ec) {
        if (ended_) return;
        if (started_ == Clock::time_point{}) started_ = Clock::now();
        record_.took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
        started_ = {};
        // Before the error check, so answers that could not be delivered are logged as well.
        if (server_.log) server_.log(record_);
        if (ec) return end();
        parser_.reset();
        // Checked again because a stop may have begun during the write.
        if (keepAlive_ && !server_.stopping) return awaitRequest();
        closeAfterAnswer();
    }

    // -- between requests

    void awaitRequest() {
        // The next request is partly or wholly here already, and waiting for the socket to bring
        // more might never end.
        if (buffer_.size() > 0) {  // pipelined
            timeWith(server_.options.deadline);
            return readHead();
        }
        phase_ = Phase::Idle;
        timeWith(server_.options.idleLimit);
        // Waits for the first bytes only. Their arrival swaps the idle limit for the full
        // deadline, and `commit` keeps them for the parser.
        socket_.async_read_some(buffer_.prepare(1024), [self = shared_from_this()](error_code ec, std::size_t n) {
            if (self->ended_) return;
            if (ec) return self->end();
            self->buffer_.commit(n);
            self->timeWith(self->server_.options.deadline);
            self->readHead();
        });
    }

    void closeAfterAnswer() {
        phase_ = Phase::Closing;
        error_code ignored;
        // Closes only the sending side. Closing fully with unread input would reset the
        // connection, and the client could lose the answer.
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        timeWith(kCloseGrace);
        drain();
    }

    void drain() {
        // Throws away what still arrives until the client closes. The timer is not renewed, so one
        // that keeps sending is cut off after two seconds.
        socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](error_code ec, std::size_t) {
            if (self->ended_) return;
            if (ec) return self->end();
            self->drain();
        });
    }

    // -- one timer: the deadline of the phase at hand

    template <class Duration>
    void timeWith(Duration limit) {
        timer_.expires_after(limit);
        // Setting a new time cancels the old wait, but a handler already queued still arrives
        // without an error. Its number gives it away: wait 4 does nothing once `timerWait_` is 5.
        // The test for `Working` does the same for the cancel in `onRequest`, which takes no new
        // number.
        const unsigned wait = ++timerWait_;
        timer_.async_wait([self = shared_from_this(), wait](error_code ec) {
            if (ec || self->ended_ || wait != self->timerWait_ || self->phase_ == Phase::Working) return;
            self->end();
        });
    }

    void end() {
        if (ended_) return;
        ended_ = true;
        timer_.cancel();
        error_code ignored;
        // Zero linger makes `close` reset the connection and drop unsent data, so a last answer
        // goes through `closeAfterAnswer` first.
        socket_.set_option(asio::socket_base::linger(true, 0), ignored);
        socket_.close(ignored);
        server_.sessions.erase(this);
        // The last session to go releases the stop timer, which would otherwise hold the loop for
        // the full grace time.
        if (server_.stopping && server_.sessions.empty()) server_.stopTimer.cancel();
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    Server& server_;
    asio::ip::address peer_;
    beast::flat_buffer buffer_{kHeadLimit + kBodyLimit};
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::array<char, 4096> scratch_{};
    RequestRecord record_;
    Phase phase_ = Phase::Reading;
    Clock::time_point started_{};
    bool keepAlive_ = false;
    unsigned timerWait_ = 0;
    bool ended_ = false;
};

// ---- Listening ------------------------------------------------------------------------------------

void Server::accept() {
    acceptor.async_accept([this](error_code ec, tcp::socket socket) {
        // `beginStop` has closed the acceptor, which ends the chain of accepts; a socket that
        // arrived just then is dropped.
        if (!acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors, or a client that gave up: try again shortly rather than spin.
            acceptRetry.expires_after(std::chrono::milliseconds(50));
            acceptRetry.async_wait([this](error_code waitEc) {
                if (!waitEc && acceptor.is_open()) accept();
            });
            return;
        }
        auto session = std::make_shared<Session>(std::move(socket), *this);
        // Entered before it starts, so that a stop can find it.
        sessions.emplace(session.get(), session);
        session->start();
        accept();
    });
}

void Server::beginStop() {
    if (stopping) return;
    stopping = true;
    error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
    // A pending wait for signals would keep the loop running.
    signals.cancel();
    // Gathered first because `stop` may erase from `sessions`, which would upset a loop over it.
    // The shared pointers also keep each session alive during its call.
    std::vector<std::shared_ptr<Session>> open;
    for (auto& entry : sessions)
        if (auto session = entry.second.lock()) open.push_back(session);
    for (auto& session : open) session->stop();
    // With nothing left to wait for, a timer would only delay the end.
    if (sessions.empty()) return;
    stopTimer.expires_after(kStopGrace);
    stopTimer.async_wait([this](error_code ec) {
        if (ec) return;
        std::vector<std::shared_ptr<Session>> left;
        for (auto& entry : sessions)
            if (auto session = entry.second.lock()) left.push_back(session);
        for (auto& session : left) session->abort();
    });
}

}  // namespace

struct AccountServer::Impl : Server {
    using Server::Server;
};

AccountServer::AccountServer(Rules& rules, CorsPolicy cors, ServerOptions options, RequestLog log)
    : impl_(std::make_unique<Impl>(rules, std::move(cors), options, std::move(log))) {}

AccountServer::~AccountServer() {
    // `run` must have returned before this, as the loop uses `impl_`. The pool is then joined
    // already and joining again does nothing; if `run` was never called, this ends the workers.
    stop();
    impl_->pool.join();
}

bool AccountServer::listen(const std::string& address, std::uint16_t port, std::string& error) {
    error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "not an IP address: " + address;
        return false;
    }
    const tcp::endpoint endpoint(ip, port);
    auto& acceptor = impl_->acceptor;
    // Each step runs only if the one before it worked, so `error` names the first failure.
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted service bind its port while old connections are still winding down.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    // Asked from the socket, because with port 0 the system chooses one.
    impl_->boundPort = acceptor.local_endpoint(ec).port();
    return true;
}

std::uint16_t AccountServer::port() const { return impl_->boundPort; }

void AccountServer::stopOnSignals() {
    impl_->signals.add(SIGTERM);
    impl_->signals.add(SIGINT);
    // Runs as an ordinary handler on the loop, not inside the signal, so `beginStop` may allocate
    // and close sockets.
    impl_->signals.async_wait([this](error_code ec, int) {
        if (!ec) impl_->beginStop();
    });
}

void AccountServer::run() {
    impl_->accept();
    // Returns when nothing is pending any more: the acceptor closed, the waits cancelled and the
    // sessions ended.
    impl_->ioc.run();
    impl_->pool.join();
}

void AccountServer::stop() {
    // Posted rather than called, so other threads may stop the server although `beginStop` uses
    // state of the loop thread.
    asio::post(impl_->ioc, [this] { impl_->beginStop(); });
}

}  // namespace movra::accounts
