/*
 * Lets one process per key and user hold a claim, and lets later ones pass it their start request.
 * The constructor claims a name by binding a listening socket to it; a later copy finds the name
 * taken and calls handOver, which sends an encoded HandOver over a connection and closes it. In
 * the claiming process startReceiving runs receive on its own thread, which decodes finished
 * messages into a queue guarded by m_mutex, and takeMessage empties that queue. The destructor
 * stops the thread before it closes the descriptors the thread uses.
 */
#include "platform/system/single_instance.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace melodrix::platform {

// Different spellings of one folder have to give the same key, so links, dots and trailing
// separators are resolved before hashing. The part of the path that does not exist yet is allowed.
std::string dataFolderClaimKey(const std::string& program,
                               const std::filesystem::path& dataFolder) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(std::filesystem::absolute(dataFolder, ec), ec);
    // Falls back to tidying the path as text, which folds "." and ".." but does not follow links.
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

// The first byte of sun_path stays zero, which marks an abstract name. Such a name has no
// terminator: the length alone decides which bytes belong to it, so both sides must build it here.
// Longer names are cut to fit, in the same way on both sides.
Address abstractAddress(const std::string& name) {
    Address a;
    a.addr.sun_family = AF_UNIX;
    const auto n = std::min(name.size(), sizeof(a.addr.sun_path) - 2);
    std::memcpy(a.addr.sun_path + 1, name.data(), n);
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return a;
}

// Closes its descriptor on each return path of handOver. Copying is disabled because two owners
// would close the same number twice.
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

constexpr std::string_view kActivationToken = "activation-token=";
constexpr std::string_view kStartupId = "startup-id=";
constexpr std::string_view kGuests = "guests=";

// A zero byte inside an item would split it in two at the reader, so it is refused and `data`
// stays unchanged.
bool addItem(std::string& data, std::string_view item) {
    if (item.find('\0') != std::string_view::npos) return false;
    data += item;
    data += '\0';
    return true;
}

using Clock = std::chrono::steady_clock;

// A later copy's connection being read.
struct Connection {
    // Closed by receive, which then sets -1 to mark the entry for removal.
    int fd;
    std::string data;
    Clock::time_point deadline;
};

// More means the writer is still connected, Ended that it closed its side, and Refused that the
// connection is dropped without a message.
enum class ReadResult { More, Ended, Refused };

// Reads what the writer has sent so far without waiting for more.
ReadResult readAvailable(Connection& c) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(c.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::More;
        if (n < 0) return ReadResult::Refused;
        if (n == 0) return ReadResult::Ended;
        // Checked before appending, so a connection's buffer does not grow past the limit.
        if (c.data.size() + static_cast<std::size_t>(n) > SingleInstance::kMaxMessageBytes) {
            return ReadResult::Refused;
        }
        c.data.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

// Paths come first, each ended by a zero byte; an empty item then separates them from the named
// fields. The path "/a" with guests "2" becomes "/a", two zero bytes, "guests=2" and a zero byte,
// 13 bytes in all. With neither paths nor fields the result is an empty string, which still counts
// as a message.
std::optional<std::string> encodeHandOver(const HandOver& handOver) {
    std::string data;
    for (const std::string& path : handOver.paths) {
        // An empty path would read as the separator.
        if (path.empty() || !addItem(data, path)) return std::nullopt;
    }
    if (handOver.activationToken.empty() && handOver.startupId.empty() && handOver.guests.empty()) {
        return data;
    }
    data += '\0';
    if (!handOver.activationToken.empty() &&
        !addItem(data, std::string(kActivationToken) + handOver.activationToken)) {
        return std::nullopt;
    }
    if (!handOver.startupId.empty() &&
        !addItem(data, std::string(kStartupId) + handOver.startupId)) {
        return std::nullopt;
    }
    if (!handOver.guests.empty() && !addItem(data, std::string(kGuests) + handOver.guests)) {
        return std::nullopt;
    }
    return data;
}

std::optional<HandOver> decodeHandOver(std::string_view bytes) {
    // Every item ends with a zero byte; anything else was cut short.
    if (!bytes.empty() && bytes.back() != '\0') return std::nullopt;
    HandOver handOver;
    bool fields = false;
    for (std::size_t start = 0; start < bytes.size();) {
        // Always found, because the last byte is known to be zero.
        const std::size_t end = bytes.find('\0', start);
        const std::string_view item = bytes.substr(start, end - start);
        start = end + 1;
        if (!fields) {
            if (item.empty()) {
                fields = true;
            } else {
                handOver.paths.emplace_back(item);
            }
        } else if (item.starts_with(kActivationToken)) {
            handOver.activationToken = item.substr(kActivationToken.size());
        } else if (item.starts_with(kStartupId)) {
            handOver.startupId = item.substr(kStartupId.size());
        } else if (item.starts_with(kGuests)) {
            handOver.guests = item.substr(kGuests.size());
        }
    }
    return handOver;
}

SingleInstance::SingleInstance(const std::string& key)
    : m_name(key + "-" + std::to_string(getuid())) {
    // Non-blocking, so that taking a connection never waits for one that is not there.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    const Address a = abstractAddress(m_name);
    // bind is the claim itself: the kernel gives an abstract name to one socket at a time, so two
    // copies starting together cannot both succeed. m_fd is set only when both calls do.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance() {
    if (m_receiver.joinable()) {
        const std::uint64_t one = 1;
        // Wakes the poll in receive, which would otherwise sleep on; the join has to come before
        // the closes below, as the thread still uses both descriptors.
        while (write(m_stopFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_receiver.join();
    }
    if (m_stopFd >= 0) close(m_stopFd);
    if (m_fd >= 0) close(m_fd);
}

// Does nothing without the claim or when the thread already runs. `arrived` is called on the
// receiver thread, and it is stored before that thread starts, so reading it there needs no lock.
void SingleInstance::startReceiving(std::function<void()> arrived) {
    if (m_fd < 0 || m_receiver.joinable()) return;
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) return;
    m_arrived = std::move(arrived);
    m_receiver = std::thread([this] { receive(); });
}

// Hands out the oldest message. `arrived` fires only when the queue goes from empty to non-empty,
// so the caller should keep taking until nothing comes back.
std::optional<HandOver> SingleInstance::takeMessage() {
    const std::lock_guard lock(m_mutex);
    if (m_waiting.empty()) return std::nullopt;
    HandOver message = std::move(m_waiting.front());
    m_waiting.pop_front();
    return message;
}

bool SingleInstance::queueFull() {
    const std::lock_guard lock(m_mutex);
    return m_waiting.size() >= kMaxWaitingMessages;
}

void SingleInstance::receive() {
    // Every connection is read as its bytes come, side by side: a writer that dawdles holds
    // only its own slot, never the others' messages, and never the window.
    std::vector<Connection> open;
    std::vector<pollfd> fds;
    for (;;) {
        // While the queue is full no connection is accepted and new ones wait in the listen
        // backlog. Those already open are still read, so the queue can go somewhat past its limit.
        const bool full = queueFull();
        const bool accepting = !full && open.size() < kMaxConnections;
        fds.clear();
        fds.push_back({m_stopFd, POLLIN, 0});
        // poll skips a negative descriptor and reports no events for it, which keeps the positions
        // fixed: 0 stop, 1 listener, 2 onwards the connections.
        fds.push_back({accepting ? m_fd : -1, POLLIN, 0});
        for (const Connection& c : open) fds.push_back({c.fd, POLLIN, 0});
        auto now = Clock::now();
        // takeMessage does not wake this thread, so a full queue is looked at again every 20 ms;
        // otherwise -1 waits without limit.
        int timeout = full ? 20 : -1;
        for (const Connection& c : open) {
            // The cast drops fractions: with 0.4 ms left it gives 0, and the added 1 avoids
            // spinning until the deadline.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count() + 1;
            // A deadline already past must give 0, since a negative timeout would mean waiting
            // forever.
            const int ms = static_cast<int>(std::max<std::int64_t>(left, 0));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents != 0) break;
        now = Clock::now();
        // In the order they came, so that messages keep the order of the starts.
        for (std::size_t i = 0; i < open.size(); ++i) {
            Connection& c = open[i];
            ReadResult result = ReadResult::More;
            if (fds[i + 2].revents != 0) result = readAvailable(c);
            // The deadline counts from the accept and is not extended by arriving bytes, so a slow
            // trickle ends as well.
            if (result == ReadResult::More && now >= c.deadline) result = ReadResult::Refused;
            if (result == ReadResult::More) continue;
            if (result == ReadResult::Ended) {
                if (auto message = decodeHandOver(c.data)) {
                    bool wasEmpty = false;
                    {
                        const std::lock_guard lock(m_mutex);
                        wasEmpty = m_waiting.empty();
                        m_waiting.push_back(std::move(*message));
                    }
                    // Called after the lock is released, so that `arrived` may call takeMessage
                    // itself.
                    if (wasEmpty && m_arrived) m_arrived();
                }
            }
            close(c.fd);
            c.fd = -1;
        }
        // Removal waits until the loop is done, because open[i] has to match fds[i + 2] throughout
        // it.
        std::erase_if(open, [](const Connection& c) { return c.fd < 0; });
        if (fds[1].revents == 0) continue;
        while (open.size() < kMaxConnections) {
            const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) break;
            // The abstract namespace has no file permissions: anyone on the machine may
            // connect, so only the user's own processes are heard.
            ucred peer{};
            socklen_t size = sizeof peer;
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
                peer.uid != getuid()) {
                close(fd);
                continue;
            }
            open.push_back({fd, {}, now + std::chrono::milliseconds(kReceiveTimeoutMs)});
        }
    }
    for (const Connection& c : open) close(c.fd);
}

// True means that the kernel took all the bytes, not that the other copy has read them. Closing
// the descriptor on return is what tells the reader that the message is complete.
bool SingleInstance::handOver(const HandOver& handOver) const {
    const auto data = encodeHandOver(handOver);
    if (!data || data->size() > kMaxMessageBytes) return false;
    const Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return false;
    // A copy that hangs must not hang this start as well.
    const timeval timeout{2, 0};
    // Set before connect because on Linux it also limits the wait there when the backlog is full.
    // It applies to each call, not to the whole transfer.
    setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const Address a = abstractAddress(m_name);
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&a.addr), a.length) != 0) return false;
    for (std::size_t sent = 0; sent < data->size();) {
        // MSG_NOSIGNAL turns a connection closed by the reader into an error return instead of a
        // SIGPIPE that would end this process.
        const ssize_t n = send(fd.get(), data->data() + sent, data->size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace melodrix::platform
