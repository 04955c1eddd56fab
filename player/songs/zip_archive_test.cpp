/*
 * Exercises ZipArchive and inflateRaw with archives and streams built in memory, damaged on
 * purpose or read from a Deflate64 fixture. makeZip writes valid archives in which a member may
 * lie about its size, and errorOf turns a FileError into text so that refusals can be compared
 * word for word. Random data comes from fixed seeds, so a failure repeats. The fixture tests need
 * MELODRIX_SOURCE_DIR in the environment. The Inflate tests use zlib's compressor as the reference
 * for the project's own decoder.
 */
#include "player/songs/zip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/base/file_error.h"
#include "player/songs/inflate.h"
#include "player/songs/song_pairing.h"
#include "tests/support/test_folder.h"

namespace melodrix::songs {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Raw Deflate as zip members hold it: the negative window bits leave out zlib's header and
// trailer. deflateBound sizes the output for the worst case, so a single call with Z_FINISH
// completes the stream.
Bytes deflateRaw(const Bytes& data, int level = 6) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Trims the worst-case buffer to the bytes really produced.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// One member for makeZip. Method 8 is compressed; with any other number the data is stored as it
// is, which is enough for tests that expect a refusal by method.
struct Member {
    std::string name;
    Bytes data;
    std::uint16_t method = 8;
    std::uint16_t flags = 0;
    // Goes into both headers in place of the true size, while the CRC and the compressed size stay
    // true.
    std::optional<std::uint32_t> declaredSize;  // a lie, when set
};

// Writes the lowest byte first, the inverse of the reader's le(): 0x1234 with width 2 becomes 34
// 12.
void put(Bytes& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A zip as the common tools write it: local headers with their data, then the directory.
Bytes makeZip(const std::vector<Member>& members) {
    Bytes zip;
    Bytes directory;
    for (const auto& m : members) {
        const Bytes stored = m.method == 8 ? deflateRaw(m.data) : m.data;
        const auto crc = crc32(0, m.data.data(), static_cast<uInt>(m.data.size()));
        const std::uint32_t size =
            m.declaredSize.value_or(static_cast<std::uint32_t>(m.data.size()));
        // Taken before the local header is written, as the directory entry must point at the
        // header and not at the data.
        const auto offset = zip.size();
        put(zip, 0x04034b50, 4);
        put(zip, 20, 2);
        put(zip, m.flags, 2);
        put(zip, m.method, 2);
        put(zip, 0, 4);
        put(zip, crc, 4);
        put(zip, stored.size(), 4);
        put(zip, size, 4);
        put(zip, m.name.size(), 2);
        put(zip, 0, 2);
        zip.insert(zip.end(), m.name.begin(), m.name.end());
        zip.insert(zip.end(), stored.begin(), stored.end());

        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, m.flags, 2);
        put(directory, m.method, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, stored.size(), 4);
        put(directory, size, 4);
        put(directory, m.name.size(), 2);
        // Four 2-byte fields at once: extra length, comment length, disk number and internal
        // attributes. The 4 bytes after them are the external attributes, which puts the offset at
        // byte 42 where the reader looks.
        put(directory, 0, 2 * 4);
        put(directory, 0, 4);
        put(directory, offset, 4);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    const auto directoryOffset = zip.size();
    zip.insert(zip.end(), directory.begin(), directory.end());
    put(zip, 0x06054b50, 4);
    // Two 2-byte disk numbers, both 0. The member count follows twice, for this disk and for the
    // whole archive.
    put(zip, 0, 4);
    put(zip, members.size(), 2);
    put(zip, members.size(), 2);
    put(zip, directory.size(), 4);
    put(zip, directoryOffset, 4);
    // No comment, so the end record is exactly the last 22 bytes, which the truncation tests rely
    // on.
    put(zip, 0, 2);
    return zip;
}

// Exceptions other than FileError pass through and fail the test. The text "no error" matches none
// of the expected messages.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ZipArchive, ReadsStoredAndDeflatedMembersWithTheirNames) {
    const Bytes big(100'000, 'x');
    const auto zip = makeZip({
        {"a/Song.mp3", text("stored bytes"), 0},
        {"a/Song.cdg", big, 8},
        {"caf\xC3\xA9.cdg", text("u"), 0, 1 << 11},  // UTF-8 flag
        {"\x80\x9B.mp3", text("c"), 0},              // cp437
        {"empty/", {}, 0},
    });
    // The path serves for messages here; the bytes are handed over directly, so no such file has
    // to exist.
    const ZipArchive archive("song.zip", zip);
    ASSERT_EQ(archive.members().size(), 5u);
    EXPECT_EQ(archive.members()[0].name, "a/Song.mp3");
    EXPECT_EQ(archive.members()[2].name, "caf\xC3\xA9.cdg");
    // Both cp437 bytes lie above 0x7F, and each becomes two bytes of UTF-8.
    EXPECT_EQ(archive.members()[3].name, "\xC3\x87\xC2\xA2.mp3");
    EXPECT_TRUE(archive.members()[4].folder());
    EXPECT_EQ(archive.read(archive.members()[0]), text("stored bytes"));
    EXPECT_EQ(archive.read(archive.members()[1]), big);
}

TEST(ZipArchive, RefusesWithAMessageNamingTheFile) {
    const Bytes big(5'000'000, 0);
    struct Case {
        const char* name;
        Member member;
        std::uint64_t maxBytes;
        const char* message;
    };
    // Each row breaks one rule of read(). Flag 1 marks encryption, and the last number of a member
    // is its false size: 5,000,000 zeros declared as 1000 run over, three bytes declared as 2000
    // fall short.
    const Case cases[] = {
        {"encrypted",
         {"x.cdg", text("abc"), 0, 1},
         kMaxZipExpandedBytes,
         "bomb.zip: member \"x.cdg\" is encrypted"},
        {"other method",
         {"x.cdg", text("abc"), 14},
         kMaxZipExpandedBytes,
         "bomb.zip: member \"x.cdg\" uses compression method 14"},
        {"declares too much",
         {"x.cdg", text("abc"), 0},
         2,
         "bomb.zip: member \"x.cdg\" would expand beyond 1 GB"},
        {"expands past its declared size",
         {"x.cdg", big, 8, 0, 1000},
         kMaxZipExpandedBytes,
         "bomb.zip: member \"x.cdg\" expands beyond its declared size"},
        {"stored sizes differ",
         {"x.cdg", text("abc"), 0, 0, 2},
         kMaxZipExpandedBytes,
         "bomb.zip: member \"x.cdg\" is damaged"},
        {"expands short of its declared size",
         {"x.cdg", text("abc"), 8, 0, 2000},
         kMaxZipExpandedBytes,
         "bomb.zip: member \"x.cdg\" is damaged"},
    };
    for (const auto& c : cases) {
        const ZipArchive archive("bomb.zip", makeZip({c.member}));
        const auto message = errorOf([&] { archive.read(archive.members()[0], c.maxBytes); });
        // Compares the beginning, as several messages go on with a detail in brackets.
        EXPECT_TRUE(message.starts_with(c.message)) << c.name << ": " << message;
    }
    // A flipped data byte fails the CRC.
    auto zip = makeZip({{"x.cdg", text("abcdef"), 0}});
    // The data starts after 30 header bytes and the 5 of "x.cdg", so this turns the third data
    // byte from 'c' into 'b'. Size and structure stay valid, which leaves the CRC to notice.
    zip[30 + 5 + 2] ^= 1;
    const ZipArchive damaged("d.zip", zip);
    EXPECT_EQ(errorOf([&] { damaged.read(damaged.members()[0]); }),
              "d.zip: member \"x.cdg\" is damaged (CRC mismatch)");
}

TEST(ZipArchive, EveryTruncationIsRefusedOrReadWhole) {
    Bytes noise(3000);
    std::mt19937 random(7);
    // Seven different values make the data compressible but not trivial, so the Deflate member has
    // a body worth cutting.
    for (auto& b : noise) b = static_cast<std::uint8_t>(random() % 7);
    const auto zip = makeZip({{"s.mp3", noise, 8}, {"s.cdg", text("graphics"), 0}});
    // Takes each proper prefix, the empty one included.
    for (std::size_t length = 0; length < zip.size(); ++length) {
        const Bytes cut(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(length));
        const auto message = errorOf([&] {
            const ZipArchive archive("cut.zip", cut);
            for (const auto& m : archive.members()) archive.read(m);
        });
        // Cut anywhere, the end record is lost first, so nothing reads.
        EXPECT_TRUE(message.starts_with("cut.zip: ")) << length << ": " << message;
    }
    // The end record kept, the directory it names running past the end.
    Bytes pastTheEnd = zip;
    // Byte 12 of the end record is the low byte of the directory size. It goes from 102 (two
    // entries of 46 + 5) to 255, while 124 bytes follow the directory's start.
    pastTheEnd[pastTheEnd.size() - 22 + 12] = 0xFF;
    EXPECT_EQ(errorOf([&] { ZipArchive("cut.zip", pastTheEnd); }),
              "cut.zip: truncated archive (directory past the end)");
}

// A zipped song as a user's library holds it when damaged or hostile: each is refused by a
// message naming the file, without reading more than its limit.
TEST(ZipArchive, ADamagedZippedSongIsRefusedNamingTheFile) {
    TestFolder folder;
    const Bytes audio(50'000, 7);
    // No method is given, so both members are Deflate.
    const Bytes pair = makeZip({{"a.cdg", text("graphics")}, {"a.mp3", audio}});
    const struct {
        const char* name;
        Bytes zip;
        const char* reason;
    } cases[] = {
        {"cut in half",
         Bytes(pair.begin(), pair.begin() + static_cast<std::ptrdiff_t>(pair.size() / 2)),
         "not a zip archive (or truncated)"},
        {"two members declaring 600 MB each",
         makeZip(
             {{"a.cdg", text("g"), 8, 0, 600'000'000}, {"a.mp3", text("m"), 8, 0, 600'000'000}}),
         "members would expand beyond 1 GB"},
        {"a bomb: 20 MB of zeros declaring 1000 bytes",
         makeZip({{"a.cdg", Bytes(20'000'000, 0), 8, 0, 1000}, {"a.mp3", audio}}),
         "member \"a.cdg\" expands beyond its declared size"},
        {"an encrypted member", makeZip({{"a.cdg", text("g")}, {"a.mp3", audio, 8, 1}}),
         "member \"a.mp3\" is encrypted"},
        {"no pair", makeZip({{"a.mp3", audio}, {"b.txt", text("t")}}),
         "no .cdg and audio file pair in the archive"},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / (std::string(c.name) + ".zip");
        // The unnamed stream closes at the end of the statement, so loadSong finds the whole file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.zip.data()),
                   static_cast<std::streamsize>(c.zip.size()));
        try {
            loadSong(path);
            ADD_FAILURE() << c.name << ": read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), path) << c.name;
            EXPECT_EQ(e.reason(), c.reason) << c.name;
        }
    }
}

// Rebuilds what the fixture was packed from, so its constants are tied to that file. The block
// repeats at a distance of 40,000, beyond Deflate's window of 32,768 but within Deflate64's
// 65,536. The run of 70,000 equal bytes invites matches longer than Deflate's 258. Together they
// make 190,000 bytes.
Bytes deflate64Content() {
    std::uint32_t x = 1;
    Bytes block;
    for (int i = 0; i < 40000; ++i) {
        // Unsigned 32-bit arithmetic wraps by definition, so the sequence is the same on any
        // platform.
        x = x * 1103515245u + 12345u;
        block.push_back(static_cast<std::uint8_t>((x >> 16) & 0xFF));
    }
    Bytes data;
    for (int i = 0; i < 3; ++i) data.insert(data.end(), block.begin(), block.end());
    data.insert(data.end(), 70000, 'a');
    return data;
}

std::filesystem::path fixture() {
    return std::filesystem::path(std::getenv("MELODRIX_SOURCE_DIR")) /
           "player/songs/testdata/deflate64.zip";
}

TEST(ZipArchive, ReadsDeflate64MembersMadeBy7Zip) {
    const auto archive = ZipArchive::open(fixture());
    const auto content = deflate64Content();
    int read = 0;
    for (const auto& m : archive.members()) {
        if (m.folder()) continue;
        ++read;
        // Makes sure the fixture really tests Deflate64 and not another method.
        EXPECT_EQ(m.method, 9) << m.name;
        const auto bytes = archive.read(m);
        // The other member holds the same bytes in reverse, so mixing up the two would show.
        if (m.name.ends_with(".cdg"))
            EXPECT_EQ(bytes, content);
        else
            EXPECT_EQ(bytes, Bytes(content.rbegin(), content.rend()));
    }
    // Without this count, an archive that listed no members would pass.
    EXPECT_EQ(read, 2);
}

TEST(ZipArchive, Deflate64MemberExpandingPastItsDeclaredSizeIsRefused) {
    std::ifstream in(fixture(), std::ios::binary);
    Bytes zip((std::istreambuf_iterator<char>(in)), {});
    // Lower the declared sizes in the directory to 1000.
    for (std::size_t at = 0; at + 4 <= zip.size(); ++at) {
        // 50 4b 01 02 opens a directory entry, whose bytes 24 to 27 are the uncompressed size. E8
        // 03 00 00 is 1000 in little-endian order. The local headers can stay as they are, since
        // the reader takes sizes from the directory.
        if (zip[at] == 0x50 && zip[at + 1] == 0x4b && zip[at + 2] == 1 && zip[at + 3] == 2) {
            zip[at + 24] = 0xE8;
            zip[at + 25] = 0x03;
            zip[at + 26] = 0;
            zip[at + 27] = 0;
        }
    }
    const ZipArchive lying("bomb.zip", zip);
    for (const auto& m : lying.members()) {
        if (m.method != 9) continue;
        EXPECT_EQ(errorOf([&] { lying.read(m); }),
                  "bomb.zip: member \"" + m.name + "\" expands beyond its declared size");
    }
}

TEST(Inflate, AgreesWithZlibAndStopsAtItsLimit) {
    std::mt19937 random(3);
    // Level 0 gives stored blocks, which hold at most 65,535 bytes, so the sizes from 70,000 up
    // need more than one.
    for (const int level : {0, 1, 6, 9}) {
        for (const std::size_t size : {0u, 1u, 1000u, 70000u, 300000u}) {
            Bytes data(size);
            // Stored data may use all byte values; at the other levels five values give the
            // compressor something to shorten.
            for (auto& b : data) b = static_cast<std::uint8_t>(random() % (level == 0 ? 256 : 5));
            const auto packed = deflateRaw(data, level);
            // The limit equals the true size, so a stream that fits exactly must be accepted.
            const auto result = inflateRaw(packed, false, size);
            // The message is evaluated on failure alone, so an empty error is not dereferenced.
            EXPECT_FALSE(result.error) << level << " " << size << " " << *result.error;
            EXPECT_EQ(result.bytes, data) << level << " " << size;
            if (size > 0) {
                EXPECT_EQ(inflateRaw(packed, false, size - 1).error, "too large");
                // Losing the last byte must be noticed even though most of the output can still be
                // decoded.
                const std::span<const std::uint8_t> cut(packed.data(), packed.size() - 1);
                EXPECT_TRUE(inflateRaw(cut, false, size).error) << level << " " << size;
            }
        }
    }
    // A bomb: 20 MB of zeros, packed to about 20 KB, stops at the limit.
    const auto bomb = deflateRaw(Bytes(20'000'000, 0), 9);
    const auto stopped = inflateRaw(bomb, false, 1'000'000);
    EXPECT_EQ(stopped.error, "too large");
    // Output produced before the stop is allowed, but not past the limit.
    EXPECT_LE(stopped.bytes.size(), 1'000'000u);
}

// One stream of every block kind back to back, so that each starts at an odd bit: codes of up to
// 15 bits (a skewed alphabet), matches at distances 1 to 7 and far ones, empty stored blocks of a
// flush in the middle, stored blocks of level 0 and fixed-code blocks. Each cut short fails.
TEST(Inflate, ReadsEveryBlockKindAtAnyBitPosition) {
    std::mt19937 random(11);
    Bytes data;
    // 4 MB for about 355,000 bytes of input: the output does not fill up, so each deflate call
    // takes in all it is given.
    Bytes packed(1 << 22);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    // Appends a part to the expected data and to the stream together. Since the call consumes its
    // whole input, a temporary may be passed.
    auto feed = [&](const Bytes& part, int flush) {
        data.insert(data.end(), part.begin(), part.end());
        z.next_in = const_cast<Bytef*>(part.data());
        z.avail_in = static_cast<uInt>(part.size());
        ASSERT_NE(deflate(&z, flush), Z_STREAM_ERROR);
    };
    auto params = [&](int level, int strategy) {
        // deflateParams may compress what is pending under the old settings; with no input
        // announced it does not read from the previous part.
        z.avail_in = 0;
        ASSERT_EQ(deflateParams(&z, level, strategy), Z_OK);
    };
    Bytes skewed(200'000);
    for (auto& b : skewed) {
        // Byte k about twice as rare as byte k - 1: code lengths up to the 15-bit maximum.
        int k = 0;
        while (k < 40 && random() % 2 == 0) ++k;
        b = static_cast<std::uint8_t>(k);
    }
    // No flush, so the compressor may carry these bytes into a block with the next part.
    feed(skewed, Z_NO_FLUSH);
    Bytes shortRepeats;
    // A unit of `distance` bytes repeated 500 times yields matches that overlap their own output,
    // a case in which a decoder must not copy wide chunks carelessly.
    for (int distance = 1; distance <= 7; ++distance) {
        Bytes unit(static_cast<std::size_t>(distance));
        for (auto& b : unit) b = static_cast<std::uint8_t>('a' + random() % 26);
        for (int i = 0; i < 500; ++i)
            shortRepeats.insert(shortRepeats.end(), unit.begin(), unit.end());
    }
    // A sync flush ends the block and adds an empty stored one, which brings the stream back to a
    // byte boundary.
    feed(shortRepeats, Z_SYNC_FLUSH);
    Bytes noise(70'000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    feed(noise, Z_FULL_FLUSH);
    // Level 0 switches to stored blocks for the next 1001 bytes.
    params(0, Z_DEFAULT_STRATEGY);
    feed(Bytes(noise.begin(), noise.begin() + 1001), Z_SYNC_FLUSH);
    // Z_FIXED rules out dynamic codes, so the short text comes out with the predefined ones.
    params(1, Z_FIXED);
    feed(text("fixed codes: abcabcabcabc, 0123456789 0123456789"), Z_SYNC_FLUSH);
    params(6, Z_DEFAULT_STRATEGY);
    // The one call with Z_FINISH: it writes the final block, without which the decoder would see
    // the stream as cut short.
    feed(noise, Z_FINISH);  // a far copy of what came 70 KB before
    packed.resize(z.total_out);
    deflateEnd(&z);

    const auto result = inflateRaw(packed, false, data.size());
    EXPECT_FALSE(result.error) << *result.error;
    EXPECT_TRUE(result.bytes == data);
    // The step grows with the length: one byte at a time up to 50, then about 2% (from 100 to
    // 103). This probes the start closely and keeps the number of runs small. The full length is
    // left out, as that stream is valid.
    for (std::size_t length = 0; length < packed.size(); length += 1 + length / 50) {
        const std::span<const std::uint8_t> cut(packed.data(), length);
        const auto part = inflateRaw(cut, false, data.size());
        EXPECT_TRUE(part.error) << length;
        // Whatever was decoded before the cut must be a true beginning of the data. The limit
        // passed above keeps it no longer than `data`, so the comparison stays in range.
        EXPECT_TRUE(std::equal(part.bytes.begin(), part.bytes.end(), data.begin())) << length;
    }
}

}  // namespace
}  // namespace melodrix::songs
