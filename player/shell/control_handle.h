// A typed handle on one of the four controls, created through the component model by its
// programmatic identifier and driven by property names and its Click signal. Click arrives
// synchronously inside the code that causes it (the setter of Value, the mouse release).
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>

class QWidget;

namespace melodrix::shell {

inline constexpr char kPushButtonId[] = "cmdDorvane.cmdButt";
inline constexpr char kSwitchId[] = "cmdTessaly.cmdButtCheck";
inline constexpr char kCheckBoxId[] = "Mirello.Check";
inline constexpr char kRainbowId[] = "Rainbows.Rainbow";

// Creates a control of the class registered under `progId` as a child of `parent`.
QWidget* createControl(const QString& progId, QWidget* parent);

// Carries a control's Click (connected by signature) to a handler function.
class ClickRelay : public QObject {
    Q_OBJECT
public:
    ClickRelay(QObject* parent, std::function<void()> handler)
        : QObject(parent), m_handler(std::move(handler)) {}
public slots:
    void relay() { m_handler(); }

private:
    std::function<void()> m_handler;
};

class ControlHandle {
public:
    ControlHandle() = default;
    ControlHandle(const QString& progId, QWidget* parent);

    QWidget* widget() const { return m_widget; }
    explicit operator bool() const { return m_widget != nullptr; }

    bool value() const;
    void setValue(bool value);  // push buttons and switches raise Click inside
    void setRadio(bool radio);
    QString caption() const;
    void setCaption(const QString& caption);
    void setEnabled(bool enabled);  // the control's own "Enabled" (Rainbow: starts/stops)
    void setForeColorUp(std::uint32_t color);  // 0x00BBGGRR
    void setForeColorDown(std::uint32_t color);
    void setBackColor(std::uint32_t color);
    void setToolTip(const QString& text);
    void move(int x, int y);

    // Runs `handler` on every Click of the control.
    void onClick(std::function<void()> handler) const;

private:
    QWidget* m_widget = nullptr;
};

}  // namespace melodrix::shell
