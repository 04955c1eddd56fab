// A CD+G stream like a karaoke disc's, for benchmarks and demonstrations (Qt): pages of four
// lines of text drawn white on blue, each line then wiped to yellow column by column with XOR
// tiles while it is sung, the screen cleared between pages. 300 packets a second; every packet
// that draws nothing is empty.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>

#include "tests/support/cdg_stream.h"

namespace melodrix::test {

struct KaraokeCdgOptions {
    int seconds = 60;
    int lineSeconds = 4;              // each line is sung in this long
    bool declareTransparent = false;  // declare the blue background transparent
};

inline std::vector<std::uint8_t> karaokeCdg(const QStringList& lines,
                                            const KaraokeCdgOptions& options = {}) {
    constexpr int kPerSecond = 300;
    CdgStream s;
    auto waitUntil = [&](std::size_t packet) {
        const std::size_t have = s.bytes.size() / 24;
        if (packet > have) s.empty(packet - have);
    };
    // 0 blue, 1 white, 2 yellow (1 XOR 3), 4 dark blue border.
    std::array<std::array<std::uint8_t, 3>, 16> table{};
    table[0] = {1, 2, 9};
    table[1] = {15, 15, 15};
    table[2] = {15, 13, 0};
    table[4] = {0, 0, 4};
    s.colours(table);
    if (options.declareTransparent) s.transparent(0);

    // One line of text: 264 × 24 picture pixels (44 × 2 tiles).
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    font.setBold(true);
    auto ink = [&](const QString& text) {
        QImage image(264, 24, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignCenter, text);
        return image;
    };

    const std::size_t total = std::size_t(options.seconds) * kPerSecond;
    const std::size_t perLine = std::size_t(options.lineSeconds) * kPerSecond;
    std::size_t next = 0;
    int line = 0;
    while (next + 4 * perLine + kPerSecond <= total) {
        waitUntil(next);
        s.memoryPreset(0).borderPreset(4);
        QImage page[4];
        for (int k = 0; k < 4; ++k) {
            page[k] = ink(lines.isEmpty() ? QString() : lines[(line + k) % lines.size()]);
            // Lines on tile rows 3, 6, 9, 12, from tile column 3.
            s.picture(264, 24, 3 + 3 * k, 3, 0, 1,
                      [&](int x, int y) { return qGray(page[k].pixel(x, y)) > 128; });
        }
        next += kPerSecond;  // a second to draw the page
        for (int k = 0; k < 4; ++k) {
            // The wipe: one tile column (two tiles) at a time across the sung line.
            for (int column = 0; column < 44; ++column) {
                waitUntil(next + perLine * std::size_t(column) / 44);
                for (int half = 0; half < 2; ++half) {
                    std::array<std::uint8_t, 12> bits{};
                    for (int y = 0; y < 12; ++y)
                        for (int x = 0; x < 6; ++x)
                            if (qGray(page[k].pixel(column * 6 + x, half * 12 + y)) > 128)
                                bits[std::size_t(y)] |= std::uint8_t(1 << (5 - x));
                    s.tile(0, 3, 3 + 3 * k + half, 3 + column, bits, true);
                }
            }
            next += perLine;
        }
        line += 4;
    }
    waitUntil(total);
    s.bytes.resize(total * 24);
    return s.bytes;
}

}  // namespace melodrix::test
