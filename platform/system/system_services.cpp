/*
 * Finds folders from environment variables and the running executable's link under /proc, and
 * wraps the system's priority and clock calls. Nothing is cached: each call asks the system again.
 */
#include "platform/system/system_services.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace melodrix::platform {
namespace fs = std::filesystem;

fs::path userDataBase() {
    // An empty variable counts as unset; with neither variable usable, the temporary folder serves
    // as the base.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share";
    return fs::temp_directory_path();
}

std::string userDataFolder(const fs::path& base) {
    std::string folder = (base / "Melodrix Video").string();
    folder.push_back(static_cast<char>(fs::path::preferred_separator));
    return folder;
}

fs::path programFolder() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

fs::path programDataFolder() {
    const auto dir = programFolder();
    std::error_code ec;
    if (fs::is_directory(dir / "data", ec)) return dir / "data";
    return dir.parent_path() / "share" / "melodrix";
}

void raiseProcessPriority() {
    // A lower nice value means a higher priority, hence the minus.
    const int now = getpriority(PRIO_PROCESS, 0);
    (void)setpriority(PRIO_PROCESS, 0, now - 1);
}

std::int32_t millisecondsSinceBoot() {
    timespec ts{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &ts);
#else
    clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
    // The count is cut to its low 32 bits before the sign is applied: 3,000,000,000 ms, about 34.7
    // days, comes out as -1,294,967,296.
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace melodrix::platform
