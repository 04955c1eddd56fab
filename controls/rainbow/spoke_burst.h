// The geometry and colours of the Rainbow's drawing, without any surface: the spoke burst
// polygon and the 22 bursts of one timer tick, drawn from the pseudo-random sequence.
#pragma once

#include "platform/system/program_random.h"

#include <QColor>
#include <QPolygon>
#include <QSize>
#include <vector>

namespace melodrix::controls {

// Nearest integer, halves to the even neighbour.
long roundHalfEven(double value);

// A colour level from a random number: r x 256 rounded, limited to 255.
int penLevel(double r);

// The closed polygon of a burst around (centreX, centreY) in pixels: N = round(n) + 1, and
// 2N points alternating between radius A (odd i) and radius B (even i) at the angles
// i x 3.1415926 / N, measured from straight down towards the right.
QPolygon spokeBurst(double centreX, double centreY, double radiusA, double radiusB, double n);

struct Burst {
    QColor pen;
    QPolygon points;
};

// The 11 pairs of bursts of one tick on a surface of `surface` pixels: the first of a pair is
// drawn in full red, the second in a random colour. Draws 13 numbers per pair from `random`.
std::vector<Burst> tickBursts(platform::ProgramRandom& random, QSize surface);

}  // namespace melodrix::controls
