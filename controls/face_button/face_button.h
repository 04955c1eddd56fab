// The image button shared by cmdButt and cmdButtCheck: the seven properties, the caption on
// both faces (with a shadow on the pressed one), the Click raised by every Value set, the
// fixed size of the face, and the saved form data. The two libraries differ only in faces.
#pragma once

#include "controls/face_button/face_control.h"

#include <QString>

namespace melodrix::controls {

class FaceButton : public FaceControl {
    Q_OBJECT
    // In interface order; colours are 0x00BBGGRR.
    Q_PROPERTY(bool Value READ value WRITE setValue)
    Q_PROPERTY(bool Radio READ radio WRITE setRadio)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(uint ForeColorDOWN READ foreColorDown WRITE setForeColorDown)
    Q_PROPERTY(uint ForeColorUP READ foreColorUp WRITE setForeColorUp)
    Q_PROPERTY(uint ForeColorUpF READ foreColorUpF WRITE setForeColorUpF)
    Q_PROPERTY(bool Enabled READ enabledFlag WRITE setEnabledFlag)

public:
    static constexpr quint32 kBlue = 0xFF0000;  // 16711680
    static constexpr quint32 kRed = 0x0000FF;   // 255

    // Stores the value, shows its face and raises Click, also when the value is unchanged:
    // hosts rely on it to run their click handling from code.
    void setValue(bool value);
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);
    quint32 foreColorDown() const { return m_foreColorDown; }
    void setForeColorDown(quint32 colour);
    quint32 foreColorUp() const { return m_foreColorUp; }
    void setForeColorUp(quint32 colour);
    quint32 foreColorUpF() const { return m_foreColorUpF; }
    void setForeColorUpF(quint32 colour);

    void initNew() override;
    void readProperties(const components::PropertyBag& bag) override;
    void writeProperties(components::PropertyBag& bag) const override;

    QSize sizeHint() const override { return faceSize(); }

protected:
    FaceButton(QPixmap released, QPixmap pressed, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    quint32 m_foreColorDown = kRed;
    quint32 m_foreColorUp = kBlue;
    quint32 m_foreColorUpF = 0;
};

}  // namespace melodrix::controls
