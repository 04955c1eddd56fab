/*
 * Recognises a click on the row that was already current by noting the current row at the press,
 * before the list handles it, and comparing it with the row of the item reported as clicked.
 */
#include "player/window/list_click.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace melodrix::window {

namespace {

// Remembers the list's current row at each press on its items.
class PressedRow : public QObject {
public:
    explicit PressedRow(QListWidget& list) : QObject(&list), m_list(list) {
        list.viewport()->installEventFilter(this);
    }
    int row() const { return m_row; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            // With row 2 current, a press on row 5 stores 2, so the click on 5 doesn't match.
            m_row = m_list.currentRow();
        }
        return false;
    }

private:
    QListWidget& m_list;
    int m_row = -1;
};

}  // namespace

void onClickOfCurrentItem(QListWidget& list, std::function<void()> click) {
    // The list owns this object, and the connection ends with it.
    auto* pressed = new PressedRow(list);
    QObject::connect(&list, &QListWidget::itemClicked, pressed,
                     [&list, pressed, click = std::move(click)](QListWidgetItem* item) {
                         if (item != nullptr && list.row(item) == pressed->row()) click();
                     });
}

}  // namespace melodrix::window
