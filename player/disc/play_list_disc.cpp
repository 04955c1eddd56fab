/*
 * Computes a disc image's fingerprint and keeps one for each play list in a small text file. Both
 * lookup and update read the whole file into a map keyed by the trimmed name; an update then
 * changes one entry and writes everything back atomically. Nothing is cached between calls, so
 * each sees the file as it is at that moment.
 */
#include "player/disc/play_list_disc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::disc {

namespace fs = std::filesystem;

namespace {

// Images up to 4096 * 64 = 262144 bytes are read whole; larger ones cost 64 blocks.
constexpr std::uint64_t kBlock = 4096;
constexpr std::uint64_t kBlocks = 64;
// No play-list file names more lists than this file can keep in a megabyte.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The 64-bit FNV-1a parameters. Changing them, the block size or the block count alters the sums,
// and those already kept for play lists would no longer match.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

void mix(std::uint64_t& sum, const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        sum ^= bytes[i];
        sum *= kFnvPrime;
    }
}

// Hex keeps a name with spaces in one field, so the reader can split a line at blanks.
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Accepts just what hex() writes: digit pairs in lower case. An odd length or another character
// gives nothing, and the line is skipped.
std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int hi = digit(text[i]);
        const int lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// One line a list: "<size> <checksum, hex> <name, hex of its cp1251 bytes>".
using Discs = std::map<std::string, DiscFingerprint, std::less<>>;

Discs readDiscs(const fs::path& path) {
    Discs discs;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return discs;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = settings::readFileStart(path, kMaxFileBytes);
    } catch (const FileError&) {
        return discs;  // unreadable: the lists play as lists made before discs were kept
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        DiscFingerprint disc;
        std::string name;
        // The size is read in decimal before std::hex switches the base for the checksum. Each
        // line has its own stream, so the switch does not carry over. When a name occurs twice,
        // the later line wins.
        if (!(fields >> disc.size >> std::hex >> disc.sum >> name)) continue;
        if (const auto decoded = unhex(name)) discs[*decoded] = disc;
    }
    return discs;
}

}  // namespace

DiscFingerprint fingerprintOf(const fs::path& image) {
    std::error_code ec;
    if (!fs::is_regular_file(image, ec)) throw FileError(image, "the disc image is missing");
    DiscFingerprint disc;
    disc.size = fs::file_size(image, ec);
    if (ec) throw FileError(image, ec.message());
    std::ifstream in(image, std::ios::binary);
    if (!in) throw FileError(image, std::strerror(errno));
    disc.sum = kFnvOffset;
    // The size goes into the sum first, so an empty image, which has no blocks, still gets a
    // defined one.
    mix(disc.sum, reinterpret_cast<const unsigned char*>(&disc.size), sizeof disc.size);
    std::vector<char> block(kBlock);
    const bool whole = disc.size <= kBlock * kBlocks;
    // Rounded up so that a short last block counts: 5000 bytes make two blocks, of 4096 and 904.
    const std::uint64_t count = whole ? (disc.size + kBlock - 1) / kBlock : kBlocks;
    // For 1000000 bytes the blocks start 995904 / 63 = 15808 apart, and the last, at 995904, ends
    // exactly at the image's end. Multiplying before dividing keeps rounding from adding up.
    for (std::uint64_t i = 0; i < count; ++i) {
        // Spread evenly from the first block to the last.
        const std::uint64_t at = whole ? i * kBlock : i * (disc.size - kBlock) / (kBlocks - 1);
        const auto n = static_cast<std::streamsize>(std::min(kBlock, disc.size - at));
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(block.data(), n)) throw FileError(image, "read failed");
        mix(disc.sum, reinterpret_cast<const unsigned char*>(block.data()),
            static_cast<std::size_t>(n));
    }
    return disc;
}

std::optional<DiscFingerprint> PlayListDiscs::of(std::string_view name) const {
    const Discs discs = readDiscs(m_path);
    const auto found = discs.find(settings::trim(name));
    if (found == discs.end()) return std::nullopt;
    return found->second;
}

void PlayListDiscs::set(std::string_view name, const DiscFingerprint& disc) const {
    // The other lists' entries must be loaded first, because the file is replaced as a whole;
    // malformed lines are not carried over.
    Discs discs = readDiscs(m_path);
    discs[settings::trim(name)] = disc;
    // std::hex stays set on a stream, so std::dec has to follow the checksum or the next line's
    // size would come out in hex.
    std::ostringstream out;
    for (const auto& [list, kept] : discs)
        out << kept.size << ' ' << std::hex << kept.sum << std::dec << ' ' << hex(list) << '\n';
    const std::string text = out.str();
    settings::writeFileAtomically(m_path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace melodrix::disc
