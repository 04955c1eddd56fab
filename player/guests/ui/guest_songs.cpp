/*
 * Gathers the songs offered to guests, picks the network address to show them, decides which
 * callers count as local and makes the random token. For songs, the map of places is filled first
 * and decides whether an id is new; a song is listed only when its id went in, so list and map
 * hold the same ids. Network addresses are compared in host byte order.
 */
#include "player/guests/ui/guest_songs.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include "platform/base/file_error.h"
#include "player/disc/song_index.h"
#include "player/files/file_pattern.h"
#include "player/files/play_list_folders.h"
#include "player/files/working_copy.h"
#include "player/settings/cp1251.h"

namespace melodrix::guests {

namespace {

std::string fileId(const std::filesystem::path& path) {
    // FNV-1a of the path: stable across rebuilds of the list, tells nothing of the path.
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : path.string()) {
        // char may be signed; without the cast a byte such as 0xD0 would be widened with ones and
        // flip the upper bits of h as well.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "f";
    // Sixteen digits, highest first and zeros kept, so the id is 17 characters long. The leading f
    // keeps it apart from disc ids such as d12.
    for (int shift = 60; shift >= 0; shift -= 4) id += kHex[(h >> shift) & 0xF];
    return id;
}

void addFolder(GuestSongList& list, const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    // An error code ends the walk: a folder that cannot be opened adds nothing, and files found
    // before a failed step are kept.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // A separate code, so one entry whose type cannot be read is skipped and the walk goes on.
        std::error_code entry;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(entry) && !name.starts_with('.') &&
            files::matchesFilePattern(name, files::kKaraokeFilePattern)) {
            found.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting gives the same list for the same files.
    std::sort(found.begin(), found.end());
    for (const auto& path : found) {
        const std::string id = fileId(path);
        // The current folder may also be one of the play-list folders; a file met twice under the
        // same path text is listed once.
        if (!list.places.try_emplace(id, GuestSongPlace{false, 0, path}).second) continue;
        list.songs.push_back({id, files::shownFileName(path.stem().string()), "file"});
    }
}

}  // namespace

GuestSongList gatherGuestSongs(const GuestSongSources& sources) {
    GuestSongList list;
    try {
        const disc::SongIndexFile index(sources.userDataFolder / disc::kSongIndexFileName);
        for (const auto& song : index.load().songs) {
            const std::string id = "d" + std::to_string(song.number);
            if (!list.places.try_emplace(id, GuestSongPlace{true, song.number, {}}).second) {
                continue;
            }
            list.songs.push_back(
                {id, std::to_string(song.number) + " " + settings::cp1251ToUtf8(song.title),
                 "disc"});
        }
    } catch (const FileError&) {
        // No disc index: the files alone.
    }
    if (!sources.currentFolder.empty()) addFolder(list, sources.currentFolder);
    const auto root = sources.userDataFolder / files::kPlayListsFolder;
    for (const auto& name : files::subfolderNames(root)) addFolder(list, root / name);
    return list;
}

std::string lanAddress() {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return "127.0.0.1";
    std::string best;
    int bestRank = 0;
    for (const ifaddrs* a = all; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET ||
            (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        const std::uint32_t ip = ntohl(in->sin_addr.s_addr);
        // 0xAC140005 shifted right by 20 leaves 0xAC1 and counts as private; 0xAC200005 leaves
        // 0xAC2 and does not.
        const bool isPrivate = (ip >> 24) == 10 || (ip >> 20) == 0xAC1 || (ip >> 16) == 0xC0A8;
        const int rank = isPrivate ? 2 : 1;
        // Strictly greater: the first address of a rank stays, while a private one still replaces
        // a public one found earlier.
        if (rank > bestRank) {
            std::array<char, INET_ADDRSTRLEN> text{};
            if (inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size()) != nullptr) {
                best = text.data();
                bestRank = rank;
            }
        }
    }
    freeifaddrs(all);
    return best.empty() ? "127.0.0.1" : best;
}

std::vector<Subnet> localSubnets() {
    std::vector<Subnet> subnets;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return subnets;
    for (const ifaddrs* a = all; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_netmask == nullptr ||
            a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask);
        subnets.push_back({ntohl(in->sin_addr.s_addr), ntohl(mask->sin_addr.s_addr)});
    }
    freeifaddrs(all);
    return subnets;
}

bool onLocalNetwork(const std::string& address, const std::vector<Subnet>& subnets) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    const std::uint32_t ip = ntohl(parsed.s_addr);
    if ((ip >> 24) == 127) return true;
    return std::any_of(subnets.begin(), subnets.end(), [ip](const Subnet& s) {
        // Two addresses share a network when their masked bits agree: with mask 0xFFFFFF00,
        // 0xC0A80107 and 0xC0A8012A both give 0xC0A80100. A zero mask would match every address,
        // so it is refused.
        return s.mask != 0 && (ip & s.mask) == (s.address & s.mask);
    });
}

std::string newGuestToken() {
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest until 16 are in. On another error it throws, and no token is made.
    while (got < bytes.size()) {
        const auto n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 0xF];
    }
    return token;
}

}  // namespace melodrix::guests
