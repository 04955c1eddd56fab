// Check, the player's check box (library Mirello): a 19 x 19 face on black, a raised grey ball
// when released and a hollow ring when pressed or checked, with a white caption to its right.
// Setting Value raises no Click; the control is as wide as its caption needs.
#pragma once

#include "controls/face_button/face_control.h"

#include <QString>

namespace melodrix::controls {

class Check : public FaceControl {
    Q_OBJECT
    Q_PROPERTY(bool Value READ value WRITE setValue)
    Q_PROPERTY(bool Radio READ radio WRITE setRadio)
    Q_PROPERTY(bool Enabled READ enabledFlag WRITE setEnabledFlag)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    // The caption label lb: 22 pixels from the left, 2 from the top.
    static constexpr int kLabelLeft = 22;
    static constexpr int kLabelTop = 2;

    explicit Check(QWidget* parent = nullptr);

    // Stores the value and shows its face; raises nothing.
    void setValue(bool value) { storeValue(value); }
    const QString& caption() const { return m_caption; }
    // Stores the caption and resizes the control to it.
    void setCaption(const QString& caption);

    void initNew() override;
    void readProperties(const components::PropertyBag& bag) override;
    void writeProperties(components::PropertyBag& bag) const override;

    QSize sizeHint() const override;
    bool readsAsCheckBox() const override { return radio(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToCaption();

    QString m_caption;
};

}  // namespace melodrix::controls
