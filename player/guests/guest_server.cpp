/*
 * Serves HTTP to guests from one thread that runs one event loop. Each accepted socket passes the
 * peer filter and the connection limit, then becomes a Session that reads a request, calls the
 * handler, writes the answer and either reads again or closes. Pending operations own the
 * sessions; Impl keeps only a count and raw pointers to them. Stopping posts the closing work into
 * the loop and joins the thread, so it must come from a thread other than the loop's.
 */
#include "player/guests/guest_server.h"

#include <array>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace melodrix::guests {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {
class Session;
}

struct GuestServer::Impl {
    Handler handler;
    Limits limits;
    GuestServer::PeerFilter allowPeer;
    // Before the event loop: sessions that the loop's destruction ends still count down here.
    std::atomic<std::size_t> open{0};
    // Holds no ownership: a session enters itself in its constructor and leaves in its destructor,
    // so the set keeps none alive.
    std::unordered_set<Session*> sessions;  // touched on the server's thread only
    // The hint of 1 tells Asio that a single thread runs the loop.
    asio::io_context io{1};
    std::optional<tcp::acceptor> acceptor;
    std::thread thread;

    void accept();
};

namespace {

// The security headers every answer carries; the page's own policy allows nothing from outside.
void addHeaders(http::response<http::string_body>& res, bool page) {
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set("X-Frame-Options", "DENY");
    res.set("Content-Security-Policy",
            page ? "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                   "connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'"
                 : "default-src 'none'");
}

// Must be created through a shared_ptr, because every asynchronous step takes shared_from_this
// into its callback. The session lives as long as some operation is pending and is destroyed when
// a callback ends without starting another.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The buffer may hold one full header plus one full body, by default 8 KiB + 16 KiB = 24 KiB.
    // Counting starts here, before any read, so the next accept already sees this connection
    // against the limit.
    Session(tcp::socket socket, GuestServer::Impl& server)
        : m_stream(std::move(socket)),
          m_server(server),
          m_buffer(server.limits.headerBytes + server.limits.bodyBytes) {
        ++m_server.open;
        m_server.sessions.insert(this);
        beast::error_code ec;
        const auto peer = m_stream.socket().remote_endpoint(ec);
        // The peer may be gone by now; the session then goes on with "?" as its address and the
        // first read reports the failure.
        m_client = ec ? std::string("?") : peer.address().to_string();
    }
    ~Session() {
        m_server.sessions.erase(this);
        --m_server.open;
    }

    // The server stops: the pending reads and writes end with operation_aborted.
    void cancel() { m_stream.close(); }

    void read() {
        // A parser serves one message, so each request gets a new one. The buffer is kept, since
        // it may already hold the start of the next request.
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_server.limits.headerBytes));
        m_parser->body_limit(m_server.limits.bodyBytes);
        // The whole request, header and body, within the time: a client that trickles bytes
        // is cut off all the same.
        m_stream.expires_after(m_server.limits.requestTime);
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

private:
    // Sorts the outcome of a read: too large gets 413, a lost, late or cancelled connection is
    // closed without an answer, other errors get 400, and a whole request goes to the handler.
    void onRead(beast::error_code ec) {
        if (ec == http::error::body_limit || ec == http::error::header_limit ||
            ec == http::error::buffer_overflow) {
            // The connection is not kept, as the unread rest of this request would be taken for
            // the next one. 11 stands for HTTP/1.1 in Beast.
            answer(GuestApi::error(413, "Слишком большой запрос"), false, 11);
            return;
        }
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof) {
            close();
            return;
        }
        if (ec) {
            answer(GuestApi::error(400, "Неверный запрос"), false, 11);
            return;
        }
        const auto& req = m_parser->get();
        HttpRequest request{std::string(req.method_string()), std::string(req.target()), req.body(),
                            m_client};
        HttpResponse response;
        // An exception leaving this callback would leave the loop's run call too and end the
        // process, so a std::exception becomes a 500 that carries none of its text.
        try {
            response = m_server.handler(request);
        } catch (const std::exception&) {
            response = GuestApi::error(500, "Ошибка сервера");
        }
        answer(response, req.keep_alive(), req.version());
    }

    void answer(const HttpResponse& response, bool keepAlive, unsigned version) {
        // The write continues after this method returns, so the message is shared with the
        // callback, which keeps it alive until the write ends.
        auto res = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(response.status), version);
        res->set(http::field::server, "Melodrix");
        res->set(http::field::content_type, response.contentType);
        addHeaders(*res, response.contentType.starts_with("text/html"));
        res->body() = response.body;
        res->keep_alive(keepAlive);
        // Sets Content-Length from the body, so it has to follow the body's assignment.
        res->prepare_payload();
        // Writing gets a time limit of its own, so a client that does not take its answer is cut
        // off too.
        m_stream.expires_after(m_server.limits.requestTime);
        http::async_write(m_stream, *res,
                          [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                              if (ec || !res->keep_alive()) {
                                  self->close();
                              } else {
                                  // The next read sets a new deadline, which also closes a kept
                                  // connection that stays idle.
                                  self->read();
                              }
                          });
    }

    // Sends FIN first, so an answer given before the request was read whole (413) reaches the
    // client instead of being cut off by a reset; the rest is read away for a short while.
    void close() {
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Shutdown fails when the socket is already closed, as after a timeout or cancel; nothing
        // is left to drain then.
        if (ec) {
            m_stream.socket().close(ec);
            return;
        }
        // Set once and not renewed by drain, so the whole draining, not each read, gets one
        // second.
        m_stream.expires_after(std::chrono::seconds(1));
        drain();
    }
    void drain() {
        m_stream.async_read_some(asio::buffer(m_drain),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     self->m_drained += n;
                                     // Ends at the client's end of stream, at the deadline, or
                                     // with the first read that takes the total past 4 MiB.
                                     if (ec || self->m_drained > 4 * 1024 * 1024) {
                                         beast::error_code ignored;
                                         self->m_stream.socket().close(ignored);
                                         return;
                                     }
                                     self->drain();
                                 });
    }

    beast::tcp_stream m_stream;
    GuestServer::Impl& m_server;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::string m_client;
    // A member and not a local, because the pending read writes into it after drain has returned.
    std::array<char, 16 * 1024> m_drain{};
    std::size_t m_drained = 0;
};

}  // namespace

// Keeps one accept pending at a time: each callback deals with its socket and then asks for the
// next. The filter comes before the count, so a refused peer never takes a place.
void GuestServer::Impl::accept() {
    acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
        // The second check catches a connection that was accepted just before the acceptor closed.
        // Not asking again is what lets the loop run out of work.
        if (ec == asio::error::operation_aborted || !acceptor->is_open()) {
            return;
        }
        if (!ec) {
            beast::error_code peerError;
            const auto peer = socket.remote_endpoint(peerError);
            if (peerError || (allowPeer && !allowPeer(peer.address().to_string()))) {
                beast::error_code ignored;
                socket.close(ignored);
            } else if (open.load() >= limits.connections) {
                // Over the limit: closed at once, before a byte is read.
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                // The temporary pointer dies with this statement; the read it starts holds the
                // session from then on.
                std::make_shared<Session>(std::move(socket), *this)->read();
            }
        }
        accept();
    });
}

GuestServer::GuestServer(Handler handler) : GuestServer(std::move(handler), Limits{}) {}

GuestServer::GuestServer(Handler handler, Limits limits) : m_impl(std::make_unique<Impl>()) {
    m_impl->handler = std::move(handler);
    m_impl->limits = limits;
}

GuestServer::~GuestServer() { stop(); }

void GuestServer::setPeerFilter(PeerFilter filter) { m_impl->allowPeer = std::move(filter); }

// Ends an earlier run first, then opens, binds and listens on the caller's thread, so a failure is
// thrown before the server's thread exists.
unsigned short GuestServer::start(const std::string& address, unsigned short port) {
    stop();
    auto& impl = *m_impl;
    // A loop that ran out of work stays stopped; without this, run would return at once on a
    // second start.
    impl.io.restart();
    beast::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address(address, ec), port);
    if (ec) throw std::runtime_error("bad address " + address);
    impl.acceptor.emplace(impl.io);
    impl.acceptor->open(endpoint.protocol(), ec);
    // Each step runs only while ec is clear, so the first error is the one reported.
    if (!ec) impl.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl.acceptor->bind(endpoint, ec);
    if (!ec) impl.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        impl.acceptor.reset();
        throw std::runtime_error(ec.message());
    }
    // Asked from the socket, since with port 0 the system has chosen the number.
    const unsigned short bound = impl.acceptor->local_endpoint().port();
    // Must come before the thread starts: run returns immediately when the loop has nothing
    // pending.
    impl.accept();
    impl.thread = std::thread([&impl] { impl.io.run(); });
    return bound;
}

// Does nothing before start or on a second call, when there is no thread to join. Calling it from
// the handler would make the server's thread join itself.
void GuestServer::stop() {
    auto& impl = *m_impl;
    if (!impl.thread.joinable()) return;
    // On the server's thread: with the acceptor and every socket closed, their handlers run
    // with operation_aborted, the sessions end and the loop runs out of work.
    asio::post(impl.io, [&impl] {
        beast::error_code ignored;
        impl.acceptor->close(ignored);
        // Walks a copy, so a session leaving the set meanwhile could not invalidate the iteration.
        for (Session* session : std::vector<Session*>(impl.sessions.begin(), impl.sessions.end())) {
            session->cancel();
        }
    });
    impl.thread.join();
    // Only after the join, because the posted closure and the accept callback both use the
    // acceptor.
    impl.acceptor.reset();
}

std::size_t GuestServer::openConnections() const { return m_impl->open.load(); }

}  // namespace melodrix::guests
