// One running copy of the player per user. The second start learns that another copy runs
// without writing any file.
#pragma once

#include <filesystem>
#include <string>

namespace melodrix::platform {

// The claim key of the copy that uses `dataFolder`: `program` and the folder's real path, so
// spellings of one folder ("…/share/", "…/./share", a link) make one claim. A folder not made yet
// is taken as far as it exists.
std::string dataFolderClaimKey(const std::string& program, const std::filesystem::path& dataFolder);

class SingleInstance {
public:
    // `key` names the program; one copy per key and user.
    explicit SingleInstance(const std::string& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the only copy (it then holds the claim until it ends).
    bool isFirst() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace melodrix::platform
