// Canonical Huffman decoding as in RFC 1951. Speed matters here (a zipped song's audio member is
// decoded whole before the song starts): the input is read into a 64-bit bit buffer eight bytes
// at a time, codes of up to kFastBits bits are found by one table look-up (longer ones, rare, by
// walking the counts of codes of each length as Mark Adler's puff does), and matches are copied
// eight bytes at a time into an output that is grown ahead of need.
#include "player/songs/inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace melodrix::songs {
namespace {

constexpr int kMaxBits = 15;
constexpr int kFastBits = 10;
// The bytes a match copy may write past its end (copied in blocks of eight).
constexpr std::size_t kCopySlack = 8;

struct Failure {
    const char* what;
};

struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, 320> symbol{};
    // The codes of up to kFastBits bits by the next kFastBits bits of the stream (low bit
    // first): length << 9 | symbol; 0 for a longer or missing code.
    std::array<std::uint16_t, 1 << kFastBits> fast{};
};

class Decoder {
public:
    Decoder(std::span<const std::uint8_t> in, bool deflate64, std::size_t maxOutput)
        : m_in(in), m_deflate64(deflate64), m_max(maxOutput) {
        // A first guess from the input's size, capped by the limit: audio barely compresses,
        // and what does is grown into by doubling.
        const std::size_t guess = std::min(in.size(), std::size_t{1} << 28) * 4 + (1 << 16);
        m_out.resize(std::min(guess, m_max) + kCopySlack);
    }

    void run() {
        bool last = false;
        while (!last) {
            last = bits(1) != 0;
            switch (bits(2)) {
                case 0:
                    stored();
                    break;
                case 1:
                    fixedBlock();
                    break;
                case 2:
                    dynamicBlock();
                    break;
                default:
                    throw Failure{"damaged"};
            }
        }
    }

    // The bytes written so far (all of them once run() returned).
    std::vector<std::uint8_t> take() {
        m_out.resize(m_size);
        return std::move(m_out);
    }

private:
    // Fills the bit buffer to at least 56 bits while the input lasts. Bits above m_count may
    // already hold the next byte's low bits; they are those same bits, so OR-ing them in again
    // changes nothing.
    void refill() {
        if (m_in.size() - m_pos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, m_in.data() + m_pos, 8);
            if constexpr (std::endian::native == std::endian::big) word = byteswap(word);
            m_bits |= word << m_count;
            const int bytes = (63 - m_count) >> 3;
            m_pos += static_cast<std::size_t>(bytes);
            m_count += bytes * 8;
            return;
        }
        while (m_count <= 56 && m_pos < m_in.size()) {
            m_bits |= std::uint64_t{m_in[m_pos++]} << m_count;
            m_count += 8;
        }
    }

    static std::uint64_t byteswap(std::uint64_t v) {
        std::uint64_t r = 0;
        for (int i = 0; i < 8; ++i) r = (r << 8) | ((v >> (8 * i)) & 0xFF);
        return r;
    }

    void consume(int n) {
        m_bits >>= n;
        m_count -= n;
    }

    // The next `need` bits (up to 16), low bit first.
    int bits(int need) {
        if (m_count < need) {
            refill();
            if (m_count < need) throw Failure{"truncated"};
        }
        const auto value = static_cast<int>(m_bits & ((std::uint64_t{1} << need) - 1));
        consume(need);
        return value;
    }

    // Room for `n` more bytes (and the copy slack after them), within the limit.
    void reserve(std::size_t n) {
        if (n > m_max - m_size) throw Failure{"too large"};
        if (m_out.size() - m_size >= n + kCopySlack) return;
        const std::size_t want = std::max(m_size + n, std::min(m_max, m_out.size() * 2));
        m_out.resize(want + kCopySlack);
    }

    void stored() {
        // Back to the byte boundary: the whole bytes still in the bit buffer are unread input.
        m_pos -= static_cast<std::size_t>(m_count / 8);
        m_bits = 0;
        m_count = 0;
        if (m_in.size() - m_pos < 4) throw Failure{"truncated"};
        const unsigned length = m_in[m_pos] | (m_in[m_pos + 1] << 8);
        const unsigned check = m_in[m_pos + 2] | (m_in[m_pos + 3] << 8);
        m_pos += 4;
        if (length != (~check & 0xFFFF)) throw Failure{"damaged"};
        if (m_in.size() - m_pos < length) throw Failure{"truncated"};
        reserve(length);
        if (length > 0) std::memcpy(m_out.data() + m_size, m_in.data() + m_pos, length);
        m_size += length;
        m_pos += length;
    }

    int decode(const Huffman& h) {
        if (m_count < kMaxBits) refill();
        const std::uint16_t entry = h.fast[m_bits & ((1u << kFastBits) - 1)];
        const int length = entry >> 9;
        if (entry != 0 && length <= m_count) {
            consume(length);
            return entry & 511;
        }
        return decodeSlowly(h);
    }

    // A code longer than kFastBits, or the end of the input: walked a bit at a time.
    int decodeSlowly(const Huffman& h) {
        std::uint64_t b = m_bits;
        int code = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= static_cast<int>(b & 1);
            b >>= 1;
            const int count = h.count[len];
            if (code - count < first) {
                if (len > m_count) throw Failure{"truncated"};
                consume(len);
                return h.symbol[index + (code - first)];
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw Failure{m_count < kMaxBits ? "truncated" : "damaged"};
    }

    // Builds the decoding of `lengths`; false when the code is over-subscribed. An incomplete
    // code is allowed (a single distance code is common); decoding a missing code fails.
    static bool build(Huffman& h, const std::uint8_t* lengths, int n) {
        h.count.fill(0);
        h.fast.fill(0);
        for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
        if (h.count[0] == n) return true;
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left <<= 1;
            left -= h.count[len];
            if (left < 0) return false;
        }
        std::array<std::uint16_t, kMaxBits + 1> offsets{};
        for (int len = 1; len < kMaxBits; ++len) offsets[len + 1] = offsets[len] + h.count[len];
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) h.symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
        // Canonical codes, as the slow decoding walks them, stored bit-reversed: the stream
        // sends a code's first bit lowest.
        std::array<int, kMaxBits + 1> next{};
        int code = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code = (code + (len > 1 ? h.count[len - 1] : 0)) << 1;
            next[len] = code;
        }
        for (int s = 0; s < n; ++s) {
            const int len = lengths[s];
            if (len == 0) continue;
            const int c = next[len]++;
            if (len > kFastBits) continue;
            int reversed = 0;
            for (int b = 0; b < len; ++b) reversed |= ((c >> b) & 1) << (len - 1 - b);
            for (int k = reversed; k < (1 << kFastBits); k += 1 << len)
                h.fast[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(len << 9 | s);
        }
        return true;
    }

    void copyMatch(std::size_t distance, std::size_t length) {
        reserve(length);
        std::uint8_t* to = m_out.data() + m_size;
        const std::uint8_t* from = to - distance;
        m_size += length;
        if (distance >= 8) {
            // Each block reads only bytes written before it; the last may spill into the slack.
            std::uint8_t* const end = to + length;
            do {
                std::memcpy(to, from, 8);
                to += 8;
                from += 8;
            } while (to < end);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
        }
    }

    // Literals while they come, with the decoder's state in locals (kept in registers, not
    // stored and loaded through the object at each byte): audio is mostly literals. Stops
    // before anything else (a length, the block's end, a long code, the last bytes of input,
    // the end of the room), which the general path then decodes.
    void literalRun(const Huffman& lengthCodes) {
        std::uint64_t bitBuffer = m_bits;
        int count = m_count;
        std::size_t pos = m_pos;
        std::size_t size = m_size;
        std::uint8_t* const out = m_out.data();
        const std::size_t end = std::min(m_out.size() - kCopySlack, m_max);
        while (size < end && m_in.size() - pos >= 8) {
            if (count < kMaxBits) {
                std::uint64_t word;
                std::memcpy(&word, m_in.data() + pos, 8);
                if constexpr (std::endian::native == std::endian::big) word = byteswap(word);
                bitBuffer |= word << count;
                const int bytes = (63 - count) >> 3;
                pos += static_cast<std::size_t>(bytes);
                count += bytes * 8;
            }
            const std::uint16_t entry = lengthCodes.fast[bitBuffer & ((1u << kFastBits) - 1)];
            const int symbol = entry & 511;
            if (entry == 0 || symbol >= 256) break;
            const int length = entry >> 9;
            bitBuffer >>= length;
            count -= length;
            out[size++] = static_cast<std::uint8_t>(symbol);
        }
        m_bits = bitBuffer;
        m_count = count;
        m_pos = pos;
        m_size = size;
    }

    void codes(const Huffman& lengthCodes, const Huffman& distanceCodes) {
        static constexpr std::array<std::uint16_t, 29> kLengthBase = {
            3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<std::uint8_t, 29> kLengthExtra = {
            0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr std::array<std::uint32_t, 32> kDistanceBase = {
            1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
            49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
            2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
        static constexpr std::array<std::uint8_t, 32> kDistanceExtra = {
            0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
            7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
        const int distanceCodeCount = m_deflate64 ? 32 : 30;
        for (;;) {
            literalRun(lengthCodes);
            int symbol = decode(lengthCodes);
            if (symbol < 256) {
                if (m_size == m_max) throw Failure{"too large"};
                if (m_out.size() - m_size <= kCopySlack) reserve(1);
                m_out[m_size++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            if (symbol == 256) return;
            symbol -= 257;
            if (symbol >= 29) throw Failure{"damaged"};
            std::size_t length;
            if (symbol == 28 && m_deflate64)
                length = 3 + static_cast<std::size_t>(bits(16));
            else
                length = kLengthBase[symbol] + static_cast<std::size_t>(bits(kLengthExtra[symbol]));
            const int d = decode(distanceCodes);
            if (d >= distanceCodeCount) throw Failure{"damaged"};
            const std::size_t distance =
                kDistanceBase[d] + static_cast<std::size_t>(bits(kDistanceExtra[d]));
            if (distance > m_size) throw Failure{"damaged"};
            copyMatch(distance, length);
        }
    }

    void fixedBlock() {
        static const auto tables = [] {
            std::pair<Huffman, Huffman> t;
            std::array<std::uint8_t, 288> lengths{};
            for (int s = 0; s < 144; ++s) lengths[s] = 8;
            for (int s = 144; s < 256; ++s) lengths[s] = 9;
            for (int s = 256; s < 280; ++s) lengths[s] = 7;
            for (int s = 280; s < 288; ++s) lengths[s] = 8;
            build(t.first, lengths.data(), 288);
            std::array<std::uint8_t, 32> distances{};
            distances.fill(5);
            build(t.second, distances.data(), 32);
            return t;
        }();
        codes(tables.first, tables.second);
    }

    void dynamicBlock() {
        const int literalCount = bits(5) + 257;
        const int distanceCount = bits(5) + 1;
        const int codeCount = bits(4) + 4;
        if (literalCount > 288 || distanceCount > 32) throw Failure{"damaged"};
        static constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 320> lengths{};
        for (int i = 0; i < codeCount; ++i) lengths[kOrder[i]] = static_cast<std::uint8_t>(bits(3));
        Huffman lengthCode;
        if (!build(lengthCode, lengths.data(), 19)) throw Failure{"damaged"};
        lengths.fill(0);
        int i = 0;
        while (i < literalCount + distanceCount) {
            const int symbol = decode(lengthCode);
            if (symbol < 16) {
                lengths[i++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            int repeat;
            if (symbol == 16) {
                if (i == 0) throw Failure{"damaged"};
                value = lengths[i - 1];
                repeat = 3 + bits(2);
            } else if (symbol == 17) {
                repeat = 3 + bits(3);
            } else {
                repeat = 11 + bits(7);
            }
            if (i + repeat > literalCount + distanceCount) throw Failure{"damaged"};
            while (repeat-- > 0) lengths[i++] = value;
        }
        if (lengths[256] == 0) throw Failure{"damaged"};
        Huffman literals;
        Huffman distances;
        if (!build(literals, lengths.data(), literalCount)) throw Failure{"damaged"};
        if (!build(distances, lengths.data() + literalCount, distanceCount))
            throw Failure{"damaged"};
        codes(literals, distances);
    }

    std::span<const std::uint8_t> m_in;
    bool m_deflate64;
    std::size_t m_max;
    std::size_t m_pos = 0;
    std::uint64_t m_bits = 0;
    int m_count = 0;
    // Written bytes are m_out[0, m_size); the rest is room grown ahead of need.
    std::vector<std::uint8_t> m_out;
    std::size_t m_size = 0;
};

}  // namespace

InflateResult inflateRaw(std::span<const std::uint8_t> input, bool deflate64,
                         std::size_t maxOutput) {
    Decoder decoder(input, deflate64, maxOutput);
    InflateResult result;
    try {
        decoder.run();
    } catch (const Failure& f) {
        result.error = f.what;
    }
    result.bytes = decoder.take();
    return result;
}

}  // namespace melodrix::songs
