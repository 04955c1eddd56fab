// Rainbow, the decorative animation (library Rainbow): while enabled, ten times a second, 22
// bursts of thin coloured spokes are drawn straight onto the surface, on top of what is
// there. The control keeps no picture: a repaint of the surface shows only its background.
#pragma once

#include "controls/rainbow/spoke_burst.h"
#include "platform/components/persistent_control.h"

#include <QTimer>
#include <QWidget>
#include <vector>

namespace melodrix::controls {

class Rainbow : public QWidget, public components::PersistentControl {
    Q_OBJECT
    Q_INTERFACES(melodrix::components::PersistentControl)
    Q_PROPERTY(quintptr hDC READ hDC)
    Q_PROPERTY(quintptr hwnd READ hwnd)
    // Write-only for the host; the meta-object system needs a READ, which is not part of the
    // control's interface.
    Q_PROPERTY(bool Enabled READ animating WRITE setAnimating)
    Q_PROPERTY(uint BackColor READ backColor WRITE setBackColor)

public:
    static constexpr int kTickMilliseconds = 100;

    explicit Rainbow(QWidget* parent = nullptr);

    // The surface's paint device and the native window that carries it.
    quintptr hDC() const;
    quintptr hwnd() const;
    // Enabled: starts (true) or stops (false) the 100 ms timer. What is drawn stays.
    void setAnimating(bool enabled);
    bool animating() const { return m_enabled; }
    // 0x00BBGGRR; the setter repaints the surface in it at once.
    quint32 backColor() const { return m_backColor; }
    void setBackColor(quint32 colour);

    void initNew() override;
    // Reads "BackColor" only: a loaded control always starts disabled.
    void readProperties(const components::PropertyBag& bag) override;
    // Writes "Enabled" and "BackColor".
    void writeProperties(components::PropertyBag& bag) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    QTimer m_timer;
    bool m_enabled = false;
    quint32 m_backColor = 0;
    int m_tickGuard = 0;
    std::vector<Burst> m_bursts;  // only while a tick draws
};

}  // namespace melodrix::controls
