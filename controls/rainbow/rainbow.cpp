#include "controls/rainbow/rainbow.h"

#include "platform/base/bgr_colour.h"
#include "platform/components/control_server.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace melodrix::controls {

namespace {
// The one pseudo-random sequence of the library's controls, never reseeded.
platform::ProgramRandom& sequence() {
    static platform::ProgramRandom random;
    return random;
}
}  // namespace

Rainbow::Rainbow(QWidget* parent) : QWidget(parent) {
    // The surface is never cleared by the toolkit: a tick paints its bursts over what the
    // earlier ticks left, straight into the window's surface, with no picture of our own.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &Rainbow::tick);
    setAnimating(false);
}

quintptr Rainbow::hDC() const {
    return reinterpret_cast<quintptr>(static_cast<const QPaintDevice*>(this));
}

quintptr Rainbow::hwnd() const { return static_cast<quintptr>(effectiveWinId()); }

void Rainbow::setAnimating(bool enabled) {
    m_enabled = enabled;
    if (enabled) {
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void Rainbow::setBackColor(quint32 colour) {
    m_backColor = colour;
    update();
}

void Rainbow::initNew() {
    setAnimating(false);
    update();
}

void Rainbow::readProperties(const components::PropertyBag& bag) {
    setBackColor(bag.read(QStringLiteral("BackColor"), m_backColor).toUInt());
}

void Rainbow::writeProperties(components::PropertyBag& bag) const {
    bag.write(QStringLiteral("Enabled"), m_enabled);
    bag.write(QStringLiteral("BackColor"), m_backColor);
}

void Rainbow::tick() {
    // Pending events run first; a later tick may run to its end in here, before this one
    // sets the guard, and then both draw.
    const QPointer<Rainbow> self(this);
    QCoreApplication::processEvents();
    if (self.isNull()) {
        return;  // the host destroyed the control meanwhile
    }
    if (m_tickGuard == 1) {
        return;
    }
    m_tickGuard = 1;
    m_bursts = tickBursts(sequence(), size());
    repaint();
    m_bursts.clear();
    m_tickGuard = 0;
}

void Rainbow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_bursts.empty()) {
        // Any repaint but a tick's shows the background only.
        painter.fillRect(rect(), colourFromBgr(m_backColor));
        return;
    }
    // Closed polygons, a solid 1-pixel pen, a transparent fill.
    painter.setBrush(Qt::NoBrush);
    for (const Burst& burst : m_bursts) {
        painter.setPen(QPen(burst.pen, 1, Qt::SolidLine));
        painter.drawPolygon(burst.points);
    }
}

}  // namespace melodrix::controls

MELODRIX_CONTROL_LIBRARY("Rainbows.Rainbow", melodrix::controls::Rainbow)
