// In-program stand-ins for the four control classes, used until the control libraries are
// loaded through the component model: the same properties, faces of the same size and the
// same Click rules (push buttons and switches raise Click when Value is set; check boxes only
// on a mouse release).
#pragma once

#include <cstdint>

#include <QString>
#include <QWidget>

class QTimer;

namespace melodrix::shell {

class StandInControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Value READ value WRITE setValue)
    Q_PROPERTY(bool Radio READ radio WRITE setRadio)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(qlonglong ForeColorUP READ foreColorUp WRITE setForeColorUp)
    Q_PROPERTY(qlonglong ForeColorDOWN READ foreColorDown WRITE setForeColorDown)
    Q_PROPERTY(qlonglong ForeColorUpF READ foreColorUpF WRITE setForeColorUpF)
    Q_PROPERTY(bool Enabled READ controlEnabled WRITE setControlEnabled)
    Q_PROPERTY(qlonglong BackColor READ backColor WRITE setBackColor)

public:
    enum class Kind { PushButton, Switch, CheckBox, Rainbow };

    // A control for a known identifier, else nullptr.
    static StandInControl* create(const QString& progId, QWidget* parent);

    StandInControl(Kind kind, QWidget* parent);

    bool value() const { return m_value; }
    void setValue(bool value);
    bool radio() const { return m_radio; }
    void setRadio(bool radio) { m_radio = radio; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    qlonglong foreColorUp() const { return m_foreUp; }
    void setForeColorUp(qlonglong color);
    qlonglong foreColorDown() const { return m_foreDown; }
    void setForeColorDown(qlonglong color);
    qlonglong foreColorUpF() const { return m_foreUpF; }
    void setForeColorUpF(qlonglong color);
    bool controlEnabled() const { return m_enabled; }
    void setControlEnabled(bool enabled);
    qlonglong backColor() const { return m_back; }
    void setBackColor(qlonglong color);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitSize();
    void rainbowTick();

    Kind m_kind;
    bool m_value = false;
    bool m_radio = false;
    bool m_enabled = true;
    bool m_pressing = false;
    QString m_caption;
    qlonglong m_foreUp = 0xFF0000;  // blue
    qlonglong m_foreDown = 0x0000FF;  // red
    qlonglong m_foreUpF = 0;
    qlonglong m_back = 0;
    QTimer* m_timer = nullptr;
    std::uint32_t m_seed = 0x50000u;
};

}  // namespace melodrix::shell
