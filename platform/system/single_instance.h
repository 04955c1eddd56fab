// One running copy of the player per user. The second start learns that another copy runs
// without writing any file, and can hand that copy a short message (the files it was asked to
// open) over the same claim.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace melodrix::platform {

// The claim key of the copy that uses `dataFolder`: `program` and the folder's real path, so
// spellings of one folder ("…/share/", "…/./share", a link) make one claim. A folder not made yet
// is taken as far as it exists.
std::string dataFolderClaimKey(const std::string& program, const std::filesystem::path& dataFolder);

class SingleInstance {
public:
    // The largest message a copy accepts; longer ones are refused whole.
    static constexpr std::size_t kMaxMessageBytes = 1 << 20;
    // How long the running copy waits for a message once a later copy has connected.
    static constexpr int kReceiveTimeoutMs = 2000;

    // `key` names the program; one copy per key and user.
    explicit SingleInstance(const std::string& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the only copy (it then holds the claim until it ends).
    bool isFirst() const { return m_fd >= 0; }

    // The first copy: a descriptor that becomes readable when a later copy hands over a
    // message, for the event loop to watch; -1 in a later copy.
    int handOverDescriptor() const { return m_fd; }
    // The first copy: takes one waiting message. Nothing when none waits, or when it came from
    // another user, was longer than kMaxMessageBytes or did not end within kReceiveTimeoutMs.
    // Never blocks longer than that.
    std::optional<std::vector<std::string>> takeMessage();

    // A later copy: hands `items` (none may hold a zero byte) to the first copy. False when no
    // copy listens or the message could not be sent whole.
    bool handOver(const std::vector<std::string>& items) const;

private:
    std::string m_name;
    int m_fd = -1;
};

}  // namespace melodrix::platform
