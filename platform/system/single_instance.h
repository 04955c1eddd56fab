// One running copy of the player per user. The second start learns that another copy runs
// without writing any file, and can hand that copy a short message (the files it was asked to
// open, and what lets the running copy come forward) over the same claim.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace melodrix::platform {

// The claim key of the copy that uses `dataFolder`: `program` and the folder's real path, so
// spellings of one folder ("…/share/", "…/./share", a link) make one claim. A folder not made yet
// is taken as far as it exists.
std::string dataFolderClaimKey(const std::string& program, const std::filesystem::path& dataFolder);

// What a later start hands over.
struct HandOver {
    std::vector<std::string> paths;
    // The later start's XDG_ACTIVATION_TOKEN (Wayland) and DESKTOP_STARTUP_ID (X11): the
    // desktop's permission for the running copy to come forward.
    std::string activationToken;
    std::string startupId;
    // The later start's "--guests" value: empty without it, "default" for the settings'
    // port, else the port's digits.
    std::string guests;

    bool operator==(const HandOver&) const = default;
};

// The bytes on the channel: every item ends with a zero byte; first the paths, then, when there
// is more to say, an empty item and "name=value" items. A copy that knows only paths opens the
// first item and never sees the rest; one that knows the fields skips names it does not know.
// Nothing when an item holds a zero byte or a path is empty.
std::optional<std::string> encodeHandOver(const HandOver& handOver);
// Nothing when the bytes do not end with a zero byte (cut short).
std::optional<HandOver> decodeHandOver(std::string_view bytes);

class SingleInstance {
public:
    // The largest message a copy accepts; longer ones are refused whole.
    static constexpr std::size_t kMaxMessageBytes = 1 << 20;
    // How long the running copy waits for a message once a later copy has connected.
    static constexpr int kReceiveTimeoutMs = 2000;
    // Connections read at once; more wait in the listen queue until one ends.
    static constexpr std::size_t kMaxConnections = 16;
    // Messages kept until taken; while that many wait, no connection is taken.
    static constexpr std::size_t kMaxWaitingMessages = 256;

    // `key` names the program; one copy per key and user.
    explicit SingleInstance(const std::string& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the only copy (it then holds the claim until it ends).
    bool isFirst() const { return m_fd >= 0; }

    // The first copy: reads later copies' messages on a thread of its own, however slowly
    // they write. `arrived` runs on that thread whenever a message arrives while none waited
    // (it should only post a wake-up). Messages from another user, longer than
    // kMaxMessageBytes, cut short or not ended within kReceiveTimeoutMs are dropped.
    void startReceiving(std::function<void()> arrived);
    // The first copy: the oldest waiting message, without waiting for one.
    std::optional<HandOver> takeMessage();

    // A later copy: hands `handOver` to the first copy. False when no copy listens or the
    // message could not be sent whole.
    bool handOver(const HandOver& handOver) const;

private:
    void receive();
    bool queueFull();

    std::string m_name;
    int m_fd = -1;
    // Wakes the receiving thread to end.
    int m_stopFd = -1;
    std::thread m_receiver;
    std::function<void()> m_arrived;
    std::mutex m_mutex;
    std::deque<HandOver> m_waiting;
};

}  // namespace melodrix::platform
