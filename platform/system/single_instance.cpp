#include "platform/system/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

namespace melodrix::platform {

std::string dataFolderClaimKey(const std::string& program, const std::filesystem::path& dataFolder) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(std::filesystem::absolute(dataFolder, ec), ec);
    if (ec) real = std::filesystem::absolute(dataFolder, ec).lexically_normal();
    // A trailing separator names the same folder.
    auto text = real.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return program + "-" + std::to_string(std::hash<std::string>{}(text));
}

// An abstract-namespace socket: the kernel releases it when the process ends however it ends,
// and it leaves no file behind.
SingleInstance::SingleInstance(const std::string& key) {
    const std::string name = key + "-" + std::to_string(getuid());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const auto n = std::min(name.size(), sizeof(addr.sun_path) - 2);
    std::memcpy(addr.sun_path + 1, name.data(), n);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) close(m_fd);
}

}  // namespace melodrix::platform
