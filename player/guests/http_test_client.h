// A blocking HTTP/1.1 client for the server's tests and benchmark: one socket, optionally from
// a chosen loopback address (the server counts requests per address).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace melodrix::guests::testing {

// Owns one socket from constructor to destructor and is therefore not copyable. Sends and receives
// time out, so a silent server fails a test instead of hanging it. Bytes that arrive beyond one
// answer wait in m_in for the next receive, while closedByServer reads the socket directly and
// does not look there.
class TestConnection {
public:
    TestConnection(unsigned short port, const std::string& from = "127.0.0.1",
                   int timeoutMs = 10000) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Split into seconds and microseconds: 2500 ms gives 2 s and 500,000 µs.
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // The port stays 0, so the system picks one and only the source address is chosen.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        // A failed connect does not throw; the caller has to ask connected().
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~TestConnection() { ::close(m_fd); }
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // connection closed by the peer into a false result instead of a signal that would end
            // the test process.
            const auto n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // One answer: its status (0 when none came whole) and body.
    struct Answer {
        int status = 0;
        std::string body;
    };
    // Collects bytes until the header and as many body bytes as Content-Length announces are
    // there; without that header the body counts as empty.
    Answer receive() {
        for (;;) {
            const auto end = m_in.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto head = m_in.substr(0, end);
                std::size_t length = 0;
                // Lowering keeps the length, so a position found in the copy is valid in head, and
                // 15 is the length of "content-length:".
                const auto cl = lowered(head).find("content-length:");
                if (cl != std::string::npos)
                    length = std::strtoul(head.c_str() + cl + 15, nullptr, 10);
                if (m_in.size() >= end + 4 + length) {
                    Answer a;
                    // In "HTTP/1.1 200 OK" the status starts at index 9.
                    a.status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
                    a.body = m_in.substr(end + 4, length);
                    m_in.erase(0, end + 4 + length);
                    return a;
                }
            }
            char buf[16384];
            const auto n = ::recv(m_fd, buf, sizeof buf, 0);
            // A close, an error or a timeout before a whole answer gives status 0.
            if (n <= 0) return {};
            m_in.append(buf, static_cast<std::size_t>(n));
        }
    }
    // True when the server has closed the connection (read gives end of stream).
    bool closedByServer() {
        char c;
        // A timeout or a reset returns -1 and so counts as not closed; a waiting byte is consumed
        // and gives false too.
        return ::recv(m_fd, &c, 1, 0) == 0;
    }
    Answer request(const std::string& method, const std::string& target,
                   const std::string& body = {}) {
        std::string r = method + " " + target + " HTTP/1.1\r\nHost: test\r\n";
        // A POST announces its length even when the body is empty.
        if (!body.empty() || method == "POST") {
            r +=
                "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
        }
        r += "\r\n" + body;
        if (!send(r)) return {};
        return receive();
    }

private:
    static std::string lowered(std::string s) {
        for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return s;
    }
    int m_fd = -1;
    bool m_connected = false;
    std::string m_in;
};

}  // namespace melodrix::guests::testing
