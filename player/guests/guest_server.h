// The guests' HTTP server: its own thread, one event loop for every connection, so a slow or
// hostile client holds nothing but its own socket. Limits: connections at once, time to send
// a whole request (header and body), header and body size (a larger body is answered 413
// without being read).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "player/guests/guest_api.h"

namespace melodrix::guests {

class GuestServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    struct Limits {
        std::size_t connections = 64;
        std::chrono::milliseconds requestTime{5000};
        std::size_t headerBytes = 8 * 1024;
        std::size_t bodyBytes = 16 * 1024;
    };

    // `handler` runs on the server's thread, one request at a time.
    explicit GuestServer(Handler handler);
    GuestServer(Handler handler, Limits limits);
    ~GuestServer();
    GuestServer(const GuestServer&) = delete;
    GuestServer& operator=(const GuestServer&) = delete;

    // Peers for which it says false are closed on accept, before a byte is read (the host
    // lets in only its own networks). Set before start.
    using PeerFilter = std::function<bool(const std::string& address)>;
    void setPeerFilter(PeerFilter filter);

    // Listens on `address` ("0.0.0.0", "127.0.0.1"), `port` (0: any free one) and returns the
    // port. Throws std::runtime_error when it cannot listen.
    unsigned short start(const std::string& address, unsigned short port);
    // Closes every connection and ends the thread; nothing is answered after it returns.
    void stop();
    std::size_t openConnections() const;

    struct Impl;  // the connections' side reaches it

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace melodrix::guests
