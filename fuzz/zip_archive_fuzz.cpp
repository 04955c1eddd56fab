// Feeds arbitrary bytes to the zip reader as an archive and reads every member with a small
// limit, and the raw Deflate / Deflate64 decoder: a refusal or the bytes, never more than asked.
// Wherever zlib reads the bytes as a whole Deflate stream, our decoder gives the same bytes.
#include <zlib.h>

#include <algorithm>
#include <vector>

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
        if (deflate64) continue;
        // Kept between runs: a fresh megabyte each time would cost more than the decoding.
        static std::vector<std::uint8_t> expected(kLimit);
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) continue;
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = expected.data();
        z.avail_out = static_cast<uInt>(expected.size());
        if (inflate(&z, Z_FINISH) == Z_STREAM_END) {
            fuzz::check(!result.error && result.bytes.size() == z.total_out &&
                        std::equal(result.bytes.begin(), result.bytes.end(), expected.begin()));
        }
        inflateEnd(&z);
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
