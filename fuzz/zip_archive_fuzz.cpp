// Feeds arbitrary bytes to the zip reader as an archive and reads every member with a small
// limit, and the raw Deflate / Deflate64 decoder: a refusal or the bytes, never more than asked.
#include "fuzz/fuzz_support.h"
#include "platform/base/file_error.h"
#include "player/songs/inflate.h"
#include "player/songs/song_pairing.h"
#include "player/songs/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    constexpr std::size_t kLimit = 1 << 20;
    for (const bool deflate64 : {false, true}) {
        const auto result = songs::inflateRaw({data, size}, deflate64, kLimit);
        fuzz::check(result.bytes.size() <= kLimit);
    }
    try {
        const songs::ZipArchive archive("fuzz.zip", std::vector<std::uint8_t>(data, data + size));
        std::vector<std::string> names;
        for (const auto& member : archive.members()) {
            names.push_back(member.name);
            try {
                const auto bytes = archive.read(member, kLimit);
                fuzz::check(bytes.size() == member.size && bytes.size() <= kLimit);
            } catch (const FileError&) {
            }
        }
        if (const auto pair = songs::pairZipMembers(names))
            fuzz::check(pair->graphics < names.size() && pair->audio < names.size());
    } catch (const FileError&) {
    }
    return 0;
}
