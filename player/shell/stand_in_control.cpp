/*
 * Paints and runs simple replacement controls: push button, switch, check box and an animated
 * burst field, all in one widget whose kind is fixed at construction. The setters store a value
 * and ask for a repaint, and paintEvent rebuilds the whole face from the stored fields. Mouse
 * presses change only the look, while a release settles the value and raises Click. The burst
 * field takes no mouse input; it is driven by a timer that runs only while the control is enabled.
 */
#include "stand_in_control.h"

#include <cmath>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRadialGradient>
#include <QTimer>

#include "control_handle.h"

namespace melodrix::shell {

namespace {

// Red sits in the lowest byte and blue in the third, so 0xFF0000 gives red 0, green 0, blue 255.
// Bits above the low 24 are dropped.
QColor fromBgr(qlonglong color) {
    const auto c = static_cast<std::uint32_t>(color);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

void paintBar(QPainter& p, const QRect& r, bool pressed, bool isSwitch) {
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    // A switch keeps the light shading when down, because its lamps show the state.
    if (pressed && !isSwitch) {
        shade.setColorAt(0, QColor(0xB8, 0xBC, 0xC4));
        shade.setColorAt(0.5, QColor(0x78, 0x7C, 0x86));
        shade.setColorAt(1, QColor(0xA8, 0xAC, 0xB4));
    } else {
        shade.setColorAt(0, QColor(0xE4, 0xE8, 0xEE));
        shade.setColorAt(0.35, QColor(0xFF, 0xFF, 0xFF));
        shade.setColorAt(1, QColor(0x8C, 0x92, 0x9C));
    }
    p.setPen(QColor(0x30, 0x34, 0x3C));
    p.setBrush(shade);
    // The outline pen reaches one pixel past the right and bottom of the rectangle, so shrinking
    // it keeps the border inside the widget.
    p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 5, 5);
    if (isSwitch) {
        // A dark middle lit at the right end (off) or at both ends (on).
        QRect middle = r.adjusted(14, 5, -14, -5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x28, 0x2C, 0x34));
        p.drawRoundedRect(middle, 3, 3);
        p.setBrush(QColor(0x9A, 0xE6, 0x6A));
        // On the 70 pixel wide switch r.right() is 69: this lamp covers x 58 to 63 and the left
        // one 5 to 10, both clear of the dark middle at 14 to 55.
        p.drawEllipse(QRect(r.right() - 11, r.center().y() - 3, 6, 6));
        if (pressed) {
            p.drawEllipse(QRect(r.left() + 5, r.center().y() - 3, 6, 6));
        }
    }
}

}  // namespace

// Letter case in the identifier is ignored. The parent owns the new control; without a parent the
// caller must delete it.
StandInControl* StandInControl::create(const QString& progId, QWidget* parent) {
    if (progId.compare(QLatin1String(kPushButtonId), Qt::CaseInsensitive) == 0) {
        return new StandInControl(Kind::PushButton, parent);
    }
    if (progId.compare(QLatin1String(kSwitchId), Qt::CaseInsensitive) == 0) {
        return new StandInControl(Kind::Switch, parent);
    }
    if (progId.compare(QLatin1String(kCheckBoxId), Qt::CaseInsensitive) == 0) {
        return new StandInControl(Kind::CheckBox, parent);
    }
    if (progId.compare(QLatin1String(kRainbowId), Qt::CaseInsensitive) == 0) {
        return new StandInControl(Kind::Rainbow, parent);
    }
    return nullptr;
}

StandInControl::StandInControl(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    if (kind == Kind::Rainbow) {
        // The animation starts switched off with its timer idle; setControlEnabled(true) starts
        // both.
        m_enabled = false;
        m_timer = new QTimer(this);
        m_timer->setInterval(100);
        connect(m_timer, &QTimer::timeout, this, &StandInControl::rainbowTick);
        // paintEvent fills the whole rectangle for this kind, so Qt need not clear the background
        // before each frame.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    fitSize();
}

void StandInControl::fitSize() {
    switch (m_kind) {
    case Kind::PushButton: setFixedSize(79, 24); break;
    case Kind::Switch: setFixedSize(70, 24); break;
    case Kind::CheckBox: {
        QFont f = font();
        // The ball and its gap take 22 pixels and 2 are spare: a caption 60 wide makes the box 84
        // wide. paintEvent starts the text at the same 22.
        setFixedSize(22 + QFontMetrics(f).horizontalAdvance(m_caption) + 2, 19);
        break;
    }
    case Kind::Rainbow: break;
    }
}

// The value is stored before Click goes out, so a handler reads the new one. Click is raised even
// when the value is unchanged.
void StandInControl::setValue(bool value) {
    m_value = value;
    update();
    if (m_kind == Kind::PushButton || m_kind == Kind::Switch) {
        emit Click();
    }
}

void StandInControl::setCaption(const QString& caption) {
    m_caption = caption;
    fitSize();
    update();
}

void StandInControl::setForeColorUp(qlonglong color) {
    m_foreUp = color;
    update();
}

void StandInControl::setForeColorDown(qlonglong color) {
    m_foreDown = color;
    update();
}

void StandInControl::setForeColorUpF(qlonglong color) {
    m_foreUpF = color;
    update();
}

void StandInControl::setControlEnabled(bool enabled) {
    m_enabled = enabled;
    // Only the burst field has a timer. For the other kinds the flag gates the mouse handlers.
    if (m_timer) {
        enabled ? m_timer->start() : m_timer->stop();
    }
    update();
}

void StandInControl::setBackColor(qlonglong color) {
    m_back = color;
    update();
}

void StandInControl::mousePressEvent(QMouseEvent*) {
    if (m_kind != Kind::Rainbow && m_enabled) {
        m_pressing = true;
        update();
    }
}

void StandInControl::mouseReleaseEvent(QMouseEvent*) {
    if (m_kind == Kind::Rainbow || !m_enabled) {
        return;
    }
    m_pressing = false;
    // With Radio set each click flips the value; otherwise it ends up false, even if it was set to
    // true before. Writing the field directly avoids the Click that setValue would add.
    m_value = m_radio ? !m_value : false;
    update();
    emit Click();
}

void StandInControl::rainbowTick() {
    update();  // each paint draws a fresh set of bursts
}

void StandInControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = m_value || m_pressing;
    switch (m_kind) {
    case Kind::PushButton:
    case Kind::Switch: {
        paintBar(p, rect(), down, m_kind == Kind::Switch);
        if (!m_caption.isEmpty()) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(11);
            p.setFont(f);
            const QRect text(0, 4, width(), 15);
            // The shadow goes down first, one pixel right and below, so that the caption covers
            // it.
            if (down) {
                p.setPen(fromBgr(m_foreUpF));
                p.drawText(text.translated(1, 1), Qt::AlignCenter, m_caption);
            }
            p.setPen(fromBgr(down ? m_foreDown : m_foreUp));
            p.drawText(text, Qt::AlignCenter, m_caption);
        }
        break;
    }
    case Kind::CheckBox: {
        const QRectF ball(1, 1, 17, 17);
        if (down) {
            p.setPen(QPen(QColor(0xB0, 0xB4, 0xBC), 3));
            p.setBrush(QColor(0x18, 0x1A, 0x20));
            // Half of the 3 pixel pen lies outside the ellipse, so the 1.5 inset keeps the ring
            // within the ball's bounds.
            p.drawEllipse(ball.adjusted(1.5, 1.5, -1.5, -1.5));
        } else {
            QRadialGradient g(ball.center(), 9, ball.center() - QPointF(2, 2));
            g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
            g.setColorAt(1, QColor(0x70, 0x76, 0x80));
            p.setPen(QColor(0x30, 0x34, 0x3C));
            p.setBrush(g);
            p.drawEllipse(ball);
        }
        p.setPen(m_enabled ? QColor(Qt::white) : QColor(0x80, 0x80, 0x80));
        p.drawText(QRect(22, 2, width() - 22, 15), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
        break;
    }
    case Kind::Rainbow: {
        p.fillRect(rect(), fromBgr(m_back));
        if (!m_enabled) {
            break;
        }
        auto next = [this] {
            // Unsigned overflow is harmless here because only the low 24 bits are kept. The result
            // is at least 0 and below 1, and the sequence continues from one paint to the next.
            m_seed = (m_seed * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
            return static_cast<double>(m_seed) / 16777216.0;
        };
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 22; ++i) {
            p.setPen(QColor(i % 2 ? static_cast<int>(next() * 255) : 255,
                            static_cast<int>(next() * 255), static_cast<int>(next() * 255)));
            const QPointF c(next() * width(), next() * height());
            const double radius = next() * height();
            const int n = static_cast<int>(next() * height() / 2) + 1;
            QPolygonF star;
            // Odd points fall on the centre and even ones on the rim, giving n rays. With n = 3
            // the step is 60 degrees and the rays point to 120, 240 and 360.
            for (int k = 1; k <= 2 * n; ++k) {
                const double a = k * 3.1415926 / n;
                const double r = k % 2 ? 0 : radius;
                star << c + QPointF(r * std::sin(a), r * std::cos(a));
            }
            p.drawPolygon(star);
        }
        break;
    }
    }
}

}  // namespace melodrix::shell
