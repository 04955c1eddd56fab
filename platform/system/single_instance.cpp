#include "platform/system/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>

namespace melodrix::platform {

std::string dataFolderClaimKey(const std::string& program,
                               const std::filesystem::path& dataFolder) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(std::filesystem::absolute(dataFolder, ec), ec);
    if (ec) real = std::filesystem::absolute(dataFolder, ec).lexically_normal();
    // A trailing separator names the same folder.
    auto text = real.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return program + "-" + std::to_string(std::hash<std::string>{}(text));
}

namespace {

// An abstract-namespace address: the kernel releases it when the process ends however it
// ends, and it leaves no file behind.
struct Address {
    sockaddr_un addr{};
    socklen_t length = 0;
};

Address abstractAddress(const std::string& name) {
    Address a;
    a.addr.sun_family = AF_UNIX;
    const auto n = std::min(name.size(), sizeof(a.addr.sun_path) - 2);
    std::memcpy(a.addr.sun_path + 1, name.data(), n);
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return a;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads until the writer closes its end; false when that takes longer than `timeoutMs` or
// brings more than `limit` bytes.
bool readAll(int fd, std::string& out, std::size_t limit, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (out.size() + static_cast<std::size_t>(n) > limit) return false;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

SingleInstance::SingleInstance(const std::string& key)
    : m_name(key + "-" + std::to_string(getuid())) {
    // Non-blocking, so that taking a message never waits for a connection that is not there.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    const Address a = abstractAddress(m_name);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) close(m_fd);
}

std::optional<std::vector<std::string>> SingleInstance::takeMessage() {
    if (m_fd < 0) return std::nullopt;
    const Descriptor connection(accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) return std::nullopt;
    // The abstract namespace has no file permissions: anyone on the machine may connect, so
    // only the user's own processes are heard.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != getuid()) {
        return std::nullopt;
    }
    std::string data;
    if (!readAll(connection.get(), data, kMaxMessageBytes, kReceiveTimeoutMs)) return std::nullopt;
    // Every item ends with a zero byte; anything else was cut short.
    if (!data.empty() && data.back() != '\0') return std::nullopt;
    std::vector<std::string> items;
    for (std::size_t start = 0; start < data.size();) {
        const std::size_t end = data.find('\0', start);
        items.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool SingleInstance::handOver(const std::vector<std::string>& items) const {
    std::string data;
    for (const std::string& item : items) {
        if (item.find('\0') != std::string::npos) return false;
        data += item;
        data += '\0';
    }
    if (data.size() > kMaxMessageBytes) return false;
    const Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return false;
    // A copy that hangs must not hang this start as well.
    const timeval timeout{2, 0};
    setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const Address a = abstractAddress(m_name);
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&a.addr), a.length) != 0) return false;
    for (std::size_t sent = 0; sent < data.size();) {
        const ssize_t n = send(fd.get(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace melodrix::platform
