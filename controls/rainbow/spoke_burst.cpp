/*
 * Turns random numbers into the pens and polygons of one tick. For each burst tickBursts draws the
 * colour levels first, then randomBurst draws position, radius and spoke count and has spokeBurst
 * build the outline. The order of the draws decides the picture, so adding, dropping or moving one
 * changes everything after it.
 */
#include "controls/rainbow/spoke_burst.h"

#include <algorithm>
#include <cmath>

namespace melodrix::controls {

namespace {
constexpr double kPi = 3.1415926;  // the constant the drawing has always used
constexpr int kPairsPerTick = 11;
}  // namespace

long roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double result = floor;
    // Taking the floor keeps the fraction from 0 up to 1 for negative values too: -1.5 gives floor
    // -2 and fraction 0.5, and as -2 is even the result stays -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) {
        result = floor + 1.0;
    }
    return static_cast<long>(result);
}

int penLevel(double r) { return static_cast<int>(std::min(255L, roundHalfEven(r * 256.0))); }

QPolygon spokeBurst(double centreX, double centreY, double radiusA, double radiusB, double n) {
    // The added 1 keeps the divisor of the angle above zero for any n from 0 up.
    const long count = roundHalfEven(n) + 1;
    QPolygon points;
    points.reserve(static_cast<int>(2 * count));
    for (long i = 1; i <= 2 * count; ++i) {
        const double angle = static_cast<double>(i) * kPi / static_cast<double>(count);
        const double radius = (i % 2 == 1) ? radiusA : radiusB;
        points << QPoint(static_cast<int>(roundHalfEven(centreX + radius * std::sin(angle))),
                         static_cast<int>(roundHalfEven(centreY + radius * std::cos(angle))));
    }
    return points;
}

namespace {
QPolygon randomBurst(platform::ProgramRandom& random, QSize surface) {
    const double x = static_cast<double>(random.next()) * surface.width();
    const double y = static_cast<double>(random.next()) * surface.height();
    const double radius = static_cast<double>(random.next()) * surface.height();
    // On a surface 311 pixels high a draw of 0.5 gives 77.75, which rounds to 78 and makes 79
    // spokes.
    const double count = static_cast<double>(random.next()) * surface.height() / 2.0;
    // Radius A of 0 takes the outline back to the centre between tips, giving spokes and not a
    // ring.
    return spokeBurst(x, y, 0.0, radius, count);
}
}  // namespace

std::vector<Burst> tickBursts(platform::ProgramRandom& random, QSize surface) {
    std::vector<Burst> bursts;
    bursts.reserve(2 * kPairsPerTick);
    for (int pair = 0; pair < kPairsPerTick; ++pair) {
        // Arguments are evaluated in an unspecified order, so each draw gets its own statement.
        const int green = penLevel(random.next());
        const int blue = penLevel(random.next());
        const QColor red(255, green, blue);
        bursts.push_back({red, randomBurst(random, surface)});

        const int r = penLevel(random.next());
        const int g = penLevel(random.next());
        const int b = penLevel(random.next());
        const QColor any(r, g, b);
        bursts.push_back({any, randomBurst(random, surface)});
    }
    return bursts;
}

}  // namespace melodrix::controls
