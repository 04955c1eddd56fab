// Canonical Huffman decoding as in RFC 1951 (after Mark Adler's puff): codes are read a bit at a
// time against the count of codes of each length, which needs no tables beyond the counts.
#include "player/songs/inflate.h"

#include <array>

namespace melodrix::songs {
namespace {

constexpr int kMaxBits = 15;

struct Failure {
    const char* what;
};

constexpr int kFastBits = 9;

struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, 320> symbol{};
    // The codes of up to kFastBits bits by the next kFastBits bits of the stream (low bit
    // first): length << 9 | symbol, 0 for a longer code, read a bit at a time.
    std::array<std::uint16_t, 1 << kFastBits> fast{};
};

class Decoder {
public:
    Decoder(std::span<const std::uint8_t> in, bool deflate64, std::size_t maxOutput)
        : m_in(in), m_deflate64(deflate64), m_max(maxOutput) {}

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

    std::vector<std::uint8_t> out;

private:
    int bits(int need) {
        std::uint32_t value = m_bitBuffer;
        while (m_bitCount < need) {
            if (m_pos >= m_in.size()) throw Failure{"truncated"};
            value |= std::uint32_t{m_in[m_pos++]} << m_bitCount;
            m_bitCount += 8;
        }
        m_bitBuffer = need >= 32 ? 0 : value >> need;
        m_bitCount -= need;
        return static_cast<int>(value & ((std::uint64_t{1} << need) - 1));
    }

    void put(std::uint8_t b) {
        if (out.size() >= m_max) throw Failure{"too large"};
        out.push_back(b);
    }

    void stored() {
        m_bitBuffer = 0;
        m_bitCount = 0;
        if (m_pos + 4 > m_in.size()) throw Failure{"truncated"};
        const unsigned length = m_in[m_pos] | (m_in[m_pos + 1] << 8);
        const unsigned check = m_in[m_pos + 2] | (m_in[m_pos + 3] << 8);
        m_pos += 4;
        if (length != (~check & 0xFFFF)) throw Failure{"damaged"};
        if (m_pos + length > m_in.size()) throw Failure{"truncated"};
        if (out.size() + length > m_max) throw Failure{"too large"};
        out.insert(out.end(), m_in.begin() + static_cast<std::ptrdiff_t>(m_pos),
                   m_in.begin() + static_cast<std::ptrdiff_t>(m_pos + length));
        m_pos += length;
    }

    int decode(const Huffman& h) {
        while (m_bitCount < kFastBits && m_pos < m_in.size()) {
            m_bitBuffer |= std::uint32_t{m_in[m_pos++]} << m_bitCount;
            m_bitCount += 8;
        }
        const std::uint16_t entry = h.fast[m_bitBuffer & ((1u << kFastBits) - 1)];
        const int length = entry >> 9;
        if (entry != 0 && length <= m_bitCount) {
            m_bitBuffer >>= length;
            m_bitCount -= length;
            return entry & 511;
        }
        int code = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= bits(1);
            const int count = h.count[len];
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw Failure{"damaged"};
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
        // Canonical codes, as the slow decoding walks them.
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
                h.fast[k] = static_cast<std::uint16_t>(len << 9 | s);
        }
        return true;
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
            int symbol = decode(lengthCodes);
            if (symbol < 256) {
                put(static_cast<std::uint8_t>(symbol));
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
            if (distance > out.size()) throw Failure{"damaged"};
            if (out.size() + length > m_max) throw Failure{"too large"};
            std::size_t from = out.size() - distance;
            for (std::size_t i = 0; i < length; ++i) out.push_back(out[from++]);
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
    std::uint32_t m_bitBuffer = 0;
    int m_bitCount = 0;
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
    result.bytes = std::move(decoder.out);
    return result;
}

}  // namespace melodrix::songs
